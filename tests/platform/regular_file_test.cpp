/*
 * These tests check the open helpers against real paths. Reading accepts regular files and links
 * to them, and gives back a blocking, close-on-exec descriptor and the file's stat. Pipes and
 * other non-regular paths are refused with notRegular set, without waiting. Folders and missing
 * paths report the library's errno. Writing empties an existing file only after it is known to be
 * regular, and the atomic writer leaves a non-regular target in place.
 */
#include "platform/regular_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>

#include "platform/folders.h"
#include "support/blocking_paths.h"
#include "support/test_env.h"

using namespace velmora::platform;

namespace {

// Returns the path, so a file can be written and named in one expression.
std::string WriteText(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
    return path;
}

std::string ReadAll(int fd) {
    std::string text;
    char buffer[64];
    // Reads until end of file or an error, collecting every chunk.
    for (ssize_t n; (n = read(fd, buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<size_t>(n));
    return text;
}

TEST(RegularFileTest, ReadingOpensRegularFilesAndLinksToThemWithBlockingReads) {
    testsupport::TestEnvironment env;
    const std::string file = WriteText(env.Path("a.txt"), "hello");
    const std::string link = env.Path("link.txt");
    ASSERT_EQ(symlink(file.c_str(), link.c_str()), 0);
    for (const std::string& path : {file, link}) {
        SCOPED_TRACE(path);
        // The problem starts filled, so the zeroed fields afterwards show that a success clears
        // it.
        FileOpenProblem problem{5, true};
        struct stat info {};
        const int fd = OpenRegularFileForReading(path, &problem, &info);
        ASSERT_GE(fd, 0);
        EXPECT_EQ(problem.error, 0);
        EXPECT_FALSE(problem.notRegular);
        EXPECT_EQ(info.st_size, 5);
        // Even if the file is opened without waiting, the descriptor must be back in blocking
        // mode.
        EXPECT_EQ(fcntl(fd, F_GETFL) & O_NONBLOCK, 0) << "reads wait again once the type is known";
        EXPECT_NE(fcntl(fd, F_GETFD) & FD_CLOEXEC, 0);
        EXPECT_EQ(ReadAll(fd), "hello");
        close(fd);
    }
    FileOpenProblem problem;
    // With LinkRule::Refuse, a link counts as not regular, even though it leads to a regular file.
    EXPECT_LT(OpenRegularFileForReading(link, &problem, nullptr, LinkRule::Refuse), 0);
    EXPECT_TRUE(problem.notRegular) << "a link inside a folder read as a whole is refused";
}

TEST(RegularFileTest, AnythingButARegularFileIsRefusedWithoutWaiting) {
    testsupport::TestEnvironment env;
    // The first of the four paths is a pipe, which the watchdog watches and whose type is checked
    // at the end.
    const std::vector<testsupport::NonRegularPath> paths = testsupport::MakeNonRegularPaths(env.Root());
    ASSERT_EQ(paths.size(), 4u);
    testsupport::PipeWatchdog watchdog({paths[0].path});
    for (const testsupport::NonRegularPath& p : paths) {
        SCOPED_TRACE(p.what);
        FileOpenProblem problem;
        EXPECT_LT(OpenRegularFileForReading(p.path, &problem), 0);
        EXPECT_TRUE(problem.notRegular);
        EXPECT_EQ(problem.Text(), kNotRegularFileText);
        // The problem is reset between calls, so each call's fields are checked on their own.
        problem = {};
        EXPECT_LT(OpenRegularFileForWriting(p.path, 0600, &problem), 0);
        EXPECT_TRUE(problem.notRegular);
        problem = {};
        EXPECT_FALSE(IsMissingOrRegularFile(p.path, &problem));
        EXPECT_TRUE(problem.notRegular);
    }
    // With a reader waiting on the pipe, the write end opens; it is refused
    // all the same, before anything is written.
    const int reader = open(paths[0].path.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    FileOpenProblem problem;
    EXPECT_LT(OpenRegularFileForWriting(paths[0].path, 0600, &problem), 0);
    EXPECT_TRUE(problem.notRegular);
    close(reader);
    EXPECT_FALSE(watchdog.Caught());
}

TEST(RegularFileTest, FoldersAndMissingFilesGiveTheLibrarysReason) {
    testsupport::TestEnvironment env;
    const struct {
        std::string path;
        int readError;
        int writeError;
    } cases[] = {
        {env.Root(), EISDIR, EISDIR},
        {env.Path("missing"), ENOENT, 0},  // writing creates it
        {env.Path("no/such/folder/x"), ENOENT, ENOENT},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        FileOpenProblem problem;
        EXPECT_LT(OpenRegularFileForReading(c.path, &problem), 0);
        EXPECT_EQ(problem.error, c.readError);
        EXPECT_FALSE(problem.notRegular);
        // The text for an errno is the library's message for that number.
        EXPECT_EQ(problem.Text(), ErrorText(c.readError));
        problem = {};
        const int fd = OpenRegularFileForWriting(c.path, 0600, &problem);
        // A descriptor comes back exactly when no write error is expected.
        EXPECT_EQ(fd >= 0, c.writeError == 0);
        EXPECT_EQ(problem.error, c.writeError);
        if (fd >= 0) close(fd);
    }
    // A path that does not exist counts as acceptable, and no problem needs to be passed.
    EXPECT_TRUE(IsMissingOrRegularFile(env.Path("still-missing")));
    FileOpenProblem problem;
    EXPECT_FALSE(IsMissingOrRegularFile(env.Root(), &problem));
    EXPECT_EQ(problem.error, EISDIR);
}

TEST(RegularFileTest, WritingEmptiesARegularFileOnlyOnceItIsKnownAsOne) {
    testsupport::TestEnvironment env;
    const std::string file = WriteText(env.Path("old.txt"), "an older and longer text");
    const int fd = OpenRegularFileForWriting(file, 0600);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(fcntl(fd, F_GETFL) & O_NONBLOCK, 0);
    ASSERT_EQ(write(fd, "new", 3), 3);
    close(fd);
    std::ifstream in(file, std::ios::binary);
    // Only "new" remains of the longer old text, so opening for writing truncated the file.
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "new");

    // The refusal of a replacing writer: a pipe in the target's place stays.
    const std::vector<testsupport::NonRegularPath> paths = testsupport::MakeNonRegularPaths(env.Root());
    ASSERT_FALSE(paths.empty());
    AtomicFileWriter writer;
    EXPECT_FALSE(writer.Open(paths[0].path));
    // The writer reports its own error number for a target that is not regular, and ErrorText maps
    // that number to the shared refusal text.
    EXPECT_EQ(writer.ErrorNumber(), kNotRegularFileError);
    EXPECT_EQ(ErrorText(writer.ErrorNumber()), kNotRegularFileText);
    std::string error;
    EXPECT_FALSE(WriteFileAtomically(paths[0].path, "x", &error));
    EXPECT_EQ(error, kNotRegularFileText);
    struct stat info {};
    // The pipe is still there, not replaced by a written file.
    ASSERT_EQ(lstat(paths[0].path.c_str(), &info), 0);
    EXPECT_TRUE(S_ISFIFO(info.st_mode));
}

}  // namespace

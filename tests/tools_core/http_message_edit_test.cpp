// The raw message editor's head work on byte strings: header lines set,
// numbered and removed by name, and Content-Length kept in step with a body or
// a body file.
#include "tools/core/http_message_edit.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "platform/regular_file.h"
#include "support/blocking_paths.h"
#include "support/file_refusals.h"
#include "support/test_env.h"

using namespace velmora::tools;

namespace {

// A line matches when its text before the first colon equals the name regardless of case; a blank
// before the colon, a longer name or no colon means no match. A value replaces every match in
// place, spelled as passed; an empty value removes every match; with no match a value is appended.
// Line ends become CR LF and each run of line ends loses one, so a single blank line disappears
// and two blank lines become one.
TEST(MergeHeaderLines, SetsAndRemovesWholeHeaderNamesOnly) {
    const struct Case {
        const char* what;
        std::string head;
        const char* name;
        const char* value;
        std::string merged;
    } cases[] = {
        {"no final line end", "Accept: */*", "X-Test", "1", "Accept: */*\r\nX-Test: 1\r\n"},
        {"CR LF head", "A: 1\r\nB: 2\r\n", "B", "3", "A: 1\r\nB: 3\r\n"},
        {"lone LF head", "A: 1\nB: 2\n", "C", "3", "A: 1\r\nB: 2\r\nC: 3\r\n"},
        {"two line ends become one", "A: 1\r\n\r\nB: 2", "C", "3", "A: 1\r\nB: 2\r\nC: 3\r\n"},
        {"three line ends become two", "A: 1\n\n\nB: 2", "C", "3", "A: 1\r\n\r\nB: 2\r\nC: 3\r\n"},
        {"one line end becomes empty", "\r\n", "Host", "x", "Host: x\r\n"},
        {"empty head", "", "Host", "x", "Host: x\r\n"},
        {"several matches", "Host: a\r\nAccept: b\r\nHost: c\r\n", "Host", "y", "Host: y\r\nAccept: b\r\nHost: y\r\n"},
        {"other letter case", "HOST: x\r\n", "host", "y", "host: y\r\n"},
        {"removal of every match", "Content-Type: a\r\nX: 1\r\ncontent-type: b\r\n", "Content-Type", "",
         "X: 1\r\n"},
        {"absent name removed", "A: 1\n\nB: 2", "C", "", "A: 1\r\nB: 2\r\n"},
        {"names ending in the name", "X-Forwarded-Host: a\r\n", "Host", "b", "X-Forwarded-Host: a\r\nHost: b\r\n"},
        {"names beginning with the name", "Hostname: a\r\n", "Host", "", "Hostname: a\r\n"},
        {"X-Content-Length", "X-Content-Length: 5\r\n", "Content-Length", "7",
         "X-Content-Length: 5\r\nContent-Length: 7\r\n"},
        {"a blank before the colon", "Host : a\r\n", "Host", "b", "Host : a\r\nHost: b\r\n"},
        {"a line without a colon", "Host\r\n", "Host", "b", "Host\r\nHost: b\r\n"},
        {"colon in the value", "Location: http://a:1/\r\n", "Location", "https://b:2/x",
         "Location: https://b:2/x\r\n"},
        {"a head holding [replace]", "X-Note: [replace]\r\nA: 1\r\n", "A", "2", "X-Note: [replace]\r\nA: 2\r\n"},
        {"bytes that are not UTF-8", "X: \xff\xfe\r\n", "Y", "\xc3", "X: \xff\xfe\r\nY: \xc3\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string merged = MergeHeaderLines(c.head, c.name, c.value);
        EXPECT_EQ(merged, c.merged);
        // Every line ends in CR LF, and no lone LF is left.
        EXPECT_TRUE(merged.empty() || merged.ends_with("\r\n"));
        for (size_t at = merged.find('\n'); at != std::string::npos; at = merged.find('\n', at + 1))
            EXPECT_TRUE(at > 0 && merged[at - 1] == '\r') << at;
    }
    // The number is above 32 bits, so it must be written without narrowing.
    EXPECT_EQ(SetHeaderNumber("A: 1", 5000000000ull, "Content-Length"), "A: 1\r\nContent-Length: 5000000000\r\n");
    EXPECT_EQ(RemoveHeaderLines("A: 1\r\nContent-Length: 3\r\n", "content-length"), "A: 1\r\n");
    EXPECT_EQ(RemoveHeaderLines("\n", "A"), "");
}

class ContentLength : public testing::Test {
protected:
    // The temporary stream is destroyed at the end of the statement, so the file is complete
    // before its path is returned.
    std::string WriteFile(const char* name, const std::string& content) {
        const std::string path = env_.Path(name);
        std::ofstream(path, std::ios::binary) << content;
        return path;
    }
    testsupport::TestEnvironment env_;
};

// A non-empty body wins over the file and asks for the file box to be emptied; its length is
// counted in bytes, so two two-byte letters give 4. An empty body with no file, an empty path or
// an empty file removes the header instead of writing 0. The stale 99 is replaced in every case.
TEST_F(ContentLength, FollowsTheBodyOrTheBodyFile) {
    const std::string tenBytes = WriteFile("ten.bin", "0123456789");
    const std::string empty = WriteFile("empty.bin", "");
    const std::string head = "Content-Type: text/plain\r\nContent-Length: 99\r\n";
    const std::string without = "Content-Type: text/plain\r\n";
    const std::string none;
    const struct Case {
        const char* what;
        std::string body;
        const std::string* file;
        std::string head;
        bool emptyBodyFile;
    } cases[] = {
        {"ASCII body", "abc", nullptr, without + "Content-Length: 3\r\n", false},
        {"multi-byte body", "\xc3\xa9\xc3\xa9", nullptr, without + "Content-Length: 4\r\n", false},
        {"empty body, no file box", "", nullptr, without, false},
        {"empty body, empty file box", "", &none, without, false},
        {"a body empties the file box", "abc", &tenBytes, without + "Content-Length: 3\r\n", true},
        {"readable file", "", &tenBytes, without + "Content-Length: 10\r\n", false},
        {"empty file", "", &empty, without, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ContentLengthUpdate update = UpdateContentLength(head, c.body, c.file);
        EXPECT_EQ(update.head, c.head);
        EXPECT_EQ(update.emptyBodyFile, c.emptyBodyFile);
        EXPECT_EQ(update.notice, "");
    }
}

// An unreadable body file removes the header and gives a notice built from the path and the
// system's error text. The mode-0 file is only refused while permission checks apply, so the test
// stops if they cannot be made active.
TEST_F(ContentLength, AFileThatCannotBeReadRemovesTheHeaderAndSaysWhy) {
    const std::string locked = WriteFile("locked.bin", "0123456789");
    ASSERT_EQ(chmod(locked.c_str(), 0), 0);
    testsupport::ScopedPermissionChecks permissions;
    ASSERT_TRUE(permissions.Active());
    const struct Case {
        std::string path;
        const char* reason;
    } cases[] = {
        {locked, "Permission denied"},
        {env_.Path("missing.bin"), "No such file or directory"},
        {env_.Root(), "Is a directory"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const ContentLengthUpdate update = UpdateContentLength("Content-Length: 10\r\nA: 1\r\n", "", &c.path);
        EXPECT_EQ(update.head, "A: 1\r\n");
        EXPECT_FALSE(update.emptyBodyFile);
        EXPECT_EQ(update.notice, UnreadableBodyFileNotice(c.path, c.reason));
        EXPECT_NE(update.notice.find(c.path), std::string::npos);
    }
}

// Opening a FIFO for reading blocks until a writer appears, so the refusal must come without
// waiting on the pipe; the watchdog over paths[0] must catch nothing.
TEST_F(ContentLength, ANamedPipeOrADeviceAsTheFileIsRefusedWithoutWaiting) {
    const std::vector<testsupport::NonRegularPath> paths = testsupport::MakeNonRegularPaths(env_.Root());
    ASSERT_EQ(paths.size(), 4u);
    testsupport::PipeWatchdog watchdog({paths[0].path});
    for (const testsupport::NonRegularPath& p : paths) {
        SCOPED_TRACE(p.what);
        const ContentLengthUpdate update = UpdateContentLength("Content-Length: 10\r\nA: 1\r\n", "", &p.path);
        EXPECT_EQ(update.head, "A: 1\r\n");
        EXPECT_EQ(update.notice, UnreadableBodyFileNotice(p.path, velmora::platform::kNotRegularFileText));
    }
    EXPECT_FALSE(watchdog.Caught());
}

// ftruncate makes a sparse file 2^32 + 5 = 4294967301 bytes long without writing data; a 32-bit
// length would wrap to 5, so the check catches narrowing both in ReadFileLength and in the header
// written.
TEST_F(ContentLength, ASparseFileBeyondFourGibibytesGivesItsWholeLength) {
    const std::string path = env_.Path("sparse.bin");
    const int fd = open(path.c_str(), O_CREAT | O_WRONLY | O_TRUNC, 0600);
    ASSERT_GE(fd, 0);
    const off_t length = (off_t{1} << 32) + 5;
    ASSERT_EQ(ftruncate(fd, length), 0);
    close(fd);
    EXPECT_EQ(ReadFileLength(path).length, 4294967301u);
    EXPECT_EQ(UpdateContentLength("", "", &path).head, "Content-Length: 4294967301\r\n");
}

}  // namespace

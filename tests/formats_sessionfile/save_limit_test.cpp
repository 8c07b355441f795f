// A save whose writes fail part way (the file-size limit of a child process)
// reports the failure and leaves the previous file and no temporary file.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <string>

#include "corpus.h"
#include "formats/session_file.h"
#include "support/test_env.h"

using namespace velmora::formats;
using namespace velmora::link;
using namespace velmora::session;

namespace {

TEST(SessionFileSaveLimitTest, WriteFailingPartWayKeepsThePreviousFile) {
    testsupport::TestEnvironment env;
    const std::string folder = env.Path("saves");
    ASSERT_TRUE(std::filesystem::create_directory(folder));
    const std::string path = folder + "/limited.vsession";

    sessionfile_test::ItemList small;
    sessionfile_test::FillMixedCorpus(small);
    ASSERT_TRUE(SaveSessionFile(small.items, path));
    const std::string before = testsupport::ReadFileText(path);
    ASSERT_FALSE(before.empty());

    sessionfile_test::ItemList big;
    SessionItem& item = big.Add();
    item.Request.Header = "POST / HTTP/1.1";
    for (int i = 0; i < 8; ++i) sessionfile_test::AddChunk(item.Request, i, std::string(256 * 1024, 'a' + i), i);

    int channel[2];
    ASSERT_EQ(pipe(channel), 0);
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        close(channel[0]);
        signal(SIGXFSZ, SIG_IGN);
        const rlim_t limit = 512 * 1024;
        const rlimit lowered{limit, limit};
        if (setrlimit(RLIMIT_FSIZE, &lowered) != 0) _exit(3);
        std::string error;
        const bool saved = SaveSessionFile(big.items, path, &error);
        const ssize_t written = write(channel[1], error.data(), error.size());
        _exit(saved ? 1 : (written == static_cast<ssize_t>(error.size()) ? 0 : 2));
    }
    close(channel[1]);
    std::string error;
    char buffer[256];
    for (ssize_t n; (n = read(channel[0], buffer, sizeof buffer)) > 0;) error.append(buffer, static_cast<size_t>(n));
    close(channel[0]);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status)) << "signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: the save reported success";

    EXPECT_EQ(error, std::string("XML write failed: ") + std::strerror(EFBIG));
    EXPECT_EQ(testsupport::ReadFileText(path), before);
    size_t entries = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        EXPECT_EQ(entry.path().filename(), "limited.vsession");
        ++entries;
    }
    EXPECT_EQ(entries, 1u);
}

}  // namespace

// The demonstration script as the README runs it (scripts/run.sh builds, then
// hands over to scripts/demo.sh): a signal to the script ends the window and
// the stand-in and leaves nothing of the script's namespace behind.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/profile.h"
#include "support/test_env.h"

using namespace velmora::platform;

namespace {

// Long enough for a start under the sanitizers on a busy two-core machine.
constexpr auto kTimeout = std::chrono::seconds(120);

// The pids of the direct children of `pid`.
std::vector<pid_t> Children(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid) + "/children");
    std::vector<pid_t> children;
    for (pid_t child; in >> child;) children.push_back(child);
    return children;
}

bool IsAlive(pid_t pid) {
    // A zombie has ended; only the script's own wait would reap it.
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(in, line)) return false;
    const auto close = line.rfind(')');
    return close != std::string::npos && close + 2 < line.size() && line[close + 2] != 'Z';
}

// Ends what a failed run of the script left running.
struct ScriptCleanup {
    pid_t script = -1;
    std::vector<pid_t> children;
    std::string ns;
    ~ScriptCleanup() {
        for (pid_t child : children)
            if (IsAlive(child)) kill(child, SIGKILL);
        if (script > 0 && waitpid(script, nullptr, WNOHANG) == 0) {
            kill(script, SIGKILL);
            waitpid(script, nullptr, 0);
        }
        for (const std::string& name : testsupport::NamespaceObjects(ns)) shm_unlink(("/" + name).c_str());
    }
};

bool IsUp() {
    Profile profile;
    profile.LoadReadOnly(Profile::UserProfilePath());
    return profile.GetInt("", "FirstRun", 1) == 0;
}

TEST(DemoScript, SigtermAndSigintEndTheWindowAndTheStandInAndLeaveNoObject) {
    for (const int signal : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(strsignal(signal));
        testsupport::TestEnvironment env;
        const std::string errors = env.Path("script-errors");
        const pid_t parent = getpid();
        const pid_t script = fork();
        if (script == 0) {
            // A test process killed outright ends the script, which ends the
            // window and the stand-in.
            prctl(PR_SET_PDEATHSIG, SIGTERM);
            if (getppid() != parent) _exit(1);
            // The script makes a namespace of its own, as when the user runs it.
            unsetenv("VELMORA_IPC_NAMESPACE");
            setenv("VELMORA_BUILD_DIR", VELMORA_BINARY_DIR, 1);
            setenv("VELMORA_UNATTENDED", "1", 1);
            freopen(errors.c_str(), "w", stderr);
            execl("/bin/bash", "bash", VELMORA_SOURCE_DIR "/scripts/demo.sh", static_cast<char*>(nullptr));
            _exit(127);
        }
        const std::string ns = "velmora-demo-" + std::to_string(script) + "-";
        ScriptCleanup cleanup{script, {}, ns};
        ASSERT_TRUE(testsupport::WaitUntil(IsUp, kTimeout, std::chrono::milliseconds(20)))
            << testsupport::ReadFileText(errors);
        const std::vector<pid_t> started = Children(script);
        cleanup.children = started;
        EXPECT_EQ(started.size(), 2u) << "the stand-in and the window";
        EXPECT_FALSE(testsupport::NamespaceObjects(ns).empty());

        kill(script, signal);
        int status = 0;
        ASSERT_TRUE(testsupport::WaitUntil([&] { return waitpid(script, &status, WNOHANG) == script; }, kTimeout))
            << testsupport::ReadFileText(errors);
        cleanup.script = -1;
        EXPECT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 128 + signal);
        for (pid_t child : started) EXPECT_FALSE(IsAlive(child)) << child;
        EXPECT_TRUE(testsupport::WaitUntil([&] { return testsupport::NamespaceObjects(ns).empty(); },
                                           std::chrono::seconds(3)));
        Profile stored;
        stored.LoadReadOnly(Profile::UserProfilePath());
        EXPECT_EQ(stored.GetInt("", "TmCleanExit", -1), 1) << "the window ended as when it is closed";
    }
}

}  // namespace

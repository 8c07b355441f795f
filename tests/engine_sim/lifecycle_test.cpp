// velmora-engine as a process: its objects, the end on SIGINT and SIGTERM,
// one stand-in per namespace, the clean-up after one that was killed, its end
// with the test process that started it, and the refusal of bad arguments and
// unreadable inputs.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <poll.h>
#include <pwd.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "link/ipc_client.h"
#include "platform/kernel_objects.h"
#include "support/engine_process.h"
#include "support/kernel_test_helpers.h"
#include "support/test_env.h"

using namespace velmora::platform;

namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

constexpr const char* kChannels[] = {"VelmoraIpcSettings", "VelmoraIpcEngineCommand", "VelmoraIpcHttpNotification",
                                     "VelmoraIpcConnectionInfo", "VelmoraIpcHttpTransaction"};

// The objects a running stand-in has made: its lock, the mutex, and for each
// channel the presence and header mappings, the three events and segment 0.
std::vector<std::string> ExpectedObjects(const std::string& ns) {
    // The stand-in's own lock is a file of the user's, not among them.
    std::vector<std::string> names{ns + "VelmoraUiStarted"};
    for (const char* channel : kChannels) {
        for (const char* suffix : {"_sig", "_mem", "_evt_filled", "_evt_avai", "_evt_stopal", "_data_0"}) {
            names.push_back(ns + channel + suffix);
        }
    }
    std::sort(names.begin(), names.end());
    return names;
}

TEST(EngineLifecycle, StopSignalsEndItCleanlyWithinBoundedTime) {
    for (const int signal : {SIGINT, SIGTERM}) {
        SCOPED_TRACE(signal);
        testsupport::TestEnvironment env;
        // A program that holds the UI-alive mutex but never reads: the rings
        // fill up and the writers wait, and still the stand-in ends.
        EngineProcess engine(env, {"--rate", "0", "--sizes", "large", "--slots-per-segment", "4", "--max-segments",
                                   "1"});
        ASSERT_TRUE(engine.WaitReady()) << engine.Stderr();
        EXPECT_EQ(testsupport::NamespaceObjects(env.Namespace()), ExpectedObjects(env.Namespace()));
        std::optional<NamedMutex> program = NamedMutex::Open("Global\\VelmoraUiStarted");
        ASSERT_TRUE(program);
        ASSERT_TRUE(program->Take(1000));
        ASSERT_TRUE(engine.WaitForLine("program attached"));
        std::this_thread::sleep_for(milliseconds(300));

        const auto start = std::chrono::steady_clock::now();
        engine.Signal(signal);
        EXPECT_EQ(engine.Wait(seconds(10)), 0) << engine.Stderr();
        EXPECT_LT(std::chrono::steady_clock::now() - start, seconds(5));
        EXPECT_TRUE(testsupport::NamespaceObjects(env.Namespace()).empty());
        EXPECT_EQ(engine.Lines("stopping on ").size(), 1u);
        EXPECT_EQ(engine.Stderr(), "");
    }
}

TEST(EngineLifecycle, OneStandInPerNamespaceAndCleanUpAfterAKill) {
    testsupport::TestEnvironment env;
    EngineProcess first(env, {"--rate", "0"}, "first");
    ASSERT_TRUE(first.WaitReady()) << first.Stderr();

    EngineProcess second(env, {}, "second");
    EXPECT_EQ(second.Wait(), 1);
    EXPECT_EQ(second.Stderr(), "velmora-engine: another engine stand-in runs in this namespace\n");
    EXPECT_EQ(testsupport::NamespaceObjects(env.Namespace()), ExpectedObjects(env.Namespace()));

    // Killed, the first leaves its objects; the next one removes them and
    // makes its own, and leaves nothing when it ends.
    first.Signal(SIGKILL);
    EXPECT_EQ(first.Wait(), 128 + SIGKILL);
    EXPECT_FALSE(testsupport::NamespaceObjects(env.Namespace()).empty());
    EngineProcess third(env, {"--rate", "0"}, "third");
    ASSERT_TRUE(third.WaitReady()) << third.Stderr();
    EXPECT_EQ(testsupport::NamespaceObjects(env.Namespace()), ExpectedObjects(env.Namespace()));
    third.Signal(SIGTERM);
    EXPECT_EQ(third.Wait(), 0);
    EXPECT_TRUE(testsupport::NamespaceObjects(env.Namespace()).empty());
}

// Whether process `pid` has ended: it is gone, or a zombie nobody reaped yet.
bool HasEnded(pid_t pid) {
    const std::string stat = testsupport::ReadFileText("/proc/" + std::to_string(pid) + "/stat");
    const size_t name = stat.rfind(')');
    return name == std::string::npos || stat.compare(name, 3, ") Z") == 0 || stat.compare(name, 3, ") X") == 0;
}

// A test process killed outright runs no destructor: the stand-in it started
// ends with it all the same, and removes its objects.
TEST(EngineLifecycle, AStandInEndsWithTheTestProcessThatStartedItEvenWhenThatIsKilled) {
    testsupport::TestEnvironment env;
    int started[2];
    ASSERT_EQ(pipe(started), 0);
    testsupport::ChildProcess test([&] {
        EngineProcess engine(env, {"--rate", "0"});
        if (!engine.WaitReady()) return 1;
        const pid_t standIn = engine.Pid();
        if (write(started[1], &standIn, sizeof standIn) != sizeof standIn) return 1;
        for (;;) pause();
    });
    close(started[1]);
    pid_t standIn = -1;
    pollfd ready{started[0], POLLIN, 0};
    const bool told = poll(&ready, 1, 30'000) == 1 && read(started[0], &standIn, sizeof standIn) == sizeof standIn;
    close(started[0]);
    ASSERT_TRUE(told) << "the stand-in did not start";
    EXPECT_FALSE(HasEnded(standIn));

    test.Kill();
    const bool ended = testsupport::WaitUntil([&] { return HasEnded(standIn); }, seconds(10));
    if (!ended) kill(standIn, SIGKILL);
    EXPECT_TRUE(ended) << "the stand-in outlived the test process";
    EXPECT_TRUE(testsupport::WaitUntil([&] { return testsupport::NamespaceObjects(env.Namespace()).empty(); }));
}

TEST(EngineLifecycle, BadArgumentsAndUnreadableInputsGiveOneLine) {
    testsupport::TestEnvironment env;
    {
        std::ofstream(env.Path("broken.xml")) << "<VelmoraSession Version=\"3\"><Http/></VelmoraSession>";
        std::ofstream(env.Path("plain.txt")) << "x";
    }
    const struct {
        std::vector<std::string> arguments;
        std::string line;
    } cases[] = {
        {{"--frobnicate"}, "unknown option \"--frobnicate\""},
        {{"--count", "ten"}, "bad number \"ten\" for --count"},
        {{"--slot-size", "1024"}, "--slot-size must hold a whole packet (at least 24336 bytes)"},
        {{"--session", env.Path("missing.xml")}, "no session file " + env.Path("missing.xml")},
        {{"--session", env.Path("broken.xml")},
         "the session file " + env.Path("broken.xml") + " does not load: Failed to read item 0."},
        {{"--log-folder", env.Path("nowhere")}, "no log folder " + env.Path("nowhere")},
        {{"--log-folder", env.Root()}, "no details files in the log folder " + env.Root()},
    };
    for (const auto& c : cases) {
        EngineProcess engine(env, c.arguments);
        EXPECT_NE(engine.Wait(), 0) << c.line;
        const std::string error = engine.Stderr();
        EXPECT_EQ(std::count(error.begin(), error.end(), '\n'), 1) << error;
        EXPECT_NE(error.find(c.line), std::string::npos) << error;
        EXPECT_TRUE(testsupport::NamespaceObjects(env.Namespace()).empty()) << c.line;
    }

    EngineProcess help(env, {"--help"});
    EXPECT_EQ(help.Wait(), 0);
    EXPECT_NE(help.Stdout().find("--slots-per-segment"), std::string::npos);
    EXPECT_TRUE(testsupport::NamespaceObjects(env.Namespace()).empty());
}

// A user id with no account: a second local user for the objects below.
uid_t UnusedUserId() {
    uid_t uid = 61234;
    while (getpwuid(uid) != nullptr) ++uid;
    return uid;
}

// Creates `names` as `uid` would, world-readable and -writable, in a child
// that takes that user id. False when it cannot.
bool CreateAsOtherUser(uid_t uid, const std::vector<std::string>& names) {
    const pid_t child = fork();
    if (child < 0) return false;
    if (child == 0) {
        if (setgid(uid) != 0 || setuid(uid) != 0) _exit(2);
        for (const std::string& name : names) {
            const int fd = shm_open(KernelObjectName(name).c_str(), O_RDWR | O_CREAT | O_EXCL, 0666);
            if (fd < 0 || fchmod(fd, 0666) != 0) _exit(3);
            close(fd);
        }
        _exit(0);
    }
    int status = 0;
    return waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Another local user who makes the predictable names first, open to all in
// the shared /dev/shm: the program's and the stand-in's own locks lie in the
// user's private folder, so both start; an engine object of that user's is
// refused, and the stand-in names its owner.
TEST(EngineLifecycle, AnotherUsersSquattedNamesStopNeitherTheProgramNorTheStandIn) {
    if (geteuid() != 0) {
        std::printf("[  SKIPPED ] objects as a second user need a user id change, which only root may make here\n");
        GTEST_SKIP() << "no second user can be had";
    }
    testsupport::TestEnvironment env;
    const uid_t other = UnusedUserId();
    ASSERT_TRUE(CreateAsOtherUser(other, {"Local\\VelmoraSingleInstance", "Local\\VelmoraEngineStandIn"}));

    EXPECT_TRUE(SingleInstanceLock::Acquire("Local\\VelmoraSingleInstance")) << "the program starts";
    {
        EngineProcess engine(env, {"--count", "1"});
        ASSERT_TRUE(engine.WaitReady()) << engine.Stderr();
        engine.Signal(SIGTERM);
        EXPECT_EQ(engine.Wait(), 0) << engine.Stderr();
    }

    ASSERT_TRUE(CreateAsOtherUser(other, {std::string(velmora::link::kUiAliveMutexName)}));
    const std::string owner =
        "/" + env.Namespace() + "VelmoraUiStarted belongs to the user with uid " + std::to_string(other);
    EXPECT_EQ(DescribeForeignKernelObject({velmora::link::kUiAliveMutexName}), owner);
    EngineProcess refused(env, {"--count", "1"});
    EXPECT_NE(refused.Wait(), 0);
    EXPECT_NE(refused.Stderr().find("the engine object " + owner + "; another user's objects are not used"),
              std::string::npos)
        << refused.Stderr();
}

}  // namespace

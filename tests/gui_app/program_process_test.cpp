// The velmora executable as a whole process: with and without an engine, a
// second copy beside a running one, ending by a signal and by a crash. Boxes
// are written to stderr (unattended mode) instead of waiting for a click.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "platform/kernel_objects.h"
#include "platform/profile.h"
#include "rules/data_folder.h"
#include "shell/core/window_placement.h"
#include "support/engine_host.h"
#include "support/engine_process.h"
#include "support/gui/desktop_session.h"
#include "support/kernel_test_helpers.h"
#include "support/test_env.h"

using namespace velmora::platform;
using namespace velmora::link;


namespace {

// Long enough for a start under the sanitizers on a busy two-core machine.
constexpr auto kProgramTimeout = std::chrono::seconds(90);

// One run of the program, its stderr kept in a file; killed when still
// running at the end of the test.
class ProgramRun {
public:
    // Unattended, boxes are written to stderr; else they are shown.
    explicit ProgramRun(const std::string& errorPath, bool unattended = true) : errorPath_(errorPath) {
        const std::string program = std::string(VELMORA_BINARY_DIR) + "/velmora";
        const pid_t parent = getpid();
        pid_ = fork();
        if (pid_ == 0) {
            // A test process killed outright takes the program with it.
            prctl(PR_SET_PDEATHSIG, SIGTERM);
            if (getppid() != parent) _exit(1);
            const int fd = open(errorPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            if (fd >= 0) dup2(fd, 2);
            if (unattended) setenv("VELMORA_UNATTENDED", "1", 1);
            else unsetenv("VELMORA_UNATTENDED");
            execl(program.c_str(), "velmora", static_cast<char*>(nullptr));
            _exit(127);
        }
    }
    ~ProgramRun() {
        if (pid_ > 0 && !ended_) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
    }

    // Waits for the end: the exit code, 128 + the signal, or -1 on time-out.
    int Wait() {
        testsupport::WaitUntil([this] { return Poll(); }, kProgramTimeout, std::chrono::milliseconds(10));
        if (!ended_) return -1;
        return WIFEXITED(status_) ? WEXITSTATUS(status_) : 128 + WTERMSIG(status_);
    }
    bool Poll() {
        if (!ended_ && waitpid(pid_, &status_, WNOHANG) == pid_) ended_ = true;
        return ended_;
    }
    void Signal(int signal) { kill(pid_, signal); }
    pid_t Pid() const { return pid_; }
    std::string Errors() const { return testsupport::ReadFileText(errorPath_); }

private:
    std::string errorPath_;
    pid_t pid_ = -1;
    int status_ = 0;
    bool ended_ = false;
};

// Whether a window titled `title` is shown on the test's display.
bool IsWindowShown(const char* title) {
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) return false;
    bool shown = false;
    std::vector<Window> pending{DefaultRootWindow(display)};
    while (!pending.empty() && !shown) {
        const Window window = pending.back();
        pending.pop_back();
        char* name = nullptr;
        XWindowAttributes attributes;
        if (XFetchName(display, window, &name) && name != nullptr) {
            shown = std::string(name) == title && XGetWindowAttributes(display, window, &attributes) &&
                    attributes.map_state == IsViewable;
            XFree(name);
        }
        Window root, parent, *children = nullptr;
        unsigned count = 0;
        if (XQueryTree(display, window, &root, &parent, &children, &count)) {
            pending.insert(pending.end(), children, children + count);
            if (children) XFree(children);
        }
    }
    XCloseDisplay(display);
    return shown;
}

// The top-level window titled `title` as the window manager frames it: the
// frame's rectangle in root coordinates (left, top, right, bottom), its
// decorations included; none while no such window is shown.
std::optional<velmora::ui::PlacementRect> FrameRectOf(const char* title) {
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) return std::nullopt;
    std::optional<velmora::ui::PlacementRect> frame;
    std::vector<Window> pending{DefaultRootWindow(display)};
    while (!pending.empty() && !frame) {
        const Window window = pending.back();
        pending.pop_back();
        char* name = nullptr;
        XWindowAttributes attributes;
        if (XFetchName(display, window, &name) && name != nullptr) {
            const bool match = std::string(name) == title && XGetWindowAttributes(display, window, &attributes) &&
                               attributes.map_state == IsViewable;
            XFree(name);
            int x = 0, y = 0;
            Window child;
            long extents[4] = {0, 0, 0, 0};  // left, right, top, bottom
            Atom type;
            int format = 0;
            unsigned long count = 0, after = 0;
            unsigned char* data = nullptr;
            if (match && XTranslateCoordinates(display, window, DefaultRootWindow(display), 0, 0, &x, &y, &child)) {
                if (XGetWindowProperty(display, window, XInternAtom(display, "_NET_FRAME_EXTENTS", False), 0, 4,
                                       False, XA_CARDINAL, &type, &format, &count, &after, &data) == Success &&
                    data != nullptr) {
                    if (format == 32 && count == 4)
                        for (int i = 0; i < 4; ++i) extents[i] = reinterpret_cast<long*>(data)[i];
                    XFree(data);
                }
                frame = velmora::ui::PlacementRect{static_cast<int32_t>(x - extents[0]), static_cast<int32_t>(y - extents[2]),
                                                   static_cast<int32_t>(x + attributes.width + extents[1]),
                                                   static_cast<int32_t>(y + attributes.height + extents[3])};
            }
        }
        Window root, parent, *children = nullptr;
        unsigned count = 0;
        if (!frame && XQueryTree(display, window, &root, &parent, &children, &count)) {
            pending.insert(pending.end(), children, children + count);
            if (children) XFree(children);
        }
    }
    XCloseDisplay(display);
    return frame;
}

std::string Describe(const std::optional<velmora::ui::PlacementRect>& r) {
    if (!r) return "none";
    return std::to_string(r->left) + "," + std::to_string(r->top) + " " + std::to_string(r->Width()) + "x" +
           std::to_string(r->Height());
}

int64_t StoredInt(const std::string& name, int64_t fallback = -1, const std::string& section = "") {
    Profile profile;
    profile.LoadReadOnly(Profile::UserProfilePath());
    return profile.GetInt(section, name, fallback);
}

// A copy is up once its first run has shown the window.
bool IsUp(ProgramRun& run) {
    return testsupport::WaitUntil(
        [&] { return run.Poll() || (StoredInt("FirstRun") == 0 && StoredInt("TmCleanExit") == 0); },
        kProgramTimeout, std::chrono::milliseconds(10)) &&
           !run.Poll();
}

class ProgramProcess : public testing::Test {
protected:
    testsupport::TestEnvironment env_;
    testsupport::KernelObjectCleanup cleanup_{{"Local\\VelmoraSingleInstance"}};
};

TEST_F(ProgramProcess, WithoutAnEngineItEndsAfterTheCaptureServiceBoxAndMakesNoProfile) {
    ProgramRun run(env_.Path("errors"));
    EXPECT_NE(run.Wait(), 0);
    EXPECT_NE(run.Errors().find("box error: The capture service has not been started"), std::string::npos)
        << run.Errors();
    EXPECT_FALSE(std::filesystem::exists(Profile::UserProfilePath()));
}

TEST_F(ProgramProcess, AnEndSignalEndsTheBoxShownAtStartUpAndTheProgram) {
    ProgramRun run(env_.Path("errors"), false);
    ASSERT_TRUE(testsupport::WaitUntil([&] { return run.Poll() || IsWindowShown("Velmora"); }, kProgramTimeout,
                                       std::chrono::milliseconds(50)));
    ASSERT_FALSE(run.Poll()) << "ended before its box was seen: " << run.Errors();
    run.Signal(SIGTERM);
    // The box ends as its close box would, and the program with it (without
    // an engine it ends with its failure code, not by the signal).
    const int code = run.Wait();
    EXPECT_NE(code, -1) << "still running after the signal";
    EXPECT_NE(code, 128 + SIGTERM);
}

TEST_F(ProgramProcess, ASecondCopyReportsTheFirstAndSigtermEndsTheFirstCleanly) {
    testsupport::TestEngine engine;
    ASSERT_TRUE(engine.CreateAll());
    ProgramRun first(env_.Path("first"));
    ASSERT_TRUE(IsUp(first)) << first.Errors();
    EXPECT_EQ(StoredInt("TmSessions"), 1);

    ProgramRun second(env_.Path("second"));
    EXPECT_NE(second.Wait(), 0);
    EXPECT_NE(second.Errors().find("box error: Velmora is already running."), std::string::npos)
        << second.Errors();
    EXPECT_EQ(StoredInt("TmCleanExit"), 0);
    EXPECT_EQ(StoredInt("TmSessions"), 1);

    first.Signal(SIGTERM);
    EXPECT_EQ(first.Wait(), 0) << first.Errors();
    EXPECT_EQ(StoredInt("TmCleanExit"), 1);
}

TEST_F(ProgramProcess, ACopyKilledOutrightIsCountedAsACrashByTheNextStart) {
    testsupport::TestEngine engine;
    ASSERT_TRUE(engine.CreateAll());
    {
        ProgramRun killed(env_.Path("killed"));
        ASSERT_TRUE(IsUp(killed)) << killed.Errors();
        killed.Signal(SIGKILL);
        EXPECT_EQ(killed.Wait(), 128 + SIGKILL);
    }
    EXPECT_EQ(StoredInt("TmCrashed", 0), 0);

    ProgramRun next(env_.Path("next"));
    ASSERT_TRUE(testsupport::WaitUntil([] { return StoredInt("TmSessions") == 2; }, kProgramTimeout));
    EXPECT_EQ(StoredInt("TmCrashed", 0), 1);
    next.Signal(SIGINT);
    EXPECT_EQ(next.Wait(), 0) << next.Errors();
    EXPECT_EQ(StoredInt("TmCleanExit"), 1);
}

// A start that shows traffic but no page maps nothing it does not use: the
// web engine comes with the first captured page shown, libcurl with the first
// transfer, and the OpenGL driver, which the toolkit would load to choose its
// visuals, not at all.
TEST_F(ProgramProcess, AStartWithoutAShownPageLoadsNeitherTheWebEngineNorTheTransferLibraryNorAnOpenGlDriver) {
    EngineProcess engine(env_, {"--rate", "100"});
    ASSERT_TRUE(engine.WaitReady()) << engine.Stderr();
    ProgramRun run(env_.Path("program"));
    ASSERT_TRUE(IsUp(run)) << run.Errors();
    ASSERT_TRUE(engine.WaitForLine("program attached"));
    const std::string maps = testsupport::ReadFileText("/proc/" + std::to_string(run.Pid()) + "/maps");
    ASSERT_NE(maps.find("libgtk-3"), std::string::npos) << "the maps were not read";
    for (const char* library : {"libwebkit2gtk", "libjavascriptcoregtk", "libwx_gtk3u_webview", "libvelmora_web_view",
                                "libcurl", "libGLX", "libGL.so", "libEGL", "_dri.so"})
        EXPECT_EQ(maps.find(library), std::string::npos) << library << " is loaded";
    run.Signal(SIGTERM);
    EXPECT_EQ(run.Wait(), 0) << run.Errors();
    engine.Signal(SIGTERM);
    EXPECT_EQ(engine.Wait(), 0);
}

TEST_F(ProgramProcess, WithTheStandInItAttachesAndLeavesNothingBehindWhenItEnds) {
    EngineProcess engine(env_, {"--rate", "100"});
    ASSERT_TRUE(engine.WaitReady()) << engine.Stderr();
    ProgramRun run(env_.Path("program"));
    ASSERT_TRUE(IsUp(run)) << run.Errors();
    ASSERT_TRUE(engine.WaitForLine("program attached"));
    ASSERT_TRUE(testsupport::WaitUntil([&] { return engine.LoggedCommandCodes().size() >= 3; }));
    EXPECT_EQ(engine.LoggedCommandCodes(), (std::vector<int>{9, 11, 2}));

    run.Signal(SIGTERM);
    EXPECT_EQ(run.Wait(), 0) << run.Errors();
    ASSERT_TRUE(engine.WaitForLine("program left"));
    EXPECT_EQ(engine.LoggedCommandCodes(), (std::vector<int>{9, 11, 2, 10}));
    // The program's own object is gone; the engine's stay until it ends.
    for (const std::string& name : testsupport::NamespaceObjects(env_.Namespace()))
        EXPECT_EQ(name.find("VelmoraSingleInstance"), std::string::npos) << name;
    engine.Signal(SIGTERM);
    EXPECT_EQ(engine.Wait(), 0);
    EXPECT_TRUE(testsupport::NamespaceObjects(env_.Namespace()).empty());
}

TEST_F(ProgramProcess, AUiLockHeldElsewhereEndsItAfterTheDriverBoxAndTheEngineHearsItClose) {
    EngineProcess engine(env_, {"--rate", "20"});
    ASSERT_TRUE(engine.WaitReady()) << engine.Stderr();
    auto holder = velmora::platform::NamedMutex::Open("Global\\VelmoraUiStarted");
    ASSERT_TRUE(holder && holder->Take(0));
    ProgramRun run(env_.Path("program"));
    EXPECT_NE(run.Wait(), 0);
    EXPECT_NE(run.Errors().find("box error: The network driver failed to start."), std::string::npos)
        << run.Errors();
    ASSERT_TRUE(testsupport::WaitUntil([&] { return !engine.LoggedCommandCodes().empty(); }));
    EXPECT_EQ(engine.LoggedCommandCodes(), std::vector<int>{10});
}

// The first run shows the first-run dialog (unattended: its line, answered as
// its close button answers) once; the next start shows none. The start
// sequence has run once the daily update check noted its day.
TEST_F(ProgramProcess, OnlyTheFirstStartShowsTheFirstRunDialog) {
    EngineProcess engine(env_, {"--rate", "20"});
    ASSERT_TRUE(engine.WaitReady()) << engine.Stderr();
    const auto dialogLines = [](const std::string& errors) {
        size_t count = 0;
        for (size_t at = errors.find("box dialog: CFirstRunDlg"); at != std::string::npos;
             at = errors.find("box dialog: CFirstRunDlg", at + 1))
            ++count;
        return count;
    };
    const auto sequenceRan = [] { return StoredInt("UpdateDay", 0, "Settings") != 0; };
    for (const bool firstRun : {true, false}) {
        SCOPED_TRACE(firstRun);
        if (!firstRun) {
            Profile profile;
            ASSERT_TRUE(profile.Open(Profile::UserProfilePath()));
            ASSERT_TRUE(profile.DeleteValue("Settings", "UpdateDay"));
        }
        ProgramRun run(env_.Path(firstRun ? "first" : "next"));
        ASSERT_TRUE(testsupport::WaitUntil([&] { return run.Poll() || sequenceRan(); }, kProgramTimeout));
        ASSERT_FALSE(run.Poll()) << run.Errors();
        run.Signal(SIGTERM);
        EXPECT_EQ(run.Wait(), 0) << run.Errors();
        EXPECT_EQ(dialogLines(run.Errors()), firstRun ? 1u : 0u) << run.Errors();
    }
}

// The certificate bar without the certificate file, none with it; the
// generator's Java client brings the Java bar once per profile. Both runs
// follow an earlier one: a first run drops the traffic that comes before its
// first-run dialog closes, the Java client's first connection among it.
TEST_F(ProgramProcess, MessageBarsFollowTheCertificateFileAndTheFirstJavaProcess) {
    const std::string certificate = velmora::rules::GetCaCertificatePath();
    std::filesystem::remove(certificate);
    {
        Profile profile;
        ASSERT_TRUE(profile.Open(Profile::UserProfilePath()));
        ASSERT_TRUE(profile.WriteInt("", "FirstRun", 0));
    }
    {
        EngineProcess engine(env_, {"--count", "50", "--rate", "100", "--seed", "7"}, "engine1");
        ASSERT_TRUE(engine.WaitReady()) << engine.Stderr();
        ProgramRun first(env_.Path("first"));
        ASSERT_TRUE(IsUp(first)) << first.Errors();
        EXPECT_TRUE(testsupport::WaitUntil([] { return StoredInt("JavaWarn", 0, "Settings") == 1; }, kProgramTimeout))
            << first.Errors();
        first.Signal(SIGTERM);
        EXPECT_EQ(first.Wait(), 0) << first.Errors();
        const std::string errors = first.Errors();
        EXPECT_NE(errors.find("bar certificate: "), std::string::npos) << errors;
        EXPECT_NE(errors.find("bar java: "), std::string::npos) << errors;
    }
    // At most 50 were counted above: "TmCap" reaches 100 (written at once,
    // the band changes) only after this run captured the first 50 of the same
    // sequence again, the Java client among them.
    WriteFile(certificate, "certificate");
    EngineProcess engine(env_, {"--count", "200", "--rate", "100", "--seed", "7"}, "engine2");
    ASSERT_TRUE(engine.WaitReady()) << engine.Stderr();
    ProgramRun next(env_.Path("next"));
    EXPECT_TRUE(testsupport::WaitUntil([] { return StoredInt("TmCap", 0) >= 100; }, kProgramTimeout)) << next.Errors();
    next.Signal(SIGTERM);
    EXPECT_EQ(next.Wait(), 0) << next.Errors();
    EXPECT_EQ(next.Errors().find("bar "), std::string::npos) << next.Errors();
}

// Started on a desktop three times in a row and closed each time, the
// program shows its window at the rectangle it was left at, wholly on the
// screen. (The window manager places a new window by its own rule when the
// position asked for reaches it too early; the placement then wandered
// between two rectangles from one start to the next.)
TEST_F(ProgramProcess, ThreeStartsOnADesktopShowTheWindowWhereItWasLeft) {
    testsupport::WindowManager wm;
    ASSERT_TRUE(wm.Managing()) << wm.Failure();
    testsupport::TestEngine engine;
    ASSERT_TRUE(engine.CreateAll());
    // A first start makes the profile (a start of a new version drops a
    // stored placement); then the window is left low on the 1200-pixel
    // screen, its bottom edge 10 pixels above the screen's.
    {
        ProgramRun first(env_.Path("first"));
        ASSERT_TRUE(IsUp(first)) << first.Errors();
        first.Signal(SIGTERM);
        ASSERT_EQ(first.Wait(), 0) << first.Errors();
    }
    const velmora::ui::PlacementRect left{120, 290, 1220, 1190};
    {
        Profile profile;
        ASSERT_TRUE(profile.Open(Profile::UserProfilePath()));
        velmora::ui::WindowPlacement placement;
        placement.normal = left;
        profile.WriteBinary("Layout\\CMainFrame", "WindowPlacement", velmora::ui::EncodePlacement(placement));
    }
    for (int start = 1; start <= 3; ++start) {
        SCOPED_TRACE(start);
        ProgramRun run(env_.Path("start" + std::to_string(start)));
        ASSERT_TRUE(IsUp(run)) << run.Errors();
        std::optional<velmora::ui::PlacementRect> shown;
        EXPECT_TRUE(testsupport::WaitUntil(
            [&] {
                shown = FrameRectOf("Corvantis");
                return shown == left;
            },
            std::chrono::seconds(20), std::chrono::milliseconds(50)))
            << "shown at " << Describe(shown) << ", left at " << Describe(left);
        run.Signal(SIGTERM);
        ASSERT_EQ(run.Wait(), 0) << run.Errors();
        Profile profile;
        profile.LoadReadOnly(Profile::UserProfilePath());
        const auto stored = profile.GetBinary("Layout\\CMainFrame", "WindowPlacement");
        const auto placement = stored ? velmora::ui::DecodePlacement(*stored) : std::nullopt;
        ASSERT_TRUE(placement);
        EXPECT_EQ(Describe(placement->normal), Describe(left));
    }
}

}  // namespace

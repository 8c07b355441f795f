// The memory guard in the whole program: the application object and its main
// window as the program makes them (run under a display, e.g. xvfb-run), fed
// by velmora-engine in a private namespace and private folders, generating
// outbound HTTP/1.x and HTTP/2 transactions with bodies of 64 KiB to 4 MiB
// at a steady rate without end. The guard's own limit is used, no test hook:
// the private profile only says that this is not a first run, so that the
// window comes up with capture on and every box shows as the user sees it.
// The user's steps are run as the ribbon runs them (its commands):
// 1. traffic is taken until the guard stops capture: the sessions held, the
//    private bytes (the guard's reading) and the time it took;
// 2. the guard's box is shown with its text; its OK closes it;
// 3. Start capture before anything is freed: capture stays stopped and the
//    box says why; that box is left open, as a user may;
// 4. Clear (or Select all and Remove): the private bytes afterwards; budget:
//    at most a quarter of the guard's limit;
// 5. Start capture while the traffic goes on: the box left open goes, and
//    capture must stay on (the ribbon's button reads "Stop capture", no new
//    box) for the given seconds; the sessions taken meanwhile are counted (at
//    least one).
// Each step prints "pass" or "short"; beside them the program's processor
// time (all threads) and the load average, for the machine is shared.
//
// Usage: bench_gui_memory_guard_window [transactions a second, default 40]
//                                      [seconds capture must stay on, default 10]
//                                      [clear (default) or remove]
//                                      [velmora-engine, default the build's]
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <wx/app.h>
#include <wx/button.h>
#include <wx/evtloop.h>
#include <wx/toplevel.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "budget_steps.h"
#include "gui_pump.h"
#include "link/ipc_client.h"
#include "grid/core/grid_commands.h"
#include "panes/core/main_ids.h"
#include "platform/process_info.h"
#include "platform/profile.h"
#include "process_figures.h"
#include "shell/app.h"
#include "shell/core/app_environment.h"
#include "shell/core/app_startup.h"
#include "shell/core/ribbon_layout.h"
#include "shell/main_frame.h"
#include "shell/main_ribbon.h"
#include "widgets/message_box.h"
#include "widgets/themed_button.h"

using namespace velmora::ui;
using Clock = std::chrono::steady_clock;
using bench::PumpUntil;

namespace {

struct Settings {
    int rate = 40;
    int secondsOn = 10;
    bool remove = false;  // Select all and Remove in place of Clear
    std::string standIn;
};

double Mib(std::optional<uint64_t> bytes) { return bytes ? double(*bytes) / (1024.0 * 1024.0) : -1; }

double SecondsSince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

const char* Verdict(bool ok) { return ok ? "pass" : "short"; }

// The guard's box when one is shown.
CMessageBoxDlg* ShownMessageBox() {
    for (wxWindow* window : wxTopLevelWindows)
        if (auto* box = dynamic_cast<CMessageBoxDlg*>(window); box != nullptr && box->IsShown()) return box;
    return nullptr;
}

// Waits for a box; true when one came with `text`.
bool BoxShownWith(const char* text) {
    using namespace std::chrono_literals;
    PumpUntil([] { return ShownMessageBox() != nullptr; }, 10s);
    const CMessageBoxDlg* box = ShownMessageBox();
    return box != nullptr && box->GetText() == wxString::FromUTF8(text);
}

// The shown box's OK; true when that closed it.
bool CloseWithOk() {
    using namespace std::chrono_literals;
    CMessageBoxDlg* box = ShownMessageBox();
    if (box == nullptr) return false;
    wxCommandEvent ok(wxEVT_BUTTON, wxID_OK);
    ok.SetEventObject(box->GetOkButton());
    box->GetOkButton()->ProcessWindowEvent(ok);
    return PumpUntil([] { return ShownMessageBox() == nullptr; }, 10s);
}

void RunCommand(CMainFrame& frame, int id) {
    wxCommandEvent command(wxEVT_MENU, id);
    frame.ProcessWindowEvent(command);
}

bool ButtonReadsStop(CMainFrame& frame) {
    CMainRibbon* ribbon = frame.Ribbon();
    return ribbon != nullptr && ribbon->CaptureToggle() != nullptr &&
           ribbon->CaptureToggle()->GetLabel() == wxString::FromUTF8(kStopCaptureCaption);
}

// The user's steps; false when one could not be taken (what failed is printed).
bool RunSteps(CMainFrame& frame, const Settings& settings) {
    using namespace std::chrono_literals;
    if (!PumpUntil([&] { return frame.IsShownOnScreen() && !frame.IsCaptureStopped(); }, 60s)) {
        std::printf("the window did not come up with capture on\n");
        return false;
    }

    // 1. Up to the guard.
    const auto fillStart = Clock::now();
    const double fillCpu = bench::CpuSeconds();
    const bool stopped = PumpUntil([&] { return frame.IsCaptureStopped(); }, 600s);
    const double fillSeconds = SecondsSince(fillStart);
    const double fillCpuSeconds = bench::CpuSeconds() - fillCpu;
    const size_t atGuard = frame.Store().Count();
    const std::optional<uint64_t> bytesAtGuard = velmora::platform::ReadPrivateBytes();
    std::printf("1. the guard stopped capture: %s after %.1f s (processor time %.1f s), %zu sessions held, "
                "private bytes %.1f MiB (limit %.1f MiB)  %s\n",
                stopped ? "yes" : "no", fillSeconds, fillCpuSeconds, atGuard, Mib(bytesAtGuard),
                Mib(kMemoryLimitBytes), Verdict(stopped && bytesAtGuard && *bytesAtGuard >= kMemoryLimitBytes));
    if (!stopped) return false;

    // 2. The box.
    const bool guardBox = BoxShownWith(kMemoryLimitText);
    const bool closed = CloseWithOk();
    std::printf("2. the guard's box shown with the guard's text: %s, closed by its OK: %s  %s\n",
                guardBox ? "yes" : "no", closed ? "yes" : "no", Verdict(guardBox && closed));
    if (!closed) return false;

    // 3. Start capture with the memory still held.
    RunCommand(frame, cmd::ToggleCapture);
    const bool keptStopped = frame.IsCaptureStopped() && !ButtonReadsStop(frame);
    const bool saysWhy = BoxShownWith(kMemoryStillOverLimitText);
    std::printf("3. Start capture before anything is freed: capture stays stopped: %s, the box says why: %s  %s\n",
                keptStopped ? "yes" : "no", saysWhy ? "yes" : "no", Verdict(keptStopped && saysWhy));
    if (!keptStopped) return false;

    // 4. Clear, or Select all and Remove.
    const size_t beforeFreeing = frame.Store().Count();
    if (settings.remove) {
        RunCommand(frame, cmd::SelectAll);
        RunCommand(frame, cmd::RemoveSelected);
    } else {
        RunCommand(frame, cmd::ClearSessions);
    }
    PumpUntil([] { return false; }, 200ms);
    const std::optional<uint64_t> afterFreeing = velmora::platform::ReadPrivateBytes();
    const bool returned = afterFreeing && *afterFreeing <= kMemoryLimitBytes / 4 && frame.Store().Count() == 0;
    std::printf("4. %s: %zu sessions held before, %zu after; private bytes %.1f MiB (budget %.1f MiB)  %s\n",
                settings.remove ? "Select all and Remove" : "Clear", beforeFreeing, frame.Store().Count(),
                Mib(afterFreeing), Mib(kMemoryLimitBytes / 4), Verdict(returned));

    // 5. Start capture while the traffic goes on.
    const CMessageBoxDlg* leftOpen = ShownMessageBox();
    RunCommand(frame, cmd::ToggleCapture);
    const bool startedAtOnce = !frame.IsCaptureStopped() && ButtonReadsStop(frame);
    const bool boxWent = PumpUntil([] { return ShownMessageBox() == nullptr; }, 10s);
    const auto onStart = Clock::now();
    double stoppedAfter = -1;
    bool boxAgain = false;
    wxString boxText;
    PumpUntil(
        [&] {
            CMessageBoxDlg* again = ShownMessageBox();
            if (again != nullptr && (boxWent || again != leftOpen) && !boxAgain) {
                boxAgain = true;
                boxText = again->GetText();
            }
            if (frame.IsCaptureStopped() && stoppedAfter < 0) stoppedAfter = SecondsSince(onStart);
            return stoppedAfter >= 0 || boxAgain;
        },
        std::chrono::seconds(settings.secondsOn));
    const bool stayedOn = startedAtOnce && boxWent && stoppedAfter < 0 && !boxAgain && ButtonReadsStop(frame);
    const size_t taken = frame.Store().Count();
    const std::optional<uint64_t> bytesAtEnd = velmora::platform::ReadPrivateBytes();
    std::printf("5. Start capture: on at once: %s; ", startedAtOnce ? "yes" : "no");
    if (leftOpen != nullptr) std::printf("the box left open went: %s; ", boxWent ? "yes" : "no");
    if (stoppedAfter >= 0) std::printf("switched off again after %.2f s; ", stoppedAfter);
    if (boxAgain) std::printf("a box shown again (\"%s\"); ", std::string(boxText.utf8_str()).c_str());
    std::printf("on %d s later: %s, %zu sessions taken meanwhile, private bytes %.1f MiB  %s\n", settings.secondsOn,
                stayedOn ? "yes" : "no", taken, Mib(bytesAtEnd), Verdict(stayedOn && taken > 0));
    return true;
}

Settings g_settings;
bool g_stepsRan = false;

// The program's own application object and main window (as velmora makes
// them), with the steps run once its main loop is up.
class GuardBenchApp : public CCorvantisApp {
public:
    GuardBenchApp()
        : CCorvantisApp(&MakeProgramStartupEnvironment, []() -> IMainWindow* {
              return new CMainFrame(false, CurrentCorvantisApp()->Core().GetProfile(),
                                    velmora::link::IPCControllerClient::Instance());
          }) {}

    bool OnInit() override {
        if (!CCorvantisApp::OnInit()) return false;
        CallAfter([this] {
            auto* frame = dynamic_cast<CMainFrame*>(GetTopWindow());
            if (frame == nullptr) std::printf("no main window\n");
            else g_stepsRan = RunSteps(*frame, g_settings);
            std::fflush(stdout);
            if (wxWindow* top = GetTopWindow()) top->Close(true);
        });
        return true;
    }
};

// The stand-in as a child process writing to `log`; -1 when it did not start.
pid_t StartStandIn(const Settings& settings, const std::string& log) {
    const std::vector<std::string> arguments{settings.standIn, "--rate", std::to_string(settings.rate), "--count",
                                             "0", "--sizes", "large", "--protocols", "http1=1,http2=1",
                                             "--inbound", "0", "--notify", "0", "--seed", "7"};
    const pid_t child = fork();
    if (child != 0) return child;
    const int out = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (out < 0) _exit(127);
    dup2(out, 1);
    dup2(out, 2);
    std::vector<char*> argv;
    for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    _exit(127);
}

bool LogHasLine(const std::string& log, const std::string& prefix) {
    std::ifstream file(log);
    std::string line;
    while (std::getline(file, line))
        if (line.rfind(prefix, 0) == 0) return true;
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1) g_settings.rate = std::atoi(argv[1]);
    if (argc > 2) g_settings.secondsOn = std::atoi(argv[2]);
    const std::string way = argc > 3 ? argv[3] : "clear";
    g_settings.remove = way == "remove";
    g_settings.standIn = argc > 4 ? argv[4] : velmora::platform::ExecutableFolder() + "/../velmora-engine";
    if (g_settings.rate <= 0 || g_settings.secondsOn <= 0 || (way != "clear" && way != "remove") ||
        access(g_settings.standIn.c_str(), X_OK) != 0) {
        std::fprintf(stderr, "usage: %s [transactions a second] [seconds on] [clear or remove] [velmora-engine]\n",
                     argv[0]);
        return 2;
    }
    if (std::getenv("DISPLAY") == nullptr) {
        std::fprintf(stderr, "no display (run it under xvfb-run -a)\n");
        return 2;
    }

    // Private namespace and folders.
    const char* tmp = std::getenv("TMPDIR");
    std::string dir = std::string(tmp ? tmp : "/tmp") + "/velmora-guard-window.XXXXXX";
    if (mkdtemp(dir.data()) == nullptr) return 2;
    const std::string ns = "guardwindow" + std::to_string(getpid()) + "_";
    setenv("VELMORA_IPC_NAMESPACE", ns.c_str(), 1);
    for (const auto& [name, sub] : std::vector<std::pair<const char*, const char*>>{
             {"VELMORA_DATA_DIR", "/data"}, {"VELMORA_LOG_DIR", "/logs"}, {"XDG_CONFIG_HOME", "/config"},
             {"XDG_STATE_HOME", "/state"}, {"XDG_DATA_HOME", "/share"}, {"XDG_CACHE_HOME", "/cache"}}) {
        const std::string path = dir + sub;
        std::filesystem::create_directories(path);
        setenv(name, path.c_str(), 1);
    }
    // Not a first run: the window comes up with capture on and no first-run
    // dialog, and every box shows as the user sees it.
    {
        velmora::platform::Profile profile;
        if (!profile.Open(velmora::platform::Profile::UserProfilePath()) ||
            !profile.WriteInt("", kFirstRunValue, 0)) {
            std::fprintf(stderr, "the private profile cannot be written\n");
            return 2;
        }
    }

    std::printf("memory guard in the whole window: stand-in at %d transactions/s, bodies 64 KiB to 4 MiB; "
                "%d usable processors, load average %s\n",
                g_settings.rate, velmora::platform::UsableProcessorCount(), bench::LoadAverageText().c_str());
    std::fflush(stdout);
    const std::string log = dir + "/engine.log";
    const pid_t standIn = StartStandIn(g_settings, log);
    int result = 1;
    if (standIn > 0) {
        const auto deadline = Clock::now() + std::chrono::seconds(20);
        while (!LogHasLine(log, "ready") && Clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        if (LogHasLine(log, "ready")) {
            wxApp::SetInstance(new GuardBenchApp);
            int wxArgc = 1;
            wxEntry(wxArgc, argv);
            result = g_stepsRan ? 0 : 1;
        } else {
            std::printf("the stand-in did not start\n");
        }
        kill(standIn, SIGTERM);
        waitpid(standIn, nullptr, 0);
    }
    std::printf("the whole program: processor time %.1f s; load average %s\n", bench::CpuSeconds(),
                bench::LoadAverageText().c_str());
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
    return result;
}

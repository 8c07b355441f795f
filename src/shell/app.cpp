#include "shell/app.h"

#include <pthread.h>
#include <signal.h>

#include <atomic>
#include <csignal>
#include <cstdlib>
#include <ctime>

#include "platform/startup_marks.h"
#include "shell/about_dialog.h"
#include "views/image_decoding.h"
#include "widgets/popup_menu.h"
#include "widgets/toolkit_modal.h"

namespace velmora::ui {
using namespace velmora::platform;

wxBEGIN_EVENT_TABLE(CCorvantisApp, wxApp)
    EVT_MENU(ID_APP_ABOUT, CCorvantisApp::OnAppAbout)
wxEND_EVENT_TABLE()

namespace {

// The program draws nothing through OpenGL, yet GDK, opening the display,
// loads the OpenGL driver to choose its visuals (with a software driver that
// is a code generator and most of a second on a loaded machine). The switch
// is set for the toolkit's set-up only, and not when the user set it.
constexpr const char kGdkGlSwitch[] = "GDK_GL";

}  // namespace

CCorvantisApp::CCorvantisApp(EnvironmentFactory makeEnvironment, MainWindowFactory makeMainWindow)
    : makeEnvironment_(std::move(makeEnvironment)), makeMainWindow_(std::move(makeMainWindow)) {
    std::srand(static_cast<unsigned>(std::time(nullptr)));
    // The application object is made before the toolkit opens the display.
    if (std::getenv(kGdkGlSwitch) == nullptr) glSwitchSet_ = setenv(kGdkGlSwitch, "disable", 0) == 0;
}

CCorvantisApp::~CCorvantisApp() {
    core_.reset();
    environment_.reset();
}

bool CCorvantisApp::OnInit() {
    // No command-line arguments: wxApp::OnInit's parser is not run.
    MarkStartup("toolkit ready");
    // GDK read the switch while opening the display; the programs started
    // from here get the environment as it was given.
    if (glSwitchSet_) unsetenv(kGdkGlSwitch);
    TrackModalDialogs();
    InstallTerminationSignals();
    AddImageHandlers();
    environment_ = makeEnvironment_();
    core_.emplace(*environment_, ToolkitModalPresenter());
    const bool started = core_->InitInstance(makeMainWindow_);
    if (started) {
        if (auto* window = dynamic_cast<wxWindow*>(core_->MainWindow())) SetTopWindow(window);
        CallAfter([] { MarkStartup("event loop running"); });
    }
    return started;
}

int CCorvantisApp::OnExit() {
    signalTimer_.Stop();
    if (core_) core_->ExitInstance();
    return wxApp::OnExit();
}

void CCorvantisApp::OnAppAbout(wxCommandEvent&) {
    CAboutDlg about(GetTopWindow());
    about.ShowModal();
}

namespace {

// The last end signal caught and not yet handled; 0 when none. Any thread may
// take the signal; the UI thread looks at this on a short timer (the
// toolkit's own signal hand-over does not wake an idle loop reliably).
std::atomic<int> g_caughtSignal{0};

void CatchTerminationSignal(int signal) { g_caughtSignal.store(signal); }

}  // namespace

void CCorvantisApp::InstallTerminationSignals() {
    struct sigaction action {};
    action.sa_handler = &CatchTerminationSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    // The signals may arrive blocked from the parent; they must reach us.
    sigset_t endSignals;
    sigemptyset(&endSignals);
    for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
        sigaction(signal, &action, nullptr);
        sigaddset(&endSignals, signal);
    }
    pthread_sigmask(SIG_UNBLOCK, &endSignals, nullptr);
    signalTimer_.SetOwner(this);
    Bind(wxEVT_TIMER, [this](wxTimerEvent&) {
        if (g_caughtSignal.load() == 0) return;
        // A window must not go while a loop over it runs (a popup menu's or a
        // modal dialog's: the window would be freed under it): the popup
        // menus close first, as Escape closes them, then the modal dialogs
        // end, innermost first, as their close boxes end them, and the signal
        // stays caught until their loops have returned. A start-up box ends
        // the same way.
        if (ClosePopupMenus()) return;
        if (IsModalDialogUp()) {
            EndInnermostModalDialog();
            return;
        }
        if (const int signal = g_caughtSignal.exchange(0)) OnTerminationSignal(signal);
    }, signalTimer_.GetId());
    signalTimer_.Start(kSignalPollMs);
}

void CCorvantisApp::OnTerminationSignal(int) {
    if (wxWindow* top = GetTopWindow()) top->Close();
    else ExitMainLoop();
}

CCorvantisApp* CurrentCorvantisApp() { return dynamic_cast<CCorvantisApp*>(wxTheApp); }

}  // namespace velmora::ui

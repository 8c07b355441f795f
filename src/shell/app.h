#pragma once
// The program's application object: its start-up connects to the engine,
// makes sure one copy runs, pushes the rules to the engine, keeps the profile
// in step with the installed version, counts starts and crashes and shows the
// main window; its exit records a clean exit. Both sequences live in
// ApplicationCore (shell/core/app_startup.h); this class plugs in the toolkit.
#include <wx/app.h>
#include <wx/timer.h>

#include <functional>
#include <memory>
#include <optional>

#include "shell/core/app_startup.h"

namespace velmora::ui {

// The About command, the application's only command handler.
inline constexpr int ID_APP_ABOUT = 57664;

class CCorvantisApp : public wxApp {
public:
    using EnvironmentFactory = std::function<std::unique_ptr<IStartupEnvironment>()>;

    // `makeEnvironment` gives the engine link, lock and rules store the
    // start-up uses; `makeMainWindow` the main window.
    CCorvantisApp(EnvironmentFactory makeEnvironment, MainWindowFactory makeMainWindow);
    ~CCorvantisApp() override;

    // The start-up (ApplicationCore::InitInstance); false ends the program.
    bool OnInit() override;
    // The exit sequence once the main loop has ended.
    int OnExit() override;

    // The application's state; valid from OnInit until the object goes.
    ApplicationCore& Core() { return *core_; }
    bool HasCore() const { return core_.has_value(); }

    // Shows the About box modally.
    void OnAppAbout(wxCommandEvent& event);

    // SIGTERM, SIGINT and SIGHUP close the main window as its close box does
    // (on the UI thread, within kSignalPollMs of the signal), once the popup
    // menus shown have closed and the modal dialogs up have ended as their
    // close boxes end them.
    void OnTerminationSignal(int signal);
    static constexpr int kSignalPollMs = 100;

private:
    void InstallTerminationSignals();

    wxTimer signalTimer_;
    EnvironmentFactory makeEnvironment_;
    MainWindowFactory makeMainWindow_;
    // Holds the single-instance lock until the application object goes.
    std::unique_ptr<IStartupEnvironment> environment_;
    std::optional<ApplicationCore> core_;
    // The toolkit's OpenGL switch was set here for its set-up.
    bool glSwitchSet_ = false;

    wxDECLARE_EVENT_TABLE();
};

// The running application object, or null when the running wxApp is another.
CCorvantisApp* CurrentCorvantisApp();

}  // namespace velmora::ui

// The program's entry: the application object with the program's engine
// link, lock and rules store, and its main window.
#include <wx/frame.h>

#include "shell/app.h"
#include "shell/core/app_environment.h"

namespace {

// PLACEHOLDER until CMainFrame lands: a bare frame titled "Corvantis" that
// stands in for the main window, so that the program starts, shows a window
// and ends through its close box. CMainFrame replaces it in the factory below.
class PlaceholderMainFrame : public wxFrame, public IMainWindow {
public:
    bool CreateMainWindow(bool) override {
        if (!wxFrame::Create(nullptr, wxID_ANY, "Corvantis")) {
            delete this;
            return false;
        }
        return true;
    }
    void HideMainWindow() override { wxFrame::Hide(); }
    void ResetLayoutAndTheme() override {}
    void ShowMainWindow() override {
        wxFrame::Show(true);
        wxFrame::Update();
    }
};

class VelmoraApp : public CCorvantisApp {
public:
    VelmoraApp()
        : CCorvantisApp(&MakeProgramStartupEnvironment,
                        []() -> IMainWindow* { return new PlaceholderMainFrame; }) {}
};

}  // namespace

wxIMPLEMENT_APP(VelmoraApp);

#include "shell/app.h"

#include <csignal>
#include <cstdlib>
#include <ctime>

#include "shell/about_dialog.h"
#include "shell/toolkit_modal.h"

wxBEGIN_EVENT_TABLE(CCorvantisApp, wxApp)
    EVT_MENU(ID_APP_ABOUT, CCorvantisApp::OnAppAbout)
wxEND_EVENT_TABLE()

CCorvantisApp::CCorvantisApp(EnvironmentFactory makeEnvironment, MainWindowFactory makeMainWindow)
    : makeEnvironment_(std::move(makeEnvironment)), makeMainWindow_(std::move(makeMainWindow)) {
    std::srand(static_cast<unsigned>(std::time(nullptr)));
}

CCorvantisApp::~CCorvantisApp() {
    core_.reset();
    environment_.reset();
}

bool CCorvantisApp::OnInit() {
    // No command-line arguments: wxApp::OnInit's parser is not run.
    for (int signal : {SIGTERM, SIGINT, SIGHUP}) SetSignalHandler(signal, &CCorvantisApp::OnTerminationSignal);
    environment_ = makeEnvironment_();
    core_.emplace(*environment_, ToolkitModalPresenter());
    const bool started = core_->InitInstance(makeMainWindow_);
    if (started) {
        if (auto* window = dynamic_cast<wxWindow*>(core_->MainWindow())) SetTopWindow(window);
    }
    return started;
}

int CCorvantisApp::OnExit() {
    if (core_) core_->ExitInstance();
    return wxApp::OnExit();
}

void CCorvantisApp::OnAppAbout(wxCommandEvent&) {
    CAboutDlg about(GetTopWindow());
    about.ShowModal();
}

void CCorvantisApp::OnTerminationSignal(int) {
    if (!wxTheApp) return;
    if (wxWindow* top = wxTheApp->GetTopWindow()) top->Close();
    else wxTheApp->ExitMainLoop();
}

CCorvantisApp* CurrentCorvantisApp() { return dynamic_cast<CCorvantisApp*>(wxTheApp); }

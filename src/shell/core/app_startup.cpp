#include "shell/core/app_startup.h"

#include "widgets/core/string_resources.h"

namespace velmora::ui {
using namespace velmora::platform;


namespace {

constexpr const char* kRoot = "";
// The sections a new version starts without: the saved docking layouts, the
// window and grid layouts, and the tool panes' and the editor's settings.
constexpr const char* kSectionsResetByNewVersion[] = {"DockingPaneLayouts", "Layout", "Settings"};

}  // namespace

ApplicationCore::ApplicationCore(IStartupEnvironment& environment, ModalPresenter& boxes,
                                 UsageOnceFlags& usageFlags)
    : environment_(environment),
      boxes_(boxes),
      usage_(profile_, [this] { return environment_.IsCaCertificatePresent(); }, usageFlags) {
    SetCurrentThemeCache(&theme_);
    SetCurrentLayoutPresetCache(&layoutPreset_);
}

ApplicationCore::~ApplicationCore() {
    if (CurrentThemeCache() == &theme_) SetCurrentThemeCache(nullptr);
    if (CurrentLayoutPresetCache() == &layoutPreset_) SetCurrentLayoutPresetCache(nullptr);
}

void ApplicationCore::ShowErrorBox(unsigned textId) {
    ModalRequest request;
    request.kind = ModalKind::StandardBox;
    request.text = std::string(LoadStringResource(textId));
    request.iconKind = MB_ICONERROR;
    RunModal(request, boxes_);
}

bool ApplicationCore::Fail() {
    ExitInstance();
    return false;
}

bool ApplicationCore::InitInstance(const MainWindowFactory& makeMainWindow) {
    if (started_) return mainWindow_ != nullptr;
    started_ = true;

    // The engine first: a second copy without an engine reports the engine.
    if (!environment_.StartEngineLink()) {
        ShowErrorBox(IDS_CAPTURE_SERVICE_NOT_STARTED);
        return Fail();
    }
    if (!environment_.AcquireSingleInstanceLock()) {
        ShowErrorBox(IDS_ALREADY_RUNNING);
        return Fail();
    }

    // The engine gets the store as loaded, even when the file was missing.
    environment_.LoadRules(environment_.RulesFilePath());
    environment_.SendRulesToEngine(0);
    m_caCertificateInstalled = environment_.IsCaCertificatePresent();

    // Writes before this point are dropped: a start that ended above leaves
    // the profile of a running copy as it is.
    profile_.Open(Profile::UserProfilePath());
    bool firstRun = false;
    UpdateProfileForStart(firstRun);

    IMainWindow* window = makeMainWindow ? makeMainWindow() : nullptr;
    if (!window || !window->CreateMainWindow(firstRun)) return Fail();
    mainWindow_ = window;
    if (firstRun) {
        window->HideMainWindow();
        window->ResetLayoutAndTheme();
    }
    window->ShowMainWindow();
    if (firstRun) profile_.WriteInt(kRoot, kFirstRunValue, 0);
    return true;
}

void ApplicationCore::UpdateProfileForStart(bool& firstRun) {
    firstRun = profile_.GetInt(kRoot, kFirstRunValue, 1) != 0;
    if (firstRun) {
        theme_.StoreTheme(ThemeId::Dark);
        layoutPreset_.Store(0);
    }

    const std::string title = environment_.AppVersionTitle();
    const bool newVersion = profile_.GetString(kRoot, kAppVersionValue, kAbsentAppVersion) != title;
    if (newVersion) {
        if (profile_.IsOpen()) {
            for (const char* section : kSectionsResetByNewVersion) profile_.DeleteSection(section);
        }
        environment_.SeedDefaultRules();
        environment_.SendRulesToEngine(1);
        profile_.WriteString(kRoot, kAppVersionValue, title);
    }

    usage_.RecordStart(firstRun, newVersion);
}

void ApplicationCore::ExitInstance() {
    if (exited_) return;
    exited_ = true;
    usage_.RecordExit();
}

}  // namespace velmora::ui

#include "shell/core/app_startup.h"

#include "platform/startup_marks.h"
#include "views/core/syntax_view_logic.h"
#include "widgets/core/data_file_notices.h"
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
    SetSyntaxOptionProfile(&profile_);
}

ApplicationCore::~ApplicationCore() {
    if (CurrentThemeCache() == &theme_) SetCurrentThemeCache(nullptr);
    if (CurrentLayoutPresetCache() == &layoutPreset_) SetCurrentLayoutPresetCache(nullptr);
    if (SyntaxOptionProfile() == &profile_) SetSyntaxOptionProfile(nullptr);
}

std::string ForeignEngineObjectNotice(const std::string& description) {
    return "Velmora cannot connect to the capture engine: its shared-memory object " + description +
           ". Objects that another user made are never used. Ask that user to end the program that made them, "
           "or sign out that user.";
}

void ApplicationCore::ShowStandardBox(const std::string& text, unsigned iconKind) {
    ModalRequest request;
    request.kind = ModalKind::StandardBox;
    request.text = text;
    request.iconKind = iconKind;
    RunModal(request, boxes_);
}

void ApplicationCore::NoteRulesSend(const rules::SettingsSendResult& sent) {
    if (sent.handedOver || !sent.TooLarge() || toldRulesTooLarge_) return;
    toldRulesTooLarge_ = true;
    ShowStandardBox(RulesTooLargeNotice(sent.xmlBytes), MB_ICONWARNING);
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
        if (const std::optional<std::string> foreign = environment_.ForeignEngineObject())
            ShowStandardBox(ForeignEngineObjectNotice(*foreign), MB_ICONERROR);
        else
            ShowStandardBox(std::string(LoadStringResource(IDS_CAPTURE_SERVICE_NOT_STARTED)), MB_ICONERROR);
        return Fail();
    }
    if (!environment_.AcquireSingleInstanceLock()) {
        ShowStandardBox(std::string(LoadStringResource(IDS_ALREADY_RUNNING)), MB_ICONERROR);
        return Fail();
    }
    MarkStartup("engine linked");

    // The engine gets the store as loaded, even when the file was missing or
    // damaged; a damaged file stays as it is until the next save.
    const std::string rulesFile = environment_.RulesFilePath();
    const rules::RulesFileReading rules = environment_.LoadRules(rulesFile);
    NoteRulesSend(environment_.SendRulesToEngine(0));
    m_caCertificateInstalled = environment_.IsCaCertificatePresent();
    MarkStartup("rules loaded and sent");

    // Writes before this point are dropped: a start that ended above leaves
    // the profile of a running copy as it is. A profile that cannot be read
    // has been set aside by now: the start goes on as a first run.
    profile_.Open(Profile::UserProfilePath());
    if (profile_.ReadReport().NeedsSettingAside())
        ShowStandardBox(ProfileSetAsideNotice(Profile::UserProfilePath(), profile_.ReadReport()), MB_ICONWARNING);
    bool firstRun = false;
    {
        ProfileWriteBatch batch(profile_);
        UpdateProfileForStart(firstRun);
    }
    // Told after the new-version save, which may have set the file aside.
    if (rules.result == rules::RulesFileReading::Result::Damaged)
        ShowStandardBox(RulesFileDamagedNotice(rulesFile, rules.problem, environment_.DamagedRulesFileCopy()),
                        MB_ICONWARNING);

    MarkStartup("profile read");
    // Building and first showing the window stores many settings (the panes,
    // the views' options, the layout): the file is written once, after the
    // window is shown, not once for each.
    ProfileWriteBatch windowWrites(profile_);
    IMainWindow* window = makeMainWindow ? makeMainWindow() : nullptr;
    if (!window || !window->CreateMainWindow(firstRun)) return Fail();
    mainWindow_ = window;
    MarkStartup("window built");
    if (firstRun) {
        window->HideMainWindow();
        window->ResetLayoutAndTheme();
    }
    window->ShowMainWindow();
    MarkStartup("window shown");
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
        NoteRulesSend(environment_.SendRulesToEngine(1));
        profile_.WriteString(kRoot, kAppVersionValue, title);
    }

    usage_.RecordStart(firstRun, newVersion);
}

void ApplicationCore::ExitInstance() {
    if (exited_) return;
    exited_ = true;
    ProfileWriteBatch batch(profile_);
    usage_.RecordExit();
}

}  // namespace velmora::ui

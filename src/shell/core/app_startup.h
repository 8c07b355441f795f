#pragma once
// The application's start-up and exit sequences, free of the toolkit. They
// run against seams (engine link, single-instance lock, rules store, version,
// main window, message boxes) so that they are tested without a window; the
// wx application object (shell/app.h) plugs the real objects in.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "platform/profile.h"
#include "rules/rules_file.h"
#include "rules/settings_packet.h"
#include "shell/core/layout_preset.h"
#include "widgets/core/modal_seam.h"
#include "widgets/core/theme.h"
#include "shell/core/usage_counters.h"

namespace velmora::ui {

// What the start-up needs of the main window (CMainFrame implements it beside
// wxFrame; the names keep clear of wxFrame's own Create, Show and Hide). The
// window object belongs to the toolkit (it deletes itself when destroyed);
// the sequences never delete it.
class IMainWindow {
public:
    virtual ~IMainWindow() = default;
    // Creates the window, hidden, with the first-run flag. False when the
    // window refused its creation: it has then destroyed itself already and
    // must not be touched again.
    virtual bool CreateMainWindow(bool firstRun) = 0;
    // First run only, while still hidden: hide explicitly, then
    // ResetLayoutAndTheme (the default docking layout, the theme from the
    // profile and the first ribbon tab).
    virtual void HideMainWindow() = 0;
    virtual void ResetLayoutAndTheme() = 0;
    // Shows the window and paints it at once.
    virtual void ShowMainWindow() = 0;
};

// Makes the main window object (not yet created). Null when it cannot be made.
using MainWindowFactory = std::function<IMainWindow*()>;

// The rest of the program as the start-up sees it.
class IStartupEnvironment {
public:
    virtual ~IStartupEnvironment() = default;
    // Opens the capture engine's objects; false when the engine does not run.
    virtual bool StartEngineLink() = 0;
    // After StartEngineLink failed: which of the engine link's objects is
    // another user's (DescribeForeignKernelObject), if any. Such an object is
    // never used, and the user is told whose it is rather than that the
    // engine does not run.
    virtual std::optional<std::string> ForeignEngineObject() { return std::nullopt; }
    // Takes the single-instance lock and keeps it until the environment is
    // destroyed; false when another copy holds it.
    virtual bool AcquireSingleInstanceLock() = 0;
    // The rules file in the shared data folder.
    virtual std::string RulesFilePath() = 0;
    // Loads the process's rules store from the rules file at `path`; a
    // damaged file is kept from being saved over (rules/rules_file.h).
    virtual rules::RulesFileReading LoadRules(const std::string& path) = 0;
    // Publishes the rules store to the engine; `saveFlag` 1 asks the engine to
    // keep it in its rules file.
    virtual rules::SettingsSendResult SendRulesToEngine(uint32_t saveFlag) = 0;
    // Where a damaged rules file was set aside by a save during start-up;
    // empty while it stays in place.
    virtual std::string DamagedRulesFileCopy() { return {}; }
    // Fills the empty filter and highlighting lists with the default rules.
    virtual void SeedDefaultRules() = 0;
    virtual bool IsCaCertificatePresent() = 0;
    // The installed version's title, as "AppVer" holds it ("Velmora a.b.c.d").
    virtual std::string AppVersionTitle() = 0;
};

// What the start-up says when the engine link's object `description` is
// another user's.
std::string ForeignEngineObjectNotice(const std::string& description);

// Profile texts of the sequences.
inline constexpr const char* kFirstRunValue = "FirstRun";
inline constexpr const char* kAppVersionValue = "AppVer";
// What an absent "AppVer" reads as: never a real title, so a first run is a new version.
inline constexpr const char* kAbsentAppVersion = "1.0.0.1";

// The application's state that outlives neither start-up nor exit: the
// profile, the cached profile values, the usage notes and the capture and
// certificate flags. One instance per process, owned by the application object.
class ApplicationCore {
public:
    // `boxes` shows the error boxes before the main window (through the modal
    // seam, so overrides and unattended mode apply). Both must outlive this.
    // `usageFlags` is the once-per-run block (tests pass their own).
    ApplicationCore(IStartupEnvironment& environment, ModalPresenter& boxes,
                    UsageOnceFlags& usageFlags = *GetUsageOnceFlags());
    ~ApplicationCore();
    ApplicationCore(const ApplicationCore&) = delete;
    ApplicationCore& operator=(const ApplicationCore&) = delete;

    // Start-up, once: engine link, single instance, rules, profile, first run
    // and version, usage notes, main window. False ends the program; the exit
    // sequence has then already run (the toolkit calls no exit after a failed
    // start).
    bool InitInstance(const MainWindowFactory& makeMainWindow);
    // Exit, once (later calls do nothing): the capture count when loaded this
    // run, "TmCleanExit" 1, "Stat".
    void ExitInstance();

    velmora::platform::Profile& GetProfile() { return profile_; }
    ThemeCache& Theme() { return theme_; }
    LayoutPresetCache& LayoutPreset() { return layoutPreset_; }
    UsageCounters& Usage() { return usage_; }
    // The window made by start-up; null before and when its creation failed.
    IMainWindow* MainWindow() const { return mainWindow_; }

    // Whether the root certificate file exists (set at start-up and by the
    // certificate installation).
    bool m_caCertificateInstalled = false;

private:
    // Shows the standard box with `text` and the icon.
    void ShowStandardBox(const std::string& text, unsigned iconKind);
    // Tells the user, once per start, that the rules did not fit one packet.
    void NoteRulesSend(const rules::SettingsSendResult& sent);
    // The profile's part of start-up: first run, new version, usage notes.
    void UpdateProfileForStart(bool& firstRun);
    bool Fail();

    IStartupEnvironment& environment_;
    ModalPresenter& boxes_;
    velmora::platform::Profile profile_;
    ThemeCache theme_{profile_};
    LayoutPresetCache layoutPreset_{profile_};
    UsageCounters usage_;
    IMainWindow* mainWindow_ = nullptr;
    bool started_ = false;
    bool exited_ = false;
    bool toldRulesTooLarge_ = false;
};

}  // namespace velmora::ui

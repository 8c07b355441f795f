/*
 * Runs the application's start-up and exit against fakes and checks what they leave behind.
 * StartupFixture builds a fresh test environment, a FakeEnvironment that logs engine, lock and
 * rule calls, a scripted modal presenter and an ApplicationCore whose profile backs a
 * FakeMainWindow. Start hands InitInstance a factory that yields that window or null. Each test
 * then compares the logged call orders, the requested boxes and the profile file, which is read
 * back on its own through Stored. Parameterised suites cover profile states and engine or lock
 * failures, and single tests cover window failure, deferred writes, oversized rules, an unreadable
 * profile, crashes, exit, preset range handling and cache registration.
 */
#include "shell/core/app_startup.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "platform/folders.h"
#include "platform/profile.h"
#include "shell/core/app_version.h"
#include "widgets/core/string_resources.h"
#include "support/test_env.h"

using namespace velmora::platform;
using namespace velmora::ui;


namespace {

// AppVersionTitle returns this. A stored version equal to it counts as the same version, and any
// other string counts as a new version, even one that differs only in letter case.
constexpr const char* kTitle = "Velmora 2.3.4.5";

// Records what start-up asks of the rest of the program, in order.
struct FakeEnvironment : IStartupEnvironment {
    bool engineRuns = true;
    bool lockFree = true;
    // 1 makes LoadRules report Read, and any other value makes it report Missing.
    int loadResult = 1;
    bool certificate = false;
    // Chooses whether the send is handed over and which size it reports: 1000 bytes if it fits,
    // 30000 if not.
    bool rulesFitOnePacket = true;
    std::vector<std::string> calls;
    // The save flag of each send in order, kept apart from calls so the flags can be checked
    // without parsing strings.
    std::vector<uint32_t> sentFlags;

    // When set, it is returned as the description of an engine object that another user made.
    std::optional<std::string> foreignObject;

    // Only engine, lock, load, send and seed are logged. The path, certificate, foreign-object and
    // title queries are not, so expected call lists leave them out.
    bool StartEngineLink() override { calls.push_back("engine"); return engineRuns; }
    std::optional<std::string> ForeignEngineObject() override { return foreignObject; }
    bool AcquireSingleInstanceLock() override { calls.push_back("lock"); return lockFree; }
    std::string RulesFilePath() override { return "/data/settings.xml"; }
    velmora::rules::RulesFileReading LoadRules(const std::string& path) override {
        calls.push_back("load " + path);
        velmora::rules::RulesFileReading reading;
        reading.result = loadResult == 1 ? velmora::rules::RulesFileReading::Result::Read
                                         : velmora::rules::RulesFileReading::Result::Missing;
        return reading;
    }
    velmora::rules::SettingsSendResult SendRulesToEngine(uint32_t saveFlag) override {
        calls.push_back("send " + std::to_string(saveFlag));
        sentFlags.push_back(saveFlag);
        velmora::rules::SettingsSendResult result;
        result.handedOver = rulesFitOnePacket;
        result.xmlBytes = rulesFitOnePacket ? 1000 : 30000;
        return result;
    }
    void SeedDefaultRules() override { calls.push_back("seed"); }
    bool IsCaCertificatePresent() override { return certificate; }
    std::string AppVersionTitle() override { return kTitle; }
};

// A main window that notes its calls and what "FirstRun" read when it was shown.
struct FakeMainWindow : IMainWindow {
    // Holds a reference to the application's profile, so it must be built after the application.
    // The fixture declares window after app, which also destroys it first.
    explicit FakeMainWindow(Profile& profile) : profile(profile) {}
    Profile& profile;
    bool createResult = true;
    std::vector<std::string> calls;
    // What the in-memory profile held for FirstRun at the moment of showing, with 1 when absent.
    std::optional<int64_t> firstRunWhenShown;
    // Called with each call's name once it is noted.
    std::function<void(const std::string&)> onCall;

    // The call is stored before onCall runs, so the callback finds it as calls.back() and in the
    // list.
    void Note(std::string call) {
        calls.push_back(std::move(call));
        if (onCall) onCall(calls.back());
    }
    bool CreateMainWindow(bool firstRun) override {
        Note(firstRun ? "create first" : "create");
        return createResult;
    }
    void HideMainWindow() override { Note("hide"); }
    void ResetLayoutAndTheme() override { Note("reset"); }
    void ShowMainWindow() override {
        firstRunWhenShown = profile.GetInt("", kFirstRunValue, 1);
        Note("show");
    }
};

// Member order matters. env comes first so the profile path points into the test environment, and
// modalOverride routes boxes to the scripted presenter. app is optional so it can be emplaced once
// its collaborators exist and reset early, as in the registration test.
struct StartupFixture {
    testsupport::TestEnvironment env;
    FakeEnvironment environment;
    ScriptedModalPresenter boxes;
    ScopedModalOverride modalOverride{boxes};
    UsageOnceFlags flags;
    std::optional<ApplicationCore> app;
    std::optional<FakeMainWindow> window;
    bool factoryMakesNothing = false;

    StartupFixture() {
        app.emplace(environment, boxes, flags);
        window.emplace(app->GetProfile());
    }

    // With factoryMakesNothing set, the factory yields nullptr, as if no window object could be
    // made.
    bool Start() {
        return app->InitInstance([this]() -> IMainWindow* {
            return factoryMakesNothing ? nullptr : &*window;
        });
    }

    // The profile file as another process would read it.
    Profile Stored() const {
        // A separate read-only Profile sees only what has reached the file, not what the
        // application still holds in memory.
        Profile p;
        p.LoadReadOnly(Profile::UserProfilePath());
        return p;
    }
    void Seed(const std::function<void(Profile&)>& fill) {
        // Writes through a separate Profile opened on the same file before Start, so start-up
        // finds these values as an earlier run's.
        Profile p;
        ASSERT_TRUE(p.Open(Profile::UserProfilePath()));
        fill(p);
    }
};

struct ProfileCase {
    const char* name;
    // Whether start-up treats the run as a first run and as a new version, the two axes every
    // expectation below branches on.
    std::optional<std::string> storedVersion;  // nullopt: a first run, nothing stored
    int loadResult;
    bool certificate;
    bool firstRun;
    bool newVersion;
};

void PrintTo(const ProfileCase& c, std::ostream* os) { *os << c.name; }

class StartupProfileTest : public testing::TestWithParam<ProfileCase> {};

TEST_P(StartupProfileTest, WritesTheProfileAndSendsTheRules) {
    const ProfileCase& c = GetParam();
    StartupFixture f;
    f.environment.loadResult = c.loadResult;
    f.environment.certificate = c.certificate;
    if (c.storedVersion) {
        // Seeds sections that a new version must drop, root values Theme and Layout that must
        // survive, and counters whose next values are checked below.
        f.Seed([&](Profile& p) {
            p.WriteInt("", kFirstRunValue, 0);
            p.WriteString("", kAppVersionValue, *c.storedVersion);
            p.WriteInt("", "Theme", 0);
            p.WriteInt("", "Layout", 1);
            p.WriteInt("", "TmInst", 1);
            p.WriteInt("", "TmSessions", 3);
            p.WriteInt("", "TmCleanExit", 1);
            p.WriteInt("Layout\\CMainFrame", "WindowPlacement", 7);
            p.WriteInt("Settings", "JavaWarn", 1);
            p.WriteInt("Settings\\Composer", "Font", 1);
            p.WriteInt("DockingPaneLayouts", "NormalLayout", 1);
        });
    }

    ASSERT_TRUE(f.Start());
    const Profile stored = f.Stored();

    // The rules: loaded from the data folder and sent with 0 whatever the load
    // gave; seeded and sent with 1 only for a new version.
    std::vector<std::string> expected = {"engine", "lock", "load /data/settings.xml", "send 0"};
    if (c.newVersion) {
        expected.push_back("seed");
        expected.push_back("send 1");
    }
    EXPECT_EQ(f.environment.calls, expected);
    EXPECT_EQ(f.app->m_caCertificateInstalled, c.certificate);

    // The stored version is replaced by the title only on a new version.
    EXPECT_EQ(stored.GetString("", kAppVersionValue), c.newVersion ? kTitle : *c.storedVersion);
    // Every seeded section survives on the same version and is removed on a new one.
    for (const char* section : {"Layout\\CMainFrame", "Settings", "Settings\\Composer", "DockingPaneLayouts"}) {
        EXPECT_EQ(stored.HasSection(section), !c.newVersion) << section;
    }
    // The root values of the same names outlive the sections.
    EXPECT_EQ(stored.GetInt("", "Theme", -1), c.firstRun ? 2 : 0);
    EXPECT_EQ(stored.GetInt("", "Layout", -1), c.firstRun ? 0 : 1);
    EXPECT_EQ(f.app->Theme().CachedTheme(), c.firstRun ? ThemeId::Dark : ThemeId::NotLoaded);
    EXPECT_EQ(f.app->LayoutPreset().Cached(), c.firstRun ? 0 : kLayoutPresetNotLoaded);

    // A first run starts sessions at 1, and a later run takes the seeded 3 to 4. TmInst is 1 on a
    // first run, goes from the seeded 1 to 2 on a new version, and stays 1 on the same version.
    EXPECT_EQ(stored.GetInt("", "TmSessions", -1), c.firstRun ? 1 : 4);
    EXPECT_EQ(stored.GetInt("", "TmInst", -1), c.firstRun ? 1 : c.newVersion ? 2 : 1);
    // The clean-exit mark is cleared while the program runs. The seeded 1 means no crash is
    // recorded.
    EXPECT_EQ(stored.GetInt("", "TmCleanExit", -1), 0);
    EXPECT_FALSE(stored.Get("", "TmCrashed"));
    // Stat must equal what the usage helpers compute from the stored file and the certificate
    // flag.
    EXPECT_EQ(stored.GetString("", "Stat"), FormatUsageStat(PackUsageCounters(
                                                CollectUsageRecord(stored, c.certificate))));

    // The window: hidden and reset first on a first run; "FirstRun" cleared
    // only after it was shown.
    std::vector<std::string> windowCalls =
        c.firstRun ? std::vector<std::string>{"create first", "hide", "reset", "show"}
                   : std::vector<std::string>{"create", "show"};
    EXPECT_EQ(f.window->calls, windowCalls);
    // On a first run FirstRun was still 1 in memory when the window was shown and is 0 in the file
    // only afterwards.
    EXPECT_EQ(f.window->firstRunWhenShown, c.firstRun ? 1 : 0);
    EXPECT_EQ(stored.GetInt("", kFirstRunValue, -1), 0);
    EXPECT_EQ(f.app->MainWindow(), &*f.window);
    // None of these cases raises a box, not even a missing rules file.
    EXPECT_TRUE(f.boxes.Requests().empty());
}

// The name generator turns each case name into the test-name suffix, so a failure names its case.
INSTANTIATE_TEST_SUITE_P(
    Cases, StartupProfileTest,
    testing::Values(ProfileCase{"FirstRun", std::nullopt, 1, false, true, true},
                    ProfileCase{"FirstRunRulesFileMissing", std::nullopt, 0, true, true, true},
                    ProfileCase{"SameVersion", std::string(kTitle), 1, true, false, false},
                    ProfileCase{"SameVersionRulesFileMissing", std::string(kTitle), 0, false, false, false},
                    ProfileCase{"NewVersion", std::string("Velmora 2.3.4.4"), 1, false, false, true},
                    ProfileCase{"VersionDiffersInCaseOnly", std::string("velmora 2.3.4.5"), 1, false, false,
                                true}),
    [](const testing::TestParamInfo<ProfileCase>& info) { return std::string(info.param.name); });

struct FailureCase {
    const char* name;
    bool engineRuns;
    bool lockFree;
    // Resource id of the text the error box must show.
    unsigned textId;
    // The environment calls expected before start-up gives up.
    std::vector<std::string> calls;
};

void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.name; }

class StartupFailureTest : public testing::TestWithParam<FailureCase> {};

TEST_P(StartupFailureTest, ShowsTheErrorBoxAndLeavesTheProfileAlone) {
    const FailureCase& c = GetParam();
    // Each case runs with no profile and with one that a running copy could have written.
    for (bool profileExists : {false, true}) {
        SCOPED_TRACE(profileExists ? "a running copy's profile" : "no profile");
        StartupFixture f;
        f.environment.engineRuns = c.engineRuns;
        f.environment.lockFree = c.lockFree;
        if (profileExists) {
            f.Seed([](Profile& p) {
                p.WriteInt("", kFirstRunValue, 0);
                p.WriteInt("", "TmCleanExit", 0);
                p.WriteInt("", "TmSessions", 5);
            });
        }
        const std::string before = testsupport::ReadFileText(Profile::UserProfilePath());

        EXPECT_FALSE(f.Start());
        // The engine is checked before the lock. With both failing, only engine is logged and the
        // engine error is shown, not the already-running one.
        EXPECT_EQ(f.environment.calls, c.calls);
        ASSERT_EQ(f.boxes.Requests().size(), 1u);
        EXPECT_EQ(f.boxes.Requests()[0].kind, ModalKind::StandardBox);
        EXPECT_EQ(f.boxes.Requests()[0].iconKind, MB_ICONERROR);
        EXPECT_EQ(f.boxes.Requests()[0].text, LoadStringResource(c.textId));
        EXPECT_TRUE(f.window->calls.empty());
        // The exit that follows a failed start writes nothing either.
        f.app->ExitInstance();
        // Neither the failed start nor the exit creates a profile file or changes an existing one.
        EXPECT_EQ(std::filesystem::exists(Profile::UserProfilePath()), profileExists);
        EXPECT_EQ(testsupport::ReadFileText(Profile::UserProfilePath()), before);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StartupFailureTest,
    testing::Values(FailureCase{"NoEngine", false, true, IDS_CAPTURE_SERVICE_NOT_STARTED, {"engine"}},
                    FailureCase{"NoEngineWhileAnotherCopyRuns", false, false, IDS_CAPTURE_SERVICE_NOT_STARTED,
                                {"engine"}},
                    FailureCase{"AnotherCopyRuns", true, false, IDS_ALREADY_RUNNING, {"engine", "lock"}}),
    [](const testing::TestParamInfo<FailureCase>& info) { return std::string(info.param.name); });

// Engine objects that another user made are not used, and the box says
// whose they are instead of that the engine does not run.
TEST(StartupFailure, AnotherUsersEngineObjectIsNamed) {
    StartupFixture f;
    f.environment.engineRuns = false;
    f.environment.foreignObject = "/VelmoraUiStarted belongs to the user mallory (uid 1001)";
    EXPECT_FALSE(f.Start());
    ASSERT_EQ(f.boxes.Requests().size(), 1u);
    EXPECT_EQ(f.boxes.Requests()[0].iconKind, MB_ICONERROR);
    EXPECT_EQ(f.boxes.Requests()[0].text,
              "Velmora cannot connect to the capture engine: its shared-memory object /VelmoraUiStarted belongs to "
              "the user mallory (uid 1001). Objects that another user made are never used. Ask that user to end the "
              "program that made them, or sign out that user.");
    // The foreign object is reported instead of attempting the lock.
    EXPECT_EQ(f.environment.calls, (std::vector<std::string>{"engine"}));
}

// With creation refused, the window sees only a first-run create because no profile exists. With
// no window object, it sees nothing. Either way FirstRun stays absent, the one counted session
// ends with a clean-exit mark, and no window is kept.
TEST(StartupMainWindow, FailedCreationShowsNothingKeepsFirstRunAndRecordsACleanExit) {
    for (bool allocated : {true, false}) {
        SCOPED_TRACE(allocated ? "creation refused" : "no window object");
        StartupFixture f;
        f.window->createResult = false;
        f.factoryMakesNothing = !allocated;

        EXPECT_FALSE(f.Start());
        EXPECT_EQ(f.window->calls, allocated ? std::vector<std::string>{"create first"}
                                             : std::vector<std::string>{});
        EXPECT_EQ(f.app->MainWindow(), nullptr);
        const Profile stored = f.Stored();
        EXPECT_EQ(stored.GetInt("", kFirstRunValue, -1), -1);
        EXPECT_EQ(stored.GetInt("", "TmCleanExit", -1), 1);
        EXPECT_EQ(stored.GetInt("", "TmSessions", -1), 1);
    }
}

// What the window stores while it is built, reset and shown stays in memory
// until it is shown; then the file takes it all in one write.
TEST(StartupMainWindow, SettingsStoredWhileTheWindowIsBuiltReachTheFileOnceItIsShown) {
    // Each window call writes a value named after itself into the application's profile and then
    // reads the file. Any value of an earlier call found there is recorded. An empty record means
    // nothing was flushed during create, hide, reset or show, even right after show was noted.
    constexpr const char* kSection = "Layout\\Panes";
    StartupFixture f;
    std::vector<std::string> storedDuring;  // the calls' values the file held at each call
    f.window->onCall = [&](const std::string& call) {
        f.app->GetProfile().WriteInt(kSection, call, 1);
        const Profile stored = f.Stored();
        for (const std::string& earlier : f.window->calls)
            if (stored.GetInt(kSection, earlier, 0) == 1) storedDuring.push_back(call + ": " + earlier);
    };
    ASSERT_TRUE(f.Start());
    EXPECT_EQ(f.window->calls, (std::vector<std::string>{"create first", "hide", "reset", "show"}));
    EXPECT_EQ(storedDuring, std::vector<std::string>{});
    const Profile stored = f.Stored();
    for (const std::string& call : f.window->calls) EXPECT_EQ(stored.GetInt(kSection, call, 0), 1) << call;
    EXPECT_EQ(stored.GetInt("", kFirstRunValue, -1), 0);
}

// No profile exists, so this is a new version and the rules are sent with 0 and then 1, both
// refused. The box must name the fake's 30000 bytes and also 24312 bytes, which the fake does not
// produce. The start still succeeds and the window is shown.
TEST(StartupRules, RulesTooLargeForOnePacketAreToldOnceAndTheStartGoesOn) {
    StartupFixture f;
    f.environment.rulesFitOnePacket = false;
    EXPECT_TRUE(f.Start());
    EXPECT_EQ(f.environment.sentFlags, (std::vector<uint32_t>{0, 1}));
    // Both publishes were refused; one box names both sizes.
    ASSERT_EQ(f.boxes.Requests().size(), 1u);
    EXPECT_EQ(f.boxes.Requests()[0].kind, ModalKind::StandardBox);
    EXPECT_NE(f.boxes.Requests()[0].text.find("30000 bytes"), std::string::npos);
    EXPECT_NE(f.boxes.Requests()[0].text.find("24312 bytes"), std::string::npos);
    EXPECT_EQ(f.window->calls.back(), "show");
}

TEST(StartupProfile, AProfileThatCannotBeReadIsSetAsideToldOnceAndTheStartIsAFirstRun) {
    // 3000 bytes from a fixed seed are written where the profile lives, so the file cannot be read
    // as a profile.
    const std::string random = testsupport::RandomBytes(3000, 99);
    StartupFixture f;
    const std::string path = Profile::UserProfilePath();
    ASSERT_TRUE(CreateFolders(path.substr(0, path.rfind('/'))));
    ASSERT_TRUE(WriteFileAtomically(path, random));

    ASSERT_TRUE(f.Start());
    // Start-up keeps the unreadable bytes unchanged at setAsidePath, names that path in a single
    // box and then carries on as a first run.
    const std::string copy = f.app->GetProfile().ReadReport().setAsidePath;
    ASSERT_FALSE(copy.empty());
    EXPECT_TRUE(testsupport::ReadFileText(copy) == random);
    ASSERT_EQ(f.boxes.Requests().size(), 1u);
    EXPECT_EQ(f.boxes.Requests()[0].kind, ModalKind::StandardBox);
    EXPECT_NE(f.boxes.Requests()[0].text.find(copy), std::string::npos) << f.boxes.Requests()[0].text;
    EXPECT_EQ(f.window->calls.front(), "create first");
    const Profile stored = f.Stored();
    EXPECT_EQ(stored.GetInt("", "Theme", -1), 2);
    EXPECT_EQ(stored.GetInt("", kFirstRunValue, -1), 0);
    EXPECT_EQ(stored.GetInt("", "TmSessions", -1), 1);
    // The profile written afterwards reads without needing to be set aside again.
    EXPECT_FALSE(stored.ReadReport().NeedsSettingAside());
}

TEST(StartupUsage, APreviousRunThatEndedUncleanIsRecordedAsACrash) {
    struct Case {
        std::optional<int64_t> cleanExit;
        bool crashed;
    };
    // An absent clean-exit mark means no earlier run and records no crash. 1 records none, and 0
    // records a crash.
    for (const Case& c : {Case{std::nullopt, false}, Case{1, false}, Case{0, true}}) {
        StartupFixture f;
        if (c.cleanExit) f.Seed([&](Profile& p) { p.WriteInt("", "TmCleanExit", *c.cleanExit); });
        ASSERT_TRUE(f.Start());
        EXPECT_EQ(f.Stored().GetInt("", "TmCrashed", 0), c.crashed ? 1 : 0);
    }
}

// The seeded TmCap of 42 is overwritten on exit only once the capture count was loaded through
// CountCapture. Here that is 150, set through the flags. Either way exit marks a clean exit and
// writes Stat.
TEST(ExitSequence, WritesTheCaptureCountOnlyWhenLoadedAndMarksACleanExit) {
    for (bool loaded : {false, true}) {
        SCOPED_TRACE(loaded ? "count loaded" : "count not loaded");
        StartupFixture f;
        f.Seed([](Profile& p) { p.WriteInt("", "TmCap", 42); });
        ASSERT_TRUE(f.Start());
        if (loaded) {
            f.app->Usage().CountCapture();
            f.flags.SetCaptureCount(150);  // the band write is the counter's own business
        }
        EXPECT_EQ(f.Stored().GetInt("", "TmCleanExit", -1), 0);
        f.app->ExitInstance();
        // The second exit must change nothing.
        f.app->ExitInstance();  // once only

        const Profile stored = f.Stored();
        EXPECT_EQ(stored.GetInt("", "TmCap", -1), loaded ? 150 : 42);
        EXPECT_EQ(stored.GetInt("", "TmCleanExit", -1), 1);
        EXPECT_EQ(stored.GetString("", "Stat"),
                  FormatUsageStat(PackUsageCounters(CollectUsageRecord(stored, false))));
        // The literal Stat strings pin down the packed format for both cases.
        EXPECT_EQ(stored.GetString("", "Stat"), loaded ? "1251" : "1151");
    }
}

// Absent, 9 and any value outside the int range read as 0, while -1, 0, 1 and INT32_MAX pass
// through. The first Get reads the profile once, so the later write of 5 is not seen. Store
// updates both the cache and the profile.
TEST(LayoutPresetCache, AStored9ReadsAs0AndTheProfileIsReadOnce) {
    struct Case {
        std::optional<int64_t> stored;
        int expected;
    };
    // A value beyond the range of int reads as absent, never cut onto 0 or 1.
    for (const Case& c : {Case{std::nullopt, 0}, Case{9, 0}, Case{1, 1}, Case{0, 0}, Case{-1, -1},
                          Case{INT32_MAX, INT32_MAX}, Case{(int64_t{1} << 32) + 1, 0}, Case{int64_t{INT32_MIN} - 1, 0},
                          Case{INT64_MIN, 0}, Case{INT64_MAX, 0}}) {
        SCOPED_TRACE(c.stored ? std::to_string(*c.stored) : "absent");
        testsupport::TestEnvironment env;
        Profile profile;
        ASSERT_TRUE(profile.Open(Profile::UserProfilePath()));
        if (c.stored) profile.WriteInt("", "Layout", *c.stored);
        LayoutPresetCache cache(profile);
        EXPECT_EQ(cache.Cached(), kLayoutPresetNotLoaded);
        EXPECT_EQ(cache.Get(), c.expected);
        profile.WriteInt("", "Layout", 5);
        EXPECT_EQ(cache.Get(), c.expected);
        EXPECT_TRUE(cache.Store(1));
        EXPECT_EQ(cache.Get(), 1);
        EXPECT_EQ(profile.GetInt("", "Layout", -1), 1);
    }
}

// While the application lives, GetTheme and GetLayoutPreset go through its caches, and a stored
// Theme of 9 reads as Light. Destroying the application clears both process-wide cache pointers.
TEST(ApplicationCoreRegistration, CachesAreTheProcessOnesWhileTheApplicationLives) {
    StartupFixture f;
    f.Seed([](Profile& p) {
        p.WriteInt("", "Theme", 9);
        p.WriteInt("", "Layout", 1);
        p.WriteInt("", kFirstRunValue, 0);
    });
    ASSERT_TRUE(f.Start());
    EXPECT_EQ(GetTheme(), ThemeId::Light);
    EXPECT_EQ(GetLayoutPreset(), 1);
    f.app.reset();
    EXPECT_EQ(CurrentThemeCache(), nullptr);
    EXPECT_EQ(CurrentLayoutPresetCache(), nullptr);
}

}  // namespace

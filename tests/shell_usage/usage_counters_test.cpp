#include "shell/core/usage_counters.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdint>
#include <locale>
#include <optional>
#include <string>
#include <vector>

#include "platform/profile.h"
#include "support/test_env.h"

using namespace velmora::platform;
using namespace velmora::ui;


namespace {

constexpr uint32_t kAllOnes = 0xFFFFFFFFu;

// A private profile, a private once-per-run block and a certificate switch.
struct UsageFixture {
    testsupport::TestEnvironment env;
    Profile profile;
    UsageOnceFlags flags;
    bool certificate = false;
    UsageCounters counters{profile, [this] { return certificate; }, flags};

    UsageFixture() { profile.Open(Profile::UserProfilePath()); }

    std::optional<int64_t> Int(const std::string& name) const {
        auto v = profile.Get("", name);
        if (!v) return std::nullopt;
        return std::get<int64_t>(*v);
    }
    std::optional<std::string> Stat() const {
        auto v = profile.Get("", "Stat");
        if (!v) return std::nullopt;
        return std::get<std::string>(*v);
    }
};

struct Stored {
    const char* name;
    ProfileValue value;
};

void Seed(Profile& profile, const std::vector<Stored>& values) {
    for (const Stored& s : values) {
        if (auto* i = std::get_if<int64_t>(&s.value)) profile.WriteInt("", s.name, *i);
        else profile.WriteString("", s.name, std::get<std::string>(s.value));
    }
}

TEST(UsagePackTest, EachFieldIsMaskedToItsWidthAndPlace) {
    struct Case {
        uint32_t UsageRecord::*field;
        uint64_t bits;
    };
    const Case cases[] = {
        {&UsageRecord::sessions, 0x3},          {&UsageRecord::driver, 0x4},
        {&UsageRecord::certificate, 0x30},      {&UsageRecord::https, 0xC0},
        {&UsageRecord::captures, 0x300},        {&UsageRecord::reserved5, 0xC00},
        {&UsageRecord::install, 0x3000},        {&UsageRecord::crashed, 0x4000},
        {&UsageRecord::advanced, 0x8000},       {&UsageRecord::reserved9, 0xF0000},
        {&UsageRecord::reserved10, 0x300000},   {&UsageRecord::reserved11, 0x1C00000},
        {&UsageRecord::webSocket, 0x2000000},   {&UsageRecord::sse, 0x4000000},
        {&UsageRecord::grpc, 0x8000000},        {&UsageRecord::quickFilter, 0x10000000},
        {&UsageRecord::filterOut, 0x20000000},  {&UsageRecord::contextMenu, 0x40000000},
        {&UsageRecord::composer, 0x80000000},
    };
    UsageRecord all;
    for (size_t i = 0; i < std::size(cases); ++i) {
        UsageRecord one;
        one.*cases[i].field = kAllOnes;
        all.*cases[i].field = kAllOnes;
        EXPECT_EQ(PackUsageCounters(one), cases[i].bits) << "field " << i;
    }
    // Bit 3 (the driver field's upper bit) stays 0 and nothing reaches the upper half.
    EXPECT_EQ(PackUsageCounters(all), 0xFFFFFFF7u);

    UsageRecord driver;
    driver.driver = 1;
    EXPECT_EQ(PackUsageCounters(driver), 0x4u);  // binary 01 in bits 2-3
    driver.driver = 2;
    EXPECT_EQ(PackUsageCounters(driver), 0u);
}

TEST(UsageRecordTest, BandsAndDefaultsOfEachField) {
    struct Case {
        std::vector<Stored> stored;
        uint32_t UsageRecord::*field;
        uint32_t expected;
    };
    const Case cases[] = {
        {{}, &UsageRecord::sessions, 0},
        {{{"TmSessions", int64_t{1}}}, &UsageRecord::sessions, 1},
        {{{"TmSessions", int64_t{2}}}, &UsageRecord::sessions, 2},
        {{{"TmSessions", int64_t{5}}}, &UsageRecord::sessions, 2},
        {{{"TmSessions", int64_t{6}}}, &UsageRecord::sessions, 3},
        {{{"TmSessions", int64_t{-1}}}, &UsageRecord::sessions, 3},  // unsigned 0xFFFFFFFF
        {{{"TmSessions", std::string("7")}}, &UsageRecord::sessions, 0},  // wrong type: default
        // Beyond 32 bits: the nearest 32-bit end, so many, never cut onto 0 or 1.
        {{{"TmSessions", int64_t{1} << 32}}, &UsageRecord::sessions, 3},
        {{{"TmSessions", (int64_t{1} << 32) + 1}}, &UsageRecord::sessions, 3},
        {{{"TmSessions", INT64_MAX}}, &UsageRecord::sessions, 3},
        {{{"TmSessions", INT64_MIN}}, &UsageRecord::sessions, 3},
        {{}, &UsageRecord::captures, 0},
        {{{"TmCap", int64_t{1}}}, &UsageRecord::captures, 1},
        {{{"TmCap", int64_t{99}}}, &UsageRecord::captures, 1},
        {{{"TmCap", int64_t{100}}}, &UsageRecord::captures, 2},
        {{{"TmCap", int64_t{9999}}}, &UsageRecord::captures, 2},
        {{{"TmCap", int64_t{10000}}}, &UsageRecord::captures, 3},
        {{{"TmCap", int64_t{kAllOnes}}}, &UsageRecord::captures, 3},
        {{{"TmCap", int64_t{-5}}}, &UsageRecord::captures, 3},
        {{{"TmCap", int64_t{kAllOnes} + 1}}, &UsageRecord::captures, 3},
        {{{"TmCap", INT64_MIN}}, &UsageRecord::captures, 3},
        {{}, &UsageRecord::https, 1},
        {{{"TmHttps", int64_t{7}}}, &UsageRecord::https, 2},
        {{}, &UsageRecord::driver, 0},
        {{{"TmDrv", int64_t{2}}}, &UsageRecord::driver, 1},
        {{}, &UsageRecord::install, 0},
        {{{"TmInst", int64_t{2}}}, &UsageRecord::install, 2},
        {{{"TmInst", int64_t{7}}}, &UsageRecord::install, 7},  // as stored; the packing masks it
        {{{"TmInst", int64_t{INT32_MIN}}}, &UsageRecord::install, 0x80000000u},
        {{{"TmInst", int64_t{INT32_MIN} - 1}}, &UsageRecord::install, 0x80000000u},  // the nearest end
        {{{"TmInst", int64_t{kAllOnes} + 1}}, &UsageRecord::install, kAllOnes},
        {{{"TmInst", INT64_MAX}}, &UsageRecord::install, kAllOnes},
        {{{"TmCrashed", int64_t{3}}}, &UsageRecord::crashed, 1},
        {{{"TmCrashed", int64_t{1} << 32}}, &UsageRecord::crashed, 1},
        {{{"TmHttps", INT64_MIN}}, &UsageRecord::https, 2},
        {{{"TmAdv", int64_t{3}}}, &UsageRecord::advanced, 1},
        {{{"TmMsgWs", int64_t{3}}}, &UsageRecord::webSocket, 1},
        {{{"TmMsgSse", int64_t{3}}}, &UsageRecord::sse, 1},
        {{{"TmMsgGrpc", int64_t{3}}}, &UsageRecord::grpc, 1},
        {{{"TmQfilt", int64_t{3}}}, &UsageRecord::quickFilter, 1},
        {{{"TmFout", int64_t{3}}}, &UsageRecord::filterOut, 1},
        {{{"TmCtx", int64_t{3}}}, &UsageRecord::contextMenu, 1},
        {{{"TmSubm", int64_t{3}}}, &UsageRecord::composer, 1},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        UsageFixture f;
        Seed(f.profile, cases[i].stored);
        EXPECT_EQ(CollectUsageRecord(f.profile, false).*cases[i].field, cases[i].expected) << "case " << i;
    }
    UsageFixture f;
    EXPECT_EQ(CollectUsageRecord(f.profile, false).certificate, 1u);
    EXPECT_EQ(CollectUsageRecord(f.profile, true).certificate, 2u);
    f.certificate = true;
    EXPECT_EQ(f.counters.CollectUsageRecord().certificate, 2u);
}

// Groups digits in threes and uses a decimal comma, as many locales do.
struct CommaPunct : std::numpunct<char> {
    char do_decimal_point() const override { return ','; }
    char do_thousands_sep() const override { return '.'; }
    std::string do_grouping() const override { return "\3"; }
};

TEST(UsageStatTest, LowerCaseHexWithoutLeadingZerosUnderAnyLocale) {
    const std::pair<uint64_t, const char*> cases[] = {
        {0, "0"}, {0x1051, "1051"}, {0xFFFFFFF7u, "fffffff7"}, {UINT64_MAX, "ffffffffffffffff"},
    };
    const std::locale saved = std::locale::global(std::locale(std::locale::classic(), new CommaPunct));
    const std::string savedC = setlocale(LC_ALL, nullptr);
    for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8"}) {
        if (setlocale(LC_ALL, name)) break;
    }
    for (const auto& [value, text] : cases) EXPECT_EQ(FormatUsageStat(value), text);
    setlocale(LC_ALL, savedC.c_str());
    std::locale::global(saved);
}

TEST(UsageStartTest, StartRecordsCrashSessionsAndInstallKind) {
    struct Case {
        const char* name;
        std::vector<Stored> stored;
        bool firstRun, newVersion;
        std::optional<int64_t> crashed, install, sessions;
        const char* stat;
    };
    const Case cases[] = {
        // Cleanexit absent on a first run records no crash.
        {"first run", {}, true, true, std::nullopt, 1, 1, "1051"},
        {"same version", {{"TmCleanExit", int64_t{1}}, {"TmSessions", int64_t{4}}, {"TmInst", int64_t{2}}},
         false, false, std::nullopt, 2, 5, "2052"},
        {"new version", {{"TmCleanExit", int64_t{1}}, {"TmSessions", int64_t{6}}, {"TmInst", int64_t{1}}},
         false, true, std::nullopt, 2, 7, "2053"},
        {"after a crash", {{"TmCleanExit", int64_t{0}}, {"TmSessions", int64_t{1}}, {"TmInst", int64_t{1}}},
         false, false, 1, 1, 2, "5052"},
        {"clean exit absent later on", {}, false, false, std::nullopt, std::nullopt, 1, "51"},
        {"start count wraps at 32 bits", {{"TmSessions", int64_t{kAllOnes}}}, false, false,
         std::nullopt, std::nullopt, 0, "50"},
        {"clean exit beyond 32 bits is no crash", {{"TmCleanExit", int64_t{1} << 32}}, false, false,
         std::nullopt, std::nullopt, 1, "51"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UsageFixture f;
        Seed(f.profile, c.stored);
        f.counters.RecordStart(c.firstRun, c.newVersion);
        EXPECT_EQ(f.Int("TmCleanExit"), 0);
        EXPECT_EQ(f.Int("TmCrashed"), c.crashed);
        EXPECT_EQ(f.Int("TmInst"), c.install);
        EXPECT_EQ(f.Int("TmSessions"), c.sessions);
        EXPECT_EQ(f.Stat(), c.stat);
    }
}

TEST(UsageStartTest, FreshProfileStatFollowsTheCertificate) {
    for (const auto& [certificate, stat] : {std::pair{false, "1051"}, std::pair{true, "1061"}}) {
        UsageFixture f;
        f.certificate = certificate;
        f.counters.RecordStart(true, true);
        EXPECT_EQ(f.Stat(), stat);
    }
}

TEST(UsageStartTest, RunWithoutCleanExitIsCountedAsCrashByTheNextStart) {
    testsupport::TestEnvironment env;
    const std::string path = Profile::UserProfilePath();
    auto run = [&](bool firstRun, bool cleanExit) {
        Profile profile;
        profile.Open(path);
        UsageOnceFlags flags;
        UsageCounters counters(profile, [] { return false; }, flags);
        counters.RecordStart(firstRun, firstRun);
        if (cleanExit) counters.RecordExit();
    };
    run(true, true);
    run(false, false);  // killed
    {
        Profile profile;
        profile.Open(path);
        EXPECT_EQ(profile.GetInt("", "TmCleanExit", 9), 0);
        EXPECT_FALSE(profile.Get("", "TmCrashed").has_value());
    }
    run(false, true);
    Profile profile;
    profile.Open(path);
    EXPECT_EQ(profile.GetInt("", "TmCrashed", 0), 1);
    EXPECT_EQ(profile.GetInt("", "TmCleanExit", 0), 1);
    EXPECT_EQ(profile.GetInt("", "TmSessions", 0), 3);
    EXPECT_EQ(profile.GetString("", "Stat"), "5052");
}

TEST(UsageCaptureTest, CountIsWrittenOnlyWhenItsBandChanges) {
    struct Case {
        std::optional<int64_t> stored;
        int captures;
        std::optional<int64_t> written;  // "TmCap" before exit
        uint32_t inMemory;
        std::optional<std::string> stat;
    };
    const Case cases[] = {
        {std::nullopt, 1, 1, 1, "150"},
        {std::nullopt, 99, 1, 99, "150"},
        {std::nullopt, 100, 100, 100, "250"},  // the 100th writes at once
        {std::nullopt, 101, 100, 101, "250"},  // the 101st waits for the exit
        {50, 1, 50, 51, std::nullopt},
        {9999, 1, 10000, 10000, "350"},
        {kAllOnes, 1, 0, 0, "50"},  // wraps into band 0
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(i);
        const Case& c = cases[i];
        UsageFixture f;
        if (c.stored) f.profile.WriteInt("", "TmCap", *c.stored);
        for (int n = 0; n < c.captures; ++n) f.counters.CountCapture();
        EXPECT_EQ(f.Int("TmCap"), c.written);
        EXPECT_EQ(f.Stat(), c.stat);
        EXPECT_TRUE(f.flags.CaptureLoaded());
        EXPECT_EQ(f.flags.CaptureCount(), c.inMemory);
        f.counters.RecordExit();
        EXPECT_EQ(f.Int("TmCap"), static_cast<int64_t>(c.inMemory));
    }
}

TEST(UsageCaptureTest, CountIsLoadedOncePerRun) {
    UsageFixture f;
    f.profile.WriteInt("", "TmCap", 98);
    f.counters.CountCapture();  // 99, loaded from the profile
    f.profile.WriteInt("", "TmCap", 5000);
    f.counters.CountCapture();  // 100 from memory, not 5001
    EXPECT_EQ(f.Int("TmCap"), 100);
    EXPECT_EQ(f.flags.bytes[UsageOnceFlags::kCaptureLoadedByte], 1);
}

TEST(UsageExitTest, ExitWritesTheCountOnlyWhenLoadedAndMarksACleanExit) {
    UsageFixture f;
    f.profile.WriteInt("", "TmCap", 500);
    f.counters.RecordStart(false, false);
    f.counters.RecordExit();
    EXPECT_EQ(f.Int("TmCap"), 500);  // not loaded this run: left alone
    EXPECT_EQ(f.Int("TmCleanExit"), 1);
    EXPECT_EQ(f.Stat(), "251");

    f.flags.SetCaptureCount(12000);
    f.flags.bytes[UsageOnceFlags::kCaptureLoadedByte] = 1;
    f.counters.RecordExit();
    EXPECT_EQ(f.Int("TmCap"), 12000);
    EXPECT_EQ(f.Stat(), "351");
}

TEST(UsageExitTest, ClosedProfileTakesNoWrites) {
    // A start that ended before the profile opened leaves the file alone.
    testsupport::TestEnvironment env;
    Profile profile;
    UsageOnceFlags flags;
    flags.bytes[UsageOnceFlags::kCaptureLoadedByte] = 1;
    UsageCounters counters(profile, [] { return true; }, flags);
    counters.RecordExit();
    EXPECT_TRUE(profile.ValueNames("").empty());
    EXPECT_TRUE(testsupport::ReadFileText(Profile::UserProfilePath()).empty());
}

TEST(UsageFeatureTest, EachFeatureIsNotedOncePerRun) {
    struct Case {
        UsageFeature feature;
        const char* name;
        const char* stat;
    };
    const Case cases[] = {
        {UsageFeature::Https, "TmHttps", "90"},
        {UsageFeature::Advanced, "TmAdv", "8050"},
        {UsageFeature::Driver, "TmDrv", "54"},
        {UsageFeature::WebSocketMessages, "TmMsgWs", "2000050"},
        {UsageFeature::SseMessages, "TmMsgSse", "4000050"},
        {UsageFeature::GrpcMessages, "TmMsgGrpc", "8000050"},
        {UsageFeature::QuickFilter, "TmQfilt", "10000050"},
        {UsageFeature::FilterOut, "TmFout", "20000050"},
        {UsageFeature::ContextMenu, "TmCtx", "40000050"},
        {UsageFeature::Composer, "TmSubm", "80000050"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_STREQ(UsageFeatureValueName(c.feature), c.name);
        UsageFixture f;
        f.counters.MarkFeatureUsed(c.feature);
        EXPECT_EQ(f.Int(c.name), 1);
        EXPECT_EQ(f.Stat(), c.stat);
        UsageOnceFlags expected;
        expected.bytes[static_cast<size_t>(c.feature)] = 1;
        EXPECT_EQ(f.flags.bytes, expected.bytes);

        // Handled this run: nothing more, even after the value was deleted.
        f.profile.DeleteValue("", c.name);
        f.profile.DeleteValue("", "Stat");
        const std::string before = f.profile.Serialize();
        f.counters.MarkFeatureUsed(c.feature);
        EXPECT_EQ(f.profile.Serialize(), before);

        // Noted by an earlier run: the value stays and "Stat" is not written.
        UsageFixture g;
        g.profile.WriteInt("", c.name, 3);
        g.counters.MarkFeatureUsed(c.feature);
        EXPECT_EQ(g.Int(c.name), 3);
        EXPECT_FALSE(g.Stat().has_value());
        EXPECT_EQ(g.flags.bytes[static_cast<size_t>(c.feature)], 1);
    }
}

TEST(UsageFeatureTest, StreamMessageKindsMapToTheirNotes) {
    const std::pair<int, const char*> cases[] = {{0, "TmMsgWs"}, {1, "TmMsgSse"}, {2, "TmMsgGrpc"}};
    for (const auto& [kind, name] : cases) {
        UsageFixture f;
        f.counters.MarkStreamMessagesSeen(kind);
        EXPECT_EQ(f.Int(name), 1) << kind;
    }
    for (int kind : {-1, 3, 100}) {
        UsageFixture f;
        f.counters.MarkStreamMessagesSeen(kind);
        EXPECT_TRUE(f.profile.ValueNames("").empty()) << kind;
        EXPECT_EQ(f.flags.bytes, UsageOnceFlags{}.bytes) << kind;
    }
}

TEST(UsageFlagsTest, ProcessWideBlockIsTheDefault) {
    testsupport::TestEnvironment env;
    Profile profile;
    UsageCounters counters(profile, {});
    EXPECT_EQ(&counters.Flags(), GetUsageOnceFlags());
    EXPECT_EQ(GetUsageOnceFlags(), GetUsageOnceFlags());
    EXPECT_EQ(sizeof(GetUsageOnceFlags()->bytes), 15u);
    // An empty certificate probe counts as no certificate.
    EXPECT_EQ(counters.CollectUsageRecord().certificate, 1u);
}

}  // namespace

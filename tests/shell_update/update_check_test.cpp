// The update check: its answer parser and URL, the web base, the daily
// schedule over a fake clock, and the worker against a loopback server with
// a recording main window.
#include "shell/core/update_check.h"

#include <gtest/gtest.h>

#include <chrono>
#include <climits>
#include <fstream>

#include "platform/diag_log.h"
#include "platform/profile.h"
#include "shell/core/app_version.h"
#include "widgets/core/web_base.h"
#include "recording_window.h"
#include "support/loopback_http_server.h"
#include "support/test_env.h"

using namespace velmora::platform;
using namespace velmora::ui;
using namespace testsupport;
using namespace std::chrono_literals;
using namespace std::string_view_literals;

namespace {

constexpr char kNewer[] = "9.9.9.9";
constexpr char kOlder[] = "0.0.0.1";

class UpdateCheckTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(server_.IsListening());
        ASSERT_TRUE(profile_.Open(Profile::UserProfilePath()));
        profile_.WriteInt("Settings", "EnableDiagnosticLogs", 1);
        std::ofstream(machineIdPath_) << "0123456789ABCDEF-fedcba9876543210\n";
        SetWebBase(server_.BaseUrl());
    }

    void SetWebBase(const std::string& base) { profile_.WriteString(kWebBaseSection, kWebBaseValue, base); }

    // The server's answer: code, version, one more line.
    void Answer(int code, const std::string& version) {
        server_.AnswerAlways(ScriptedAnswer::Ok(std::to_string(code) + "\r\n" + version + "\r\nunused\r\n"));
    }

    UpdateCheckArgs Args(bool force, std::shared_ptr<MessageBus> window = nullptr) {
        UpdateCheckArgs args;
        args.mainWindow = std::move(window);
        args.profile = &profile_;
        args.force = force;
        args.machineIdPath = machineIdPath_;
        args.request.connectTimeout = 2s;
        args.request.totalTimeout = 3s;
        return args;
    }

    std::string StoredVersion() const { return profile_.GetString(kUpdateSection, kUpdateVersionValue, "(none)"); }

    // Diagnostics lines about the web base so far.
    static size_t WebBaseLogLines() {
        const std::string log = ReadFileText(DiagnosticLogPath());
        size_t count = 0;
        for (size_t at = log.find(kWebBaseValue); at != std::string::npos; at = log.find(kWebBaseValue, at + 1))
            ++count;
        return count;
    }

    TestEnvironment env_;
    LoopbackHttpServer server_;
    Profile profile_;
    const std::string machineIdPath_ = env_.Path("machine-id");
};

// ---- the answer and the URL ----

TEST(UpdateAnswerTest, ParsesTheFirstBytesOfTheAnswer) {
    const auto endingAt = [](size_t thirdLineEnd) {
        // Line 3 runs up to the third CR LF, which ends at `thirdLineEnd`.
        std::string text = "755\r\n1.2.3.4\r\n";
        return text + std::string(thirdLineEnd - text.size() - 2, 'x') + "\r\n";
    };
    struct Case {
        const char* name;
        std::string body;
        std::optional<int> code;  // nothing: not used
        std::string version;
    };
    const Case cases[] = {
        {"plain", "755\r\n9.0.0.0\r\nmore\r\nlines", 755, "9.0.0.0"},
        {"leading blanks", " \t 760\r\n1.0.0.0\r\n\r\n", 760, "1.0.0.0"},
        {"a sign", "+755\r\n1.0.0.0\r\n\r\n", 755, "1.0.0.0"},
        {"negative", "-42\r\nv\r\n\r\n", -42, "v"},
        {"trailing text", "755abc 1\r\nv\r\n\r\n", 755, "v"},
        {"no digits", "abc\r\nv\r\n\r\n", 0, "v"},
        {"empty lines", "\r\n\r\n\r\n", 0, ""},
        {"too large", "99999999999\r\nv\r\n\r\n", INT_MAX, "v"},
        {"only two CR LF", "755\r\n9.0.0.0\r\n", std::nullopt, ""},
        {"bare LF", "755\n9.0.0.0\n\n", std::nullopt, ""},
        {"third CR LF ends at the last byte read", endingAt(1023), 755, "1.2.3.4"},
        {"third CR LF just beyond the bytes read", endingAt(1024), std::nullopt, ""},
        {"NUL before the third CR LF", std::string("755\r\n9.0\0.0.0\r\n\r\n"sv), std::nullopt, ""},
        {"NUL after it", std::string("755\r\n9.0.0.0\r\n\r\n\0tail"sv), 755, "9.0.0.0"},
        {"empty", "", std::nullopt, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto answer = ParseUpdateAnswer(c.body);
        ASSERT_EQ(answer.has_value(), c.code.has_value());
        if (!answer) continue;
        EXPECT_EQ(answer->code, *c.code);
        EXPECT_EQ(answer->latestVersion, c.version);
    }
}

TEST(UpdateAnswerTest, BuildsTheUrlFromBaseHashAndVersion) {
    EXPECT_EQ(UpdateCheckUrl("https://site.example", "AB-cd-0F", "1.2.3.4"),
              "https://site.example/tools/checkupdate2.ashx?hash=abcd0f&ver=1.2.3.4");
    EXPECT_EQ(UpdateCheckUrl("http://127.0.0.1:8080", "", "0.1.0.0"),
              "http://127.0.0.1:8080/tools/checkupdate2.ashx?hash=nohash&ver=0.1.0.0");
}

TEST(UpdateAnswerTest, DayOfYearIsLocal) {
    const auto local = [](int year, int month, int day) {
        std::tm tm{};
        tm.tm_year = year - 1900;
        tm.tm_mon = month - 1;
        tm.tm_mday = day;
        tm.tm_hour = 12;
        tm.tm_isdst = -1;
        return std::mktime(&tm);
    };
    EXPECT_EQ(DayOfYear(local(2023, 1, 1)), 1);
    EXPECT_EQ(DayOfYear(local(2023, 3, 1)), 60);
    EXPECT_EQ(DayOfYear(local(2024, 3, 1)), 61);
    EXPECT_EQ(DayOfYear(local(2024, 12, 31)), 366);
    EXPECT_EQ(DayOfYear(std::numeric_limits<std::time_t>::max()), -1);
}

TEST_F(UpdateCheckTest, SendsTheHashedMachineIdAndVersionNeverTheRawId) {
    Answer(200, kNewer);
    UpdateCheckThread(Args(true));
    UpdateCheckArgs unreadable = Args(true);
    unreadable.machineIdPath = env_.Path("no-such-file");
    UpdateCheckThread(std::move(unreadable));

    const auto requests = server_.Requests();
    ASSERT_EQ(requests.size(), 2u);
    const std::string hash = ReadMachineGuid(machineIdPath_);
    ASSERT_EQ(hash.size(), 32u);
    EXPECT_EQ(requests[0].method, "GET");
    EXPECT_EQ(requests[0].target, "/tools/checkupdate2.ashx?hash=" + hash + "&ver=" + GetFileVersionString());
    for (const char* raw : {"0123456789", "ABCDEF", "abcdef", "fedcba9876543210"})
        EXPECT_EQ(requests[0].target.find(raw), std::string::npos) << raw;
    EXPECT_EQ(requests[1].target, "/tools/checkupdate2.ashx?hash=nohash&ver=" + GetFileVersionString());
}

// ---- the web base ----

TEST(WebBaseTest, AcceptsSchemeHostAndPortAlone) {
    const std::pair<const char*, std::optional<std::string>> cases[] = {
        {"https://www.velmora.invalid", "https://www.velmora.invalid"},
        {"https://site.example/", "https://site.example"},
        {"http://site.example:8080", "http://site.example:8080"},
        {"HTTPS://Site.Example:443/", "HTTPS://Site.Example:443"},
        {"http://[::1]:81", "http://[::1]:81"},
        {"https://site.example//", std::nullopt},
        {"https://site.example/help", std::nullopt},
        {"https://site.example?x=1", std::nullopt},
        {"https://site.example#top", std::nullopt},
        {"https://user@site.example", std::nullopt},
        {"https://user:secret@site.example", std::nullopt},
        {"https://@site.example", std::nullopt},
        {"ftp://site.example", std::nullopt},
        {"site.example", std::nullopt},
        {"https://", std::nullopt},
        {"https://site.example:99999", std::nullopt},
        {"https://site .example", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& [text, expected] : cases) EXPECT_EQ(AcceptWebBase(text), expected) << text;
}

TEST_F(UpdateCheckTest, ProfileBaseDecidesWhetherAnyTransferIsMade) {
    Answer(755, kNewer);
    const std::string base = server_.BaseUrl();
    struct Case {
        const char* name;
        std::optional<std::string> userValue;     // nothing: no value
        std::optional<std::string> machineValue;  // the machine-wide profile's
        std::string expectedBase;                 // empty: refused
        bool reachesServer;
    };
    const Case cases[] = {
        {"no value", std::nullopt, std::nullopt, kDefaultWebBase, false},
        {"the loopback server", base, std::nullopt, base, true},
        {"a trailing slash", base + "/", std::nullopt, base, true},
        {"machine-wide only", std::nullopt, base, base, true},
        {"the user's first", base, "https://other.invalid", base, true},
        {"an .invalid host in any case", "https://Updates.Example.INVALID", std::nullopt,
         "https://Updates.Example.INVALID", false},
        {"a path", base + "/tools", std::nullopt, "", false},
        {"a user part", "http://someone:hunter2@127.0.0.1:" + std::to_string(server_.Port()), std::nullopt, "", false},
        {"an ftp scheme", "ftp://127.0.0.1:" + std::to_string(server_.Port()), std::nullopt, "", false},
        {"a query", base + "?a=b", std::nullopt, "", false},
    };
    Profile machine;
    ASSERT_TRUE(machine.Open(Profile::MachineProfilePath()));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.userValue) SetWebBase(*c.userValue);
        else profile_.DeleteValue(kWebBaseSection, kWebBaseValue);
        if (c.machineValue) machine.WriteString(kWebBaseSection, kWebBaseValue, *c.machineValue);
        else machine.DeleteValue(kWebBaseSection, kWebBaseValue);

        const size_t linesBefore = WebBaseLogLines();
        EXPECT_EQ(WebBaseAddress(), c.expectedBase);
        const size_t requestsBefore = server_.RequestCount();
        UpdateCheckThread(Args(true));
        EXPECT_EQ(server_.RequestCount() - requestsBefore, c.reachesServer ? 1u : 0u);
        // Each reading of a refused base says so once (the check reads it once).
        EXPECT_EQ(WebBaseLogLines() - linesBefore, c.expectedBase.empty() ? 2u : 0u);
    }
    EXPECT_EQ(ReadFileText(DiagnosticLogPath()).find("hunter2"), std::string::npos);

    // A value of another type turns the services off too.
    profile_.WriteInt(kWebBaseSection, kWebBaseValue, 1);
    EXPECT_EQ(WebBaseAddress(), "");
}

// ---- the schedule ----

TEST_F(UpdateCheckTest, ChecksOnceADayUnlessForcedAndRecordsTheDayBeforeTheAnswer) {
    std::time_t now = 1'700'000'000;
    const auto clock = [&now] { return now; };
    OnlineServiceThreads threads;
    const auto settled = [&threads] { return WaitUntil([&threads] { return threads.RunningCount() == 0; }); };
    Answer(200, kOlder);

    EXPECT_TRUE(CheckForUpdates(Args(false), threads, clock));
    EXPECT_EQ(profile_.GetInt(kUpdateSection, kUpdateDayValue, 0), DayOfYear(now));
    EXPECT_FALSE(CheckForUpdates(Args(false), threads, clock));
    ASSERT_TRUE(settled());
    EXPECT_EQ(server_.RequestCount(), 1u);

    EXPECT_TRUE(CheckForUpdates(Args(true), threads, clock));
    ASSERT_TRUE(settled());
    EXPECT_EQ(server_.RequestCount(), 2u);
    EXPECT_EQ(profile_.GetInt(kUpdateSection, kUpdateDayValue, 0), DayOfYear(now));

    // The next day checks again; a failing request still records the day.
    now += 24 * 3600;
    server_.AnswerAlways(ScriptedAnswer::Status(500, "Internal Server Error"));
    EXPECT_TRUE(CheckForUpdates(Args(false), threads, clock));
    ASSERT_TRUE(settled());
    EXPECT_EQ(server_.RequestCount(), 3u);
    EXPECT_EQ(profile_.GetInt(kUpdateSection, kUpdateDayValue, 0), DayOfYear(now));
    EXPECT_FALSE(CheckForUpdates(Args(false), threads, clock));
}

TEST_F(UpdateCheckTest, CancelEndsAStalledCheckAndTheJoinReturns) {
    server_.AnswerAlways(ScriptedAnswer::Stall());
    OnlineServiceThreads threads;
    UpdateCheckArgs args = Args(true);
    args.request = {};  // the long default time-outs
    ASSERT_TRUE(CheckForUpdates(std::move(args), threads));
    ASSERT_TRUE(server_.WaitForRequests(1));
    EXPECT_EQ(threads.RunningCount(), 1u);
    const auto started = std::chrono::steady_clock::now();
    threads.CancelAndJoin();
    EXPECT_LT(std::chrono::steady_clock::now() - started, 4s);
    EXPECT_EQ(threads.RunningCount(), 0u);
    EXPECT_EQ(StoredVersion(), "(none)");
    // Closed: later checks do not start, but the day is still recorded.
    EXPECT_FALSE(CheckForUpdates(Args(true), threads));
}

// ---- the worker ----

TEST_F(UpdateCheckTest, WorkerTellsTheWindowAndStoresTheVersion) {
    const std::string newText = kNewVersionToastText, latestText = kLatestVersionToastText;
    struct Case {
        const char* name;
        int code;
        const char* latest;
        std::optional<std::string> stored;  // UpdateVer before
        bool force;
        intptr_t barAnswer;           // the window's answer to WM_UPDATE_AVAILABLE
        uint32_t expectedMessage;     // 0: none
        std::string expectedToast;
        std::string expectedStored;   // "(none)": not written
    };
    const Case cases[] = {
        {"daily 755 newer, bar shown", 755, kNewer, std::nullopt, false, 1, WM_UPDATE_AVAILABLE, "", kNewer},
        {"daily 760 newer, bar shown", 760, kNewer, "1.0.0.0", false, 1, WM_UPDATE_AVAILABLE, "", kNewer},
        {"daily newer, bar refused", 755, kNewer, "1.0.0.0", false, 0, WM_UPDATE_AVAILABLE, "", "1.0.0.0"},
        {"daily, already dealt with", 755, kNewer, kNewer, false, 1, 0, "", kNewer},
        {"daily older", 755, kOlder, std::nullopt, false, 1, 0, "", kOlder},
        {"daily unreadable version", 755, "next", std::nullopt, false, 1, 0, "", "next"},
        {"daily other code", 200, kNewer, std::nullopt, false, 1, 0, "", kNewer},
        {"forced newer, already dealt with", 755, kNewer, kNewer, true, 1, WM_COPYDATA, newText, kNewer},
        {"forced older", 760, kOlder, std::nullopt, true, 1, WM_COPYDATA, latestText, kOlder},
        {"forced same as ours", 755, "0.1.0.0", std::nullopt, true, 1, WM_COPYDATA, latestText, "0.1.0.0"},
        {"forced unreadable version", 755, "next", std::nullopt, true, 1, WM_COPYDATA, latestText, "next"},
        {"forced other code", 0, kNewer, std::nullopt, true, 1, 0, "", kNewer},
    };
    ASSERT_EQ(GetFileVersionString(), "0.1.0.0");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.stored) profile_.WriteString(kUpdateSection, kUpdateVersionValue, *c.stored);
        else profile_.DeleteValue(kUpdateSection, kUpdateVersionValue);
        Answer(c.code, c.latest);
        RecordingWindow window(c.barAnswer);
        UpdateCheckThread(Args(c.force, window.Bus()));

        const auto messages = window.Messages();
        ASSERT_EQ(messages.size(), c.expectedMessage != 0 ? 1u : 0u);
        if (!messages.empty()) {
            EXPECT_EQ(messages[0].number, c.expectedMessage);
            EXPECT_EQ(messages[0].wParam, c.expectedMessage == WM_COPYDATA ? kCopyDataToastText : 0u);
            EXPECT_EQ(messages[0].payload, c.expectedToast);
        }
        EXPECT_EQ(StoredVersion(), c.expectedStored);
        // The stored value is in the file, not only in memory.
        Profile reread;
        reread.LoadReadOnly(Profile::UserProfilePath());
        EXPECT_EQ(reread.GetString(kUpdateSection, kUpdateVersionValue, "(none)"), c.expectedStored);
    }
}

TEST_F(UpdateCheckTest, WithoutAWindowADailyCheckStoresNothing) {
    Answer(755, kNewer);
    UpdateCheckThread(Args(false));
    EXPECT_EQ(StoredVersion(), "(none)");

    RecordingWindow closed;
    closed.Bus()->Close();  // the window went while the check ran
    UpdateCheckThread(Args(false, closed.Bus()));
    EXPECT_EQ(StoredVersion(), "(none)");
    EXPECT_EQ(server_.RequestCount(), 2u);
}

TEST_F(UpdateCheckTest, EveryFailureIsSilent) {
    struct Case {
        const char* name;
        ScriptedAnswer answer;
    };
    const Case cases[] = {
        {"status 404", {404, "Not Found", {}, "755\r\n9.9.9.9\r\n\r\n"}},
        {"status 204", ScriptedAnswer::Status(204, "No Content")},
        {"empty body", ScriptedAnswer::Ok("")},
        {"only two CR LF", ScriptedAnswer::Ok("755\r\n9.9.9.9\r\n")},
        {"the server never answers", ScriptedAnswer::Stall()},
    };
    profile_.WriteString(kUpdateSection, kUpdateVersionValue, "1.0.0.0");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server_.AnswerAlways(c.answer);
        for (bool force : {false, true}) {
            RecordingWindow window;
            UpdateCheckArgs args = Args(force, window.Bus());
            args.request.totalTimeout = 500ms;
            UpdateCheckThread(std::move(args));
            EXPECT_TRUE(window.Messages().empty());
            EXPECT_EQ(StoredVersion(), "1.0.0.0");
        }
    }
    // A refused connection too.
    SetWebBase("http://127.0.0.1:" + std::to_string(RefusedLoopbackPort()));
    RecordingWindow window;
    UpdateCheckThread(Args(true, window.Bus()));
    EXPECT_TRUE(window.Messages().empty());
    EXPECT_EQ(StoredVersion(), "1.0.0.0");
}

// ---- two threads ----

TEST_F(UpdateCheckTest, ConcurrencyWorkerBesideAnotherProfileWriter) {
    // Each answer names a newer version than the one before.
    std::atomic<int> served{0};
    server_.SetScript([&served](const RecordedRequest&) {
        return ScriptedAnswer::Ok("200\r\n9.0.0." + std::to_string(++served) + "\r\n\r\n");
    });
    constexpr int kChecks = 12, kWrites = 100;
    std::thread writer([this] {
        for (int i = 0; i < kWrites; ++i) {
            profile_.WriteInt("Writer", "v" + std::to_string(i), i);
            EXPECT_EQ(profile_.GetInt("Writer", "v" + std::to_string(i), -1), i);
        }
    });
    for (int i = 0; i < kChecks; ++i) UpdateCheckThread(Args(true));
    writer.join();

    ASSERT_EQ(served.load(), kChecks);
    Profile reread;
    reread.LoadReadOnly(Profile::UserProfilePath());
    EXPECT_EQ(reread.GetString(kUpdateSection, kUpdateVersionValue), "9.0.0." + std::to_string(kChecks));
    for (int i = 0; i < kWrites; ++i) EXPECT_EQ(reread.GetInt("Writer", "v" + std::to_string(i), -1), i) << i;
}

}  // namespace

/*
 * These tests check the diagnostic log: whether it is on comes from EnableDiagnosticLogs in the
 * user or machine profile, and each line gets a time, tick and thread prefix. A message is cut at
 * 2047 characters, and concurrent writers never mix lines. SetSwitch writes or deletes the
 * setting, Lines splits the file on CR LF, and SplitLine checks a line's prefix and returns its
 * message.
 */
#include "platform/diag_log.h"

#include <gtest/gtest.h>

#include <sstream>
#include <thread>
#include <vector>

#include "platform/process_info.h"
#include "platform/profile.h"
#include "support/test_env.h"

using namespace velmora::platform;


namespace {

// No value deletes the setting. With asString the number is stored as text, which the log does not
// take as the switch.
void SetSwitch(const std::string& path, std::optional<int64_t> value, bool asString = false) {
    Profile p;
    ASSERT_TRUE(p.Open(path));
    if (!value) p.DeleteValue("Settings", "EnableDiagnosticLogs");
    else if (asString) p.WriteString("Settings", "EnableDiagnosticLogs", std::to_string(*value));
    else p.WriteInt("Settings", "EnableDiagnosticLogs", *value);
}

// Splits "HH:MM:SS, <tick>, Thread ID: <tid>, <message>" into thread id and
// message; false when the prefix does not have that form.
bool SplitLine(const std::string& line, int& threadId, std::string& message) {
    // The %n conversion records where the message starts. It is not counted in sscanf's return, so
    // a full prefix gives 5.
    int h = 0, m = 0, s = 0, consumed = 0;
    long long tick = 0;
    if (sscanf(line.c_str(), "%2d:%2d:%2d, %lld, Thread ID: %d, %n", &h, &m, &s, &tick, &threadId, &consumed) != 5)
        return false;
    // Fixed positions are needed because %2d also accepts a single digit, while the prefix must
    // use two digits for each time field.
    if (line.size() < 10 || line[2] != ':' || line[5] != ':' || line[8] != ',') return false;
    // The two characters before the message must be the ", " that ends the prefix.
    if (consumed == 0 || line.compare(consumed - 2, 2, ", ") != 0) return false;
    message = line.substr(static_cast<size_t>(consumed));
    // A seconds value of 60 is allowed, so a leap second passes.
    return h < 24 && m < 60 && s < 61;
}

// A last piece without CR LF is kept with a marker, so a missing line end makes a message
// comparison fail.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        const auto end = text.find("\r\n", start);
        if (end == std::string::npos) {
            lines.push_back(text.substr(start) + "<no CR LF>");
            break;
        }
        lines.push_back(text.substr(start, end - start));
        start = end + 2;
    }
    return lines;
}

// By the table, a user value of 0 does not block the machine's 1, a text user value is ignored,
// and a machine value of 5 turns logging on.
TEST(DiagnosticLogTest, SwitchIsLookedUpInTheUserThenTheMachineProfile) {
    struct Case {
        std::optional<int64_t> user;
        bool userAsString;
        std::optional<int64_t> machine;
        bool expected;
    } cases[] = {
        {std::nullopt, false, std::nullopt, false},
        {1, false, std::nullopt, true},
        {std::nullopt, false, 1, true},
        {0, false, 1, true},
        {0, false, 0, false},
        {1, true, std::nullopt, false},  // a text value is not the switch
        {1, true, 5, true},
    };
    for (const Case& c : cases) {
        // Each case gets a fresh environment, so profiles and the log start empty.
        testsupport::TestEnvironment env;
        if (c.user) SetSwitch(Profile::UserProfilePath(), c.user, c.userAsString);
        if (c.machine) SetSwitch(Profile::MachineProfilePath(), c.machine);
        LogDiagnostic("probe %d", 42);
        // Any text in the log means the probe was written.
        const std::string text = testsupport::ReadFileText(DiagnosticLogPath());
        EXPECT_EQ(!text.empty(), c.expected) << "user=" << (c.user ? *c.user : -1)
                                             << " machine=" << (c.machine ? *c.machine : -1);
    }
}

TEST(DiagnosticLogTest, LinesHaveThePrefixAndAreCutAt2047Characters) {
    testsupport::TestEnvironment env;
    EXPECT_EQ(DiagnosticLogPath(), env.LogDir() + "/" + velmora::platform::ExecutableFileName() + ".log");
    LogDiagnostic("off %s", "nothing");
    EXPECT_TRUE(testsupport::ReadFileText(DiagnosticLogPath()).empty());

    SetSwitch(Profile::UserProfilePath(), 1);
    LogDiagnostic("IPC write returned partial packet. written=%lu, expected=%lu", 5ul, 9ul);
    // This 3000-character message must come out cut to 2047 characters.
    LogDiagnostic("%s", std::string(3000, 'x').c_str());
    // Turning the switch off takes effect on the next call.
    SetSwitch(Profile::UserProfilePath(), 0);
    // This call comes after the switch is turned off, so the file must hold only the two lines
    // written before it.
    LogDiagnostic("after switching off");

    const auto lines = Lines(testsupport::ReadFileText(DiagnosticLogPath()));
    ASSERT_EQ(lines.size(), 2u);
    int tid = 0;
    std::string message;
    ASSERT_TRUE(SplitLine(lines[0], tid, message)) << lines[0];
    EXPECT_EQ(tid, velmora::platform::CurrentThreadId());
    EXPECT_EQ(message, "IPC write returned partial packet. written=5, expected=9");
    ASSERT_TRUE(SplitLine(lines[1], tid, message));
    EXPECT_EQ(message, std::string(2047, 'x'));
}

TEST(DiagnosticLogTest, ConcurrencyEightThreadsLeaveWholeLines) {
    testsupport::TestEnvironment env;
    SetSwitch(Profile::UserProfilePath(), 1);
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([t] {
            for (int i = 0; i < 1000; ++i) LogDiagnostic("thread %d line %d %s", t, i, std::string(100, 'a' + t).c_str());
        });
    }
    for (auto& th : threads) th.join();
    const auto lines = Lines(testsupport::ReadFileText(DiagnosticLogPath()));
    // 8 threads writing 1000 lines each must give exactly 8000 whole lines.
    ASSERT_EQ(lines.size(), 8000u);
    std::vector<int> perThread(8, 0);
    for (const auto& line : lines) {
        int tid = 0, t = -1, i = -1;
        std::string message;
        ASSERT_TRUE(SplitLine(line, tid, message)) << line;
        char fill[101] = {};
        ASSERT_EQ(sscanf(message.c_str(), "thread %d line %d %100s", &t, &i, fill), 3) << line;
        ASSERT_TRUE(t >= 0 && t < 8) << line;
        EXPECT_EQ(std::string(fill), std::string(100, 'a' + t)) << line;
        // The fixed parts "thread ", one digit, " line " and a space take 15 characters; for i =
        // 999 the message is 15 + 3 + 100 = 118 characters long.
        EXPECT_EQ(message.size(), std::string("thread 0 line  ").size() + std::to_string(i).size() + 100) << line;
        ++perThread[t];
    }
    for (int t = 0; t < 8; ++t) EXPECT_EQ(perThread[t], 1000);
}

}  // namespace

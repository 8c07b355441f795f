/*
 * Tests reading a capture log folder, where transactions live under date, hour and numeric folders
 * as N_details.txt plus sibling files that share the N_ prefix. Path helpers split a details path
 * into its folder prefix and number, and derive a sort key of date, hour, folder number and
 * transaction number. Details text becomes a key-value map, and its getters unescape strings and
 * clamp integers. ReadDetailsFile fills a transaction record from that map, the request body
 * length and whether a response head exists. File readers accept only regular files under a size
 * limit, and EnumerateDetailsFiles walks a root and can record each transaction's files by name in
 * a LogFolderIndex.
 */
#include "formats/log_folder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/test_env.h"

using namespace velmora::formats;
using namespace velmora::link;
using namespace velmora::session;

namespace {

// Bounds for expected results where parsing clamps to, or accepts values up to, the 32-bit limits.
constexpr int32_t kIntMax = std::numeric_limits<int32_t>::max();
constexpr int32_t kIntMin = std::numeric_limits<int32_t>::min();
constexpr uint32_t kUIntMax = std::numeric_limits<uint32_t>::max();

// Parent folders are created first, so cases can write deep log-folder paths directly; binary mode
// keeps CR and NUL bytes. The ASSERT only ends this helper, not the calling test.
void WriteFile(const std::string& path, const std::string& content) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream out(path, std::ios::binary);
    out << content;
    ASSERT_TRUE(out.good()) << path;
}

// ---------------------------------------------------------------------------
// Names and paths

TEST(LogFolderNames, ParseDetailsFileName) {
    // The part before the suffix must be plain decimal digits, with no sign or space, worth at
    // most 4294967295; "_details.txt" matches in any letter case and must end the name.
    const struct {
        const char* name;
        bool ok;
        uint32_t number;
    } cases[] = {
        {"0_details.txt", true, 0},
        {"12_DETAILS.TXT", true, 12},
        {"7_Details.Txt", true, 7},
        {"0000000000042_details.txt", true, 42},  // leading zeros do not count against the bound
        {"4294967295_details.txt", true, kUIntMax},
        {"4294967296_details.txt", false, 0},
        {"99999999999999999999_details.txt", false, 0},
        {"_details.txt", false, 0},
        {"1a_details.txt", false, 0},
        {"-1_details.txt", false, 0},
        {"+1_details.txt", false, 0},
        {" 1_details.txt", false, 0},
        {"12_details.txt.bak", false, 0},
        {"12_details.tx", false, 0},
        {"12-details.txt", false, 0},
        {"12_request_header.txt", false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts at 99, so the failing cases show that the parser writes 0 instead of leaving the
        // old value.
        uint32_t number = 99;
        EXPECT_EQ(ParseDetailsFileName(c.name, number), c.ok);
        EXPECT_EQ(number, c.number);
    }
}

// The prefix runs up to and including the later of the last '/' and the last '\\'; a path with no
// separator fails. On failure number becomes 0 and prefix empty, replacing the 99 and "stale" set
// below.
TEST(LogFolderNames, SplitDetailsFilePath) {
    const struct {
        const char* path;
        bool ok;
        uint32_t number;
        const char* prefix;
    } cases[] = {
        {"/logs/7/42_details.txt", true, 42, "/logs/7/"},
        {"C:\\logs\\7\\42_details.txt", true, 42, "C:\\logs\\7\\"},
        {"/logs/a\\b\\3_DETAILS.txt", true, 3, "/logs/a\\b\\"},  // the last separator of either kind
        {"/logs\\a/b/3_details.txt", true, 3, "/logs\\a/b/"},
        {"/0_details.txt", true, 0, "/"},
        {"42_details.txt", false, 0, ""},  // no separator at all
        {"/logs/42_details.txt.bak", false, 0, ""},
        {"/logs/x_details.txt", false, 0, ""},
        {"/logs/7/", false, 0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        uint32_t number = 99;
        std::string prefix = "stale";
        EXPECT_EQ(SplitDetailsFilePath(number, c.path, prefix), c.ok);
        EXPECT_EQ(number, c.number);
        EXPECT_EQ(prefix, c.prefix);
    }
}

// Trailing separators of either kind are dropped before the last segment is taken, and only one
// separator before it is removed, so "a//b" leaves "a/". A segment with no separator before it, or
// a path of separators only, fails and leaves rest and segment as "r" and "s".
TEST(LogFolderNames, PopLastPathSegment) {
    const struct {
        const char* path;
        bool ok;
        const char *rest, *segment;
    } cases[] = {
        {"/a/b/c", true, "/a/b", "c"},
        {"/a/b/c///", true, "/a/b", "c"},
        {"C:\\a\\b\\", true, "C:\\a", "b"},
        {"a\\b/c", true, "a\\b", "c"},
        {"a/b\\c\\/", true, "a/b", "c"},
        {"a//b", true, "a/", "b"},
        {"/c", true, "", "c"},
        {"abc", false, "r", "s"},
        {"abc\\", false, "r", "s"},
        {"///", false, "r", "s"},
        {"", false, "r", "s"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        std::string rest = "r", segment = "s";
        EXPECT_EQ(PopLastPathSegment(c.path, rest, segment), c.ok);
        EXPECT_EQ(rest, c.rest);
        EXPECT_EQ(segment, c.segment);
    }
}

// A 12-hour folder name: optional whitespace and '+', a decimal 1 to 12, optional whitespace, then
// AM or PM in any case, with anything after ignored. 12 AM gives 0 and 12 PM stays 12; other PM
// hours add 12, so "3 PM" gives 15. Values beyond 32 bits fail instead of wrapping, and failure
// leaves hour at -1.
TEST(LogFolderNames, ParseHourFolder) {
    const struct {
        const char* text;
        bool ok;
        int32_t hour;
    } cases[] = {
        {"12 AM", true, 0},
        {"12 PM", true, 12},
        {"1 pm", true, 13},
        {"11 aM", true, 11},
        {"3PM", true, 15},         // the letters may follow the number directly
        {"3 PM copy", true, 15},   // anything after the two letters is ignored
        {"3 AMX", true, 3},
        {" 3 \t Pm", true, 15},
        {"+3 PM", true, 15},
        {"03 PM", true, 15},
        {"13 PM", false, -1},
        {"0 AM", false, -1},
        {"-1 PM", false, -1},
        {"4294967299 PM", false, -1},  // 3 when cut to 32 bits; too large in truth
        {"2147483648 AM", false, -1},
        {"3 P", false, -1},
        {"3 P M", false, -1},
        {"3 XM", false, -1},
        {"3", false, -1},
        {"3   ", false, -1},
        {"PM", false, -1},
        {"", false, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        int32_t hour = -1;
        EXPECT_EQ(ParseHourFolder(c.text, hour), c.ok);
        EXPECT_EQ(hour, c.hour);
    }
}

TEST(LogFolderNames, ParseLogFileSortKey) {
    using Date = std::array<int32_t, 3>;
    // Date numbers clamp to the int32 range (2147483648 becomes kIntMax), while the numeric folder
    // and transaction number are unsigned 32-bit and fail when larger; separators of either kind
    // may repeat.
    const struct {
        const char* path;
        bool ok;
        LogFileSortKey key;
    } cases[] = {
        {"/logs/5-3-2024/3 PM/7/42_details.txt", true, {Date{5, 3, 2024}, 15, 7, 42}},
        {"C:\\logs\\5-3-2024\\3 PM\\7\\42_details.txt", true, {Date{5, 3, 2024}, 15, 7, 42}},
        {"/logs/5-3-2024\\12 am/7\\42_DETAILS.TXT", true, {Date{5, 3, 2024}, 0, 7, 42}},
        {"/logs//5-3-2024//3 PM//7//0_details.txt", true, {Date{5, 3, 2024}, 15, 7, 0}},
        {"/5-3-2024/3 PM/7/42_details.txt", true, {Date{5, 3, 2024}, 15, 7, 42}},
        // numeric folder: its leading number, 0 without one, fails beyond 32 bits
        {"/logs/5-3-2024/3 PM/x/42_details.txt", true, {Date{5, 3, 2024}, 15, 0, 42}},
        {"/logs/5-3-2024/3 PM/12abc/42_details.txt", true, {Date{5, 3, 2024}, 15, 12, 42}},
        {"/logs/5-3-2024/3 PM/4294967295/4294967295_details.txt", true,
         {Date{5, 3, 2024}, 15, kUIntMax, kUIntMax}},
        {"/logs/5-3-2024/3 PM/4294967296/42_details.txt", false, {}},
        {"/logs/5-3-2024/3 PM/-1/42_details.txt", false, {}},
        // date folder: "%d-%d-%d", numbers kept in the order written, tail ignored
        {"/logs/2024-12-31/3 PM/7/42_details.txt", true, {Date{2024, 12, 31}, 15, 7, 42}},
        {"/logs/5-3-2024 copy/3 PM/7/42_details.txt", true, {Date{5, 3, 2024}, 15, 7, 42}},
        {"/logs/5--3-2024/3 PM/7/42_details.txt", true, {Date{5, -3, 2024}, 15, 7, 42}},
        {"/logs/2147483647--2147483648-0/1 AM/1/1_details.txt", true, {Date{kIntMax, kIntMin, 0}, 1, 1, 1}},
        {"/logs/2147483648-1-1/1 AM/1/1_details.txt", true, {Date{kIntMax, 1, 1}, 1, 1, 1}},
        {"/logs/x/3 PM/7/42_details.txt", false, {}},
        {"/logs/5-3/3 PM/7/42_details.txt", false, {}},
        {"/logs/5-3-/3 PM/7/42_details.txt", false, {}},
        {"/logs/5 -3-2024/3 PM/7/42_details.txt", false, {}},
        // hour folder and the layout itself
        {"/logs/5-3-2024/13 PM/7/42_details.txt", false, {}},
        {"/logs/5-3-2024/7/42_details.txt", false, {}},
        {"5-3-2024/3 PM/7/42_details.txt", false, {}},  // nothing before the date folder
        {"/logs/42_details.txt", false, {}},
        {"/logs/5-3-2024/3 PM/7/42_details.txt.bak", false, {}},
    };
    // A failed parse must leave the key as given; the -1 and 99 fields make any partial write
    // visible.
    const LogFileSortKey untouched{{-1, -1, -1}, -1, 99, 99};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        LogFileSortKey key = untouched;
        EXPECT_EQ(ParseLogFileSortKey(c.path, key), c.ok);
        EXPECT_EQ(key, c.ok ? c.key : untouched);
    }
}

TEST(LogFolderNames, SortKeysOrderByDateHourFolderAndNumber) {
    // Listed in the wanted order; every neighbour pair differs in one field.
    const char* const paths[] = {
        "/l/4-4-2024/11 PM/9/9_details.txt",   // first date number decides first
        "/l/5-3-2024/12 AM/9/9_details.txt",   // midnight is hour 0
        "/l/5-3-2024/11 AM/9/9_details.txt",
        "/l/5-3-2024/2 PM/7/7_details.txt",    // the afternoon after the morning
        "/l/5-3-2024/2 PM/10/5_details.txt",   // folders compare as numbers, not texts
        "/l/5-3-2024/2 PM/10/40_details.txt",  // and so do transaction numbers
        "/l/5-3-2025/1 AM/1/1_details.txt",
    };
    std::vector<LogFileSortKey> keys;
    for (const char* path : paths) {
        LogFileSortKey key;
        ASSERT_TRUE(ParseLogFileSortKey(path, key)) << path;
        keys.push_back(key);
    }
    // Each neighbour pair must compare strictly less, so ties or a text comparison of numbers
    // would fail here.
    for (size_t i = 1; i < keys.size(); ++i) {
        SCOPED_TRACE(paths[i]);
        EXPECT_LT(keys[i - 1], keys[i]);
    }
}

// Sorting with each key read once gives the order of the comparison itself,
// ties included: paths equal but for letter case, equal keys in differently
// spelled folders, paths without a key, keys that overflow or do not parse.
TEST(LogFolderNames, SortLogFilePathsOrdersAsTheComparison) {
    // A mix of keyed paths; paths that give equal keys through letter case or hour spelling ("02
    // pm" against "2 PM"); paths outside the layout ("b", "A", "a" folders); and paths whose key
    // does not parse (13 PM, a folder number beyond 32 bits).
    std::vector<std::string> paths = {
        "/l/5-3-2024/2 PM/10/40_details.txt", "/l/b/7_details.txt",          "/L/5-3-2024/2 PM/10/40_DETAILS.TXT",
        "/l/5-3-2024/02 pm/10/40_details.txt", "/l/A/7_details.txt",         "/l/5-3-2024/2 PM/x/3_details.txt",
        "/l/5-3-2024/13 PM/1/1_details.txt",  "/l/4-4-2024/11 PM/9/9_details.txt", "C:\\l\\5-3-2024\\1 AM\\2\\8_details.txt",
        "/l/5-3-2024/2 PM/99999999999/1_details.txt", "/l/a/7_details.txt", "/l/5-3-2024/12 AM/9/9_details.txt",
        "/l/5-3-2024/2 PM/10/5_details.txt",  "/l/5-3-2024/2 pm/10/5_details.txt",
    };
    // Enough more, with many equal keys, for the sort to go beyond its short-range pass.
    for (int k = 0; k < 80; ++k) {
        // Dates 1 to 3, hours 1 to 12 alternating AM and pm, folders 0 to 4 and numbers 0 to 6,
        // with the upper-case suffix on every fourth name, so many paths share a key.
        paths.push_back("/l/" + std::to_string(1 + k % 3) + "-3-2024/" + std::to_string(1 + k % 12) +
                        (k % 2 ? " AM/" : " pm/") + std::to_string(k % 5) + "/" + std::to_string(k % 7) +
                        (k % 4 ? "_details.txt" : "_DETAILS.txt"));
    }
    // Forty fixed seeds give reproducible shuffles. Each is sorted by std::sort with
    // CompareLogFilePaths and by SortLogFilePaths, and the two must agree element for element, so
    // any tie-break the comparison makes must be matched.
    for (uint32_t seed = 1; seed <= 40; ++seed) {
        SCOPED_TRACE(seed);
        std::vector<std::string> shuffled = paths;
        uint32_t state = seed;
        // Fisher-Yates shuffle driven by a linear congruential generator; state >> 8 skips the low
        // bits, which repeat with short periods in such a generator.
        for (size_t i = shuffled.size(); i > 1; --i) {
            state = state * 1103515245u + 12345u;
            std::swap(shuffled[i - 1], shuffled[(state >> 8) % i]);
        }
        std::vector<std::string> expected = shuffled;
        std::sort(expected.begin(), expected.end(), CompareLogFilePaths);
        SortLogFilePaths(shuffled);
        EXPECT_EQ(shuffled, expected);
    }
}

// ---------------------------------------------------------------------------
// Details lines and values

TEST(LogFolderDetails, SplitDetailsLine) {
    // The separator is the first ':' followed by a space, and it may not start the line; spaces
    // and tabs around key and value are trimmed and a trailing CR dropped, so "Key:\tvalue" fails.
    // On failure key and value keep their old text.
    const struct {
        const char* line;
        bool ok;
        const char *key, *value;
    } cases[] = {
        {"Url: http://a/b", true, "Url", "http://a/b"},
        {"  Key \t:   padded value \t ", true, "Key", "padded value"},
        {"Key: a: b", true, "Key", "a: b"},  // only the first ": " splits
        {"Key:  ", true, "Key", ""},
        {"Key: value\r", true, "Key", "value"},
        {" : value", true, "", "value"},  // not at the very start
        {": value", false, "k", "v"},
        {"Key:value", false, "k", "v"},
        {"Key:\tvalue", false, "k", "v"},
        {"Key :", false, "k", "v"},
        {"no separator", false, "k", "v"},
        {"", false, "k", "v"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        std::string key = "k", value = "v";
        EXPECT_EQ(SplitDetailsLine(c.line, key, value), c.ok);
        EXPECT_EQ(key, c.key);
        EXPECT_EQ(value, c.value);
    }
}

TEST(LogFolderDetails, AddDetailsLines) {
    DetailsMap map;
    AddDetailsLines(
        "Url: http://first/\r\n"
        ": skipped\r\n"
        "skipped too\n"
        "url: lower case is another key\r\n"
        "Empty: \r\n"
        "\r\n"
        "Lone: a\rb\r\n"  // a CR alone is no line break
        "Url: http://second/\n"
        "Last: no line break\r",
        map);
    // Lines end at LF only, and a CR right before it is removed; lines that do not split are
    // skipped, keys are case-sensitive, and a repeated key keeps its last value, as Url does.
    const DetailsMap expected = {
        {"Url", "http://second/"},
        {"url", "lower case is another key"},
        {"Empty", ""},
        {"Lone", "a\rb"},
        {"Last", "no line break"},
    };
    EXPECT_EQ(map, expected);
}

// Only a doubled backslash, backslash-n and backslash-r are escapes; other pairs such as
// backslash-t stay as written. The scan runs left to right, so an escaped backslash is taken
// whole, and bytes that are not UTF-8 pass through.
TEST(LogFolderDetails, GetDetailsStringUndoesEscapes) {
    const struct {
        std::string value, text;
    } cases[] = {
        {"a\\\\b\\nc", "a\\b\nc"},
        {"a\\tb", "a\\tb"},
        {"\\r\\n", "\r\n"},
        {"\\\\n", "\\n"},       // the escaped backslash does not start another escape
        {"\\\\\\\\", "\\\\"},
        {"end\\", "end\\"},     // a backslash at the very end stays
        {"\\", "\\"},
        {"", ""},
        {"\xE4\\n\xFF", "\xE4\n\xFF"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        const DetailsMap map = {{"K", c.value}};
        EXPECT_EQ(GetDetailsString(map, "K", "default"), c.text);
    }
    const DetailsMap map = {{"K", "v"}};
    // HasDetailsKey matches keys case-sensitively, so "k" is not found.
    EXPECT_TRUE(HasDetailsKey(map, "K"));
    EXPECT_FALSE(HasDetailsKey(map, "k"));
    EXPECT_EQ(GetDetailsString(map, "k", "a\\nb"), "a\\nb");  // the default is taken as it is
    EXPECT_EQ(GetDetailsString(map, "Missing"), "");
}

// GetDetailsInt skips leading whitespace, reads an optional sign and decimal digits, stops at the
// first non-digit and clamps to int32; text with no digits gives 0, not the default.
// GetDetailsUInt32 gives 0 for negatives and for anything above 4294967295 instead of clamping.
TEST(LogFolderDetails, GetDetailsIntAndUInt32) {
    const struct {
        const char* value;
        int32_t asInt;
        uint32_t asUInt;
    } cases[] = {
        {"42", 42, 42},
        {"1abc", 1, 1},
        {" \t12", 12, 12},
        {"+7", 7, 7},
        {"-7", -7, 0},
        {"-0", 0, 0},
        {"- 5", 0, 0},
        {"abc", 0, 0},
        {"", 0, 0},
        {"0x10", 0, 0},
        {"2147483647", kIntMax, 2147483647u},
        {"2147483648", kIntMax, 2147483648u},
        {"-2147483648", kIntMin, 0},
        {"-2147483649", kIntMin, 0},
        {"4294967295", kIntMax, kUIntMax},
        {"4294967296", kIntMax, 0},
        {"-1", -1, 0},
        {"18446744073709551615", kIntMax, 0},
        {"99999999999999999999999", kIntMax, 0},
        {"-99999999999999999999999", kIntMin, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        const DetailsMap map = {{"N", c.value}};
        EXPECT_EQ(GetDetailsInt(map, "N", 5), c.asInt);
        EXPECT_EQ(GetDetailsUInt32(map, "N"), c.asUInt);
    }
    // A missing key gives the passed default for GetDetailsInt and 0 for GetDetailsUInt32.
    const DetailsMap empty;
    EXPECT_EQ(GetDetailsInt(empty, "N", 1), 1);
    EXPECT_EQ(GetDetailsInt(empty, "N", -3), -3);
    EXPECT_EQ(GetDetailsUInt32(empty, "N"), 0u);
}

// ---------------------------------------------------------------------------
// Filling the record

TEST(LogFolderRecord, EveryKeyFillsItsField) {
    DetailsMap map;
    // Values chosen to show each rule: escapes undone in Url, App and GrpcMessage; a
    // leading-number parse for Is64Bit; the full unsigned range for ConnectionId; a negative
    // message count kept as given.
    AddDetailsLines(
        "Url: http://h.test/a\\\\b?q=1\r\n"
        "Status: HTTP/1.1 200 OK\r\n"
        "User: alice\r\n"
        "App: curl\\r\\n\r\n"
        "IpAddr: 10.0.0.1\r\n"
        "Is64Bit: 1abc\r\n"
        "IsClient: 0\r\n"
        "ConnectionId: 4294967295\r\n"
        "StreamId: 7\r\n"
        "ProtocolVersion: 11\r\n"
        "NegotiatedAlpn: h2\r\n"
        "IsGrpc: 1\r\n"
        "GrpcService: pkg.Svc\r\n"
        "GrpcMethod: Get\r\n"
        "GrpcStatus: 0\r\n"
        "GrpcMessage: all\\nfine\r\n"
        "GrpcEncoding: gzip\r\n"
        "GrpcAcceptEncoding: gzip, identity\r\n"
        "RequestMessageCount: 2\r\n"
        "ResponseMessageCount: -3\r\n"
        "Timings: 100:101:102:103:104:105\r\n"
        "RequestRawSize: 10\r\n"
        "RequestUnzipSize: 11\r\n"
        "ResponseRawSize: 12\r\n"
        "ResponseUnzipSize: 13\r\n",
        map);
    TransactionDetails d;
    d.Timings.reserved = 9;  // the whole block is cleared first
    d.Timings.captureStart = 9;
    // A body length of 500 and a response head are passed, but the prefixed size keys win over
    // both.
    ReadDetailsFile(map, 500, true, d);
    EXPECT_EQ(d.Url, "http://h.test/a\\b?q=1");
    EXPECT_EQ(d.Status, "HTTP/1.1 200 OK");
    EXPECT_EQ(d.User, "alice");
    EXPECT_EQ(d.App, "curl\r\n");
    EXPECT_EQ(d.IpAddr, "10.0.0.1");
    EXPECT_EQ(d.Is64Bit, 1);
    EXPECT_EQ(d.IsClient, 0);
    EXPECT_EQ(d.ConnectionId, kUIntMax);
    EXPECT_EQ(d.StreamId, 7u);
    EXPECT_EQ(d.ProtocolVersion, 11);  // given, so not derived from the stream id
    EXPECT_EQ(d.NegotiatedAlpn, "h2");
    EXPECT_EQ(d.IsGrpc, 1);
    EXPECT_EQ(d.GrpcService, "pkg.Svc");
    EXPECT_EQ(d.GrpcMethod, "Get");
    EXPECT_EQ(d.GrpcStatus, "0");
    EXPECT_EQ(d.GrpcMessage, "all\nfine");
    EXPECT_EQ(d.GrpcEncoding, "gzip");
    EXPECT_EQ(d.GrpcAcceptEncoding, "gzip, identity");
    EXPECT_EQ(d.RequestMessageCount, 2);
    EXPECT_EQ(d.ResponseMessageCount, -3);
    EXPECT_EQ(d.RequestRawSize, 10);
    EXPECT_EQ(d.RequestUnzipSize, 11);
    EXPECT_EQ(d.ResponseRawSize, 12);
    EXPECT_EQ(d.ResponseUnzipSize, 13);
    const TimingBlock expected{100, 101, 102, 103, 104, 105, 0, 0};
    // memcmp over the whole block checks the six times and that the two fields preset to 9 above
    // were reset to 0.
    EXPECT_EQ(std::memcmp(&d.Timings, &expected, sizeof expected), 0);
}

TEST(LogFolderRecord, AbsentKeysGiveTheEmptyRecord) {
    TransactionDetails d;
    // With no known key, IsClient comes out 1 while strings, ids, sizes and timings are empty or
    // zero; body length 0 and no response head leave no size to derive.
    ReadDetailsFile(DetailsMap{{"Unrelated", "1"}}, 0, false, d);
    const TransactionDetails empty;
    EXPECT_EQ(d.IsClient, 1);
    EXPECT_EQ(d.Url, "");
    EXPECT_EQ(d.Status, "");
    EXPECT_EQ(d.ConnectionId, 0u);
    EXPECT_EQ(d.ProtocolVersion, 0);
    EXPECT_EQ(d.RequestRawSize, 0);
    EXPECT_EQ(d.ResponseUnzipSize, 0);
    EXPECT_EQ(std::memcmp(&d.Timings, &empty.Timings, sizeof empty.Timings), 0);
}

TEST(LogFolderRecord, Timings) {
    constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
    // Fields are read left to right: each is a decimal number with optional leading whitespace and
    // sign, and the next field is read only after a ':' that follows directly. The first field
    // that fails, and every later one, stays 0; values past int64 clamp to its maximum, and
    // anything after six fields is ignored.
    const struct {
        const char* value;
        std::array<int64_t, 6> times;
    } cases[] = {
        {"1:2:3:4:5:6", {1, 2, 3, 4, 5, 6}},
        {"1:2:3", {1, 2, 3, 0, 0, 0}},
        {"1:2:x:4:5:6", {1, 2, 0, 0, 0, 0}},
        {"1::3:4:5:6", {1, 0, 0, 0, 0, 0}},
        {"1 :2:3:4:5:6", {1, 0, 0, 0, 0, 0}},
        {"1: 2:+3:-4:5:6:7 and more", {1, 2, 3, -4, 5, 6}},
        {"1;2", {1, 0, 0, 0, 0, 0}},
        {"1700000000123:9223372036854775807:9223372036854775808", {1700000000123, kMax, kMax, 0, 0, 0}},
        {"x:1", {0, 0, 0, 0, 0, 0}},
        {"", {0, 0, 0, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        TransactionDetails d;
        ReadDetailsFile(DetailsMap{{"Timings", c.value}}, 0, false, d);
        const std::array<int64_t, 6> times = {d.Timings.conStart, d.Timings.conEnd,   d.Timings.sendStart,
                                              d.Timings.sendEnd,  d.Timings.recvStart, d.Timings.recvEnd};
        EXPECT_EQ(times, c.times);
    }
}

TEST(LogFolderRecord, SizeKeys) {
    const DetailsMap unprefixed = {{"RawSize", "100"}, {"UnzipSize", "300"}};
    const DetailsMap prefixed = {{"RawSize", "100"},         {"UnzipSize", "300"},
                                 {"RequestRawSize", "1"},    {"RequestUnzipSize", "2"},
                                 {"ResponseRawSize", "3"},   {"ResponseUnzipSize", "4"}};
    // A prefixed Request or Response key wins whenever present, even unreadable, which gives 0.
    // Unprefixed RawSize and UnzipSize fill the response sizes, and the request's too when there
    // is no response head. With a response head the request's raw size is 0 and its unzip size is
    // the body length, clamped to int32 (5000000000 gives kIntMax).
    const struct {
        const char* name;
        DetailsMap map;
        uint64_t bodyLength;
        bool hasResponseHead;
        int32_t requestRaw, requestUnzip, responseRaw, responseUnzip;
    } cases[] = {
        {"RawSize alone, no response head", {{"RawSize", "100"}}, 0, false, 100, 0, 100, 0},
        {"RawSize alone, response head", {{"RawSize", "100"}}, 0, true, 0, 0, 100, 0},
        {"unprefixed, no response head", unprefixed, 50, false, 100, 300, 100, 300},
        {"unprefixed, response head: the body length", unprefixed, 50, true, 0, 50, 100, 300},
        {"unprefixed, response head, empty body", unprefixed, 0, true, 0, 0, 100, 300},
        {"no keys, no response head: the body length is not used", {}, 50, false, 0, 0, 0, 0},
        {"no keys, response head", {}, 50, true, 0, 50, 0, 0},
        {"body beyond 32 bits", {}, 5000000000u, true, 0, kIntMax, 0, 0},
        {"prefixed win, no response head", prefixed, 50, false, 1, 2, 3, 4},
        {"prefixed win, response head", prefixed, 50, true, 1, 2, 3, 4},
        {"a present key counts even unreadable", {{"RequestUnzipSize", "x"}, {"UnzipSize", "300"}}, 50, true,
         0, 0, 0, 300},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TransactionDetails d;
        ReadDetailsFile(c.map, c.bodyLength, c.hasResponseHead, d);
        EXPECT_EQ(d.RequestRawSize, c.requestRaw);
        EXPECT_EQ(d.RequestUnzipSize, c.requestUnzip);
        EXPECT_EQ(d.ResponseRawSize, c.responseRaw);
        EXPECT_EQ(d.ResponseUnzipSize, c.responseUnzip);
    }
}

// A ProtocolVersion of 0 or unreadable counts as not given. A non-zero stream id then gives 20;
// ALPN text gives 10 for HTTP/1.0, 11 for http/1.1 (even with a GrpcService) and 30 for H3-29, in
// any case; a response message count, a gRPC status or IsGrpc gives 20. An encoding alone gives 0.
TEST(LogFolderRecord, ProtocolVersionIsDerivedWhenNotGiven) {
    const struct {
        DetailsMap map;
        int32_t version;
    } cases[] = {
        {{}, 0},
        {{{"ProtocolVersion", "11"}, {"StreamId", "5"}}, 11},
        {{{"ProtocolVersion", "0"}, {"StreamId", "5"}}, 20},
        {{{"ProtocolVersion", "abc"}, {"NegotiatedAlpn", "HTTP/1.0"}}, 10},
        {{{"NegotiatedAlpn", "H3-29"}}, 30},
        {{{"NegotiatedAlpn", "http/1.1"}, {"GrpcService", "svc"}}, 11},
        {{{"StreamId", "4294967296"}, {"NegotiatedAlpn", "http/1.1"}}, 11},  // an unreadable id is 0
        {{{"ResponseMessageCount", "1"}}, 20},
        {{{"GrpcStatus", "0"}}, 20},
        {{{"IsGrpc", "1"}}, 20},
        {{{"GrpcEncoding", "gzip"}}, 0},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(i);
        TransactionDetails d;
        ReadDetailsFile(cases[i].map, 0, false, d);
        EXPECT_EQ(d.ProtocolVersion, cases[i].version);
    }
}

// ---------------------------------------------------------------------------
// Files of one transaction

TEST(LogFolderFiles, TransactionFilePathPrintsTheNumberUnsigned) {
    // The number is printed as unsigned decimal right after the prefix, which must already end in
    // its separator; 3000000000 stays positive, and a 300-character prefix is not cut.
    EXPECT_EQ(TransactionFilePath("/l/7/", 42, kRequestHeaderFileSuffix), "/l/7/42_request_header.txt");
    EXPECT_EQ(TransactionFilePath("C:\\l\\", 0, kDetailsFileSuffix), "C:\\l\\0_details.txt");
    EXPECT_EQ(TransactionFilePath("/l/", 3000000000u, kDetailsFileSuffix), "/l/3000000000_details.txt");
    const std::string longPrefix = "/" + std::string(300, 'd') + "/";
    EXPECT_EQ(TransactionFilePath(longPrefix, kUIntMax, kResponseTrailersFileSuffix),
              longPrefix + "4294967295_response_trailers.txt");
}

TEST(LogFolderFiles, FixtureFolderReadsBack) {
    testsupport::TestEnvironment env;
    const std::string folder = env.Path("logs/5-3-2024/3 PM/7/");
    // Fifteen bytes holding NULs and CR LF, which only a binary read returns whole.
    const std::string requestBody("body\0with\0NUL\r\n", 15);
    WriteFile(folder + "42_details.txt", "Url: http://example.test/\r\nUnzipSize: 99\r\n");
    WriteFile(folder + "42_request_header.txt", "GET / HTTP/1.1\r\nHost: example.test\r\n\r\n");
    WriteFile(folder + "42_request_content.dat", requestBody);
    WriteFile(folder + "42_response_header.txt", "HTTP/1.1 200 OK\r\n\r\n");
    WriteFile(folder + "42_response_content.dat", "");
    // No request metadata file at all; a folder in place of the response
    // metadata; a FIFO in place of the trailers (it must not block).
    std::filesystem::create_directory(folder + "42_response_metadata.txt");
    ASSERT_EQ(mkfifo((folder + "42_response_trailers.txt").c_str(), 0600), 0);

    uint32_t number = 0;
    std::string prefix;
    ASSERT_TRUE(SplitDetailsFilePath(number, folder + "42_details.txt", prefix));
    EXPECT_EQ(prefix, folder);
    EXPECT_EQ(number, 42u);

    DetailsMap map;
    EXPECT_EQ(LoadDetailsFile(prefix, number, map), DetailsFileRead::Read);
    EXPECT_EQ(map, (DetailsMap{{"UnzipSize", "99"}, {"Url", "http://example.test/"}}));
    EXPECT_EQ(ReadTransactionFile(prefix, number, kDetailsFileSuffix),
              "Url: http://example.test/\r\nUnzipSize: 99\r\n");  // binary: the CRs stay

    const struct {
        std::string_view suffix;
        std::string content;
    } files[] = {
        {kRequestHeaderFileSuffix, "GET / HTTP/1.1\r\nHost: example.test\r\n\r\n"},
        {kRequestContentFileSuffix, requestBody},
        {kResponseHeaderFileSuffix, "HTTP/1.1 200 OK\r\n\r\n"},
        {kResponseContentFileSuffix, ""},
        {kRequestMetadataFileSuffix, ""},
        {kResponseMetadataFileSuffix, ""},
        {kResponseTrailersFileSuffix, ""},
    };
    // A file that does not exist, a folder and a FIFO all read as empty text, and the FIFO read
    // returns without waiting for a writer.
    for (const auto& f : files) {
        SCOPED_TRACE(std::string(f.suffix));
        EXPECT_EQ(ReadTransactionFile(prefix, number, f.suffix), f.content);
    }

    // With a response head, the request's unzipped size is its body file's.
    TransactionDetails details;
    // The response head file is non-empty, so this counts as a response head; ResponseUnzipSize
    // still takes the unprefixed UnzipSize 99.
    ReadDetailsFile(map, ReadTransactionFile(prefix, number, kRequestContentFileSuffix).size(),
                    !ReadTransactionFile(prefix, number, kResponseHeaderFileSuffix).empty(), details);
    EXPECT_EQ(details.Url, "http://example.test/");
    EXPECT_EQ(details.RequestUnzipSize, 15);
    EXPECT_EQ(details.ResponseUnzipSize, 99);

    // Another number in the same folder has no files; a folder named like a
    // details file cannot be opened as one.
    std::filesystem::create_directory(folder + "43_details.txt");
    DetailsMap none;
    EXPECT_EQ(LoadDetailsFile(prefix, 41, none), DetailsFileRead::NotOpened);
    EXPECT_EQ(LoadDetailsFile(prefix, 43, none), DetailsFileRead::NotOpened);
    EXPECT_TRUE(none.empty());
    EXPECT_EQ(ReadTransactionFile(prefix, 41, kRequestHeaderFileSuffix), "");

    // Numbers above the signed 32-bit range name their files in full.
    WriteFile(folder + "3000000000_details.txt", "Url: big\n");
    WriteFile(folder + "3000000000_request_header.txt", "GET /big HTTP/1.1\r\n");
    DetailsMap big;
    EXPECT_EQ(LoadDetailsFile(prefix, 3000000000u, big), DetailsFileRead::Read);
    EXPECT_EQ(GetDetailsString(big, "Url"), "big");
    EXPECT_EQ(ReadTransactionFile(prefix, 3000000000u, kRequestHeaderFileSuffix), "GET /big HTTP/1.1\r\n");
}

TEST(LogFolderFiles, FileOfFourGiBReadsAsEmpty) {
    testsupport::TestEnvironment env;
    const std::string prefix = env.Path("");
    const std::string path = TransactionFilePath(prefix, 1, kResponseContentFileSuffix);
    const int fd = open(path.c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0600);
    ASSERT_GE(fd, 0);
    const bool sized = ftruncate(fd, off_t{1} << 32) == 0;  // sparse: no disk space taken
    close(fd);
    ASSERT_TRUE(sized);
    // 2^32 bytes is the size a 32-bit count would wrap to 0; the read must still refuse it and
    // give empty text.
    EXPECT_EQ(ReadTransactionFile(prefix, 1, kResponseContentFileSuffix), "");

    ASSERT_EQ(truncate(path.c_str(), 3), 0);  // the same file, small, reads in full
    EXPECT_EQ(ReadTransactionFile(prefix, 1, kResponseContentFileSuffix), std::string(3, '\0'));
}

// Only a regular file of its own is read: a link (even one that stays in the
// folder), a FIFO or a socket is refused at once; a folder counts as missing.
TEST(LogFolderFiles, OnlyRegularFilesAreReadAndEachOutcomeIsNamed) {
    testsupport::TestEnvironment env;
    const std::string prefix = env.Path("");
    auto path = [&](uint32_t n, std::string_view suffix) { return TransactionFilePath(prefix, n, suffix); };
    // A file outside the transaction names, the target of number 2's details link.
    WriteFile(env.Path("outside.txt"), "Url: outside\n");
    WriteFile(path(1, kDetailsFileSuffix), "Url: one\n");
    WriteFile(path(1, kRequestHeaderFileSuffix), "GET / HTTP/1.1\r\n");
    // Number 2's details file links outside the transaction files and its header links to number
    // 1's header in the same folder; both links must be refused.
    ASSERT_EQ(symlink(env.Path("outside.txt").c_str(), path(2, kDetailsFileSuffix).c_str()), 0);
    ASSERT_EQ(symlink(path(1, kRequestHeaderFileSuffix).c_str(), path(2, kRequestHeaderFileSuffix).c_str()), 0);
    ASSERT_EQ(mkfifo(path(3, kDetailsFileSuffix).c_str(), 0600), 0);
    ASSERT_EQ(mkfifo(path(3, kRequestHeaderFileSuffix).c_str(), 0600), 0);
    // Number 4 has a folder where its header file would be.
    std::filesystem::create_directory(path(4, kRequestHeaderFileSuffix));
    // Number 5's details file is one byte under kDetailsFileSizeLimit and number 6's is exactly at
    // it, so a file at the limit is too large.
    WriteFile(path(5, kDetailsFileSuffix), std::string(kDetailsFileSizeLimit - 1, 'x'));
    WriteFile(path(6, kDetailsFileSuffix), std::string(kDetailsFileSizeLimit, 'x'));

    // Links and FIFOs are Refused; a folder reads as Missing for a header and NotOpened for
    // details. Number 5's text of 'x' alone has no ": " separator, so its map stays empty although
    // it was Read.
    const struct {
        uint32_t number;
        DetailsFileRead details;
        TransactionFileStatus head;
        bool hasBytes;
    } cases[] = {
        {1, DetailsFileRead::Read, TransactionFileStatus::Read, true},
        {2, DetailsFileRead::Refused, TransactionFileStatus::Refused, false},
        {3, DetailsFileRead::Refused, TransactionFileStatus::Refused, false},
        {4, DetailsFileRead::NotOpened, TransactionFileStatus::Missing, false},
        {5, DetailsFileRead::Read, TransactionFileStatus::Missing, false},
        {6, DetailsFileRead::TooLarge, TransactionFileStatus::Missing, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.number);
        DetailsMap map;
        EXPECT_EQ(LoadDetailsFile(prefix, c.number, map), c.details);
        EXPECT_EQ(map.empty(), c.number != 1);
        const TransactionFile head = ReadTransactionFileChecked(prefix, c.number, kRequestHeaderFileSuffix);
        EXPECT_EQ(head.Status, c.head);
        EXPECT_EQ(head.Content.empty(), c.number != 1);
        // Only number 1 has header bytes, so a link to a non-empty file does not count.
        EXPECT_EQ(TransactionFileHasBytes(prefix, c.number, kRequestHeaderFileSuffix), c.hasBytes);
    }

    // A limit: a file at it is too large, one byte less reads.
    const TransactionFile atLimit = ReadTransactionFileChecked(prefix, 1, kRequestHeaderFileSuffix, 16);
    EXPECT_EQ(atLimit.Status, TransactionFileStatus::TooLarge);
    // Size reports the header file's real 16 bytes alongside TooLarge.
    EXPECT_EQ(atLimit.Size, 16u);
    EXPECT_EQ(ReadTransactionFileChecked(prefix, 1, kRequestHeaderFileSuffix, 17).Content, "GET / HTTP/1.1\r\n");
}

TEST(LogFolderFiles, LongDetailsFileReadsEveryLine) {
    // Far more than one read's worth, so lines and CR LF pairs straddle the
    // boundaries between reads.
    testsupport::TestEnvironment env;
    const std::string prefix = env.Path("");
    std::string text;
    DetailsMap expected;
    for (int i = 0; i < 20000; ++i) {
        const std::string key = "Key" + std::to_string(i);
        // Value lengths vary with i % 37, so line ends fall at varying offsets within each read.
        const std::string value = std::string(static_cast<size_t>(i % 37), 'v') + std::to_string(i);
        text += key + ": " + value + "\r\n";
        expected[key] = value;
    }
    // A last line without a line break must still be stored.
    text += "Tail: no line break";
    expected["Tail"] = "no line break";
    WriteFile(TransactionFilePath(prefix, 9, kDetailsFileSuffix), text);

    DetailsMap map;
    EXPECT_EQ(LoadDetailsFile(prefix, 9, map), DetailsFileRead::Read);
    EXPECT_EQ(map, expected);
}

}  // namespace

namespace {

// Details files are found below the folder, in the folder layout or not;
// other files and folders reached through links are not; the order follows
// date, hour, folder and number, then the paths outside the layout.
TEST(LogFolderEnumeration, FindsDetailsFilesAndOrdersThem) {
    testsupport::TestEnvironment env;
    const std::string root = env.Path("logs");
    // Five files in the date layout, two in top-level folders outside it, and a .bak and a request
    // header that are not details files.
    for (const char* file : {"5-3-2024/2 PM/1/7_details.txt", "5-3-2024/11 AM/1/40_details.txt",
                             "5-3-2024/11 AM/1/5_DETAILS.TXT", "5-3-2024/11 AM/2/3_details.txt",
                             "4-3-2024/9 PM/9/1_details.txt", "B_top/12_details.txt", "a_top/13_details.txt",
                             "5-3-2024/11 AM/1/5_details.txt.bak", "5-3-2024/11 AM/1/5_request_header.txt"}) {
        WriteFile(root + "/" + file, "Url: x\n");
    }
    WriteFile(env.Path("elsewhere/5-3-2024/1 AM/1/99_details.txt"), "Url: y\n");
    // A directory link to elsewhere; the walk must not follow it, so 99_details.txt is not listed.
    std::filesystem::create_directory_symlink(env.Path("elsewhere"), root + "/linked");
    // Listed so that reading can refuse them aloud: a link and a FIFO.
    std::filesystem::create_symlink(env.Path("elsewhere/5-3-2024/1 AM/1/99_details.txt"), root + "/a_top/14_details.txt");
    ASSERT_EQ(mkfifo((root + "/a_top/15_details.txt").c_str(), 0600), 0);

    std::vector<std::string> paths;
    EnumerateDetailsFiles(root, paths);
    // Sorting with CompareLogFilePaths makes the check independent of listing order; layout paths
    // come by key first, then the others with case ignored, a_top before B_top.
    std::sort(paths.begin(), paths.end(), CompareLogFilePaths);
    // Drops root and its separator, so the expected paths are relative.
    for (std::string& path : paths) path = path.substr(root.size() + 1);
    EXPECT_EQ(paths, (std::vector<std::string>{"4-3-2024/9 PM/9/1_details.txt", "5-3-2024/11 AM/1/5_DETAILS.TXT",
                                               "5-3-2024/11 AM/1/40_details.txt", "5-3-2024/11 AM/2/3_details.txt",
                                               "5-3-2024/2 PM/1/7_details.txt", "a_top/13_details.txt",
                                               "a_top/14_details.txt", "a_top/15_details.txt",
                                               "B_top/12_details.txt"}));

    std::vector<std::string> none;
    // A root that does not exist gives no paths and no failure.
    EnumerateDetailsFiles(env.Path("missing"), none);
    EXPECT_TRUE(none.empty());
}

// The walk notes each transaction's files by the name it bears: as written,
// in another letter case, or not at all when its number is not written as
// TransactionFilePath writes it; a folder the walk did not reach is unknown.
TEST(LogFolderEnumeration, TheIndexNotesEachTransactionsFilesByName) {
    testsupport::TestEnvironment env;
    const std::string root = env.Path("logs");
    const std::string folder = root + "/5-3-2024/11 AM/1/";
    // Number 7 has details and request content as written and trailers in upper case; number 8 has
    // its details file in both spellings; 08 and 4294967297 are not written as TransactionFilePath
    // writes numbers; the .bak and .txtx names and notes.txt are not transaction files.
    for (const char* file : {"7_details.txt", "7_request_content.dat", "7_RESPONSE_TRAILERS.TXT", "8_details.txt",
                             "8_Details.Txt", "08_request_header.txt", "4294967297_details.txt",
                             "9_request_header.txt.bak", "9_response_header.txtx", "notes.txt"}) {
        WriteFile(folder + file, "x");
    }
    // The index holds names only, so a folder with this name is noted as number 9's request
    // metadata.
    std::filesystem::create_directories(folder + "9_request_metadata.txt");  // opening it decides
    WriteFile(root + "/4294967295_response_metadata.txt", "x");

    std::vector<std::string> paths;
    LogFolderIndex index;
    EnumerateDetailsFiles(root, paths, &index);
    // Each suffix's bit is its index in kTransactionFileSuffixes, the layout the AsWritten and
    // OtherCase masks use.
    const auto bit = [](std::string_view suffix) {
        const size_t at = std::find(kTransactionFileSuffixes.begin(), kTransactionFileSuffixes.end(), suffix) -
                          kTransactionFileSuffixes.begin();
        return static_cast<uint8_t>(1u << at);
    };
    struct Case {
        std::string prefix;
        uint32_t number;
        bool known;
        uint8_t asWritten;
        uint8_t otherCase;
    };
    // Known holds for any folder the walk reached, even when the number has no files there, as for
    // number 1 or the date folder; a folder outside root is unknown.
    const Case cases[] = {
        {folder, 7, true, uint8_t(bit(kDetailsFileSuffix) | bit(kRequestContentFileSuffix)),
         bit(kResponseTrailersFileSuffix)},
        {folder, 8, true, bit(kDetailsFileSuffix), bit(kDetailsFileSuffix)},
        {folder, 9, true, bit(kRequestMetadataFileSuffix), 0},
        {folder, 1, true, 0, 0},  // 4294967297 does not wrap round to it
        {root + "/", 4294967295u, true, bit(kResponseMetadataFileSuffix), 0},
        {root + "/5-3-2024/", 7, true, 0, 0},
        {env.Path("elsewhere") + "/", 7, false, 0, 0},
        {root, 4294967295u, false, 0, 0},  // the prefix ends in its separator
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.prefix + " " + std::to_string(c.number));
        // Find takes the prefix with its trailing separator and the number, and returns whether
        // the folder is known plus the two name masks.
        const ListedTransactionFiles found = index.Find(c.prefix, c.number);
        EXPECT_EQ(found.Known, c.known);
        EXPECT_EQ(found.AsWritten, c.asWritten);
        EXPECT_EQ(found.OtherCase, c.otherCase);
    }
}

}  // namespace

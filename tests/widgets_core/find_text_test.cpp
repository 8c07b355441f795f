/*
 * Checks FindTextInBuffer against a table of searches in one HTTP-like buffer and in short
 * strings. The result is the offset of the first match at or after start, or -1 for a null or
 * empty input, a negative start, or no match. A match counts only when it ends within the smaller
 * of the two limits. When matchCase is false, only ASCII letters are folded. A second test
 * searches a buffer with no terminator, so a sanitizer reports any read past the limit.
 */
#include "widgets/core/find_text.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

using namespace velmora::ui;

namespace {

// The largest possible limit, so that the other limit alone decides where the search must stop.
constexpr std::uint64_t kAll = std::numeric_limits<std::uint64_t>::max();

struct FindCase {
    const char* name;
    const char* data;
    const char* pattern;
    std::int64_t start;
    std::uint64_t limitA;
    std::uint64_t limitB;
    bool matchCase;
    std::int64_t expected;
};

TEST(FindTextInBuffer, Table) {
    // "HOST: Example" followed by bytes that fold to nothing in ASCII.
    const char* data = "GET / HTTP/1.1\r\nHost: Example.COM\r\n\xC3\x84rger \xC3\xA4rger\r\n";
    // The table's offsets follow from this layout: the request line and its CRLF take 16 bytes, so
    // Host sits at 16 and Example at 22; the two bytes of 0x80 and above before rger put that word
    // at 37.
    const std::uint64_t size = std::char_traits<char>::length(data);
    const FindCase cases[] = {
        {"exact", data, "Host", 0, size, size, true, 16},
        {"case differs, match case", data, "host", 0, size, size, true, -1},
        {"lower pattern in upper data", data, "example.com", 0, size, size, false, 22},
        {"upper pattern in lower data", data, "HOST", 0, size, size, false, 16},
        {"from a later start", data, "t", 5, size, size, false, 7},
        {"start on the match", data, "Host", 16, size, size, true, 16},
        {"start past the match", data, "Host", 17, size, size, true, -1},
        {"start beyond the end", data, "G", static_cast<std::int64_t>(size) + 5, size, size, true, -1},
        {"negative start", data, "GET", -1, size, size, true, -1},
        {"negative start far away", data, "GET", std::numeric_limits<std::int64_t>::min(), size, size,
         true, -1},
        {"limit shorter than the pattern", data, "GET /", 0, 3, size, true, -1},
        {"both limits shorter", data, "GET /", 0, 2, 1, true, -1},
        {"zero limit", data, "G", 0, 0, size, true, -1},
        {"pattern ends on the limit", data, "GET", 0, 3, size, true, 0},
        {"smaller limit A decides", data, "Host", 0, 19, kAll, true, -1},
        {"smaller limit B decides", data, "Host", 0, kAll, 19, true, -1},
        {"limit just long enough", data, "Host", 0, kAll, 20, true, 16},
        {"bytes of 0x80 and above never match", data, "\xC3\x84rger", 0, size, size, true, -1},
        {"nor fold", data, "\xC3\xA4RGER", 0, size, size, false, -1},
        {"ASCII after them matches", data, "rger", 0, size, size, true, 37},
        {"null pattern", data, nullptr, 0, size, size, true, -1},
        {"empty pattern", data, "", 0, size, size, true, -1},
        {"null data", nullptr, "GET", 0, size, size, true, -1},
        {"no match", data, "absent", 0, size, size, false, -1},
        {"first byte in both cases before the hit", "aXAyAbq", "ab", 0, 7, 7, false, 4},
        {"first byte found, rest past the limit", "xxab", "ab", 0, 3, 3, false, -1},
        {"folding is ASCII only: @ is not `", "a@b", "A`B", 0, 3, 3, false, -1},
        {"folding is ASCII only: [ is not {", "x[y", "X{Y", 0, 3, 3, false, -1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FindTextInBuffer(c.data, c.pattern, c.start, c.limitA, c.limitB, c.matchCase),
                  c.expected)
            << c.name;
    }
}

TEST(FindTextInBuffer, NeverReadsPastTheSmallerLimit) {
    // The data is exactly as long as the limit; ASan reports any read beyond it.
    const std::string data = "abcab";
    std::vector<char> exact(data.begin(), data.end());
    // The vector copies the five bytes without a terminator. From start 1 the first ab is at 3 and
    // ends exactly on the limit of 5; abx would need a sixth byte, and abcabc is longer than the
    // whole buffer.
    EXPECT_EQ(FindTextInBuffer(exact.data(), "ab", 1, exact.size(), kAll, true), 3);
    EXPECT_EQ(FindTextInBuffer(exact.data(), "abx", 0, exact.size(), kAll, true), -1);
    EXPECT_EQ(FindTextInBuffer(exact.data(), "abcabc", 0, exact.size(), kAll, true), -1);
}

}  // namespace

// Case-insensitive search: the block scan finds what a plain search of the
// lower-cased texts finds, at every place, in every block position.
#include "platform/ascii_case.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace asciicasetest {

using velmora::platform::AsciiLowerCopy;
using velmora::platform::FindNoCase;

size_t PlainFind(std::string_view text, std::string_view needle, size_t start) {
    if (start > text.size()) return std::string_view::npos;
    return AsciiLowerCopy(text).find(AsciiLowerCopy(needle), start);
}

TEST(AsciiCaseTest, FindNoCaseFindsWhatAPlainSearchOfLowerCasedTextsFinds) {
    struct Case {
        std::string_view text, needle;
        size_t start, expected;
    };
    constexpr size_t npos = std::string_view::npos;
    const Case cases[] = {
        {"Content-Type: application/JSON", "json", 0, 26},
        {"Content-Type: application/JSON", "JSON", 27, npos},
        {"abc", "", 1, 1},
        {"abc", "", 3, 3},
        {"abc", "", 4, npos},
        {"", "a", 0, npos},
        {"ab", "abc", 0, npos},
        // Bytes that differ from a letter by the case bit only are no letters.
        {"@[`{ \x80\xc1", "`", 0, 2},
        {"@[`{ \x80\xc1", "{", 0, 3},
        {"@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@@`", "`", 0, 32},
        {"\xe1\xc1", "\xc1", 0, 1},  // high bytes compare exactly
        // A hit in the last byte of a block, a needle that runs past the block.
        {"0123456789abcdeXYZ", "xyz", 0, 15},
        {"0123456789abcdefghijklmnopqrstuvwXY", "xy", 0, 33},
        {"0123456789abcdefghijklmnopqrstuvwX", "xy", 0, npos},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " / " + std::string(c.needle) + " from " + std::to_string(c.start));
        EXPECT_EQ(FindNoCase(c.text, c.needle, c.start), c.expected);
        EXPECT_EQ(PlainFind(c.text, c.needle, c.start), c.expected);
    }

    // Texts from a small alphabet (letters in both cases, their case-bit
    // neighbours, high bytes) so that first bytes match often and whole
    // needles now and then; lengths cross the 16-byte blocks.
    const std::string alphabet = "aAbB@`[{\xc1\xe1";
    std::mt19937 random(97);
    const auto randomText = [&](size_t length) {
        std::string text;
        for (size_t i = 0; i < length; ++i) text += alphabet[random() % alphabet.size()];
        return text;
    };
    size_t found = 0;
    for (int round = 0; round < 20000; ++round) {
        const std::string text = randomText(random() % 70);
        const std::string needle = randomText(1 + random() % 4);
        const size_t start = random() % (text.size() + 2);
        const size_t expected = PlainFind(text, needle, start);
        ASSERT_EQ(FindNoCase(text, needle, start), expected) << '"' << text << "\" / \"" << needle << "\" from " << start;
        if (expected != std::string_view::npos) ++found;
    }
    // Both outcomes were exercised many times.
    EXPECT_GT(found, 2000u);
    EXPECT_LT(found, 18000u);
}

}  // namespace asciicasetest

#include "widgets/core/tooltip_text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace velmora::ui;

namespace {

std::string Repeat(const std::string& unit, size_t times) {
    std::string s;
    for (size_t i = 0; i < times; ++i) s += unit;
    return s;
}

// Code points per line of a UTF-8 text split at line feeds.
std::vector<size_t> LineLengths(const std::string& text) {
    std::vector<size_t> lengths{0};
    for (unsigned char c : text) {
        if (c == '\n') lengths.push_back(0);
        else if ((c & 0xC0) != 0x80) ++lengths.back();
    }
    return lengths;
}

// Inserts "\n" before every `every`-th character (counted in code points) of `text`.
std::string BreakEvery(const std::string& unit, size_t count, size_t every) {
    std::string s;
    for (size_t i = 0; i < count; ++i) {
        if (i > 0 && i % every == 0) s += '\n';
        s += unit;
    }
    return s;
}

TEST(WrapToolTipTextTest, CutAndLineLimits) {
    struct Case {
        const char* name;
        std::string text;
        std::string expected;
    } const cases[] = {
        {"empty", "", ""},
        {"short", "abc", "abc"},
        {"95", Repeat("a", 95), Repeat("a", 95)},
        {"96 fills one line", Repeat("a", 96), Repeat("a", 96)},
        {"97 breaks once", Repeat("a", 97), Repeat("a", 96) + "\n" + "a"},
        {"192", Repeat("a", 192), Repeat("a", 96) + "\n" + Repeat("a", 96)},
        {"959", Repeat("a", 959), BreakEvery("a", 959, 96)},
        {"960 has nine breaks, no dots", Repeat("a", 960), BreakEvery("a", 960, 96)},
        {"961 is cut, ten breaks", Repeat("a", 961), BreakEvery("a", 960, 96) + "\n..."},
        {"5000 is cut", Repeat("a", 5000), BreakEvery("a", 960, 96) + "\n..."},
        {"a line break every 50", Repeat(Repeat("b", 50) + "\n", 10), Repeat(Repeat("b", 50) + "\n", 10)},
        {"CR LF restart the count", Repeat("c", 90) + "\r\n" + Repeat("c", 96),
         Repeat("c", 90) + "\r\n" + Repeat("c", 96)},
        {"96 then a line feed", Repeat("d", 96) + "\n" + "d", Repeat("d", 96) + "\n" + "d"},
        {"two-byte characters", Repeat("\xC3\xA9", 97), Repeat("\xC3\xA9", 96) + "\n" + "\xC3\xA9"},
        {"four-byte characters", Repeat("\xF0\x9F\x98\x80", 100),
         Repeat("\xF0\x9F\x98\x80", 96) + "\n" + Repeat("\xF0\x9F\x98\x80", 4)},
        // A stray byte counts as one character and is kept as it is.
        {"invalid byte", Repeat("e", 95) + "\xFF" + "e", Repeat("e", 95) + "\xFF" + "\ne"},
        {"truncated sequence at the end", Repeat("f", 96) + "\xE2\x82", Repeat("f", 96) + "\n\xE2\x82"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(WrapToolTipText(c.text), c.expected);
    }
}

TEST(WrapToolTipTextTest, CutNeverSplitsAMultiByteCharacter) {
    // 961 three-byte characters: 960 are kept whole, then "...".
    const std::string euro = "\xE2\x82\xAC";
    const std::string wrapped = WrapToolTipText(Repeat(euro, 961));
    std::string unwrapped;
    std::copy_if(wrapped.begin(), wrapped.end(), std::back_inserter(unwrapped),
                 [](char c) { return c != '\n'; });
    EXPECT_EQ(unwrapped, Repeat(euro, 960) + "...");
    const auto lengths = LineLengths(wrapped);
    EXPECT_EQ(lengths.size(), 11u);
    EXPECT_TRUE(std::all_of(lengths.begin(), lengths.end(), [](size_t n) { return n <= 96; }));
    EXPECT_EQ(lengths.back(), 3u);
}

}  // namespace

// A tip goes below the pointer's image, else above the pointer, stays on the
// screen and never lies under the pointer.
TEST(PlaceToolTipTest, TheTipStaysOnTheScreenAndAwayFromThePointer) {
    const TipRect screen{0, 0, 1920, 1200};
    struct Case {
        int px, py, width, height;
        TipRect expected;
    } cases[] = {
        {100, 100, 300, 40, {100, 122, 300, 40}},       // below the 20-pixel cursor
        {1800, 100, 300, 40, {1620, 122, 300, 40}},     // moved left onto the screen
        {100, 1180, 300, 40, {100, 1138, 300, 40}},     // no room below: above
        {100, 1150, 300, 40, {100, 1108, 300, 40}},     // 28 below, 1148 above
        {100, 500, 300, 2000, {100, 522, 300, 678}},    // taller than both: cut to the larger room
        {100, 1000, 300, 2000, {100, 0, 300, 998}},
        {100, 0, 3000, 40, {0, 22, 1920, 40}},          // wider than the screen
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.px << "," << c.py << " " << c.width << "x" << c.height);
        const TipRect tip = PlaceToolTip(c.px, c.py, c.width, c.height, 20, screen);
        EXPECT_EQ(tip, c.expected);
        EXPECT_FALSE(tip.Contains(c.px, c.py));
    }
    // On a screen of another origin, every pointer position keeps the pointer out.
    const TipRect other{-500, 200, 800, 300};
    for (int py = 200; py < 500; py += 7)
        for (int px = -500; px < 300; px += 53) {
            const TipRect tip = PlaceToolTip(px, py, 250, 60, 20, other);
            EXPECT_FALSE(tip.Contains(px, py)) << px << "," << py;
            EXPECT_GE(tip.x, other.x);
            EXPECT_LE(tip.x + tip.width, other.x + other.width);
        }
}

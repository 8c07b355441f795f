/*
 * These tests cover ThemeCache, which reads the "Theme" integer from a Profile on the first
 * GetTheme and answers later calls from memory. They also cover the colour functions that take a
 * theme id. StoreTheme updates the cache and writes the profile. The free GetTheme and colour
 * functions use whichever cache is registered with SetCurrentThemeCache, and give light values
 * when none is. Each case opens its own TestEnvironment so stored values do not carry over.
 */
#include "widgets/core/theme.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>

#include "platform/profile.h"
#include "support/test_env.h"

using namespace velmora::platform;
using namespace velmora::ui;


namespace {

// One case per stored value. The colour fields give what each colour function returns for the
// theme read.
struct StoredThemeCase {
    const char* name;
    std::optional<int64_t> stored;  // nothing: no value in the profile
    ThemeId theme;
    COLORREF text, muted, back;      // the three colour services
    COLORREF dialogText, dialogBack; // a themed dialog
};

// A stored 0 gives Light, 2 gives Dark and 9 gives Light. The stored 5 and -1 are kept as raw ids,
// and values outside int are clamped to INT32_MAX or INT32_MIN. For example, 4294967298 becomes
// INT32_MAX rather than the 2 that 32-bit truncation would give.
const StoredThemeCase kStoredThemeCases[] = {
    {"absent", std::nullopt, ThemeId::Light, 0x0C0C0C, 0x0C0C0C, 0xFFFFFF, 0x0C0C0C, 0xFFFFFF},
    {"light", 0, ThemeId::Light, 0x0C0C0C, 0x0C0C0C, 0xFFFFFF, 0x0C0C0C, 0xFFFFFF},
    {"dark", 2, ThemeId::Dark, 0xE1E1E1, 0x555555, 0x252525, 0xD0D0D0, 0x252525},
    {"stored 9", 9, ThemeId::Light, 0x0C0C0C, 0x0C0C0C, 0xFFFFFF, 0x0C0C0C, 0xFFFFFF},
    // Never written by the program: light services, dark dialog.
    {"odd 5", 5, static_cast<ThemeId>(5), 0x0C0C0C, 0x0C0C0C, 0xFFFFFF, 0xD0D0D0, 0x252525},
    {"odd -1", -1, static_cast<ThemeId>(-1), 0x0C0C0C, 0x0C0C0C, 0xFFFFFF, 0xD0D0D0, 0x252525},
    // Beyond int: stays an odd value instead of wrapping onto 2.
    {"odd 2^32+2", 4294967298LL, static_cast<ThemeId>(2147483647), 0x0C0C0C, 0x0C0C0C, 0xFFFFFF,
     0xD0D0D0, 0x252525},
    {"odd INT64_MAX", INT64_MAX, static_cast<ThemeId>(INT32_MAX), 0x0C0C0C, 0x0C0C0C, 0xFFFFFF, 0xD0D0D0,
     0x252525},
    {"odd just below int", int64_t{INT32_MIN} - 1, static_cast<ThemeId>(INT32_MIN), 0x0C0C0C, 0x0C0C0C,
     0xFFFFFF, 0xD0D0D0, 0x252525},
    {"odd INT64_MIN", INT64_MIN, static_cast<ThemeId>(INT32_MIN), 0x0C0C0C, 0x0C0C0C, 0xFFFFFF, 0xD0D0D0,
     0x252525},
};

// CachedTheme is NotLoaded until GetTheme, so constructing the cache does not read the profile.
TEST(ThemeCacheTest, StoredValueGivesThemeAndColours) {
    for (const auto& c : kStoredThemeCases) {
        SCOPED_TRACE(c.name);
        testsupport::TestEnvironment env;
        if (c.stored) {
            // The writer lives only inside this block, so it is gone before the reading profile is
            // opened.
            Profile writer;
            ASSERT_TRUE(writer.Open(Profile::UserProfilePath()));
            ASSERT_TRUE(writer.WriteInt("", "Theme", *c.stored));
        }
        Profile profile;
        ASSERT_TRUE(profile.Open(Profile::UserProfilePath()));
        ThemeCache cache(profile);
        EXPECT_EQ(cache.CachedTheme(), ThemeId::NotLoaded);

        const ThemeId theme = cache.GetTheme();
        EXPECT_EQ(theme, c.theme);
        EXPECT_EQ(cache.CachedTheme(), c.theme);
        EXPECT_EQ(GetThemeTextColor(theme), c.text);
        EXPECT_EQ(GetThemeMutedTextColor(theme), c.muted);
        EXPECT_EQ(GetThemeBackColor(theme), c.back);
        EXPECT_EQ(ThemedDialogTextColor(theme), c.dialogText);
        EXPECT_EQ(ThemedDialogBackColor(theme), c.dialogBack);

        // The profile is read once; later changes behind the cache's back are not seen.
        ASSERT_TRUE(profile.WriteInt("", "Theme", c.theme == ThemeId::Dark ? 0 : 2));
        // The value written is 0 when the cache holds Dark and 2 otherwise, so it always differs
        // from the cached theme and a re-read would show.
        EXPECT_EQ(cache.GetTheme(), c.theme);
    }
}

// Dark is stored as 2 and Light as 0. A second Profile reopened after each store confirms the file
// changed, not just the cache.
TEST(ThemeCacheTest, StoreThemeWritesProfileAndCache) {
    testsupport::TestEnvironment env;
    Profile profile;
    ASSERT_TRUE(profile.Open(Profile::UserProfilePath()));
    ThemeCache cache(profile);
    EXPECT_EQ(cache.GetTheme(), ThemeId::Light);

    EXPECT_TRUE(cache.StoreTheme(ThemeId::Dark));
    EXPECT_EQ(cache.GetTheme(), ThemeId::Dark);
    Profile reread;
    ASSERT_TRUE(reread.Open(Profile::UserProfilePath()));
    EXPECT_EQ(reread.GetInt("", "Theme", -1), 2);

    EXPECT_TRUE(cache.StoreTheme(ThemeId::Light));
    EXPECT_EQ(cache.GetTheme(), ThemeId::Light);
    ASSERT_TRUE(reread.Open(Profile::UserProfilePath()));
    EXPECT_EQ(reread.GetInt("", "Theme", -1), 0);
}

// The Profile is never opened, so StoreTheme returns false, but the cache takes the new theme
// anyway.
TEST(ThemeCacheTest, StoreThemeIntoAClosedProfileStillSetsTheCache) {
    testsupport::TestEnvironment env;
    Profile closed;
    ThemeCache cache(closed);
    EXPECT_FALSE(cache.StoreTheme(ThemeId::Dark));
    EXPECT_EQ(cache.GetTheme(), ThemeId::Dark);
}

// The profile holds 2, yet with no registered cache the free functions answer Light. Once the
// cache is registered they follow it, and it is unregistered at the end because it is a local.
TEST(ThemeCacheTest, FreeGetThemeFollowsTheRegisteredCache) {
    testsupport::TestEnvironment env;
    Profile profile;
    ASSERT_TRUE(profile.Open(Profile::UserProfilePath()));
    ASSERT_TRUE(profile.WriteInt("", "Theme", 2));
    ThemeCache cache(profile);

    SetCurrentThemeCache(nullptr);
    EXPECT_EQ(GetTheme(), ThemeId::Light);
    EXPECT_EQ(GetThemeBackColor(), 0xFFFFFFu);

    SetCurrentThemeCache(&cache);
    EXPECT_EQ(CurrentThemeCache(), &cache);
    EXPECT_EQ(GetTheme(), ThemeId::Dark);
    EXPECT_EQ(GetThemeTextColor(), 0xE1E1E1u);
    EXPECT_EQ(GetThemeMutedTextColor(), 0x555555u);
    EXPECT_EQ(GetThemeBackColor(), 0x252525u);
    SetCurrentThemeCache(nullptr);
}

// The three two-digit fields are red, green and blue in text order, and red is packed into the low
// byte, so "1A2B3C" gives 0x3C2B1A. If any field fails to convert, the result is 0.
TEST(ParseHexColorTest, ReadsThreeHexFields) {
    struct Case {
        const char* text;
        COLORREF expected;
    } const cases[] = {
        {"1A2B3C", 0x3C2B1A},
        {"1a2b3c", 0x3C2B1A},
        {"1A2b3C", 0x3C2B1A},
        {"FFFFFF", 0xFFFFFF},
        {"000000", 0x000000},
        {"0C0C0C", 0x0C0C0C},
        {"1A2B3C4D", 0x3C2B1A},   // text after the sixth digit is ignored
        {"1A2B3Cxyz", 0x3C2B1A},
        {"1A2B", 0},              // too short
        {"1A2B3", 0x032B1A},      // a one-digit last field still converts, as "%02x" does
        {" 1A 2B\t3C", 0x3C2B1A},  // blanks before a field are skipped, as "%02x" does
        {"", 0},
        {"GG0000", 0},            // not hexadecimal
        {"1A2BZZ", 0},
        {"1AZ2B3", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ParseHexColor(c.text), c.expected);
    }
}

}  // namespace

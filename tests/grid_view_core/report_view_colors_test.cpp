/*
 * Tests ReportViewColors. Each named colour reads as its custom value once set and as the theme's
 * standard value once cleared. Unknown names have no value and refuse a custom one. Custom values
 * outlive a theme change, and BlendColor mixes two colours channel by channel.
 */
#include <gtest/gtest.h>

#include "grid/core/report_view_colors.h"

using namespace velmora::ui;

namespace {

// The standard value read before setting must come back after ClearCustomColor, so clearing
// restores the theme's colour rather than leaving the custom one. Every key runs in both themes.
TEST(ReportViewColorsTest, NamedColoursAreCustomWhenSetElseStandard) {
    const char* const keys[] = {"NoGroupByText", "GroupBoxBack",  "WindowText",   "SelectedRow",
                                "SelectedRowText", "Highlight",   "HighlightText", "GroupRowText",
                                "ControlBack", "Accent"};
    for (ThemeId theme : {ThemeId::Light, ThemeId::Dark}) {
        ReportViewColors colors(theme);
        for (const char* key : keys) {
            SCOPED_TRACE(key);
            ASSERT_TRUE(colors.GetColor(key).has_value());
            const COLORREF standard = *colors.GetColor(key);
            EXPECT_TRUE(colors.SetCustomColor(key, 0x010203));
            EXPECT_EQ(colors.GetColor(key), 0x010203u);
            colors.ClearCustomColor(key);
            EXPECT_EQ(colors.GetColor(key), standard);
        }
    }
    // A default-built object still refuses unknown names, and a refused set leaves the name
    // unknown.
    ReportViewColors colors;
    EXPECT_FALSE(colors.GetColor("NoSuchColour").has_value());
    EXPECT_FALSE(colors.SetCustomColor("NoSuchColour", 1));
    EXPECT_FALSE(colors.GetColor("NoSuchColour").has_value());
}

// lightBack is read before switching themes, so the later checks compare against the light
// standard background.
TEST(ReportViewColorsTest, ThemesDifferAndEditorsFollowTheCustomText) {
    ReportViewColors colors(ThemeId::Light);
    const COLORREF lightBack = colors.Back();
    colors.SetTheme(ThemeId::Dark);
    EXPECT_NE(colors.Back(), lightBack);
    EXPECT_EQ(colors.GetEditorColors().text, ReportViewPaletteFor(ThemeId::Dark).windowText);
    colors.SetCustomColor("WindowText", 0x00FF00);
    colors.SetTheme(ThemeId::Light);  // the custom value outlives a theme change
    EXPECT_EQ(colors.GetEditorColors().text, 0x00FF00u);
    EXPECT_EQ(colors.GetEditorColors().back, lightBack);
    // An odd stored theme value draws light.
    EXPECT_EQ(ReportViewPaletteFor(static_cast<ThemeId>(5)).windowBack, lightBack);
}

// The percent is clamped to 0..100 and weights the first colour, rounding down: 255 * 50 / 100
// gives 0x7F. In the fourth case red, the low byte, gets 255 * 25 / 100 = 63 (0x3F) and blue gets
// 255 * 75 / 100 = 191 (0xBF).
TEST(ReportViewColorsTest, BlendColorMixesEachChannelWithTheClampedPercent) {
    struct Case {
        COLORREF first, second;
        int percent;
        COLORREF expected;
    } const cases[] = {
        {0xFFFFFF, 0x000000, 50, 0x7F7F7F},
        {0xFFFFFF, 0x000000, 150, 0xFFFFFF},  // counts as 100
        {0xFFFFFF, 0x000000, -5, 0x000000},   // counts as 0
        {0x0000FF, 0xFF0000, 25, 0xBF003F},   // red and blue apart: 25 % of the first
        {0x102030, 0x102030, 33, 0x102030},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.percent);
        EXPECT_EQ(BlendColor(c.first, c.second, c.percent), c.expected);
    }
}

}  // namespace

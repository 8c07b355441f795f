#include <gtest/gtest.h>

#include "grid/core/report_view_colors.h"

using namespace velmora::ui;

namespace {

TEST(ReportViewColorsTest, NamedColoursAreCustomWhenSetElseStandard) {
    const char* const keys[] = {"NoGroupByText", "GroupBoxBack",  "WindowText",   "SelectedRow",
                                "SelectedRowText", "Highlight",   "HighlightText", "GroupRowText",
                                "ControlBack"};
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
    ReportViewColors colors;
    EXPECT_FALSE(colors.GetColor("NoSuchColour").has_value());
    EXPECT_FALSE(colors.SetCustomColor("NoSuchColour", 1));
    EXPECT_FALSE(colors.GetColor("NoSuchColour").has_value());
}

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

}  // namespace

/*
 * Tests the layout and colour helpers for report cells: the traffic chip at a cell's right end and
 * its centred content, the badge, the step to a smaller font height, the tree expand glyph at each
 * DPI, and the chip and badge colours. The colour tests run in a fixture that opens the user
 * profile and installs a ThemeCache as the current one. Without a report those helpers read the
 * theme from that cache, so each case stores its theme before asking.
 */
#include <gtest/gtest.h>

#include "grid/core/report_cell_layout.h"
#include "platform/profile.h"
#include "support/test_env.h"

using namespace velmora::ui;

namespace {

// The chip is 54 wide here, 6 padding on each side around text 30, a 4 gap and glyph 8. It is
// placed only when the room is more than its width plus 16. In the first case x = 10 + 100 - 2 -
// 54 = 54, the text keeps 54 - 6 - 10 = 38, the height is the taller of text and glyph plus 2,
// giving 15, and y = (20 - 15) / 2 = 2.
TEST(ReportCellLayoutTest, ChipSitsAtTheRightEndWhenItLeavesRoomForText) {
    const PixelSize text{30, 13};
    const PixelSize glyph{8, 13};
    struct Case {
        const char* name;
        ViewRect textRect;
        bool hasText;
        PixelSize glyph;
        ViewRect chip;      // empty: none
        int textWidth;      // of the rectangle left for the text
    } const cases[] = {
        {"with a glyph", {10, 0, 100, 20}, true, glyph, {54, 2, 54, 15}, 38},
        {"width plus 16 equals the room: none", {10, 0, 70, 20}, true, glyph, {}, 70},
        {"one pixel more: placed", {10, 0, 71, 20}, true, glyph, {25, 2, 54, 15}, 9},
        {"without a glyph, at the threshold", {0, 0, 58, 20}, true, {}, {}, 58},
        {"without a glyph, above it", {0, 0, 59, 20}, true, {}, {15, 2, 42, 15}, 9},
        {"a taller glyph sets the height", {0, 40, 200, 30}, true, {8, 16}, {144, 46, 54, 18}, 138},
        {"a low cell: 4 pixels less than the cell", {0, 0, 200, 10}, true, glyph, {144, 2, 54, 6}, 138},
        {"too low for any chip", {0, 0, 200, 3}, true, glyph, {144, 1, 54, 0}, 138},
        {"no chip text", {10, 0, 300, 20}, false, glyph, {}, 300},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // At room 71 the chip fits: x = 10 + 71 - 2 - 54 = 25, leaving the text 25 - 6 - 10 = 9.
        // In a cell 3 high the height becomes max(3 - 4, 0) = 0 and y = (3 - 0) / 2 = 1.
        const ChipLayout layout = LayoutTrafficChip(c.textRect, c.hasText, text, c.glyph);
        EXPECT_EQ(layout.chip, c.chip);
        EXPECT_EQ(layout.textRect.x, c.textRect.x);
        EXPECT_EQ(layout.textRect.width, c.textWidth);
        EXPECT_EQ(layout.textRect.height, c.textRect.height);
        // The edge checks run only when a chip is expected: it ends 2 pixels inside the text
        // rectangle's right edge, and the text stops 6 pixels before the chip.
        if (!c.chip.IsEmpty()) {
            EXPECT_EQ(layout.chip.Right(), c.textRect.Right() - 2);
            EXPECT_EQ(layout.textRect.Right(), layout.chip.x - 6);
        }
    }
    // A chip of height 0 must report empty, so callers treat it as absent even though it has a
    // position and width.
    EXPECT_TRUE(LayoutTrafficChip({0, 0, 200, 3}, true, text, glyph).chip.IsEmpty()) << "no height: nothing to click";
}

// Text, a 4-pixel gap and the glyph are centred as one group; without a glyph the text alone is
// centred, (54 - 30) / 2 = 12, and glyphX lands right after the text at 112 + 30. When the content
// is wider than the chip, textX is clamped to the chip's left edge.
TEST(ReportCellLayoutTest, ChipTextAndGlyphAreCentredTogether) {
    const ViewRect chip{100, 0, 54, 15};
    ChipContent content = PlaceChipContent(chip, 30, 8);
    EXPECT_EQ(content.textX, 106);          // (54 - 30 - 8 - 4) / 2
    EXPECT_EQ(content.glyphX, 106 + 30 + 4);
    content = PlaceChipContent(chip, 30, 0);
    EXPECT_EQ(content.textX, 112);          // no gap without a glyph
    EXPECT_EQ(content.glyphX, 142);
    content = PlaceChipContent({100, 0, 20, 15}, 30, 8);
    EXPECT_EQ(content.textX, 100) << "never left of the chip";
}

// The badge is the measured size plus 10 in width and 2 in height, set 2 pixels inside the right
// edge with 4 pixels left before it for the text: x = 100 - 2 - 30 = 68, text width 64, y = (20 -
// 14) / 2 = 3. It is drawn only when the cell width minus 4 exceeds 20 + 18, so width 42 (38)
// fails and 43 (39) passes.
TEST(ReportCellLayoutTest, BadgeNeedsTheInnerWidthAboveItsWidthPlus18) {
    const PixelSize badge{20, 12};
    BadgeLayout layout = LayoutBadge({0, 0, 100, 20}, badge);
    ASSERT_TRUE(layout.drawn);
    EXPECT_EQ(layout.textRect, (ViewRect{0, 0, 64, 20}));
    EXPECT_EQ(layout.badge, (ViewRect{68, 3, 30, 14}));
    EXPECT_FALSE(LayoutBadge({0, 0, 42, 20}, badge).drawn) << "inner width 38 is not above 38";
    layout = LayoutBadge({5, 0, 43, 20}, badge);
    EXPECT_TRUE(layout.drawn);
    EXPECT_EQ(layout.badge.Right(), 5 + 43 - 2);
    layout = LayoutBadge({0, 0, 100, 12}, badge);
    EXPECT_EQ(layout.badge, (ViewRect{68, 2, 30, 8})) << "at most 4 less than the cell";
    layout = LayoutBadge({0, 0, 100, 2}, badge);
    EXPECT_EQ(layout.badge.height, 0) << "never a negative height";
    const BadgeLayout none = LayoutBadge({0, 0, 30, 20}, badge);
    EXPECT_EQ(none.textRect, (ViewRect{0, 0, 30, 20})) << "too narrow: the text keeps the cell";
}

// The height keeps its sign and its magnitude drops by one, but 1 and -1 stay as they are and 0
// stays 0.
TEST(ReportCellLayoutTest, SmallerFontHeightStepsTowardsZero) {
    const std::pair<int, int> cases[] = {{12, 11}, {2, 1}, {1, 1}, {0, 0}, {-12, -11}, {-2, -1}, {-1, -1}};
    for (auto [height, smaller] : cases) EXPECT_EQ(SmallerFontHeight(height), smaller) << height;
}

// The expanded triangle points down and the collapsed one right. Points grow from 96 DPI upward,
// so at 144 the expanded base spans 4 to 18 instead of 3 to 11, while lower DPIs keep the 96
// sizes. In a row 10 high the collapsed points sit 2 pixels higher than in a row 20 high.
TEST(ReportCellLayoutTest, TreeGlyphTrianglesAt96AndAbove) {
    const ReportViewPalette& palette = ReportViewPaletteFor(ThemeId::Light);
    using P = PixelPoint;
    struct Case {
        const char* name;
        ViewRect area;
        bool expanded;
        int dpi;
        std::array<PixelPoint, 3> points;
    } const cases[] = {
        {"expanded, 96", {0, 0, 16, 20}, true, 96, {P{3, 7}, P{11, 7}, P{7, 11}}},
        {"collapsed, 96", {0, 0, 16, 20}, false, 96, {P{5, 5}, P{5, 12}, P{9, 8}}},
        {"expanded, 144", {0, 0, 24, 30}, true, 144, {P{4, 10}, P{18, 10}, P{11, 17}}},
        {"collapsed, 144", {0, 0, 24, 30}, false, 144, {P{8, 8}, P{8, 19}, P{14, 13}}},
        {"moved with its area", {40, 100, 16, 20}, true, 96, {P{43, 107}, P{51, 107}, P{47, 111}}},
        {"a low row: the glyph cell starts at the top", {0, 0, 16, 10}, false, 96, {P{5, 3}, P{5, 10}, P{9, 6}}},
        {"below 96 nothing shrinks", {0, 0, 16, 20}, true, 72, {P{3, 7}, P{11, 7}, P{7, 11}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TreeGlyph glyph = GetTreeGlyph(c.area, c.expanded, c.dpi, palette);
        EXPECT_EQ(glyph.points, c.points);
        // Only the collapsed glyph is outlined with a border colour; the expanded one is filled
        // only.
        EXPECT_EQ(glyph.outlined, !c.expanded);
        EXPECT_EQ(glyph.fill, c.expanded ? palette.expandedGlyph : palette.collapsedGlyphFill);
        if (!c.expanded) { EXPECT_EQ(glyph.border, palette.collapsedGlyphBorder); }
    }
    const ReportViewPalette& dark = ReportViewPaletteFor(ThemeId::Dark);
    EXPECT_EQ(GetTreeGlyph({0, 0, 16, 20}, true, 96, dark).fill, dark.expandedGlyph);
    EXPECT_NE(dark.expandedGlyph, palette.expandedGlyph);
}

// SetUp opens the profile before any theme is stored and makes cache_ the current theme cache.
// TearDown clears that pointer, so no later code reaches a cache that is destroyed with the
// fixture.
class ChipColorsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(profile_.Open(velmora::platform::Profile::UserProfilePath()));
        SetCurrentThemeCache(&cache_);
    }
    void TearDown() override { SetCurrentThemeCache(nullptr); }
    void Use(ThemeId theme) { ASSERT_TRUE(cache_.StoreTheme(theme)); }

    testsupport::TestEnvironment env_;
    velmora::platform::Profile profile_;
    // Members are built in declaration order, so profile_ exists before cache_ is built from it;
    // swapping these two lines would hand the cache an unbuilt profile.
    ThemeCache cache_{profile_};
};

// Normal and Disabled give the same colours. Hot darkens the light theme's border and fill but
// lightens the dark theme's. Any theme value other than Dark, such as 5, gets the light colours.
TEST_F(ChipColorsTest, StatesMixTextBackgroundAndAccentPerTheme) {
    using S = ItemButtonState;
    struct Case {
        ThemeId theme;
        S state;
        ChipColors colors;  // text, border, fill
    } const cases[] = {
        // Without a report: the theme's defaults, the accent being the text.
        {ThemeId::Light, S::Normal, {0x0C0C0C, 0xD8D8D8, 0xEDEDED}},
        {ThemeId::Light, S::Disabled, {0x0C0C0C, 0xD8D8D8, 0xEDEDED}},
        {ThemeId::Light, S::Hot, {0x0C0C0C, 0xC4C4C4, 0xDFDFDF}},
        {ThemeId::Light, S::Pressed, {0x151515, 0x6D6D6D, 0x6D6D6D}},
        {ThemeId::Dark, S::Normal, {0xE1E1E1, 0x595959, 0x464646}},
        {ThemeId::Dark, S::Hot, {0xE1E1E1, 0x6C6C6C, 0x5D5D5D}},
        {ThemeId::Dark, S::Pressed, {0xE2E2E2, 0x646464, 0x646464}},
        {static_cast<ThemeId>(5), S::Normal, {0x0C0C0C, 0xD8D8D8, 0xEDEDED}},  // only Dark is dark
    };
    for (const Case& c : cases) {
        // Theme times ten plus state turns each case into one number in the failure trace.
        SCOPED_TRACE(static_cast<int>(c.theme) * 10 + static_cast<int>(c.state));
        Use(c.theme);
        EXPECT_EQ(GetChipColors(nullptr, c.state), c.colors);
    }
}

// With a report, the colours come from it rather than from the cache's defaults. Pressed fill
// blends accent 60 % with white, so a custom accent 0x00FF00 gives 0x66FF66: green stays 255 and
// red and blue become 255 * 40 / 100 = 102. The dark hot fill mixes the custom text into the
// background 30 %, and the badge text colour follows only the cached theme.
TEST_F(ChipColorsTest, AReportGivesItsCustomOrStandardColours) {
    Use(ThemeId::Light);
    ReportViewColors report(ThemeId::Light);
    EXPECT_EQ(GetChipColors(&report, ItemButtonState::Normal), GetChipColors(nullptr, ItemButtonState::Normal))
        << "the light palette's colours are the light defaults";
    // The accent is the palette's own, not the text.
    const COLORREF accent = ReportViewPaletteFor(ThemeId::Light).accent;
    EXPECT_EQ(GetChipColors(&report, ItemButtonState::Pressed).fill, BlendColor(accent, 0xFFFFFF, 60));
    report.SetCustomColor("Accent", 0x00FF00);
    EXPECT_EQ(GetChipColors(&report, ItemButtonState::Pressed), (ChipColors{0x151515, 0x66FF66, 0x66FF66}));
    report.SetCustomColor("WindowBack", 0x000000);
    EXPECT_EQ(GetChipColors(&report, ItemButtonState::Normal).border, 0x010101u);

    Use(ThemeId::Dark);
    ReportViewColors dark(ThemeId::Dark);
    dark.SetCustomColor("WindowText", 0xFFFFFF);
    const ChipColors hot = GetChipColors(&dark, ItemButtonState::Hot);
    EXPECT_EQ(hot.text, 0xFFFFFFu);
    EXPECT_EQ(hot.fill, BlendColor(0xFFFFFF, 0x252525, 30));
    EXPECT_EQ(GetBadgeTextColor(), 0x9A9A9Au);
    Use(ThemeId::Light);
    EXPECT_EQ(GetBadgeTextColor(), 0x606060u);
}

}  // namespace

/*
 * Checks how a check box is drawn in a grid cell. PlaceCheckBox centres a box of the requested
 * size in the cell, shrinks it when the cell is too small, and returns an empty rectangle when
 * nothing fits. GetCheckBoxColors takes the fill, mark and border from a ReportViewColors object's
 * background and accent for each checked state and button state, including custom colours set on
 * that object.
 */
#include <gtest/gtest.h>

#include "grid/core/check_box_look.h"

using namespace velmora::ui;

TEST(CheckBoxLook, PlacedInTheMiddleOfItsCellAndShrunkToFit) {
    struct Case {
        ViewRect cell;
        int size;
        ViewRect box;
    };
    // Centring halves with integer division: in the first case x = 0 + (18 - 13) / 2 = 2 and y =
    // 20 + (21 - 13) / 2 = 24. A row 12 high shrinks the box to 8, while a column 9 wide shrinks
    // it to the full 9 with no side margin, and y = (30 - 9) / 2 = 10.
    const Case cases[] = {
        {{0, 20, 18, 21}, 13, {2, 24, 13, 13}},     // the rule lists' check column
        {{100, 0, 60, 21}, 13, {123, 4, 13, 13}},   // a wide cell
        {{0, 0, 18, 12}, 13, {5, 2, 8, 8}},         // a low row: 2 pixels free above and below
        {{0, 0, 9, 30}, 13, {0, 10, 9, 9}},         // a narrow column
        {{0, 0, 18, 4}, 13, {}},                    // no room
        {{0, 0, 0, 21}, 13, {}},
    };
    for (const Case& c : cases) {
        // The cases carry no names, so the cell's position and size label any failure.
        SCOPED_TRACE(testing::Message() << c.cell.x << "," << c.cell.y << " " << c.cell.width << "x" << c.cell.height);
        EXPECT_EQ(PlaceCheckBox(c.cell, c.size), c.box);
    }
}

// In both themes a checked box is filled with the accent and marked with the background. An
// unchecked box is filled with the background and bordered by a colour that differs from both. Hot
// borders with the accent, pressed changes the unchecked fill, and disabled moves the checked fill
// off the accent.
TEST(CheckBoxLook, ColoursFollowTheStateAndTheReportsColours) {
    for (ThemeId theme : {ThemeId::Light, ThemeId::Dark}) {
        ReportViewColors report(theme);
        const COLORREF back = report.Back();
        const COLORREF accent = *report.GetColor("Accent");
        const CheckBoxColors on = GetCheckBoxColors(report, true, ItemButtonState::Normal);
        const CheckBoxColors off = GetCheckBoxColors(report, false, ItemButtonState::Normal);
        EXPECT_EQ(on.fill, accent);
        EXPECT_EQ(on.mark, back);
        EXPECT_EQ(off.fill, back);
        EXPECT_NE(off.border, back);
        EXPECT_NE(off.border, accent);
        EXPECT_EQ(GetCheckBoxColors(report, false, ItemButtonState::Hot).border, accent);
        EXPECT_NE(GetCheckBoxColors(report, false, ItemButtonState::Pressed).fill, back);
        EXPECT_NE(GetCheckBoxColors(report, true, ItemButtonState::Disabled).fill, accent);

        // A custom accent and background are taken.
        report.SetCustomColor("Accent", 0x123456);
        report.SetCustomColor("WindowBack", 0x0A0B0C);
        const CheckBoxColors custom = GetCheckBoxColors(report, true, ItemButtonState::Normal);
        EXPECT_EQ(custom.fill, 0x123456u);
        EXPECT_EQ(custom.mark, 0x0A0B0Cu);
    }
    // Fresh light and dark objects must give different checked colours, so the result depends on
    // the theme and not only on the state.
    EXPECT_NE(GetCheckBoxColors(ReportViewColors(ThemeId::Light), true, ItemButtonState::Normal),
              GetCheckBoxColors(ReportViewColors(ThemeId::Dark), true, ItemButtonState::Normal));
}

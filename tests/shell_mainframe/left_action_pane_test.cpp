// The left action pane's layout, height, colours, popup tables and tooltips,
// without a window.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "panes/core/main_ids.h"
#include "shell/core/left_action_pane.h"
#include "shell/core/main_accelerators.h"

namespace {

using namespace velmora::ui;

// Records every move and keeps the rectangles it was given.
class RecordingControls : public ILeftPaneControls {
public:
    // What AllExist reports; while it is false, ApplyLeftPaneLayout moves nothing.
    bool all = true;
    // One slot per button plus the two divider slots, all zero at the start; RectOf reads back
    // what Move stored, so a later apply compares against the last layout given.
    std::array<PaneRect, kLeftPaneButtonCount + 2> rects{};
    // Slots in the order Move was called for them.
    std::vector<int> moves;

    bool AllExist() const override { return all; }
    PaneRect RectOf(int slot) const override { return rects[slot]; }
    void Move(int slot, const PaneRect& rect) override {
        moves.push_back(slot);
        rects[slot] = rect;
    }
};

// The y just below the rectangle, where the next gap starts.
int Bottom(const PaneRect& r) { return r.y + r.height; }

TEST(LeftActionPaneLayout, GroupsDividersAndTheBottomPairFollowTheBarsSize) {
    const struct {
        const char* name;
        int width, height;
        LeftPaneDpi dpi;
        // Expected values for each size and DPI. The buttons are centred across, with left =
        // (width - buttonWidth) / 2 kept at zero or more, so 58 wide with 32-pixel buttons gives
        // 13 and 20 wide gives 0. buttonWidth follows the first DPI value and every height and gap
        // follows the second, so {192, 96} gives buttons 64 wide and 32 tall.
        int left, buttonWidth, button, gap, dividerGap, afterGap, dividerHeight, top, bottomMargin;
    } cases[] = {
        {"58 x 800 at 96", 58, 800, {96, 96}, 13, 32, 32, 10, 12, 10, 1, 8, 6},
        {"87 x 1200 at 144", 87, 1200, {144, 144}, 19, 48, 48, 15, 18, 15, 2, 12, 9},
        {"wider scale across than down", 100, 900, {192, 96}, 18, 64, 32, 10, 12, 10, 1, 8, 6},
        {"narrower than a button", 20, 800, {96, 96}, 0, 32, 32, 10, 12, 10, 1, 8, 6},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const LeftPaneLayout layout = ComputeLeftPaneLayout(c.width, c.height, c.dpi);
        // Each group stacks down from where it starts, gap apart.
        const auto expectGroup = [&](std::vector<int> rows, int firstY) {
            // Row i of a group starts i steps of button height plus gap below the first row; at 96
            // DPI the first group lands at 8, 50, 92, 134 and 176.
            for (size_t i = 0; i < rows.size(); ++i) {
                SCOPED_TRACE(rows[i]);
                EXPECT_EQ(layout.buttons[rows[i]],
                          (PaneRect{c.left, firstY + int(i) * (c.button + c.gap), c.buttonWidth, c.button}));
            }
        };
        expectGroup({0, 1, 2, 3, 4}, c.top);
        const PaneRect& first = layout.dividers[0];
        // At 96 DPI row 4 ends at 208, so the first divider sits at 220 across the whole width,
        // one pixel tall, and the next group starts at 231.
        EXPECT_EQ(first, (PaneRect{0, Bottom(layout.buttons[4]) + c.dividerGap, c.width, c.dividerHeight}));
        // The second group holds rows 5, 7 and 8 in that order; row 6 opens the third group.
        expectGroup({5, 7, 8}, Bottom(first) + c.afterGap);
        const PaneRect& second = layout.dividers[1];
        EXPECT_EQ(second, (PaneRect{0, Bottom(layout.buttons[8]) + c.dividerGap, c.width, c.dividerHeight}));
        expectGroup({6, 9, 10}, Bottom(second) + c.afterGap);
        // The bottom pair ends the bottom margin above the bar's bottom.
        ASSERT_TRUE(layout.bottomPairPlaced);
        // At 800 high and 96 DPI row 12 ends at 794 and starts at 762, so row 11 starts at 720.
        EXPECT_EQ(Bottom(layout.buttons[12]), c.height - c.bottomMargin);
        EXPECT_EQ(layout.buttons[12].y, Bottom(layout.buttons[11]) + c.gap);
        EXPECT_EQ(layout.buttons[11].x, c.left);
    }
}

TEST(LeftActionPaneLayout, ABarTooShortKeepsTheBottomPairBelowTheTopMargin) {
    // At 88 the pair just fits: row 12 ends at 82 and starts at 50, which puts row 11 at the top
    // margin of 8; lower heights keep these same positions instead of rising above the margin.
    for (int height : {1, 40, 88}) {
        SCOPED_TRACE(height);
        const LeftPaneLayout layout = ComputeLeftPaneLayout(58, height, {96, 96});
        EXPECT_EQ(layout.buttons[11].y, 8);
        EXPECT_EQ(layout.buttons[12].y, 8 + 32 + 10);
    }
    // Without a size the bottom pair stays where it is.
    EXPECT_FALSE(ComputeLeftPaneLayout(0, 600, {96, 96}).bottomPairPlaced);
    EXPECT_FALSE(ComputeLeftPaneLayout(58, 0, {96, 96}).bottomPairPlaced);
}

TEST(LeftActionPaneLayout, ControlsMoveOnlyWhenTheirRectangleDiffersAndOnlyWhenAllExist) {
    RecordingControls controls;
    controls.all = false;
    ApplyLeftPaneLayout(controls, 58, 800, {96, 96});
    EXPECT_TRUE(controls.moves.empty());

    controls.all = true;
    ApplyLeftPaneLayout(controls, 58, 800, {96, 96});
    // Every slot starts at zero, so the first full apply moves each button and both dividers.
    EXPECT_EQ(controls.moves.size(), size_t(kLeftPaneButtonCount + 2));
    const LeftPaneLayout expected = ComputeLeftPaneLayout(58, 800, {96, 96});
    for (int row = 0; row < kLeftPaneButtonCount; ++row) EXPECT_EQ(controls.rects[row], expected.buttons[row]);
    // The dividers follow the buttons from kLeftPaneDividerSlot, the second one slot after the
    // first.
    EXPECT_EQ(controls.rects[kLeftPaneDividerSlot + 1], expected.dividers[1]);

    controls.moves.clear();
    // Same size again: every rectangle already matches, so Move is never called.
    ApplyLeftPaneLayout(controls, 58, 800, {96, 96});
    EXPECT_TRUE(controls.moves.empty());

    // A taller bar moves the bottom pair only; a bar without height leaves it.
    ApplyLeftPaneLayout(controls, 58, 900, {96, 96});
    // The groups and dividers hang from the top, so only rows 11 and 12 follow the new bottom.
    EXPECT_EQ(controls.moves, (std::vector<int>{11, 12}));
    controls.moves.clear();
    // A height of zero leaves the pair unplaced and the rest unchanged, so nothing moves.
    ApplyLeftPaneLayout(controls, 58, 0, {96, 96});
    EXPECT_TRUE(controls.moves.empty());
}

TEST(LeftActionPaneLayout, MinimumHeightHoldsEveryButtonAtEachDpi) {
    // 13 h + 2 (5 gap + divider gap + after gap + divider) + bottom margin + top
    EXPECT_EQ(LeftPaneMinimumHeight({96, 96}), 13 * 32 + 2 * (5 * 10 + 12 + 10 + 1) + 6 + 8);
    // The second DPI value drives the height: 13 * 48 + 2 * 110 + 21 = 865, and the 96 across
    // leaves it untouched.
    EXPECT_EQ(LeftPaneMinimumHeight({96, 144}), 13 * 48 + 2 * (5 * 15 + 18 + 15 + 2) + 9 + 12);
    // At that height the bottom pair lies below the last group.
    for (int dpi : {96, 144, 192}) {
        const LeftPaneLayout layout =
            ComputeLeftPaneLayout(58, LeftPaneMinimumHeight({dpi, dpi}), {dpi, dpi});
        // Strictly greater: at the minimum height row 11 still starts below the end of row 10.
        EXPECT_GT(layout.buttons[11].y, Bottom(layout.buttons[10])) << dpi;
    }
}

TEST(LeftActionPaneDivider, TheLineSpansTheDividerLessItsInsets) {
    // The line is inset 6 from each side at 96 DPI and 9 at 144, so a width of 58 gives 6 to 52;
    // the third value is 0 for a one-pixel divider and 1 for a two-pixel one.
    EXPECT_EQ(LeftPaneDividerLine(58, 1, {96, 96}), (DividerLine{6, 52, 0}));
    EXPECT_EQ(LeftPaneDividerLine(87, 2, {144, 144}), (DividerLine{9, 78, 1}));
    // A width of 12 leaves nothing between the insets, and a zero width or height gives no line
    // either.
    EXPECT_EQ(LeftPaneDividerLine(12, 1, {96, 96}), std::nullopt);
    EXPECT_EQ(LeftPaneDividerLine(58, 0, {96, 96}), std::nullopt);
    EXPECT_EQ(LeftPaneDividerLine(0, 1, {96, 96}), std::nullopt);
    EXPECT_EQ(LeftPaneBackColor(ThemeId::Dark), 0x252525u);
    EXPECT_EQ(LeftPaneBackColor(ThemeId::Light), 0xFFFFFFu);
    EXPECT_EQ(LeftPaneDividerLineColor(ThemeId::Dark), 0x8D8D8Du);
    EXPECT_EQ(LeftPaneDividerLineColor(ThemeId::Light), 0xDBD7D5u);
}

TEST(LeftActionPaneButtons, ButtonForIndexFallsBackToRowZero) {
    // Any index outside 1 to 12, zero included, gets row zero; within that range the button's row
    // equals the index.
    for (int index : {-1, 0, 13, 100}) EXPECT_EQ(&LeftPaneButtonForIndex(index), &kLeftPaneButtons[0]) << index;
    for (int index = 1; index <= 12; ++index) EXPECT_EQ(LeftPaneButtonForIndex(index).row, index);
    // Lookup by control id returns null when no button carries that id, as with 1.
    EXPECT_EQ(LeftPaneButtonByControlId(12), &kLeftPaneButtons[10]);
    EXPECT_EQ(LeftPaneButtonByControlId(1), nullptr);
}

// Every command the bar and its popups name has a title, which the button
// tooltips and the popup captions show.
TEST(LeftActionPaneButtons, EveryCommandNamedHasATitle) {
    // Every command named by a button or by any popup item, nested ones included.
    std::vector<int> commands;
    // A lambda cannot name itself, so collect takes itself as self in order to recurse into
    // children.
    const auto collect = [&](const auto& self, const std::vector<PopupMenuItem>& items) -> void {
        for (const PopupMenuItem& item : items) {
            if (item.kind == PopupMenuItem::Kind::Command) {
                commands.push_back(item.id);
                // The captions and shortcuts shown in the popups come from the same tables as the
                // tooltips.
                EXPECT_EQ(item.caption, CommandTitle(item.id));
                EXPECT_EQ(item.shortcut, GetShortcutText(item.id));
            }
            self(self, item.children);
        }
    };
    for (const LeftPaneButton& button : kLeftPaneButtons) {
        // A button without a table tooltip runs its own command and has no popup; one with a table
        // tooltip opens a popup, and its tooltip spans two lines.
        if (!button.useTableTooltip) {
            commands.push_back(button.command);
            EXPECT_EQ(button.popup, LeftPanePopup::None);
        } else {
            EXPECT_NE(button.popup, LeftPanePopup::None);
            EXPECT_NE(std::string(button.tooltip).find('\n'), std::string::npos);
        }
        // Buttons with no popup pass None, which the popup test shows yields an empty list.
        collect(collect, LeftPanePopupItems(button.popup, ThemeId::Light));
    }
    for (int command : commands) EXPECT_FALSE(CommandTitle(command).empty()) << command;
}

// The menu in a short form: ids, "|" for a separator, "[caption: ...]" for a
// sub-menu, "*" after a checked item.
std::string Shape(const std::vector<PopupMenuItem>& items) {
    std::string text;
    for (const PopupMenuItem& item : items) {
        // A space goes before every entry except the first.
        if (!text.empty()) text += " ";
        switch (item.kind) {
            case PopupMenuItem::Kind::Separator: text += "|"; break;
            // Sub-menus recurse, so nesting shows as brackets inside brackets.
            case PopupMenuItem::Kind::SubMenu: text += "[" + item.caption + ": " + Shape(item.children) + "]"; break;
            case PopupMenuItem::Kind::Command:
                text += std::to_string(item.id) + (item.checked ? "*" : "");
                break;
        }
    }
    return text;
}

TEST(LeftActionPanePopups, EachPopupHoldsItsCommandsInOrder) {
    const std::string panes = "[Panes: 32804 32805 | 59396 59395 32851 | 32906 32901 32907 32900 | 33354]";
    // In the Settings cases the checked theme item follows the theme: Dark checks the first item,
    // Light the second, and NotLoaded is shown as Light.
    const struct {
        LeftPanePopup popup;
        ThemeId theme;
        std::string shape;
    } cases[] = {
        {LeftPanePopup::Modifier, ThemeId::Light, "32830 32841"},
        {LeftPanePopup::Performance, ThemeId::Light, "32906 32901 32907 32900"},
        {LeftPanePopup::Data, ThemeId::Light,
         "[Export: 32784 32786 32785 32787] [Session: 32837 32838] | [Settings: 32895 32896]"},
        {LeftPanePopup::Settings, ThemeId::Dark,
         "[Theme: 32808* 32806] [Layout: 32792 32793] " + panes + " | 32897 32840"},
        {LeftPanePopup::Settings, ThemeId::Light,
         "[Theme: 32808 32806*] [Layout: 32792 32793] " + panes + " | 32897 32840"},
        {LeftPanePopup::Settings, ThemeId::NotLoaded,
         "[Theme: 32808 32806*] [Layout: 32792 32793] " + panes + " | 32897 32840"},
        {LeftPanePopup::Help, ThemeId::Light, "166 33374 33372 | 33380 | 57664"},
        {LeftPanePopup::None, ThemeId::Light, ""},
    };
    for (const auto& c : cases) EXPECT_EQ(Shape(LeftPanePopupItems(c.popup, c.theme)), c.shape);
    // The theme items can be checked; the shortcut of a command is shown.
    const auto settings = LeftPanePopupItems(LeftPanePopup::Settings, ThemeId::Light);
    // settings[0] is the Theme sub-menu, whose items carry checkable as well as checked.
    EXPECT_TRUE(settings[0].children[0].checkable);
    EXPECT_EQ(FindPopupMenuItem(settings, cmd::ResetLayoutAndTheme)->shortcut, "Ctrl+Alt+R");
}

TEST(CommandTooltip, TitleShortcutAndDescription) {
    const struct {
        const char* text;
        const char* shortcut;
        const char* tooltip;
    } cases[] = {
        {"Send a request\nComposer", "Ctrl+Shift+C", "Composer (Ctrl+Shift+C)\nSend a request"},
        {"Send a request\nComposer", "", "Composer\nSend a request"},
        {"Composer", "F5", "Composer (F5)"},
        {"Composer", "", "Composer"},
        {"Send a request\n", "F5", ""},
        {"", "F5", ""},
        {"\nComposer", "", "Composer"},
        {"a\nb\nc", "", "b\nc\na"},
    };
    // The text holds the description, a newline, then the title. The tooltip puts the title first,
    // with " (shortcut)" when there is one, then the description on its own line. With no title
    // the result is empty, with no newline the whole text is the title, and "a\nb\nc" splits at
    // the first newline only.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ComposeCommandTooltip(c.text, c.shortcut), c.tooltip);
    }
    // From the string table and the accelerator table.
    EXPECT_EQ(BuildCommandTooltip(cmd::ShowComposer), "Composer (Ctrl+Shift+C)\nCompose a request and send it");
    EXPECT_EQ(BuildCommandTooltip(cmd::ShowStructure), "Structure\nShow the sessions as a tree of hosts and paths");
    EXPECT_EQ(BuildCommandTooltip(1), "");
}

TEST(ShortcutText, ModifiersInOrderThenTheKey) {
    // Modifiers come out as Ctrl, Shift, Alt whatever order the flags are or-ed in, so Alt|Shift
    // gives "Shift+Alt"; a key with no name empties the whole text, and a command with no entry,
    // like 11, gets none.
    const Accelerator table[] = {
        {kAccelControl, 'A', 1},
        {kAccelShift, '7', 2},
        {kAccelAlt, key::F1, 3},
        {kAccelControl | kAccelShift | kAccelAlt, key::F(24), 4},
        {kAccelAlt | kAccelShift, key::Delete, 5},
        {0, key::PageDown, 6},
        {kAccelControl, 0x5B, 7},  // a key without a name
        {kAccelControl | kAccelShift, key::F(5), 8},
        {kAccelControl, 'Q', 8},
        {0, key::Numpad0 + 5, 9},
        {kAccelControl, key::Add, 10},
    };
    const struct {
        int command;
        const char* text;
    } cases[] = {
        {1, "Ctrl+A"},          {2, "Shift+7"},      {3, "Alt+F1"}, {4, "Ctrl+Shift+Alt+F24"},
        {5, "Shift+Alt+Delete"}, {6, "Page Down"},   {7, ""},       {8, "Ctrl+Shift+F5"},
        {9, "Num 5"},           {10, "Ctrl+Num +"}, {11, ""},
    };
    // Command 8 has two entries, and its first, Ctrl+Shift+F5, is the one shown.
    for (const auto& c : cases) EXPECT_EQ(GetShortcutText(table, c.command), c.text) << c.command;
    // The main table: a command with two entries shows its first.
    EXPECT_EQ(GetShortcutText(cmd::ToggleCapture), "F12");
    EXPECT_EQ(GetShortcutText(cmd::ShowStructure), "");
}

// Every entry of the main table has a text, and no two entries share keys.
TEST(ShortcutText, TheMainTableIsUnambiguous) {
    // Each (modifiers, key) pair seen so far; insert reports false when a pair repeats.
    std::set<std::pair<int, int>> keys;
    for (const Accelerator& entry : MainAccelerators()) {
        // An empty text would mean the main table holds a key with no name.
        EXPECT_FALSE(FormatAccelerator(entry).empty()) << entry.command;
        EXPECT_TRUE(keys.insert({entry.modifiers, entry.key}).second) << FormatAccelerator(entry);
    }
}

}  // namespace

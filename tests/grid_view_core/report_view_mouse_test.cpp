/*
 * Drives ReportMouseController through presses, releases, motion, double and right clicks on the
 * windowless view that ViewFixture lays out. Each test checks the notices, flags and cursor in
 * each ReportMouseResult, and the model's selection, sort order and columns afterwards. Every call
 * gets a fresh hit context from Context(), so hit tests use the geometry as last laid out, and the
 * tests call Layout again after the rows or columns change. The controller keeps state between
 * calls (the press point, the hot row and button, a header or edge drag), so a LeftDown precedes
 * its LeftUp.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "grid/core/report_view_mouse.h"
#include "view_fixture.h"

using namespace viewtest;

namespace {

// Row n's line is y = 55 + 10 n while the top row is 0; R3's button is at (160, 85).
int RowY(int row) { return 55 + 10 * row; }

class ReportMouseTest : public ViewFixture {
protected:
    // Only the release's result is returned, so any notices raised at the press are dropped.
    ReportMouseResult Click(int x, int y, bool shift = false, bool ctrl = false) {
        mouse_.LeftDown(Context(), x, y, shift, ctrl);
        return mouse_.LeftUp(Context(), x, y, shift, ctrl);
    }
    static std::vector<GridNotifyCode> Codes(const ReportMouseResult& result) {
        std::vector<GridNotifyCode> codes;
        for (const ReportNotice& notice : result.notices) codes.push_back(notice.code);
        return codes;
    }

    // It works on the fixture's model and navigator, so the selections and anchors that the tests
    // set through them are what it sees.
    ReportMouseController mouse_{model_, navigator_};
};

// Before each case R4 and R9 are selected and the anchor and focus are on R4; R6 is pressed at x
// 10, in item 2's column. Shift replaces the selection with R4..R6, Ctrl toggles R6 in, and Shift
// with Ctrl adds R4..R6 to what was there.
TEST_F(ReportMouseTest, PressSelectsWithEachModifier) {
    struct Case {
        const char* name;
        bool shift, ctrl;
        std::vector<std::string> selected;
    } const cases[] = {
        {"plain", false, false, {"R6"}},
        {"ctrl toggles", false, true, {"R4", "R6", "R9"}},
        {"shift from the anchor", true, false, {"R4", "R5", "R6"}},
        {"both add the range", true, true, {"R4", "R5", "R6", "R9"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        model_.SelectRows({Row(4), Row(9)});
        navigator_.SetAnchor(Row(4));
        model_.SetFocusedRecord(Row(4));
        const ReportMouseResult down = mouse_.LeftDown(Context(), 10, RowY(6), c.shift, c.ctrl);
        EXPECT_TRUE(down.captureMouse);
        EXPECT_TRUE(down.focusView);
        // The selection changes at the press, not at the release.
        ASSERT_EQ(Codes(down), std::vector<GridNotifyCode>{GridNotifyCode::SelectionChanged});
        EXPECT_EQ(Name(down.notices[0].row), "R6");
        const ReportMouseResult up = mouse_.LeftUp(Context(), 10, RowY(6), c.shift, c.ctrl);
        EXPECT_TRUE(up.releaseMouse);
        EXPECT_TRUE(up.notices.empty());
        EXPECT_EQ(Selected(), c.selected);
        EXPECT_EQ(Name(model_.GetFocusedRecord()), "R6");
    }
    // Ctrl on a selected row takes it out.
    Click(10, RowY(6), false, true);
    EXPECT_EQ(Selected(), (std::vector<std::string>{"R4", "R5", "R9"}));
}

// A plain press on a row that is part of a larger selection keeps the selection; only the release
// narrows it to R5.
TEST_F(ReportMouseTest, PlainPressOnASelectedRowWaitsForTheRelease) {
    model_.SelectRows({Row(4), Row(5), Row(6)});
    const ReportMouseResult down = mouse_.LeftDown(Context(), 10, RowY(5), false, false);
    EXPECT_TRUE(down.notices.empty());
    EXPECT_EQ(Selected().size(), 3u);
    const ReportMouseResult up = mouse_.LeftUp(Context(), 10, RowY(5), false, false);
    EXPECT_EQ(Codes(up), std::vector<GridNotifyCode>{GridNotifyCode::SelectionChanged});
    EXPECT_EQ(Selected(), std::vector<std::string>{"R5"});
    // A release with nothing to change raises nothing.
    EXPECT_TRUE(Click(10, RowY(5)).notices.empty());
}

// The press is at (160, 85) on R3's button and the release at (20, 135) on R8. With ClickThrough
// on, a plain click whose press was on a row takes the press row and button. Ctrl, Shift or the
// switch off take the release point. Presses at y 245 or in the band at y 5 are off the rows.
TEST_F(ReportMouseTest, ClickThroughUsesThePressPointOnlyForAPlainClickThatBeganOnARow) {
    enum Keys { None, Ctrl, Shift };
    struct Case {
        const char* name;
        bool clickThrough;
        int pressX, pressY, releaseX, releaseY;
        Keys keys;
        const char* clicked;  // the row the completed click reaches
        int button;           // and the item button
    } const cases[] = {
        {"plain: press point", true, 160, RowY(3), 20, RowY(8), None, "R3", 1001},
        {"ctrl: release point", true, 160, RowY(3), 20, RowY(8), Ctrl, "R8", 0},
        {"shift: release point", true, 160, RowY(3), 20, RowY(8), Shift, "R8", 0},
        {"switch off: release point", false, 160, RowY(3), 20, RowY(8), None, "R8", 0},
        {"press off the rows: release point", true, 20, 45 + 200, 20, RowY(8), None, "-", 0},
        {"press in the band: release point", true, 20, 5, 160, RowY(3), None, "-", 0},
        {"off, released on the button: fires", false, 160, RowY(3), 162, RowY(3) + 2, None, "R3", 1001},
        {"off, released beside the button: none", false, 160, RowY(3), 140, RowY(3), None, "R3", 0},
        {"on, released anywhere: fires", true, 160, RowY(3), 290, 195, None, "R3", 1001},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        model_.ClearSelection();
        mouse_.ClickThrough = c.clickThrough;
        const bool shift = c.keys == Shift, ctrl = c.keys == Ctrl;
        mouse_.LeftDown(Context(), c.pressX, c.pressY, shift, ctrl);
        EXPECT_EQ(mouse_.GetPressX(), c.pressX);
        // The press point is always recorded, but it counts as on a row only with ClickThrough on
        // and y in the scrolling rows, 50 up to 190.
        EXPECT_EQ(mouse_.IsPressOnRow(), c.clickThrough && c.pressY >= 50 && c.pressY < 190);
        const ReportMouseResult up = mouse_.LeftUp(Context(), c.releaseX, c.releaseY, shift, ctrl);
        EXPECT_FALSE(mouse_.IsPressOnRow());
        // A press off the rows completes no click at all.
        const bool pressOnRow = c.pressY >= 50 && c.pressY < 190;
        // Whatever the switch, a press that began off the rows completes no click and names no
        // record.
        EXPECT_EQ(Name(up.clickedRecord), pressOnRow ? c.clicked : "-");
        EXPECT_EQ(up.clickedButton, c.button);
        // The button click is the last notice, after any selection notice raised by the release.
        const bool fired = !up.notices.empty() && up.notices.back().code == GridNotifyCode::ItemControlClick;
        EXPECT_EQ(fired, c.button != 0);
        if (fired) {
            EXPECT_EQ(Name(up.notices.back().row), "R3");
            EXPECT_EQ(up.notices.back().itemControlId, 1001);
            EXPECT_EQ(up.notices.back().column, 1);
        }
        if (pressOnRow && c.keys == None) { EXPECT_EQ(Selected(), std::vector<std::string>{c.clicked}); }
    }
}

// R3's button spans x 150..170, so x 130 is on its row but beside it. The button shows Hot under
// the pointer and Pressed while held with the pointer on it. Held with the pointer off it, it
// shows Hot.
TEST_F(ReportMouseTest, ItemButtonHotPressedAndClick) {
    const int bx = 160, by = RowY(3);
    auto state = [&] { return mouse_.GetButtonState(Row(3), 1, 1001, true); };
    EXPECT_EQ(state(), ItemButtonState::Normal);
    EXPECT_TRUE(mouse_.Motion(Context(), bx, by).repaint);
    EXPECT_EQ(state(), ItemButtonState::Hot);
    EXPECT_EQ(Name(mouse_.GetHotRecord()), "R3");
    EXPECT_FALSE(mouse_.Motion(Context(), bx + 1, by).repaint);  // nothing changed
    mouse_.LeftDown(Context(), bx, by, false, false);
    EXPECT_EQ(state(), ItemButtonState::Pressed);
    mouse_.Motion(Context(), 130, by);  // pressed, pointer outside: shown raised
    EXPECT_EQ(state(), ItemButtonState::Hot);
    mouse_.Motion(Context(), bx, by);
    EXPECT_EQ(state(), ItemButtonState::Pressed);
    // Released on the button: one ItemControlClick, and the state falls back to Hot because the
    // pointer is still over the button.
    const ReportMouseResult up = mouse_.LeftUp(Context(), bx, by, false, false);
    ASSERT_EQ(up.notices.size(), 1u);
    EXPECT_EQ(up.notices[0].code, GridNotifyCode::ItemControlClick);
    EXPECT_EQ(up.notices[0].itemControlId, 1001);
    EXPECT_EQ(state(), ItemButtonState::Hot);

    // Released outside: nothing.
    mouse_.LeftDown(Context(), bx, by, false, false);
    for (const ReportNotice& n : mouse_.LeftUp(Context(), 130, by, false, false).notices) {
        EXPECT_NE(n.code, GridNotifyCode::ItemControlClick);
    }
    // Disabled: not hot, no click. Undrawn (R4, 0 x 0): no click.
    buttons_.PlaceCell(Row(3), 1, {{nullptr, 1, 1001, {150, 81, 20, 8}, false}});
    EXPECT_EQ(mouse_.GetButtonState(Row(3), 1, 1001, false), ItemButtonState::Disabled);
    for (const ReportNotice& n : Click(bx, by).notices) EXPECT_NE(n.code, GridNotifyCode::ItemControlClick);
    for (const ReportNotice& n : Click(160, RowY(4)).notices) EXPECT_NE(n.code, GridNotifyCode::ItemControlClick);

    // Leaving clears the hot row and button.
    buttons_.PlaceCell(Row(3), 1, {{nullptr, 1, 1001, {150, 81, 20, 8}, true}});
    mouse_.Motion(Context(), bx, by);
    EXPECT_EQ(state(), ItemButtonState::Hot);
    EXPECT_TRUE(mouse_.Leave().repaint);
    EXPECT_EQ(state(), ItemButtonState::Normal);
    EXPECT_EQ(mouse_.GetHotRecord(), nullptr);
}

// The header at y 30 clears the hot row. Once the hot record is removed and OnRowsChanged is
// called, GetHotRecord returns null.
TEST_F(ReportMouseTest, HotRowFollowsThePointerAndGoesWithItsRecord) {
    mouse_.Motion(Context(), 10, RowY(7));
    EXPECT_EQ(Name(mouse_.GetHotRecord()), "R7");
    mouse_.Motion(Context(), 10, 30);  // header
    EXPECT_EQ(mouse_.GetHotRecord(), nullptr);
    mouse_.Motion(Context(), 10, RowY(7));
    model_.RemoveRecord(Row(7));
    mouse_.OnRowsChanged();
    EXPECT_EQ(mouse_.GetHotRecord(), nullptr);
}

TEST_F(ReportMouseTest, HeaderClicksSortAndReverse) {
    // Item 1 holds numbers whose captions sort otherwise ("9" after "10").
    for (ReportRecord* record : model_.GetChildren(nullptr)) {
        // Item 1 of each top-level row gets the number row * 7 % 40, shown with no decimals: rows
        // 0..6 give 0, 7, 14, 21, 28, 35, 2.
        cells_.SetCell(*record, 1, MakeNumberCell(static_cast<double>(model_.GetRowIndex(record) * 7 % 40), "%.0f"));
    }
    // Repopulates so that the sort takes effect, and reads top-level rows only. For item 1 it
    // requires the numbers to be ordered and the captions not, which holds only for a sort by
    // value; a descending order is reversed before the check.
    auto sortedBy = [&](int item, bool ascending) {
        model_.Populate();
        std::vector<double> numbers;
        std::vector<std::string> captions;
        for (int i = 0; i < model_.GetRowCount(); ++i) {
            const ReportRecord* record = Row(i);
            if (record->GetParent() != nullptr) continue;
            numbers.push_back(model_.GetNumber(*record, item));
            captions.push_back(model_.GetCaption(*record, item));
        }
        if (!ascending) {
            std::reverse(numbers.begin(), numbers.end());
            std::reverse(captions.begin(), captions.end());
        }
        return item == 1 ? std::is_sorted(numbers.begin(), numbers.end()) && !std::is_sorted(captions.begin(), captions.end())
                         : std::is_sorted(captions.begin(), captions.end());
    };
    // x 150 lies in item 1's header cell (120..180) and y 30 in the header strip (20..40); a
    // second click on it reverses the order.
    Click(150, 30);  // the number column: by value
    EXPECT_TRUE(sortedBy(1, true));
    Click(150, 30);
    EXPECT_TRUE(sortedBy(1, false));
    Click(30, 30);  // a text column: by caption
    EXPECT_TRUE(sortedBy(2, true));
    model_.ClearSortOrder();

    ReportColumn* zero = model_.FindColumn(0);  // display position 1: x 70..120
    // Each click on the same header flips the direction; the order holds one column, and a click
    // on another header replaces it.
    EXPECT_TRUE(Click(95, 30).sortChanged);
    EXPECT_EQ(model_.GetSortOrder(), (std::vector<SortColumn>{{0, true}}));
    Click(95, 30);
    EXPECT_EQ(model_.GetSortOrder(), (std::vector<SortColumn>{{0, false}}));
    Click(95, 30);
    EXPECT_EQ(model_.GetSortOrder(), (std::vector<SortColumn>{{0, true}}));
    Click(150, 30);  // another column sorts ascending by it
    EXPECT_EQ(model_.GetSortOrder(), (std::vector<SortColumn>{{1, true}}));
    // Once the column is not sortable, a click on its header leaves the order unchanged and
    // reports no sort change.
    zero->SetSortable(false);
    const ReportMouseResult none = Click(95, 30);
    EXPECT_FALSE(none.sortChanged);
    EXPECT_EQ(model_.GetSortOrder(), (std::vector<SortColumn>{{1, true}}));
    // Pressed on one header cell and released on another: no sort.
    mouse_.LeftDown(Context(), 30, 30, false, false);
    // y 45 is in the pinned header row, outside the header strip, so the release completes no
    // header click.
    EXPECT_FALSE(mouse_.LeftUp(Context(), 32, 45, false, false).sortChanged);
}

// Pressed on item 2's header at x 30 and moved 30 pixels, the press becomes a header drag. The
// drop at x 150, in item 1's cell, moves item 2 to the last place. The column keeps its caption,
// and the cells keep their item.
TEST_F(ReportMouseTest, HeaderDragMovesTheColumnAndKeepsItsItem) {
    mouse_.LeftDown(Context(), 30, 30, false, false);  // column item 2 at position 0
    mouse_.Motion(Context(), 60, 30);
    EXPECT_TRUE(mouse_.IsDraggingHeader());
    const ReportMouseResult up = mouse_.LeftUp(Context(), 150, 30, false, false);
    EXPECT_TRUE(up.columnsChanged);
    EXPECT_FALSE(up.sortChanged);
    std::vector<int> order;
    for (const ReportColumn* column : model_.GetVisibleColumns()) order.push_back(column->GetItemIndex());
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(model_.FindColumn(2)->GetCaption(), "Two");
    EXPECT_EQ(model_.GetCaption(*Row(3), 2), "R3/2");
    // Dropped past the last column: the last place; a small move is a click.
    Layout();
    mouse_.LeftDown(Context(), 10, 30, false, false);  // item 0
    mouse_.Motion(Context(), 2, 30);
    // x 280 is past the last column, which now ends at 180, so item 0 goes to the last place and
    // no sort results.
    mouse_.LeftUp(Context(), 280, 30, false, false);
    order.clear();
    for (const ReportColumn* column : model_.GetVisibleColumns()) order.push_back(column->GetItemIndex());
    EXPECT_EQ(order, (std::vector<int>{1, 2, 0}));
    EXPECT_TRUE(model_.GetSortOrder().empty());
}

// Item 0 spans x 70..120 with a width of 50, and x 119 is within the 4-pixel grip of its right
// edge. The width follows the offset from the press: 149 gives 50 + 30 = 80; 0 would give 50 - 119
// and is held at 20; the release at 129 gives 60.
TEST_F(ReportMouseTest, EdgeDragResizesDownToTheMinimum) {
    mouse_.SetMinColumnWidth(20);
    const ReportMouseResult down = mouse_.LeftDown(Context(), 119, 30, false, false);  // item 0's right edge
    EXPECT_EQ(down.cursor, ReportCursor::SizeColumn);
    EXPECT_TRUE(mouse_.Motion(Context(), 149, 30).columnsChanged);
    EXPECT_EQ(model_.FindColumn(0)->GetWidth(), 80);
    mouse_.Motion(Context(), 0, 30);
    EXPECT_EQ(model_.FindColumn(0)->GetWidth(), 20);
    const ReportMouseResult up = mouse_.LeftUp(Context(), 129, 30, false, false);
    EXPECT_EQ(model_.FindColumn(0)->GetWidth(), 60);
    EXPECT_FALSE(up.sortChanged);
    // Motion alone sets the cursor: SizeColumn at x 121, beside an edge, and Arrow at x 100.
    EXPECT_EQ(mouse_.Motion(Context(), 121, 30).cursor, ReportCursor::SizeColumn);
    EXPECT_EQ(mouse_.Motion(Context(), 100, 30).cursor, ReportCursor::Arrow);
    // A lost capture ends the drag where it was.
    mouse_.LeftDown(Context(), 119, 30, false, false);
    // After CaptureLost the drag is over: motion leaves the width at 60, and the release has no
    // capture to give back.
    mouse_.CaptureLost();
    mouse_.Motion(Context(), 200, 30);
    EXPECT_EQ(model_.FindColumn(0)->GetWidth(), 60);
    EXPECT_FALSE(mouse_.LeftUp(Context(), 200, 30, false, false).releaseMouse);
}

// With R4 and R5 selected, a right press on R5 keeps the selection; the release at x 10 reports R5
// with column and item 2.
TEST_F(ReportMouseTest, RightAndDoubleClicksRaiseTheirNotices) {
    model_.SelectRows({Row(4), Row(5)});
    // On a selected row: the selection stays.
    EXPECT_TRUE(mouse_.RightDown(Context(), 10, RowY(5)).notices.empty());
    ReportMouseResult up = mouse_.RightUp(Context(), 10, RowY(5));
    ASSERT_EQ(Codes(up), std::vector<GridNotifyCode>{GridNotifyCode::RightClick});
    EXPECT_EQ(Name(up.notices[0].row), "R5");
    EXPECT_EQ(up.notices[0].column, 2);
    EXPECT_EQ(up.notices[0].item, 2);
    EXPECT_EQ(Selected(), (std::vector<std::string>{"R4", "R5"}));
    // On an unselected row: selected first.
    EXPECT_EQ(Codes(mouse_.RightDown(Context(), 10, RowY(8))), std::vector<GridNotifyCode>{GridNotifyCode::SelectionChanged});
    EXPECT_EQ(Selected(), std::vector<std::string>{"R8"});
    // Header: the column, or -1 right of the last one, and the position.
    up = mouse_.RightUp(Context(), 150, 30);
    // A header right click carries the pointer position as well as the column under it.
    ASSERT_EQ(Codes(up), std::vector<GridNotifyCode>{GridNotifyCode::HeaderRightClick});
    EXPECT_EQ(up.notices[0].column, 1);
    EXPECT_EQ(up.notices[0].x, 150);
    EXPECT_EQ(up.notices[0].y, 30);
    // x 250 is past the last column's edge at 180, so the column is -1.
    up = mouse_.RightUp(Context(), 250, 30);
    ASSERT_EQ(up.notices.size(), 1u);
    EXPECT_EQ(up.notices[0].column, -1);
    EXPECT_EQ(up.notices[0].x, 250);
    // Below the rows: a right click on no row.
    model_.CollapseAll();
    while (model_.GetRowCount() > 5) model_.RemoveRecord(Row(model_.GetRowCount() - 1));
    // The rows are rebuilt and laid out again: 5 rows end at y 100, so y 150 is on no row.
    model_.Populate();
    Layout();
    up = mouse_.RightUp(Context(), 10, 150);
    ASSERT_EQ(up.notices.size(), 1u);
    EXPECT_EQ(up.notices[0].row, nullptr);

    // Double click: raised once, at the release, after the capture is given back.
    mouse_.LeftDown(Context(), 10, RowY(2), false, false);
    mouse_.LeftUp(Context(), 10, RowY(2), false, false);
    // The double-click event raises no DoubleClick notice; the notice waits for the following
    // release.
    const ReportMouseResult dbl = mouse_.LeftDouble(Context(), 10, RowY(2), false, false);
    for (const ReportNotice& n : dbl.notices) EXPECT_NE(n.code, GridNotifyCode::DoubleClick);
    const ReportMouseResult release = mouse_.LeftUp(Context(), 10, RowY(2), false, false);
    EXPECT_TRUE(release.releaseMouse);
    ASSERT_EQ(Codes(release), std::vector<GridNotifyCode>{GridNotifyCode::DoubleClick});
    EXPECT_EQ(Name(release.notices[0].row), Name(Row(2)));
}

// x 80 on row 0 falls at the start of the tree column (70..120), on P's glyph. Each press toggles
// P without selecting: the first collapses it and the second reopens it.
TEST_F(ReportMouseTest, GlyphPressTogglesWithoutSelecting) {
    const ReportMouseResult down = mouse_.LeftDown(Context(), 80, RowY(0), false, false);
    EXPECT_TRUE(down.rowsChanged);
    EXPECT_FALSE(parent_->IsExpanded());
    EXPECT_TRUE(Selected().empty());
    EXPECT_TRUE(mouse_.LeftUp(Context(), 80, RowY(0), false, false).notices.empty());
    EXPECT_TRUE(Selected().empty());
    mouse_.LeftDown(Context(), 80, RowY(0), false, false);
    EXPECT_TRUE(parent_->IsExpanded());
}

}  // namespace

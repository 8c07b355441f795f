/*
 * Drives ReportKeyNavigator::Apply with moving, Space and tree keys, then checks the focus, the
 * selection, the anchor, both copies of the top row and the flags of the returned ReportKeyResult.
 * The fixture builds 100 flat rows in a viewport that shows exactly 10. Focus puts the model, the
 * anchor and the top row into one known state, and each table-driven case calls it first so that
 * cases stay independent. The last test builds its own small tree.
 */
#include <gtest/gtest.h>

#include <vector>

#include "grid/core/report_model.h"
#include "grid/core/report_view_keys.h"

using namespace velmora::ui;

namespace {

// 100 rows, a page of 10, the focus on row 50 and the top row at 45.
class ReportKeysTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Every record is top-level; Populate must follow the adds so that GetRowCount and
        // GetRowRecord see them.
        for (int i = 0; i < 100; ++i) model_.AddRecord(nullptr);
        model_.Populate();
        // Rows 10 high in a client area 100 high make a page of 10 rows, which fixes the page
        // keys' expected top rows below.
        geometry_.SetRowHeight(10);
        geometry_.SetClientSize(200, 100);
        // The geometry keeps its own row count, copied from the model, so it can bound the top
        // row: End's top of 90 is 100 rows minus a page of 10.
        geometry_.SetRowCount(model_.GetRowCount());
        Focus(50, 45);
    }

    // The top row goes to both the geometry and the model because the tests expect the two to
    // agree after every key.
    void Focus(int row, int top) {
        model_.SetFocusedRecord(Row(row));
        model_.SelectRows({Row(row)});
        nav_.SetAnchor(Row(row));
        geometry_.SetTopRow(top);
        model_.SetTopRowIndex(top);
    }
    ReportRecord* Row(int index) const { return model_.GetRowRecord(index); }
    std::vector<int> SelectedRows() const {
        std::vector<int> rows;
        for (ReportRecord* record : model_.GetSelectedRecords()) rows.push_back(model_.GetRowIndex(record));
        return rows;
    }

    ReportModel model_;
    ReportViewGeometry geometry_;
    ReportKeyNavigator nav_;
};

// From row 50 with the top at 45: None selects the target alone, Shift selects from the anchor at
// 50 to the target, and Ctrl moves only the focus. PageDown makes row 60 the last visible row, so
// the top is 60 - 10 + 1 = 51; PageUp puts row 40 at the top.
TEST_F(ReportKeysTest, MovingKeysWithEachModifier) {
    enum Mod { None, Shift, Ctrl };
    struct Case {
        ReportViewKey key;
        Mod mod;
        int focus;
        std::vector<int> selected;
        int anchor;
        int top;
    } const cases[] = {
        {ReportViewKey::Down, None, 51, {51}, 51, 45},
        {ReportViewKey::Down, Shift, 51, {50, 51}, 50, 45},
        {ReportViewKey::Down, Ctrl, 51, {50}, 50, 45},
        {ReportViewKey::Up, None, 49, {49}, 49, 45},
        {ReportViewKey::Up, Shift, 49, {49, 50}, 50, 45},
        {ReportViewKey::Up, Ctrl, 49, {50}, 50, 45},
        {ReportViewKey::PageDown, None, 60, {60}, 60, 51},
        {ReportViewKey::PageDown, Shift, 60, {50, 51, 52, 53, 54, 55, 56, 57, 58, 59, 60}, 50, 51},
        {ReportViewKey::PageDown, Ctrl, 60, {50}, 50, 51},
        {ReportViewKey::PageUp, None, 40, {40}, 40, 40},
        {ReportViewKey::PageUp, Shift, 40, {40, 41, 42, 43, 44, 45, 46, 47, 48, 49, 50}, 50, 40},
        {ReportViewKey::PageUp, Ctrl, 40, {50}, 50, 40},
        {ReportViewKey::Home, None, 0, {0}, 0, 0},
        {ReportViewKey::Home, Ctrl, 0, {50}, 50, 0},
        {ReportViewKey::End, None, 99, {99}, 99, 90},
        {ReportViewKey::End, Ctrl, 99, {50}, 50, 90},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "key " << static_cast<int>(c.key) << " mod " << c.mod);
        Focus(50, 45);
        const ReportKeyResult result = nav_.Apply(model_, geometry_, c.key, c.mod == Shift, c.mod == Ctrl);
        EXPECT_TRUE(result.handled);
        EXPECT_EQ(model_.GetRowIndex(model_.GetFocusedRecord()), c.focus);
        EXPECT_EQ(SelectedRows(), c.selected);
        EXPECT_EQ(model_.GetRowIndex(nav_.GetAnchor(model_)), c.anchor);
        EXPECT_EQ(model_.GetTopRowIndex(), c.top);
        EXPECT_EQ(geometry_.GetTopRow(), c.top);
        // Only the Ctrl cases leave the selection at {50}, and those must report no change.
        EXPECT_EQ(result.selectionChanged, c.selected != std::vector<int>{50});
    }
}

TEST_F(ReportKeysTest, ShiftExtendsFromTheAnchorNotTheFocus) {
    // Each Shift+Down moves the focus, 50 to 51 to 52, while the anchor stays on 50.
    nav_.Apply(model_, geometry_, ReportViewKey::Down, true, false);
    nav_.Apply(model_, geometry_, ReportViewKey::Down, true, false);
    EXPECT_EQ(SelectedRows(), (std::vector<int>{50, 51, 52}));
    // Back over the anchor: the range flips to the other side.
    for (int i = 0; i < 4; ++i) nav_.Apply(model_, geometry_, ReportViewKey::Up, true, false);
    // Four Shift+Up steps take the focus from 52 to 48, so the range now runs from 48 up to the
    // anchor at 50.
    EXPECT_EQ(SelectedRows(), (std::vector<int>{48, 49, 50}));
    // At the ends the focus stays and nothing changes.
    Focus(0, 0);
    EXPECT_FALSE(nav_.Apply(model_, geometry_, ReportViewKey::Up, false, false).selectionChanged);
    EXPECT_EQ(model_.GetRowIndex(model_.GetFocusedRecord()), 0);
}

// Ctrl+Space toggles the focused row in or out of the selection; plain Space makes the focused row
// the only one selected.
TEST_F(ReportKeysTest, CtrlSpaceTogglesAndSpaceSelects) {
    nav_.Apply(model_, geometry_, ReportViewKey::Down, false, true);  // focus 51, selection {50}
    EXPECT_TRUE(nav_.Apply(model_, geometry_, ReportViewKey::Space, false, true).selectionChanged);
    EXPECT_EQ(SelectedRows(), (std::vector<int>{50, 51}));
    nav_.Apply(model_, geometry_, ReportViewKey::Space, false, true);
    EXPECT_EQ(SelectedRows(), (std::vector<int>{50}));
    nav_.Apply(model_, geometry_, ReportViewKey::Space, false, false);
    EXPECT_EQ(SelectedRows(), (std::vector<int>{51}));
}

// A plain move leaves the target alone selected, whichever rows were selected
// before and wherever the focus and the anchor were; it tells of a change
// only when the selection was not already the target alone.
TEST_F(ReportKeysTest, APlainMoveSelectsTheTargetAloneFromAnySelection) {
    struct Case {
        const char* name;
        std::vector<int> selected;  // before, the focus on row 50, the anchor on `anchor`
        int anchor;
        bool changed;
    } const cases[] = {
        {"the focus alone", {50}, 50, true},
        {"the anchor alone, away from the focus", {47}, 47, true},
        {"a row neither focus nor anchor", {20}, 50, true},
        {"the target alone already", {51}, 50, false},
        {"the target among others", {51, 60}, 50, true},
        {"the focus and the anchor", {47, 50}, 47, true},
        {"nothing", {}, 50, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Focus(50, 45);
        // Focus has selected row 50, so the selection is cleared before each case's rows are set;
        // "nothing" leaves it empty.
        model_.ClearSelection();
        for (int row : c.selected) model_.SetSelected(Row(row), true);
        nav_.SetAnchor(Row(c.anchor));
        const ReportKeyResult result = nav_.Apply(model_, geometry_, ReportViewKey::Down, false, false);
        EXPECT_EQ(SelectedRows(), std::vector<int>{51});
        EXPECT_EQ(model_.GetSelectedCount(), 1u);
        EXPECT_EQ(result.selectionChanged, c.changed);
        EXPECT_EQ(model_.GetRowIndex(nav_.GetAnchor(model_)), 51);
    }
    // Shift over a range that is the selection already changes nothing.
    Focus(50, 45);
    // Two Shift+Down steps select 50..52 with the focus on 52; the Shift+Up after them narrows the
    // range to 50..51, a real change.
    nav_.Apply(model_, geometry_, ReportViewKey::Down, true, false);
    nav_.Apply(model_, geometry_, ReportViewKey::Down, true, false);
    EXPECT_TRUE(nav_.Apply(model_, geometry_, ReportViewKey::Up, true, false).selectionChanged);
    // The focus goes back to 52 and the selection stays as it is, so the next Shift+Up computes
    // the same 50..51 range and must report no change.
    model_.SetFocusedRecord(Row(52));
    EXPECT_FALSE(nav_.Apply(model_, geometry_, ReportViewKey::Up, true, false).selectionChanged);
    EXPECT_EQ(SelectedRows(), (std::vector<int>{50, 51}));
}

// An empty model still counts Down as handled; Space, with no row to act on, is not handled.
TEST_F(ReportKeysTest, NoRowsAndNoFocus) {
    ReportModel empty;
    empty.Populate();
    ReportViewGeometry geometry;
    const ReportKeyResult result = nav_.Apply(empty, geometry, ReportViewKey::Down, false, false);
    EXPECT_TRUE(result.handled);
    EXPECT_FALSE(result.selectionChanged);
    EXPECT_FALSE(nav_.Apply(empty, geometry, ReportViewKey::Space, false, false).handled);

    // With no focus, Down starts at the first row.
    model_.SetFocusedRecord(nullptr);
    nav_.Apply(model_, geometry_, ReportViewKey::Down, false, false);
    EXPECT_EQ(model_.GetRowIndex(model_.GetFocusedRecord()), 0);
}

// Builds parent > child > grandchild plus a top-level leaf. Records start collapsed, so only the
// parent and the leaf are rows; Right on the parent adds the child as a third row, and the child
// stays closed.
TEST(ReportTreeKeysTest, LeftAndRightCollapseExpandAndClimb) {
    ReportModel model;
    ReportRecord* parent = model.AddRecord(nullptr);
    ReportRecord* child = model.AddRecord(nullptr, parent);
    model.AddRecord(nullptr, child);
    ReportRecord* leaf = model.AddRecord(nullptr);
    model.Populate();
    ReportViewGeometry geometry;
    geometry.SetRowHeight(10);
    geometry.SetClientSize(100, 100);
    ReportKeyNavigator nav;
    ASSERT_EQ(model.GetRowCount(), 2);

    model.SetFocusedRecord(parent);
    EXPECT_TRUE(nav.Apply(model, geometry, ReportViewKey::Right, false, false).rowsChanged);
    EXPECT_EQ(model.GetRowCount(), 3);
    EXPECT_FALSE(nav.Apply(model, geometry, ReportViewKey::Right, false, false).rowsChanged);  // already open

    // A collapsed row with children: Left goes to the parent and selects it.
    model.SetFocusedRecord(child);
    // The child is collapsed but has a child of its own, so Left climbs to the parent rather than
    // changing the rows.
    const ReportKeyResult up = nav.Apply(model, geometry, ReportViewKey::Left, false, false);
    EXPECT_FALSE(up.rowsChanged);
    EXPECT_TRUE(up.selectionChanged);
    EXPECT_EQ(model.GetFocusedRecord(), parent);
    EXPECT_TRUE(parent->IsSelected());
    // Expanded: Left collapses.
    EXPECT_TRUE(nav.Apply(model, geometry, ReportViewKey::Left, false, false).rowsChanged);
    EXPECT_FALSE(parent->IsExpanded());
    // A childless top-level row has nowhere to go.
    model.SetFocusedRecord(leaf);
    const ReportKeyResult none = nav.Apply(model, geometry, ReportViewKey::Left, false, false);
    EXPECT_FALSE(none.selectionChanged);
    EXPECT_EQ(model.GetFocusedRecord(), leaf);
}

}  // namespace

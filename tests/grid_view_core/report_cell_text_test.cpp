/*
 * Tests two text helpers over the ViewFixture's report model. FormatSelectedRowsText writes the
 * selected rows in row order, their visible cells in display order joined by tabs, and ends each
 * row but the last with CRLF. GetClickedItemCaption returns the caption a click notice points at,
 * reporting whether it found one.
 */
#include <gtest/gtest.h>

#include "grid/core/report_cell_text.h"
#include "view_fixture.h"

using namespace viewtest;

namespace {

class ReportCellTextTest : public ViewFixture {};

// The selection is given as R5 then R3, yet R3 comes first, and the hidden column 0 is left out.
// Cell bytes are written unchanged, so the tab inside a cell is indistinguishable from a
// separator. An empty selection gives an empty string.
TEST_F(ReportCellTextTest, SelectedRowsAsTextInDisplayOrder) {
    cells_.SetCell(*Row(5), 1, MakeTextCell("caf\xE9\tbar"));  // not UTF-8: kept as bytes
    model_.FindColumn(0)->SetVisible(false);
    model_.MoveColumn(1, 0);  // shown: item 1, then item 2
    model_.SelectRows({Row(5), Row(3)});
    EXPECT_EQ(FormatSelectedRowsText(model_), "R3/1\tR3/2\r\ncaf\xE9\tbar\tR5/2");
    model_.ClearSelection();
    EXPECT_EQ(FormatSelectedRowsText(model_), "");
    // A selected child below a collapsed parent comes at its place.
    model_.SelectRows({Row(3), Row(1)});
    model_.SetExpanded(parent_, false);
    EXPECT_EQ(FormatSelectedRowsText(model_), "C1/1\tC1/2\r\nR3/1\tR3/2");
}

// A notice item of 0 or more wins over the column's cell. A missing row, column, cell or item, or
// a record removed inside the update bracket, yields false.
TEST_F(ReportCellTextTest, ClickedItemCaption) {
    cells_.SetCell(*Row(4), 1, nullptr);  // R4 has no cell in column 1
    ReportRecord* removed = Row(6);
    model_.BeginUpdate();  // kept in memory until the bracket ends
    model_.RemoveRecord(removed);
    struct Case {
        const char* name;
        const ReportRecord* row;
        int column, item;
        bool found;
        const char* caption;
    } const cases[] = {
        {"the column's cell", Row(3), 2, -1, true, "R3/2"},
        {"the notice's item first", Row(3), 2, 0, true, "R3/0"},
        {"no row", nullptr, 2, -1, false, ""},
        {"no column", Row(3), -1, 0, false, ""},
        {"a column the model lacks", Row(3), 7, -1, false, ""},
        {"a removed record", removed, 2, -1, false, ""},
        {"no cell in the column", Row(4), 1, -1, false, ""},
        {"the notice's item missing", Row(4), 2, 1, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ReportNotice notice;
        notice.code = GridNotifyCode::RightClick;
        notice.row = c.row;
        notice.column = c.column;
        notice.item = c.item;
        // The marker proves that a miss leaves the output string as it was.
        std::string out = "untouched";
        EXPECT_EQ(GetClickedItemCaption(model_, notice, out), c.found);
        EXPECT_EQ(out, c.found ? c.caption : "untouched");
    }
    // Ending the bracket only after the loop keeps `removed` in memory for the case that passes
    // it.
    model_.EndUpdate();
}

}  // namespace

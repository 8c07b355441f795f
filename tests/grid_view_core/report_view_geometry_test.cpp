/*
 * Tests ReportViewGeometry, which turns row and header heights, the band, pinned rows, column
 * widths, client size and row count into area rectangles, scroll limits, hit rows and columns, and
 * spans of visible rows. Changing the row count or client size clamps the top row again, so
 * getters always reflect the latest setters. It also tests the static FitWidths and the DPI-scaled
 * row and header heights.
 */
#include <gtest/gtest.h>

#include "grid/core/report_view_geometry.h"

using namespace velmora::ui;

namespace {

// 300 x 200 client, band 30 shown, header 20, rows 10 high, one pinned
// header row and two pinned footer rows: rows area from y 60 to 180.
ReportViewGeometry MakeGeometry(int rows) {
    ReportViewGeometry g;
    g.SetRowHeight(10);
    g.SetHeaderHeight(20);
    g.SetBand(30, true);
    g.SetPinnedRows(1, 2, true);
    g.SetColumnWidths({100, 50, 200});
    g.SetClientSize(300, 200);
    g.SetRowCount(rows);
    return g;
}

// Rows get 120 pixels, so a page is 12 rows. Without the band the header starts at 0 and the rows
// take 30 to 180. With no pinned header and an unpinned footer, three rows run from 20 to 50 and
// the footer row follows at 50.
TEST(ReportViewGeometryTest, AreasStackFromTheBandDown) {
    ReportViewGeometry g = MakeGeometry(100);
    EXPECT_EQ(g.GetBandRect(), (ViewRect{0, 0, 300, 30}));
    EXPECT_EQ(g.GetHeaderRect(), (ViewRect{0, 30, 300, 20}));
    EXPECT_EQ(g.GetPinnedHeaderRect(), (ViewRect{0, 50, 300, 10}));
    EXPECT_EQ(g.GetRowsRect(), (ViewRect{0, 60, 300, 120}));
    EXPECT_EQ(g.GetFooterRect(), (ViewRect{0, 180, 300, 20}));
    EXPECT_EQ(g.GetPageRows(), 12);

    g.SetBand(30, false);
    EXPECT_TRUE(g.GetBandRect().IsEmpty());
    EXPECT_EQ(g.GetHeaderRect().y, 0);
    EXPECT_EQ(g.GetRowsRect(), (ViewRect{0, 30, 300, 150}));

    // Footer rows that are not pinned follow the last row.
    g.SetPinnedRows(0, 1, false);
    g.SetRowCount(3);
    EXPECT_EQ(g.GetFooterRect(), (ViewRect{0, 50, 300, 10}));
}

// The highest top row is the row count minus a full page: 100 - 12 = 88, and 55 rows give 43. A
// client 300 high leaves 220 for rows, 22 per page, so the top row 80 drops to 78.
TEST(ReportViewGeometryTest, TopRowIsClampedToTheLastFullPage) {
    ReportViewGeometry g = MakeGeometry(100);
    EXPECT_EQ(g.GetMaxTopRow(), 88);
    g.SetTopRow(500);
    EXPECT_EQ(g.GetTopRow(), 88);
    g.SetTopRow(-3);
    EXPECT_EQ(g.GetTopRow(), 0);
    g.SetTopRow(50);
    g.SetRowCount(55);  // rows removed: the top row follows
    EXPECT_EQ(g.GetTopRow(), 43);
    g.SetRowCount(5);
    EXPECT_EQ(g.GetTopRow(), 0);
    g.SetRowCount(100);
    g.SetTopRow(80);
    g.SetClientSize(300, 300);  // a taller window shows more at the end
    EXPECT_EQ(g.GetTopRow(), 78);
}

// With top 20, rows 20 to 31 are shown and need no move. Row 32 scrolls to 32 - 11 = 21, a row
// above moves the top to it, and 99 clamps to 88.
TEST(ReportViewGeometryTest, TopRowShowingMovesAsLittleAsPossible) {
    ReportViewGeometry g = MakeGeometry(100);
    g.SetTopRow(20);
    struct Case {
        int row;
        int top;
    } const cases[] = {{20, 20}, {31, 20}, {32, 21}, {19, 19}, {0, 0}, {99, 88}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.row);
        EXPECT_EQ(g.TopRowShowing(c.row), c.top);
    }
}

// RowAtY is top + (y - 60) / 10, so y 179 gives 10 + 11 = 21. The columns total 350, so the
// horizontal scroll maxes at 350 - 300 = 50. At scroll 40 the column edges sit at -40, 60, 110 and
// 310, and x 310 is past the last one.
TEST(ReportViewGeometryTest, HitTestsAndCellsFollowBothScrolls) {
    ReportViewGeometry g = MakeGeometry(100);
    g.SetTopRow(10);
    EXPECT_EQ(g.RowAtY(59), -1);  // pinned header row
    EXPECT_EQ(g.RowAtY(60), 10);
    EXPECT_EQ(g.RowAtY(179), 21);
    EXPECT_EQ(g.RowAtY(180), -1);  // footer
    EXPECT_EQ(g.RowRect(12), (ViewRect{0, 80, 300, 10}));

    EXPECT_EQ(g.GetMaxScrollX(), 50);
    g.SetScrollX(40);
    EXPECT_EQ(g.ColumnAtX(0), 0);
    EXPECT_EQ(g.ColumnAtX(59), 0);
    EXPECT_EQ(g.ColumnAtX(60), 1);
    EXPECT_EQ(g.ColumnAtX(110), 2);
    EXPECT_EQ(g.ColumnAtX(310), -1);
    EXPECT_EQ(g.CellRect(g.RowRect(10), 2), (ViewRect{110, 60, 200, 10}));
    g.SetScrollX(1000);
    EXPECT_EQ(g.GetScrollX(), 50);

    ReportViewGeometry few = MakeGeometry(3);
    EXPECT_EQ(few.RowAtY(95), -1);  // below the last row
}

// A span with no rows is first 0, last -1. An area from y 65 to 75 crosses rows at offset 0 and 1
// from the top. Columns meeting x 120 to 130 hit only column 1, which runs from 100 to 150.
TEST(ReportViewGeometryTest, RowsMeetingCoversOnlyTheAreaAndTheRows) {
    ReportViewGeometry g = MakeGeometry(1000000);
    g.SetTopRow(500000);
    struct Case {
        ViewRect area;
        int first, last;
    } const cases[] = {
        {{0, 0, 300, 200}, 500000, 500011},  // whole window: the page
        {{0, 65, 10, 10}, 500000, 500001},   // straddles two rows
        {{0, 0, 300, 50}, 0, -1},            // band and header only
        {{0, 185, 300, 15}, 0, -1},          // footer only
    };
    for (const auto& c : cases) {
        const RowSpan span = g.RowsMeeting(c.area);
        EXPECT_EQ(span.first, c.first);
        EXPECT_EQ(span.last, c.last);
    }
    EXPECT_TRUE(MakeGeometry(0).RowsMeeting({0, 0, 300, 200}).IsEmpty());
    const RowSpan few = MakeGeometry(3).RowsMeeting({0, 0, 300, 200});
    EXPECT_EQ(few.Count(), 3);

    const RowSpan columns = g.ColumnsMeeting(120, 10);
    EXPECT_EQ(columns.first, 1);
    EXPECT_EQ(columns.last, 1);
    EXPECT_EQ(g.ColumnsMeeting(0, 300).Count(), 3);
}

// Fixed columns keep their width and the rest share what is left in proportion. The fixed 50
// leaves 400, so two equal flexible columns get 200 each, and three columns fitted to 100 still
// add up exactly. A flexible column never drops below the minimum, and all-fixed input is returned
// unchanged.
TEST(ReportViewGeometryTest, FitWidthsFillsTheClientKeepingFixedColumns) {
    const std::vector<int> fitted = ReportViewGeometry::FitWidths({100, 50, 100}, {true, false, true}, 450, 10);
    EXPECT_EQ(fitted, (std::vector<int>{200, 50, 200}));
    const std::vector<int> odd = ReportViewGeometry::FitWidths({10, 10, 10}, {true, true, true}, 100, 5);
    EXPECT_EQ(odd[0] + odd[1] + odd[2], 100);
    // Too narrow: each flexible column keeps its minimum.
    EXPECT_EQ(ReportViewGeometry::FitWidths({100, 100}, {true, true}, 10, 20), (std::vector<int>{20, 20}));
    EXPECT_EQ(ReportViewGeometry::FitWidths({100, 100}, {false, false}, 500, 20), (std::vector<int>{100, 100}));
}

}  // namespace

// At 96 DPI a 15-pixel text makes rows 6 and headers 8 taller than the text (21 and 23). At 192
// with a 30-pixel text those margins double to 12 and 16 (42 and 46).
TEST(ReportViewMeasuresTest, HeightsScaleWithTheDpi) {
    struct Case {
        int textHeight, dpi, row, header;
    } const cases[] = {
        {15, 96, 21, 23},   // the text is taller than the icon
        {8, 96, 18, 16},    // the icon sets the height
        {30, 192, 42, 46},  // doubled
        {15, 144, 28, 27},  // 4.5 rounds away from zero, 18 for the icon
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dpi);
        EXPECT_EQ(ReportRowHeight(c.textHeight, c.dpi), c.row);
        EXPECT_EQ(ReportHeaderHeight(c.textHeight, c.dpi), c.header);
    }
}

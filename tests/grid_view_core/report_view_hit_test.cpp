/*
 * Tests hit testing and tooltips over the ViewFixture's report. HitTestReport maps a client point
 * to an area, a column position and its item, a record, whether the tree glyph was hit, and an
 * item button. ItemButtonPlacements keeps the buttons each cell placed and drops them all when the
 * row generation changes. FindReportToolTip picks the button's, the cell's or the header's tooltip
 * for a hit.
 */
#include <gtest/gtest.h>

#include "view_fixture.h"

using namespace viewtest;

namespace {

class ReportHitTest : public ViewFixture {};

// Failures print area names through EXPECT_STREQ instead of enum numbers; a value outside the
// listed ones prints as "?".
const char* AreaName(ReportHitArea area) {
    switch (area) {
        case ReportHitArea::None: return "None";
        case ReportHitArea::Band: return "Band";
        case ReportHitArea::Header: return "Header";
        case ReportHitArea::HeaderEdge: return "HeaderEdge";
        case ReportHitArea::PinnedHeader: return "PinnedHeader";
        case ReportHitArea::Row: return "Row";
        case ReportHitArea::Footer: return "Footer";
        case ReportHitArea::Empty: return "Empty";
    }
    return "?";
}

// Display order differs from item order: position 0 shows item 2, 1 item 0 and 2 item 1. Points a
// few pixels either side of a column edge count as the edge, and past the last column at 180 no
// column is hit. At top 5, the point of R3's button falls on R8 and finds none, so buttons stay
// with their record.
TEST_F(ReportHitTest, EveryPartOfTheViewScrolledBothWays) {
    struct Case {
        int top, scrollX, x, y;
        ReportHitArea area;
        int position, item;
        const char* record;  // "-" for none
        bool glyph;
        int button;
    } const cases[] = {
        {0, 0, 10, 10, ReportHitArea::Band, -1, -1, "-", false, 0},
        {0, 0, 30, 30, ReportHitArea::Header, 0, 2, "-", false, 0},
        {0, 0, 66, 30, ReportHitArea::HeaderEdge, 0, 2, "-", false, 0},   // left of the edge at 70
        {0, 0, 72, 30, ReportHitArea::HeaderEdge, 0, 2, "-", false, 0},   // right of it
        {0, 0, 95, 30, ReportHitArea::Header, 1, 0, "-", false, 0},
        {0, 0, 182, 30, ReportHitArea::HeaderEdge, 2, 1, "-", false, 0},  // the last column's edge
        {0, 0, 250, 30, ReportHitArea::Header, -1, -1, "-", false, 0},   // right of the last column
        {0, 0, 10, 45, ReportHitArea::PinnedHeader, 0, 2, "head", false, 0},
        {0, 0, 80, 55, ReportHitArea::Row, 1, 0, "P", true, 0},           // the parent's glyph
        {0, 0, 100, 55, ReportHitArea::Row, 1, 0, "P", false, 0},
        {0, 0, 95, 65, ReportHitArea::Row, 1, 0, "C1", false, 0},         // a child has no glyph
        {0, 0, 155, 85, ReportHitArea::Row, 2, 1, "R3", false, 1001},     // the item button
        {0, 0, 140, 85, ReportHitArea::Row, 2, 1, "R3", false, 0},        // beside it
        {0, 0, 155, 95, ReportHitArea::Row, 2, 1, "R4", false, 0},        // an undrawn button
        {0, 0, 250, 55, ReportHitArea::Row, -1, -1, "P", false, 0},       // right of the last column
        {0, 0, 10, 195, ReportHitArea::Footer, 0, 2, "foot", false, 0},
        {0, 0, -1, 10, ReportHitArea::None, -1, -1, "-", false, 0},
        {0, 0, 300, 100, ReportHitArea::None, -1, -1, "-", false, 0},
        {5, 0, 10, 55, ReportHitArea::Row, 0, 2, "R5", false, 0},
        {5, 0, 80, 55, ReportHitArea::Row, 1, 0, "R5", false, 0},
        {5, 0, 155, 85, ReportHitArea::Row, 2, 1, "R8", false, 0},        // the button was R3's
        {5, 0, 10, 45, ReportHitArea::PinnedHeader, 0, 2, "head", false, 0},
        {0, 30, 41, 30, ReportHitArea::HeaderEdge, 0, 2, "-", false, 0},  // edge moved to 40
        {0, 30, 50, 55, ReportHitArea::Row, 1, 0, "P", true, 0},          // glyph at 44..60
        {0, 30, 62, 55, ReportHitArea::Row, 1, 0, "P", false, 0},
        {0, 30, 5, 55, ReportHitArea::Row, 0, 2, "P", false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "top " << c.top << " scroll " << c.scrollX << " at " << c.x << "," << c.y);
        geometry_.SetClientSize(300, 200);
        // The wide widths first give 80 pixels to scroll so SetScrollX keeps 30. The narrow widths
        // set afterwards keep that scroll, as the edge moved to 40 shows.
        geometry_.SetColumnWidths({70, 50, 260});  // room to scroll
        geometry_.SetTopRow(c.top);
        geometry_.SetScrollX(c.scrollX);
        geometry_.SetColumnWidths({70, 50, 60});
        const ReportHitInfo hit = HitTestReport(Context(), c.x, c.y);
        EXPECT_STREQ(AreaName(hit.area), AreaName(c.area));
        EXPECT_EQ(hit.position, c.position);
        EXPECT_EQ(hit.item, c.item);
        EXPECT_EQ(Name(hit.record), c.record);
        EXPECT_EQ(hit.onGlyph, c.glyph);
        EXPECT_EQ(hit.button.id, c.button);
        // A row hit must carry the model's index for the same record it reports.
        if (c.area == ReportHitArea::Row) { EXPECT_EQ(hit.row, model_.GetRowIndex(hit.record)); }
    }
}

// With five rows left, the rows fill y 50 to 100 and anything below, down to 189, is Empty. Once
// the footer is no longer pinned, its row follows the last row at 100 to 110 and the space after
// it is Empty again.
TEST_F(ReportHitTest, AreaBelowTheLastRowAndTheFollowingFooter) {
    while (model_.GetRowCount() > 5) model_.RemoveRecord(Row(model_.GetRowCount() - 1));
    model_.Populate();
    Layout();
    EXPECT_EQ(HitTestReport(Context(), 10, 95).area, ReportHitArea::Row);
    EXPECT_EQ(HitTestReport(Context(), 10, 100).area, ReportHitArea::Empty);
    EXPECT_EQ(HitTestReport(Context(), 10, 189).area, ReportHitArea::Empty);
    // Footer rows that are not pinned follow the last row.
    model_.SetFooterRowsPinned(false);
    geometry_.SetPinnedRows(1, 1, false);
    const ReportHitInfo footer = HitTestReport(Context(), 10, 105);
    EXPECT_EQ(footer.area, ReportHitArea::Footer);
    EXPECT_EQ(Name(footer.record), "foot");
    EXPECT_EQ(HitTestReport(Context(), 10, 120).area, ReportHitArea::Empty);
}

// Buttons are kept per record and column, and PlaceCell replaces one cell's list. A button with an
// empty rectangle stays listed but is never found, and an empty list removes the cell. SyncRows
// with the same generation keeps everything; after collapsing the parent changes the generation,
// it drops every placement.
TEST_F(ReportHitTest, ButtonsFollowTheCellsTheyWerePlacedIn) {
    ItemButtonPlacements placements;
    placements.SyncRows(model_.GetRowsGeneration());
    placements.PlaceCell(Row(3), 1, {{nullptr, 0, 7, {0, 0, 10, 10}, true}, {nullptr, 0, 8, {10, 0, 10, 10}, false}});
    EXPECT_EQ(placements.Find(Row(3), 1, 15, 5)->id, 8);
    EXPECT_EQ(placements.Find(Row(3), 2, 15, 5), nullptr);  // another cell
    EXPECT_EQ(placements.Find(Row(4), 1, 15, 5), nullptr);
    placements.PlaceCell(Row(3), 1, {{nullptr, 0, 7, {}, true}});  // the next paint drew none
    EXPECT_EQ(placements.Find(Row(3), 1, 5, 5), nullptr);
    EXPECT_EQ(placements.CellButtons(Row(3), 1).size(), 1u);
    placements.PlaceCell(Row(4), 2, {{nullptr, 0, 9, {0, 0, 5, 5}, true}});
    EXPECT_TRUE(placements.HasCell(Row(3), 1));
    placements.PlaceCell(Row(3), 1, {});  // the cell has no buttons any more
    EXPECT_FALSE(placements.HasCell(Row(3), 1));
    EXPECT_TRUE(placements.CellButtons(Row(3), 1).empty());
    ASSERT_EQ(placements.CellButtons(Row(4), 2).size(), 1u);  // the other cell keeps its own
    EXPECT_EQ(placements.Find(Row(4), 2, 2, 2)->id, 9);
    placements.SyncRows(model_.GetRowsGeneration());
    EXPECT_EQ(placements.GetCount(), 1u);
    model_.SetExpanded(parent_, false);  // the row list changed: the records may be gone
    placements.SyncRows(model_.GetRowsGeneration());
    EXPECT_EQ(placements.GetCount(), 0u);
}

// The hook's tooltip covers only its rectangle, x 150 up to 170, so 170,81 already gets the cell's
// text and rectangle. A header cell gives its column's tooltip, and a miss gives empty text and an
// empty rectangle.
TEST_F(ReportHitTest, ToolTipOfTheHookTheCellAndTheHeader) {
    model_.FindColumn(1)->SetTooltip("Kilobytes");
    StoredCell* cell = cells_.GetCell(*Row(3), 1);
    ASSERT_NE(cell, nullptr);
    cell->SetTooltip("https://example.com/long");
    struct Case {
        int x, y;
        const char* text;
        ViewRect rect;
    } const cases[] = {
        {155, 85, "Open the messages", {150, 81, 20, 8}},       // the hook over its rectangle
        {130, 85, "https://example.com/long", {120, 80, 60, 10}},  // the cell elsewhere
        {170, 81, "https://example.com/long", {120, 80, 60, 10}},  // just right of the button
        {150, 30, "Kilobytes", {120, 20, 60, 20}},               // the header cell
        {30, 30, "", {}},                                        // a header cell without one
        {155, 95, "", {}},                                       // R4: no tooltip, undrawn button
        {250, 85, "", {}},                                       // no cell
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
        const ReportHitInfo hit = HitTestReport(Context(), c.x, c.y);
        const ReportToolTip tip = FindReportToolTip(Context(), hit, c.x, c.y);
        EXPECT_EQ(tip.text, c.text);
        EXPECT_EQ(tip.rect, c.rect);
    }
}

}  // namespace

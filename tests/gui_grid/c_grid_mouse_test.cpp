/*
 * Drives the grid with mouse events made in the test and checks what the grid does with them: the
 * notices it raises, mouse capture, item buttons, header sorting, the hot row, column edge drags,
 * tooltips and the clicked caption. The fixture puts the grid on an inner panel whose handler
 * records every notice, and also counts notices that reach the frame. Mouse() hands each event
 * straight to the grid's handler, so its effects have happened by the time the call returns. The
 * tests then read the results back from the model, the geometry and the paint manager.
 */
#include <gtest/gtest.h>
#include <wx/clipbrd.h>
#include <wx/dataobj.h>

#include "grid/grid_control.h"
#include "support/gui/gui_test.h"
#include "grid_fixture.h"
#include "widgets/core/tooltip_text.h"

using namespace testsupport;

namespace {

// Columns: Name (item 0) 0..120, Size (item 1) 120..220, Host (item 2) 220..340.
class GridMouseTest : public GridFixture {
protected:
    // The extra panel sits between the grid and panel_. A notice the inner handler takes without
    // Skip stops there, so atFrame_ staying at 0 shows that notices do not travel on to the frame.
    void SetUp() override {
        GridFixture::SetUp();
        inner_ = new wxPanel(panel_);
        inner_->Bind(wxEVT_GRID_NOTIFY, [this](GridNotifyEvent& e) { notices_.push_back(e); });
        frame_->Bind(wxEVT_GRID_NOTIFY, [this](GridNotifyEvent&) { ++atFrame_; });
        MakeGrid(inner_);
        AddRows(20);
    }

    // The event is processed at once, not queued. Capture taken on a press is therefore already
    // visible to the next check.
    void Mouse(wxEventType type, int x, int y, bool ctrl = false) {
        wxMouseEvent event(type);
        event.SetPosition({x, y});
        event.SetControlDown(ctrl);
        event.SetEventObject(grid_);
        grid_->GetEventHandler()->ProcessEvent(event);
    }
    void Click(int x, int y) {
        Mouse(wxEVT_LEFT_DOWN, x, y);
        Mouse(wxEVT_LEFT_UP, x, y);
    }
    // Aims at the row's vertical middle so that hit testing never lands on a row border. For
    // example, a rect with y 40 and height 20 gives 50.
    int RowY(int row) const {
        const ViewRect r = grid_->GetGeometry().RowRect(row);
        return r.y + r.height / 2;
    }
    int HeaderY() const {
        const ViewRect r = grid_->GetGeometry().GetHeaderRect();
        return r.y + r.height / 2;
    }
    std::vector<GridNotifyCode> Codes() const {
        std::vector<GridNotifyCode> codes;
        for (const auto& n : notices_) codes.push_back(n.code);
        return codes;
    }

    wxPanel* inner_ = nullptr;
    std::vector<GridNotifyEvent> notices_;
    int atFrame_ = 0;
};

TEST_F(GridMouseTest, EachActionNotifiesThePanelOwnerOnceAndNotTheFrame) {
    Click(10, RowY(2));
    Mouse(wxEVT_RIGHT_DOWN, 10, RowY(4));
    Mouse(wxEVT_RIGHT_UP, 10, RowY(4));
    Mouse(wxEVT_LEFT_DOWN, 10, RowY(5));
    Mouse(wxEVT_LEFT_UP, 10, RowY(5));
    Mouse(wxEVT_LEFT_DCLICK, 10, RowY(5));
    Mouse(wxEVT_LEFT_UP, 10, RowY(5));
    Mouse(wxEVT_RIGHT_UP, 150, HeaderY());
    const std::vector<GridNotifyCode> expected{
        GridNotifyCode::SelectionChanged, GridNotifyCode::SelectionChanged, GridNotifyCode::RightClick,
        GridNotifyCode::SelectionChanged, GridNotifyCode::DoubleClick, GridNotifyCode::HeaderRightClick};
    EXPECT_EQ(Codes(), expected);
    for (const auto& n : notices_) {
        EXPECT_EQ(n.GetId(), 4321);
        EXPECT_EQ(n.GetEventObject(), grid_);
    }
    EXPECT_EQ(notices_[2].row, Row(4));
    EXPECT_EQ(notices_[2].column, 0);
    EXPECT_EQ(notices_[4].row, Row(5));
    EXPECT_EQ(notices_[5].column, 1);
    EXPECT_EQ(notices_[5].position, wxPoint(150, HeaderY()));
    EXPECT_EQ(atFrame_, 0);
    EXPECT_FALSE(grid_->HasCapture());
}

TEST_F(GridMouseTest, ItemButtonClickAfterTheCaptureIsGivenBack) {
    source_.buttonItem = 2;
    Paint();
    const auto placed = grid_->GetItemButtonPlacements().CellButtons(Row(3), 2);
    ASSERT_EQ(placed.size(), 1u);
    const ViewRect r = placed[0].rect;
    ASSERT_FALSE(r.IsEmpty());
    EXPECT_GE(r.x, 220);
    EXPECT_LE(r.Right(), 340);
    // The cell's text was cut to leave the button room.
    EXPECT_LT(paint_->Find(3, 2)->textRect.GetRight(), r.x);

    // Starts true, so it can only turn false if the handler ran and found the capture already
    // released.
    bool heldAtNotice = true;
    inner_->Bind(wxEVT_GRID_NOTIFY, [&](GridNotifyEvent& e) {
        if (e.code != GridNotifyCode::ItemControlClick) return e.Skip();
        heldAtNotice = grid_->HasCapture();
        grid_->ReleaseMouseCapture();  // as the main window's handler does: harmless
        e.Skip();
    });
    Mouse(wxEVT_MOTION, r.x + 2, r.y + 2);
    EXPECT_EQ(grid_->GetMouse().GetButtonState(Row(3), 2, 1001, true), ItemButtonState::Hot);
    Mouse(wxEVT_LEFT_DOWN, r.x + 2, r.y + 2);
    EXPECT_TRUE(grid_->HasCapture());
    // The release lands one pixel further right but still inside the button, so it counts as a
    // click.
    Mouse(wxEVT_LEFT_UP, r.x + 3, r.y + 2);
    ASSERT_FALSE(notices_.empty());
    EXPECT_EQ(notices_.back().code, GridNotifyCode::ItemControlClick);
    EXPECT_EQ(notices_.back().row, Row(3));
    EXPECT_EQ(notices_.back().itemControlId, 1001);
    EXPECT_FALSE(heldAtNotice);
    EXPECT_EQ(atFrame_, 0);

    // A narrow cell draws no button, and a press there fires nothing.
    grid_->GetModel().FindColumn(2)->SetWidth(40);
    // The new width reaches the geometry only after the layout is refreshed, and the placements
    // only after the following paint.
    grid_->RefreshLayout();
    Paint();
    EXPECT_TRUE(grid_->GetItemButtonPlacements().CellButtons(Row(3), 2).at(0).rect.IsEmpty());
    notices_.clear();
    // Neither a press 80 pixels left of the old button nor one at its old place may raise
    // ItemControlClick.
    Click(r.x + 2 - 80, r.y + 2);
    Click(r.x + 2, r.y + 2);
    for (const auto& n : notices_) EXPECT_NE(n.code, GridNotifyCode::ItemControlClick);
}

TEST_F(GridMouseTest, HeaderClickSortsTheRowsAndTheHotRowReachesThePaintManager) {
    // Sorting Name ascending before the click lets the header click flip it. With 20 rows, the old
    // first record ends up at row 19.
    grid_->GetModel().SetSortColumn(0, true);
    grid_->Populate();
    const ReportRecord* first = Row(0);
    Click(30, HeaderY());
    EXPECT_EQ(grid_->GetModel().GetSortOrder().front().ascending, false);
    EXPECT_NE(Row(0), first);  // populated again in the other order
    EXPECT_EQ(Row(19), first);

    grid_->ScrollToRow(0);  // the sort kept the top record in view
    Mouse(wxEVT_MOTION, 10, RowY(6));
    EXPECT_EQ(grid_->GetMouse().GetHotRecord(), Row(6));
    Paint();
    EXPECT_EQ(paint_->GetHotRecord(), Row(6));
    // Leaving the window clears the hot record, and the next paint shows no hot row.
    Mouse(wxEVT_LEAVE_WINDOW, -1, -1);
    Paint();
    EXPECT_EQ(paint_->GetHotRecord(), nullptr);
}

TEST_F(GridMouseTest, EdgeDragResizesAndTheAutoSizeModeStaysFitted) {
    const int edge = 120;  // Name's right edge
    // The press lands one pixel inside Name's right edge, which starts an edge drag and takes
    // capture.
    Mouse(wxEVT_LEFT_DOWN, edge - 1, HeaderY());
    EXPECT_TRUE(grid_->HasCapture());
    // The pointer moves 40 pixels from x 119 to x 159, so the width goes from 120 to 160.
    Mouse(wxEVT_MOTION, edge + 39, HeaderY());
    EXPECT_EQ(grid_->GetModel().FindColumn(0)->GetWidth(), 160);
    EXPECT_EQ(grid_->GetGeometry().GetColumnWidths().front(), 160);  // laid out while dragging
    // A release far left of the column clamps the width to the minimum.
    Mouse(wxEVT_LEFT_UP, edge - 200, HeaderY());
    EXPECT_EQ(grid_->GetModel().FindColumn(0)->GetWidth(), grid_->GetMouse().GetMinColumnWidth());
    EXPECT_FALSE(grid_->HasCapture());

    // With auto size on, widening Name by dragging its edge 61 pixels right shrinks the later
    // columns. The total width stays equal to the client width.
    grid_->SetAutoSizeColumns(true);
    const int client = grid_->GetGeometry().GetClientWidth();
    const int left = grid_->GetGeometry().ColumnLeft(1);
    Mouse(wxEVT_LEFT_DOWN, left - 1, HeaderY());
    Mouse(wxEVT_MOTION, left + 60, HeaderY());
    Mouse(wxEVT_LEFT_UP, left + 60, HeaderY());
    EXPECT_EQ(grid_->GetGeometry().GetTotalWidth(), client);
    EXPECT_GT(grid_->GetGeometry().ColumnLeft(1), left);
}

TEST_F(GridMouseTest, ToolTipsFollowTheCellAndAreWrapped) {
    const std::string longTip = "https://example.com/" + std::string(150, 'a');
    source_.tooltip = longTip;
    grid_->GetModel().FindColumn(2)->SetTooltip("Host name");
    const CPointerToolTip* tip = grid_->GetPointerToolTip();
    ASSERT_NE(tip, nullptr);
    // x 150 lies in Size. The grid keeps the text unwrapped, while the pointer tooltip shows the
    // wrapped form with line breaks.
    Mouse(wxEVT_MOTION, 150, RowY(2));
    EXPECT_EQ(grid_->GetShownToolTip().text, longTip);
    EXPECT_EQ(tip->GetText(), wxString::FromUTF8(WrapToolTipText(longTip)));
    EXPECT_NE(tip->GetText().Find('\n'), wxNOT_FOUND);
    // Over Host's header the column's own tooltip is shown, in place of the cell's.
    Mouse(wxEVT_MOTION, 250, HeaderY());
    EXPECT_EQ(tip->GetText(), "Host name");
    Mouse(wxEVT_MOTION, 10, RowY(2));  // a cell without one
    EXPECT_TRUE(tip->GetText().empty());
    EXPECT_FALSE(tip->IsShown());
    // Bytes that are not UTF-8 show as characters.
    source_.tooltip = "caf\xE9";
    Mouse(wxEVT_MOTION, 150, RowY(3));
    EXPECT_EQ(std::string(tip->GetText().utf8_str()), "caf\xC3\xA9");
    // The toolkit's own tooltip is never used: it would lie under the pointer.
    EXPECT_EQ(grid_->GetToolTip(), nullptr);
}

TEST_F(GridMouseTest, CopyAndTheLastRightClicksCaption) {
    ReportModel& model = grid_->GetModel();
    // With Size hidden and Host moved first, the visible order is Host then Name. Rows are copied
    // in row order, not in the order selected, with tabs between cells and CRLF between rows.
    model.FindColumn(1)->SetVisible(false);
    model.MoveColumn(2, 0);
    grid_->RefreshLayout();
    model.SelectRows({Row(4), Row(2)});
    ASSERT_TRUE(grid_->CopySelection());
    EXPECT_EQ(testsupport::ClipboardText(), std::optional<wxString>("r2c2\tr2c0\r\nr4c2\tr4c0"));

    wxString caption = "untouched";
    EXPECT_FALSE(grid_->GetClickedItemCaption(caption));  // no right click yet
    EXPECT_EQ(caption, "untouched");
    // After the layout change Host spans 0..120, so x 150 falls on Name (item 0), giving "r7c0".
    Mouse(wxEVT_RIGHT_DOWN, 150, RowY(7));
    Mouse(wxEVT_RIGHT_UP, 150, RowY(7));
    EXPECT_TRUE(grid_->GetClickedItemCaption(caption));
    EXPECT_EQ(caption, "r7c0");
    // A right click that hits no column makes the call return false, and the earlier caption is
    // left in place.
    Mouse(wxEVT_RIGHT_UP, 380, RowY(7));  // right of the last column
    EXPECT_FALSE(grid_->GetClickedItemCaption(caption));
    EXPECT_EQ(caption, "r7c0");
}

}  // namespace

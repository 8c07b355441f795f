// The stream-messages list with the pane's themed bar beside it: the pane is
// asked to lay out again only when the bar changed, the bar scrolls the
// list, and each row names its stream item.
#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/panel.h>

#include "support/gui/gui_test.h"
#include "views/stream_messages_grid.h"

namespace {

class StreamMessagesGridTest : public testing::Test {
protected:
    void SetUp() override {
        frame_ = new wxFrame(nullptr, wxID_ANY, "stream messages", wxDefaultPosition, wxSize(500, 400));
        auto* panel = new wxPanel(frame_);
        grid_ = new CStreamMessagesGrid();
        ASSERT_TRUE(grid_->Create(panel));
        grid_->SetSize(0, 0, 400, 200);
        bar_ = new CThemedScrollBar;
        ASSERT_TRUE(CreateThemedScrollBar(*bar_, panel, 4304));
        grid_->GetModel().AddColumn(0, "Message", 200);
        grid_->SetRelayoutHandler([this] { ++relayouts_; });
        grid_->SetOutsideBar(bar_);
        frame_->Show();
        testsupport::PumpPendingEvents();
    }
    void TearDown() override { testsupport::DestroyTopLevel(frame_); }

    void AddRows(int count) {
        ReportModel& model = grid_->GetModel();
        const int first = model.GetRecordTotal();
        for (int i = 0; i < count; ++i) CStreamMessageRecord::Add(model, first + i + 1);
        grid_->Populate();
        testsupport::PumpPendingEvents();
    }

    wxFrame* frame_ = nullptr;
    CStreamMessagesGrid* grid_ = nullptr;
    CThemedScrollBar* bar_ = nullptr;
    int relayouts_ = 0;
};

TEST_F(StreamMessagesGridTest, TheParentIsAskedOnceWhenTheListStartsToScrollAndNotForAnUnchangedBar) {
    const int page = grid_->GetGeometry().GetPageRows();
    ASSERT_GT(page, 2);
    AddRows(page - 1);
    const int requestsBefore = grid_->RelayoutRequests();
    const int relayoutsBefore = relayouts_;
    EXPECT_EQ(bar_->GetRange(), 0) << "the rows fit";

    AddRows(5);
    ASSERT_EQ(bar_->GetRange(), page + 4);
    EXPECT_EQ(grid_->RelayoutRequests(), requestsBefore + 1);
    EXPECT_EQ(relayouts_, relayoutsBefore + 1) << "the handler ran after the layout";
    EXPECT_EQ(grid_->LastBarState().maximum, page + 3);

    // A recalculation that changes none of the four values asks nothing.
    grid_->AdjustLayout();
    grid_->ScrollToRow(2);
    testsupport::PumpPendingEvents();
    EXPECT_EQ(grid_->RelayoutRequests(), requestsBefore + 1);
    EXPECT_EQ(relayouts_, relayoutsBefore + 1);

    // The bar shown or hidden by the pane is a change.
    bar_->Show(!bar_->IsShown());
    grid_->ScrollToRow(3);
    testsupport::PumpPendingEvents();
    EXPECT_EQ(grid_->RelayoutRequests(), requestsBefore + 2);
}

TEST_F(StreamMessagesGridTest, TheBarScrollsTheListAndEachRowNamesItsItem) {
    AddRows(100);
    bar_->SetThumbPosition(30);
    wxScrollEvent track(wxEVT_SCROLL_THUMBTRACK, bar_->GetId(), 30, wxVERTICAL);
    track.SetEventObject(bar_);
    bar_->GetEventHandler()->ProcessEvent(track);
    EXPECT_EQ(grid_->GetTopRow(), 30);
    const ReportModel& model = grid_->GetModel();
    EXPECT_EQ(CStreamMessageRecord::ItemNumber(*model.GetRowRecord(0)), 1);
    EXPECT_EQ(CStreamMessageRecord::ItemNumber(*model.GetRowRecord(99)), 100);
}

}  // namespace

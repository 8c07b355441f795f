// The structure pane in the real main window fed by velmora-engine: the tree
// of the active tab's direction, its Total row, the tab change, the double
// clicks, the pane hidden while traffic goes on, and the theme.
#include <gtest/gtest.h>
#include <wx/aui/auibook.h>

#include <chrono>
#include <string>
#include <vector>

#include "frame_fixture.h"
#include "grid/c_grid.h"
#include "grid/structure_grid.h"
#include "rules/rules_store.h"
#include "session/http_transaction.h"
#include "shell/tab_group_layer.h"

using std::chrono::seconds;
using velmora::session::HttpTransaction;

namespace {

class StructurePane : public MainFrameWithStandInProcess {
protected:
    void SetUp() override {
        MainFrameWithStandInProcess::SetUp();
        SetCurrentThemeCache(&themeCache_);
    }
    void TearDown() override {
        MainFrameWithStandInProcess::TearDown();
        SetCurrentThemeCache(nullptr);
    }
    bool ShowPane() {
        frame_->ShowToolPane(ToInt(PaneId::Structure));
        return testsupport::PumpEventsUntil([&] { return frame_->IsStructurePaneShown(); }, seconds(30));
    }
    bool AllArrived(size_t count) const {
        return !standIn_->Lines("source done").empty() && frame_->Store().Count() == count &&
               frame_->Reader().QueuedMessageCount() == 0 && frame_->Scheduler().QueuedNewCount() == 0 &&
               frame_->Scheduler().QueuedChangedCount() == 0;
    }
    StructureGrid& Tree() { return frame_->StructureGridControl()->GetCore(); }
    CGrid& Report() { return *frame_->StructureGridControl()->GetReport(); }
    double TotalCount() {
        const ReportRecord* total = Tree().GetTotalRow();
        return total != nullptr ? Tree().GetRecordCount(total) : 0;
    }
    std::vector<HttpTransaction*> Stored(int isClient) const {
        std::vector<HttpTransaction*> out;
        for (const auto& record : frame_->Store().Transactions())
            if (record->IsClient == isClient) out.push_back(record.get());
        return out;
    }
    // Every transaction of the direction has its leaf under the nodes of its
    // host and directories, with its size; Total counts them all.
    void ExpectTreeOf(int isClient) {
        const std::vector<HttpTransaction*> shown = Stored(isClient);
        EXPECT_EQ(Tree().GetDirection(), isClient);
        EXPECT_EQ(TotalCount(), static_cast<double>(shown.size()));
        for (HttpTransaction* t : shown) {
            SCOPED_TRACE(t->Url);
            const ReportRecord* leaf = Tree().FindRecord(t->Id);
            ASSERT_NE(leaf, nullptr);
            const StructurePlace place = PlaceOfTransaction(*t);
            std::string key = place.host;
            for (const std::string& d : place.directories) key += "/" + d;
            EXPECT_EQ(leaf->GetParent(), Tree().FindNode(key));
            EXPECT_EQ(Tree().GetRecordCaption(leaf), place.leafCaption);
            EXPECT_EQ(Tree().GetRecordKilobytes(leaf), static_cast<double>(t->GetTotalSize()) / 1024);
        }
        for (HttpTransaction* t : Stored(1 - isClient)) EXPECT_EQ(Tree().FindRecord(t->Id), nullptr);
    }
    void Mouse(wxEventType type, int row) {
        const ViewRect r = Report().GetGeometry().RowRect(row);
        wxMouseEvent event(type);
        event.SetPosition({r.x + 40, r.y + r.height / 2});
        event.SetEventObject(&Report());
        Report().GetEventHandler()->ProcessEvent(event);
    }
    void DoubleClick(int row) {
        Mouse(wxEVT_LEFT_DOWN, row);
        Mouse(wxEVT_LEFT_UP, row);
        Mouse(wxEVT_LEFT_DCLICK, row);
        Mouse(wxEVT_LEFT_UP, row);
    }
};

TEST_F(StructurePane, ShowsTheActiveDirectionAndSelectsALeafByDoubleClick) {
    constexpr size_t kCount = 150;
    Start({"--count", std::to_string(kCount), "--seed", "63", "--rate", "0", "--sizes", "small", "--inbound", "30"});
    ASSERT_TRUE(ShowPane());

    // Total counts the outbound grid's rows.
    ASSERT_TRUE(testsupport::PumpEventsUntil(
        [&] {
            return AllArrived(kCount) && TotalCount() == static_cast<double>(frame_->OutboundGrid()->GetRowCount());
        },
        seconds(90)))
        << frame_->Store().Count() << " stored, Total " << TotalCount();
    ExpectTreeOf(1);

    // The inbound tab rebuilds the tree for its direction.
    ASSERT_GT(Stored(0).size(), 0u);
    frame_->SessionTabs()->SetSelection(1);
    ASSERT_EQ(frame_->GetActiveGrid(), frame_->InboundGrid());
    ExpectTreeOf(0);

    // Double clicks unfold nodes, keeping the top row, down to a leaf.
    const ReportRecord* leaf = nullptr;
    for (int guard = 0; guard < 20 && leaf == nullptr; ++guard) {
        const ReportModel& model = Tree().Model();
        int nodeRow = -1;
        for (int row = 0; row < model.GetRowCount() && leaf == nullptr; ++row) {
            const ReportRecord* record = model.GetRowRecord(row);
            if (!Tree().IsNode(record)) leaf = record;
            else if (!record->IsExpanded() && nodeRow < 0) nodeRow = row;
        }
        if (leaf != nullptr) break;
        ASSERT_GE(nodeRow, 0);
        const int top = Report().GetTopRow();
        const ReportRecord* node = model.GetRowRecord(nodeRow);
        DoubleClick(nodeRow);
        EXPECT_TRUE(node->IsExpanded());
        EXPECT_EQ(Report().GetTopRow(), top);
    }
    ASSERT_NE(leaf, nullptr);
    const uint32_t id = Tree().GetRowEntry(leaf)->transactionId;
    DoubleClick(Tree().Model().GetRowIndex(leaf));
    const std::vector<GridRowEntry> selected = frame_->GetSelectedRows();
    ASSERT_EQ(selected.size(), 1u);
    EXPECT_EQ(selected.front().transactionId, id);
    EXPECT_EQ(frame_->InboundGrid()->GetReportModel()->GetFocusedRecord(), frame_->InboundGrid()->FindRecord(id));

    // A double click on an unfolded host folds it again, keeping the top row.
    const ReportRecord* host = Tree().Model().GetRowRecord(0);
    ASSERT_TRUE(host->IsExpanded());
    const int top = Report().GetTopRow();
    DoubleClick(0);
    EXPECT_FALSE(host->IsExpanded());
    EXPECT_EQ(Report().GetTopRow(), top);
}

TEST_F(StructurePane, GrowsWithTheTrafficAndHiddenShowsTheCurrentTreeAgain) {
    constexpr size_t kCount = 300;
    // 20 s of traffic, which starts once the pane is up (the stand-in holds it
    // back until the window's rules come): the pane is hidden while some is
    // still to come, even when a loaded machine stalls the window for a while.
    Start({"--await-rules", "--count", std::to_string(kCount), "--seed", "64", "--rate", "15", "--sizes", "small",
           "--inbound", "0"});
    ASSERT_TRUE(ShowPane());
    velmora::rules::RulesStore::Instance().SendToEngine(0, client_);
    // Total grows as transactions arrive.
    ASSERT_TRUE(testsupport::PumpEventsUntil([&] { return TotalCount() > 0; }, seconds(60)));
    const double first = TotalCount();
    ASSERT_TRUE(testsupport::PumpEventsUntil([&] { return TotalCount() > first; }, seconds(60)));

    frame_->DockLayer()->Close(PaneId::Structure);
    ASSERT_TRUE(testsupport::PumpEventsUntil([&] { return !frame_->IsStructurePaneShown(); }, seconds(30)));
    const double whenHidden = TotalCount();
    ASSERT_TRUE(testsupport::PumpEventsUntil([&] { return AllArrived(kCount); }, seconds(120)));
    // Not fed while hidden.
    EXPECT_EQ(TotalCount(), whenHidden);
    EXPECT_LT(whenHidden, static_cast<double>(kCount));

    ASSERT_TRUE(ShowPane());
    ASSERT_TRUE(testsupport::PumpEventsUntil([&] { return TotalCount() == static_cast<double>(kCount); }, seconds(30)));
    ExpectTreeOf(1);

    // Unfolded, the rows scroll under the Total row, which stays put.
    Tree().Model().ExpandAll();
    frame_->StructureGridControl()->RepopulateKeepTopRow();
    ASSERT_GT(Tree().Model().GetRowCount(), Report().GetGeometry().GetPageRows());
    const ViewRect footer = Report().GetGeometry().FooterRowRect(0);
    EXPECT_EQ(Tree().Model().GetRowIndex(Tree().GetTotalRow()), -1);
    Report().ScrollToRow(10);
    ASSERT_EQ(Report().GetTopRow(), 10);
    const ViewRect after = Report().GetGeometry().FooterRowRect(0);
    EXPECT_EQ(after.y, footer.y);
    EXPECT_EQ(after.height, footer.height);
    const ViewRect lastRow = Report().GetGeometry().RowRect(10 + Report().GetGeometry().GetPageRows() - 1);
    EXPECT_LE(lastRow.y + lastRow.height, after.y);

    // A theme switch recolours the grid.
    const COLORREF before = Report().GetPaintManager().GetColor("WindowBack");
    frame_->SetTheme(GetTheme() == ThemeId::Dark ? ThemeId::Light : ThemeId::Dark);
    EXPECT_NE(Report().GetPaintManager().GetColor("WindowBack"), before);
}

}  // namespace

// The whole window with velmora-engine's generator: captured transactions
// reach recording sessions grids in timed batches, wait during a sash drag,
// and the selection reaches a recording view pane.
#include <gtest/gtest.h>
#include <wx/panel.h>

#include <chrono>
#include <map>
#include <string>
#include <vector>

#include "frame_fixture.h"
#include "panes/pane_content.h"
#include "recording_grid.h"
#include "shell/core/dock_rules.h"
#include "shell/core/selection_feed.h"
#include "shell/tab_group_layer.h"
#include "support/engine_process.h"

using std::chrono::milliseconds;
using std::chrono::seconds;

namespace {

// A view pane that records the rows it was given.
class RefreshRecordingPane : public CEmptyPane {
public:
    RefreshRecordingPane() : CEmptyPane(0) {}
    static inline std::vector<uint32_t> shown;
    static inline int shownLists = 0;
    void ShowRecord(const GridRowEntry* row, bool) override { shown.push_back(row->transactionId); }
    void ShowRecords(const std::vector<const GridRowEntry*>&, bool) override { ++shownLists; }
};

class RefreshWindow : public MainFrameWithTestEngine {
protected:
    void SetUp() override {
        RefreshRecordingPane::shown.clear();
        RefreshRecordingPane::shownLists = 0;
        SetGridFactory([this](GridKind kind) -> std::unique_ptr<CGridControl> {
            auto grid = std::make_unique<RecordingGrid>(kind == GridKind::Stream ? 1 : 0);
            (kind == GridKind::Stream ? outbound_ : inbound_) = grid.get();
            return grid;
        });
        ASSERT_TRUE(profile_.Open(velmora::platform::Profile::UserProfilePath()));
    }
    void TearDown() override {
        if (frame_ != nullptr) CloseFrame(frame_);
        SetGridFactory({});
    }
    void StartEngine(const std::vector<std::string>& arguments) {
        engine_ = std::make_unique<EngineProcess>(env_, arguments);
        ASSERT_TRUE(engine_->WaitReady()) << engine_->Stderr();
    }
    // Pumps until the stand-in has written everything and the reader, the
    // store and the row queue are quiet. A transaction is counted at its first
    // message: its later ones (the response's end) may still be on their way
    // until the stand-in is done, and would show a selected row again.
    bool PumpUntilSettled(size_t expected) {
        return testsupport::PumpEventsUntil(
            [&] {
                return !engine_->Lines("source done").empty() && frame_->Store().Count() == expected &&
                       frame_->Reader().QueuedMessageCount() == 0 && frame_->Scheduler().QueuedNewCount() == 0;
            },
            seconds(60));
    }
    // Every record of the store is one row of its direction's grid.
    void ExpectEveryRecordIsOneRow() {
        size_t inboundRecords = 0;
        for (const auto& record : frame_->Store().Transactions()) {
            RecordingGrid* own = record->IsClient != 0 ? outbound_ : inbound_;
            EXPECT_EQ(own->added[record->Id], 1) << record->Id;
            inboundRecords += record->IsClient == 0;
        }
        EXPECT_EQ(outbound_->rows.size() + inbound_->rows.size(), frame_->Store().Count());
        EXPECT_EQ(frame_->IsTabStripVisible(), inboundRecords != 0);
    }

    EngineProcess* Engine() { return engine_.get(); }
    std::unique_ptr<EngineProcess> engine_;
    CMainFrame* frame_ = nullptr;
    RecordingGrid* outbound_ = nullptr;
    RecordingGrid* inbound_ = nullptr;
};

TEST_F(RefreshWindow, GeneratedTrafficBecomesRowsAndTheSelectionReachesAViewPane) {
    constexpr size_t kCount = 300;
    StartEngine({"--count", std::to_string(kCount), "--seed", "29", "--rate", "0", "--sizes", "small"});
    frame_ = CreateShownFrame(false, profile_, client_);
    ASSERT_NE(frame_, nullptr);
    frame_->DockLayer()->RegisterPaneContent(PaneId::Summary, {[] { return std::make_unique<RefreshRecordingPane>(); }, {}});
    frame_->ShowToolPane(ToInt(PaneId::Summary));

    ASSERT_TRUE(PumpUntilSettled(kCount)) << frame_->Store().Count();
    ExpectEveryRecordIsOneRow();
    ASSERT_FALSE(outbound_->rows.empty());
    // The first row of the active (outbound) grid was selected and fed at once.
    ASSERT_TRUE(testsupport::PumpEventsUntil([&] { return !RefreshRecordingPane::shown.empty(); }, seconds(30)));
    EXPECT_EQ(RefreshRecordingPane::shown.front(), outbound_->rows.front().transactionId);
    const wxString countText = wxString::Format("%d requests", static_cast<int>(frame_->Store().Count()));
    EXPECT_TRUE(testsupport::PumpEventsUntil(
        [&] { return frame_->StatusPaneText(kStatusRequestCountPane) == countText; }, seconds(30)))
        << frame_->StatusPaneText(kStatusRequestCountPane);

    // The body follow-up (due 150 ms after the last body chunk, later on a
    // loaded machine) feeds a selected row whose body grew once more: it has
    // run before the rows below are selected and counted.
    ASSERT_TRUE(testsupport::PumpEventsUntil([&] { return !frame_->BodyFollowPending(); }, seconds(10)));

    // The user selects another row: the grid's notice feeds it.
    const uint32_t other = outbound_->rows.back().transactionId;
    outbound_->FocusRecord(outbound_->rows.back().row, true);
    GridNotifyEvent notice(wxEVT_GRID_NOTIFY, kOutboundGridId);
    notice.code = GridNotifyCode::SelectionChanged;
    frame_->ProcessWindowEvent(notice);
    ASSERT_TRUE(testsupport::PumpEventsUntil([&] { return RefreshRecordingPane::shown.back() == other; }, seconds(30)));
    EXPECT_EQ(frame_->GetSelectedTransaction()->Id, other);
    // Unchanged, the same row is not shown again.
    const size_t shownBefore = RefreshRecordingPane::shown.size();
    frame_->ProcessWindowEvent(notice);
    testsupport::PumpEventsUntil([] { return false; }, milliseconds(400));
    EXPECT_EQ(RefreshRecordingPane::shown.size(), shownBefore);
    // Several rows, then none, go through the list form.
    for (std::vector<size_t> selection : {std::vector<size_t>{0, 1}, std::vector<size_t>{}}) {
        const int lists = RefreshRecordingPane::shownLists;
        outbound_->selected = selection;
        frame_->ProcessWindowEvent(notice);
        EXPECT_TRUE(testsupport::PumpEventsUntil([&] { return RefreshRecordingPane::shownLists == lists + 1; }, seconds(30)))
            << selection.size();
    }
    EXPECT_EQ(RefreshRecordingPane::shown.size(), shownBefore);
    EXPECT_EQ(frame_->GetSelectedTransaction(), nullptr);
}

TEST_F(RefreshWindow, DuringASashDragNothingFlushesAndAfterwardsEveryTransactionArrivesOnce) {
    constexpr size_t kCount = 400;
    StartEngine({"--count", std::to_string(kCount), "--seed", "30", "--rate", "200", "--sizes", "small"});
    frame_ = CreateShownFrame(false, profile_, client_);
    ASSERT_NE(frame_, nullptr);
    ReactToDockEvent(DockEvent::SashDragStarted, PaneId::RequestView, *frame_);
    ASSERT_TRUE(frame_->Scheduler().IsSizing());
    const size_t stored = frame_->Store().Count();
    const size_t rows = outbound_->rows.size() + inbound_->rows.size();
    ASSERT_LT(stored, kCount);
    ASSERT_TRUE(testsupport::PumpEventsUntil([&] { return frame_->Reader().QueuedMessageCount() > 0; }, seconds(60)));
    testsupport::PumpEventsUntil([] { return false; }, milliseconds(500));
    EXPECT_GT(frame_->Reader().QueuedMessageCount(), 0u);
    EXPECT_EQ(frame_->Store().Count(), stored);
    EXPECT_EQ(outbound_->rows.size() + inbound_->rows.size(), rows);

    ReactToDockEvent(DockEvent::SashDragEnded, PaneId::RequestView, *frame_);
    EXPECT_FALSE(frame_->Scheduler().IsSizing());
    ASSERT_TRUE(PumpUntilSettled(kCount)) << frame_->Store().Count();
    ExpectEveryRecordIsOneRow();
}

TEST_F(RefreshWindow, StreamButtonAndDoubleClickShowTheirPanes) {
    constexpr size_t kCount = 20;
    StartEngine({"--count", std::to_string(kCount), "--seed", "31", "--rate", "0", "--sizes", "small"});
    frame_ = CreateShownFrame(false, profile_, client_);
    ASSERT_NE(frame_, nullptr);
    ASSERT_TRUE(PumpUntilSettled(kCount));
    ASSERT_GE(outbound_->rows.size(), 2u);
    CTabGroupLayer& layer = *frame_->DockLayer();
    const auto shown = [&](PaneId id) {
        wxWindow* window = layer.ContentWindow(id);
        return window != nullptr && window->IsShownOnScreen();
    };

    // A double click outside the rows does nothing; on a row it shows the summary.
    GridNotifyEvent click(wxEVT_GRID_NOTIFY, kOutboundGridId);
    click.code = GridNotifyCode::DoubleClick;
    frame_->ProcessWindowEvent(click);
    testsupport::PumpEventsUntil([] { return false; }, milliseconds(200));
    EXPECT_FALSE(shown(PaneId::Summary));
    click.row = outbound_->rows[0].row;
    frame_->ProcessWindowEvent(click);
    EXPECT_TRUE(testsupport::PumpEventsUntil([&] { return shown(PaneId::Summary); }, seconds(30)));

    // The stream button of a row focuses it and shows the stream pane titled for it.
    frame_->Scheduler().StopTimer(MainFrameTimer::RefreshPanes);
    GridNotifyEvent button(wxEVT_GRID_NOTIFY, kOutboundGridId);
    button.code = GridNotifyCode::ItemControlClick;
    button.itemControlId = kStreamMessagesButtonId;
    button.row = outbound_->rows[1].row;
    frame_->ProcessWindowEvent(button);
    EXPECT_TRUE(frame_->Scheduler().IsTimerArmed(MainFrameTimer::RefreshPanes));
    EXPECT_EQ(outbound_->selected, (std::vector<size_t>{1}));
    EXPECT_EQ(frame_->MessagesPaneTitle(), wxString::FromUTF8(GetMessagesPaneTitle(&outbound_->rows[1])));
    EXPECT_TRUE(testsupport::PumpEventsUntil([&] { return shown(PaneId::MessagesEvents); }, seconds(30)));
}

}  // namespace

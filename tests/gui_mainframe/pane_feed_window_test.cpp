// The real main window feeding its panes: which panes get the selection of
// the active grid (shown ones that follow it; never hidden, never-made, rule,
// composer, structure or left panes), how one, several and no rows reach
// them, and the charts getting every row of the active grid in display order,
// fetched once a pass.
#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <memory>
#include <set>
#include <vector>

#include "frame_fixture.h"
#include "panes/pane_content.h"
#include "recording_grid.h"
#include "session/http_transaction.h"
#include "shell/core/selection_feed.h"
#include "shell/tab_group_layer.h"

using std::chrono::seconds;
using velmora::session::HttpTransaction;

namespace {

// What one pane was given.
struct PaneLog {
    std::vector<uint32_t> single;               // ShowRecord
    std::vector<std::vector<uint32_t>> lists;   // ShowRecords
    std::vector<bool> outbound;                 // ShowRecords' outbound flag
    int asked = 0;                              // WantsRecords
};

// A pane that records what it is given, by its id; WantsRecords answers as set.
class RecordingPane : public CEmptyPane {
public:
    explicit RecordingPane(PaneId id) : CEmptyPane(0), id_(id) {}
    static inline std::map<PaneId, PaneLog> logs;
    static inline std::set<PaneId> declining;  // answer FALSE to WantsRecords

    void ShowRecord(const GridRowEntry* row, bool) override { logs[id_].single.push_back(row->transactionId); }
    void ShowRecords(const std::vector<const GridRowEntry*>& rows, bool outbound) override {
        std::vector<uint32_t> ids;
        for (const GridRowEntry* row : rows) ids.push_back(row->transactionId);
        logs[id_].lists.push_back(ids);
        logs[id_].outbound.push_back(outbound);
    }
    bool WantsRecords(const std::vector<const GridRowEntry*>&, bool) override {
        ++logs[id_].asked;
        return declining.count(id_) == 0;
    }

private:
    PaneId id_;
};

enum class PaneState { Shown, Hidden, NeverMade };

// A row of the feed tables: a pane in a state, and whether it is fed.
struct FeedCase {
    PaneId id;
    PaneState state;
    bool declines;  // WantsRecords answers FALSE
    bool fed;
};

class PaneFeedWindow : public MainFrameWithTestEngine {
protected:
    void SetUp() override {
        MainFrameWithTestEngine::SetUp();
        RecordingPane::logs.clear();
        RecordingPane::declining.clear();
        SetGridFactory([this](GridKind kind) -> std::unique_ptr<CGridControl> {
            auto grid = std::make_unique<RecordingGrid>(kind == GridKind::Stream ? 1 : 0);
            if (kind == GridKind::Stream) outbound_ = grid.get();
            return grid;
        });
        frame_ = CreateShownFrame(false, profile_, client_);
        ASSERT_NE(frame_, nullptr);
        // Three outbound rows, not in id order.
        for (uint32_t id : {7u, 3u, 5u}) {
            auto t = std::make_unique<HttpTransaction>();
            t->Id = id;
            t->IsClient = 1;
            t->Timings.sendStart = id * 10;
            outbound_->rows.push_back({t->Id, t.get(), t.get()});
            records_.push_back(std::move(t));
        }
    }
    void TearDown() override {
        if (frame_ != nullptr) CloseFrame(frame_);
        SetGridFactory({});
    }

    CTabGroupLayer& Layer() { return *frame_->DockLayer(); }
    bool IsOnScreen(PaneId id) {
        wxWindow* window = Layer().ContentWindow(id);
        return window != nullptr && window->IsShownOnScreen();
    }
    // Gives the pane a recording content in the state asked for. A content
    // made before (a pane shown with the window) is dropped first, so that
    // the next display makes the recording one.
    void Prepare(PaneId id, PaneState state) {
        Layer().RegisterPaneContent(id, {[id] { return std::make_unique<RecordingPane>(id); }, {}});
        if (state == PaneState::NeverMade) {
            ASSERT_EQ(Layer().ContentWindow(id), nullptr) << ToInt(id);
            return;
        }
        if (wxWindow* made = Layer().ContentWindow(id); made != nullptr && !IsRecording(id)) {
            made->Destroy();
            ASSERT_TRUE(testsupport::PumpEventsUntil([&] { return Layer().ContentWindow(id) == nullptr; }, seconds(30)));
        }
        frame_->ShowToolPane(ToInt(id));
        ASSERT_TRUE(testsupport::PumpEventsUntil([&] { return IsRecording(id) && IsOnScreen(id); }, seconds(30)))
            << ToInt(id);
        if (state == PaneState::Hidden) {
            Layer().Close(id);
            ASSERT_TRUE(testsupport::PumpEventsUntil([&] { return !IsOnScreen(id); }, seconds(30))) << ToInt(id);
        }
        // From here the test feeds by hand: nothing armed feeds in between.
        frame_->Scheduler().StopTimer(MainFrameTimer::RefreshPanes);
        frame_->Scheduler().StopTimer(MainFrameTimer::RefreshCharts);
        RecordingPane::logs.clear();
    }
    bool IsRecording(PaneId id) { return dynamic_cast<RecordingPane*>(Layer().Content(id)) != nullptr; }
    std::vector<uint32_t> RowIds(std::vector<size_t> indexes) {
        std::vector<uint32_t> ids;
        for (size_t i : indexes) ids.push_back(outbound_->rows[i].transactionId);
        return ids;
    }
    // One pass of the view panes' feed over the given selection of the outbound grid.
    void FeedSelection(std::vector<size_t> selection) {
        outbound_->selected = std::move(selection);
        frame_->RefreshViewPanes();
    }

    CMainFrame* frame_ = nullptr;
    RecordingGrid* outbound_ = nullptr;
    std::vector<std::unique_ptr<HttpTransaction>> records_;
};

TEST_F(PaneFeedWindow, TheSelectionReachesOnlyShownPanesThatFollowIt) {
    const FeedCase cases[] = {
        {PaneId::Summary, PaneState::Shown, false, true},
        {PaneId::MessagesEvents, PaneState::Shown, true, true},
        {PaneId::Timeline, PaneState::Hidden, false, false},
        {PaneId::Converter, PaneState::NeverMade, false, false},
        {PaneId::FilterRule, PaneState::Shown, false, false},
        {PaneId::AutoResponder, PaneState::Shown, false, false},
        {PaneId::Composer, PaneState::Shown, false, false},
        {PaneId::Structure, PaneState::Shown, false, false},
        {PaneId::LeftActionPane, PaneState::Shown, false, false},
        {PaneId::LargestRequests, PaneState::Shown, false, false},
    };
    for (const FeedCase& c : cases) {
        SCOPED_TRACE(ToInt(c.id));
        Prepare(c.id, c.state);
        if (HasFatalFailure()) return;
        if (c.declines) RecordingPane::declining.insert(c.id);

        frame_->Scheduler().LastShown().Forget();
        FeedSelection({1});
        FeedSelection({0, 2});
        FeedSelection({});
        const PaneLog& log = RecordingPane::logs[c.id];
        if (!c.fed) {
            EXPECT_TRUE(log.single.empty() && log.lists.empty() && log.asked == 0);
            continue;
        }
        EXPECT_EQ(log.single, RowIds({1}));
        // Several rows and none are offered; taken only when the pane wants them.
        EXPECT_EQ(log.asked, 2);
        const std::vector<std::vector<uint32_t>> taken =
            c.declines ? std::vector<std::vector<uint32_t>>{} : std::vector<std::vector<uint32_t>>{RowIds({0, 2}), {}};
        EXPECT_EQ(log.lists, taken);
    }
}

TEST_F(PaneFeedWindow, ChartsGetEveryRowInDisplayOrderFetchedOncePerPass) {
    const FeedCase cases[] = {
        {PaneId::LargestRequests, PaneState::Shown, false, true},
        {PaneId::TopDomains, PaneState::Shown, true, true},
        {PaneId::LongestRequests, PaneState::NeverMade, false, false},
        {PaneId::TopContentTypes, PaneState::Hidden, false, false},
        {PaneId::Summary, PaneState::Shown, false, false},  // follows the selection, not every row
    };
    for (const FeedCase& c : cases) {
        SCOPED_TRACE(ToInt(c.id));
        Prepare(c.id, c.state);
        if (HasFatalFailure()) return;
        if (c.declines) RecordingPane::declining.insert(c.id);

        outbound_->selected = {1};
        const int fetchesBefore = outbound_->allRowsFetches;
        frame_->RefreshChartPanes();
        const PaneLog& log = RecordingPane::logs[c.id];
        EXPECT_TRUE(log.single.empty());
        // The rows are fetched only while a chart is shown, once.
        EXPECT_EQ(outbound_->allRowsFetches - fetchesBefore, c.fed ? 1 : 0);
        if (c.fed) {
            EXPECT_EQ(log.asked, 1);
            const std::vector<std::vector<uint32_t>> taken =
                c.declines ? std::vector<std::vector<uint32_t>>{}
                           : std::vector<std::vector<uint32_t>>{RowIds({0, 1, 2})};
            EXPECT_EQ(log.lists, taken);
        } else {
            EXPECT_TRUE(log.lists.empty() && log.asked == 0);
        }
        // Out of the way of the next case.
        Layer().Close(c.id);
        ASSERT_TRUE(testsupport::PumpEventsUntil([&] { return !IsOnScreen(c.id); }, seconds(30)));
    }
}

TEST_F(PaneFeedWindow, TwoShownChartsShareOneFetchOfTheRows) {
    Prepare(PaneId::LargestRequests, PaneState::Shown);
    Prepare(PaneId::TopDomains, PaneState::Shown);
    if (HasFatalFailure()) return;
    // Side by side rather than as tabs of one group, so that both are on screen.
    Layer().DockBeside(PaneId::TopDomains, PaneId::LargestRequests, DockSide::Bottom);
    ASSERT_TRUE(testsupport::PumpEventsUntil(
        [&] { return IsOnScreen(PaneId::LargestRequests) && IsOnScreen(PaneId::TopDomains); }, seconds(30)));
    frame_->Scheduler().StopTimer(MainFrameTimer::RefreshCharts);
    RecordingPane::logs.clear();

    const int fetchesBefore = outbound_->allRowsFetches;
    frame_->RefreshChartPanes();
    EXPECT_EQ(outbound_->allRowsFetches - fetchesBefore, 1);
    for (PaneId id : {PaneId::LargestRequests, PaneId::TopDomains})
        EXPECT_EQ(RecordingPane::logs[id].lists, std::vector<std::vector<uint32_t>>{RowIds({0, 1, 2})}) << ToInt(id);
}

// A chart asks for its rows by message: only a shown chart is fed, the
// timeline with the selection and the others with every row, after the
// queued new records reached the grid; the answer is 0 either way.
TEST_F(PaneFeedWindow, AChartThatAsksIsFedWhileShownAfterTheQueueIsFlushed) {
    using Lists = std::vector<std::vector<uint32_t>>;
    struct Case {
        PaneId id;
        PaneState state;
        bool fed;
        bool allRows;
    };
    const Case cases[] = {
        {PaneId::Timeline, PaneState::Shown, true, false},
        {PaneId::LargestRequests, PaneState::Shown, true, true},
        {PaneId::TopDomains, PaneState::Hidden, false, true},
        {PaneId::LongestRequests, PaneState::NeverMade, false, true},
        {PaneId::Highlighting, PaneState::Shown, false, false},  // no chart
    };
    uint32_t nextId = 100;
    for (const Case& c : cases) {
        SCOPED_TRACE(ToInt(c.id));
        Prepare(c.id, c.state);
        if (HasFatalFailure()) return;
        // A new record still in the row queue.
        auto queued = std::make_unique<HttpTransaction>();
        queued->Id = nextId++;
        queued->IsClient = 1;
        frame_->Scheduler().QueueTransactionRow(queued.get(), true, 0);
        records_.push_back(std::move(queued));
        outbound_->selected = {1};

        EXPECT_EQ(frame_->SendVMsg(WM_REFRESH_CHART_PANE, ToInt(c.id)), 0);
        const PaneLog& log = RecordingPane::logs[c.id];
        EXPECT_TRUE(log.single.empty());
        EXPECT_EQ(frame_->Scheduler().QueuedNewCount(), c.fed ? 0u : 1u);
        if (!c.fed) {
            EXPECT_TRUE(log.lists.empty());
        } else {
            std::vector<size_t> all(outbound_->rows.size());
            for (size_t i = 0; i < all.size(); ++i) all[i] = i;
            EXPECT_EQ(outbound_->rows.back().transactionId, records_.back()->Id);  // flushed first
            EXPECT_EQ(log.lists, Lists{RowIds(c.allRows ? all : std::vector<size_t>{1})});
            EXPECT_EQ(log.outbound, std::vector<bool>{true});
        }
        if (c.state == PaneState::Shown) {
            Layer().Close(c.id);
            ASSERT_TRUE(testsupport::PumpEventsUntil([&] { return !IsOnScreen(c.id); }, seconds(30)));
        }
        frame_->Scheduler().DropRowQueues();
    }
}

}  // namespace

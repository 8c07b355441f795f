// Capture control, clearing and removal over a real store and scheduler.
#include <atomic>
#include <chrono>
#include <thread>

#include "capture_fixture.h"
#include "session/body_heap.h"

namespace capturetest {
namespace {

TEST_F(CaptureTest, TheToggleFlipsTheFlagAndTheButton) {
    control.OnToggleCapture();
    EXPECT_TRUE(store.IsCaptureStopped());
    control.OnToggleCapture();
    EXPECT_FALSE(store.IsCaptureStopped());
    EXPECT_EQ(notices.log, (Log{"capture stopped", "capture running"}));
}

// The guard stopped capture: a clear or a removal hands the freed memory back
// to the system, and the user's start reads the memory again at once. Still
// over the limit, capture stays stopped and the box says so; under it,
// capture starts and stays on while traffic flows.
TEST_F(CaptureTest, AfterTheGuardStoppedCaptureTheUsersStartReadsTheMemoryAgain) {
    const auto boxes = [&] {
        std::vector<std::string> shown;
        for (const std::string& line : notices.log)
            if (line.starts_with("memory box: ")) shown.push_back(line.substr(12));
        return shown;
    };
    Add(1, true, 1000, 40);
    Add(2, true, 1010, 40);
    overLimitAtReading = probes.readings + 1;
    Add(3, true, 1020, 40);
    ASSERT_TRUE(store.IsCaptureStopped());
    ASSERT_EQ(boxes(), std::vector<std::string>{kMemoryLimitText});

    // Nothing freed yet: the start is refused with the box's word for it.
    probes.privateBytes = kMemoryLimitBytes + 1;
    control.OnToggleCapture();
    EXPECT_TRUE(store.IsCaptureStopped());
    EXPECT_EQ(boxes(), (std::vector<std::string>{kMemoryLimitText, kMemoryStillOverLimitText}));
    EXPECT_EQ(notices.log.back(), "memory box: " + std::string(kMemoryStillOverLimitText));

    // A removal and a clear each hand the freed memory back.
    EXPECT_EQ(control.RemoveTransactions({1}), 1);
    EXPECT_EQ(probes.returns, 1);
    control.ClearSessions();
    EXPECT_EQ(probes.returns, 2);

    // Under the limit now: the start holds although the last reading was a
    // moment ago, and traffic is stored again.
    probes.privateBytes = kMemoryLimitBytes / 2;
    notices.log.clear();
    control.OnToggleCapture();
    EXPECT_FALSE(store.IsCaptureStopped());
    EXPECT_TRUE(boxes().empty());
    for (uint32_t id = 10; id < 20; ++id) Add(id, true, 2000 + id, 40);
    EXPECT_FALSE(store.IsCaptureStopped());
    EXPECT_EQ(store.Count(), 10u);
}

TEST_F(CaptureTest, ClearingLetsEverythingGoInOrderAndFreesTheRecordsLast) {
    Add(1, true, 1000, 40);
    Add(2, false, 1010);
    store.OnTransactionFiltered(1, 9);
    store.OnAutoResponderRuleHit(4);
    store.OnModifierRuleHit(5);
    FillGrids();
    window.outbound.selected = {1};
    window.paneRows = {store.Transactions()[0].get(), store.Transactions()[1].get()};
    window.structure = std::make_unique<RecordingGrid>(log, "structure", 1);
    window.structure->rows = window.paneRows;
    store.OnResponseContent(Chunk(1, 1, "body", 1020));  // arms timer 7
    ASSERT_TRUE(scheduler.BodyFollowPending());
    ASSERT_GT(scheduler.QueuedNewCount(), 0u);
    notices.log.clear();

    control.ClearSessions();

    EXPECT_EQ(log, (Log{"hits to filter", "hits to autoresponder", "hits to modifier",
                        "out text " + DefaultEmptyListText(SessionGrid::Outbound), "out clear",
                        "in text " + DefaultEmptyListText(SessionGrid::Inbound), "in clear", "hide tab strip",
                        "structure clear", "status bar", "release panes"}));
    EXPECT_EQ(store.Count(), 0u);
    EXPECT_EQ(store.FindTransaction(1), nullptr);
    EXPECT_EQ(store.Totals().BytesSent, 0);
    EXPECT_EQ(store.Totals().EarliestStart, 0);
    EXPECT_EQ(store.ClientNumber() + store.ServerNumber() + store.FilteredOutbound() + store.FilteredInbound(), 0);
    for (HitCountList list : {HitCountList::HttpFilter, HitCountList::AutoResponder, HitCountList::Modifier})
        EXPECT_TRUE(store.HitCounts(list).empty());
    EXPECT_TRUE(window.paneRows.empty());
    EXPECT_EQ(scheduler.QueuedNewCount() + scheduler.QueuedChangedCount(), 0u);
    EXPECT_FALSE(scheduler.BodyFollowPending());
    EXPECT_TRUE(scheduler.BodyFollowIds().empty());
    EXPECT_FALSE(timers.IsRunning(MainFrameTimer::RestoreSelection));
    EXPECT_FALSE(timers.IsRunning(MainFrameTimer::FlushTransactions));
    EXPECT_FALSE(scheduler.IsTimerArmed(MainFrameTimer::FlushTransactions));
    // Capture is left as it was; new records are numbered from 1 again.
    EXPECT_FALSE(store.IsCaptureStopped());
    EXPECT_EQ(Add(3, true, 500)->ClientId, 1u);
}

// How the grids follow a removal: rebuilt, or row by row.
struct RemovalCase {
    size_t stored;
    size_t removed;
    bool outboundFilter;
    bool inboundFilter;
    bool rebuild;
};

class RemovalModes : public CaptureTest, public ::testing::WithParamInterface<RemovalCase> {};

TEST_P(RemovalModes, RebuildOrRowByRow) {
    const RemovalCase c = GetParam();
    for (uint32_t id = 1; id <= c.stored; ++id) Add(id, id % 2 == 1, 1000 + id);
    FillGrids();
    window.outbound.filter = c.outboundFilter;
    window.inbound.filter = c.inboundFilter;
    std::vector<uint32_t> ids;
    for (uint32_t id = 1; id <= c.removed; ++id) ids.push_back(id);

    EXPECT_EQ(control.RemoveTransactions(ids), static_cast<int>(c.removed));

    EXPECT_EQ(store.Count(), c.stored - c.removed);
    EXPECT_EQ(window.outbound.rows.size() + window.inbound.rows.size(), c.stored - c.removed);
    EXPECT_TRUE(AllInStore(window.outbound.rows) && AllInStore(window.inbound.rows));
    EXPECT_EQ(window.outbound.Count("clear rows") == 1, c.rebuild);
    EXPECT_EQ(window.outbound.Count("remove 1") == 1, !c.rebuild);
    EXPECT_EQ(window.outbound.Count("cancel redraw") + window.inbound.Count("cancel redraw"), 2u);
    // The grids were redrawn again, and the panes let go after the grids did.
    EXPECT_EQ(window.outbound.suspended + window.inbound.suspended, 0);
    EXPECT_EQ(log.back(), "release panes");
}

INSTANTIATE_TEST_SUITE_P(Limits, RemovalModes,
                         ::testing::Values(RemovalCase{5000, 999, false, false, false},
                                         RemovalCase{5000, 1000, false, false, true},
                                         RemovalCase{5, 3, false, false, true},
                                         RemovalCase{5, 2, false, false, false},
                                         RemovalCase{6, 3, false, false, true},
                                         RemovalCase{5, 3, false, true, false},
                                         RemovalCase{5000, 1000, true, false, false}));

TEST_F(CaptureTest, RemovalTakesBytesOfOutboundRecordsAndScrubsTheQueues) {
    // Records already in the grids, so that the grids follow row by row.
    for (uint32_t id = 20; id < 30; ++id) Add(id, true, 500 + id);
    scheduler.FlushNewTransactions();
    Add(1, true, 1000, 100);
    store.OnResponseHeaders(ResponseHead(1, 1000, 1400, 300));
    Add(2, false, 900, 50);  // inbound: not counted
    Add(3, true, 1100, 10);
    Add(7, true, 1200);
    Add(7, true, 1300);  // the same id again
    Add(8, true, 1250);
    const CaptureTotals before = store.Totals();
    const HttpTransaction* first = store.FindTransaction(1);
    const int64_t firstBytes = first->GetSentSize() + first->GetReceivedSize();
    store.OnResponseContent(Chunk(1, 1, "body", 1500));
    store.OnResponseContent(Chunk(3, 1, "body", 1500));
    ASSERT_EQ(scheduler.BodyFollowIds(), (std::set<uint32_t>{1, 3}));
    // Every record is still queued as new: none was flushed.
    ASSERT_EQ(scheduler.QueuedNewCount(), 6u);

    // Ids of 0 and repeats are ignored; 7 takes both of its records.
    int32_t outbound = -1, inbound = -1;
    EXPECT_EQ(control.RemoveTransactions({0, 1, 2, 1, 7, 99}, &outbound, &inbound), 4);
    EXPECT_EQ(outbound, 3);
    EXPECT_EQ(inbound, 1);
    EXPECT_EQ(store.Count(), 12u);
    EXPECT_EQ(window.outbound.Count("clear rows"), 0u);
    EXPECT_EQ(store.FindTransaction(7), nullptr);
    EXPECT_EQ(store.FindTransaction(1), nullptr);
    const int64_t sevens = 2 * int64_t(RequestHead(7, true, 0).RequestHead.size());
    EXPECT_EQ(store.Totals().BytesSent + store.Totals().BytesReceived,
              before.BytesSent + before.BytesReceived - firstBytes - sevens);
    EXPECT_EQ(store.Totals().EarliestStart, before.EarliestStart);
    EXPECT_EQ(store.Totals().LatestEnd, before.LatestEnd);
    // 3 is still followed; the new rows of 3 and 8 stay queued with their timer.
    EXPECT_EQ(scheduler.BodyFollowIds(), std::set<uint32_t>{3});
    EXPECT_TRUE(timers.IsRunning(MainFrameTimer::RestoreSelection));
    EXPECT_EQ(scheduler.QueuedNewCount(), 2u);
    EXPECT_TRUE(scheduler.IsTimerArmed(MainFrameTimer::FlushTransactions));

    // The last followed record: timer 7 goes; the new-row queue empties and so does timer 2.
    EXPECT_EQ(control.RemoveTransactions({3, 8}), 2);
    EXPECT_FALSE(scheduler.BodyFollowPending());
    EXPECT_FALSE(timers.IsRunning(MainFrameTimer::RestoreSelection));
    EXPECT_EQ(scheduler.QueuedNewCount(), 0u);
    EXPECT_FALSE(scheduler.IsTimerArmed(MainFrameTimer::FlushTransactions));
    EXPECT_FALSE(timers.IsRunning(MainFrameTimer::FlushTransactions));

    // Nothing to remove: nothing happens.
    log.clear();
    EXPECT_EQ(control.RemoveTransactions({}, &outbound, &inbound), 0);
    EXPECT_EQ(outbound + inbound, 0);
    EXPECT_EQ(control.RemoveTransactions({0, 0}), 0);
    EXPECT_EQ(control.RemoveTransactions({42}), 0);
    EXPECT_TRUE(log.empty());
}

TEST_F(CaptureTest, RemovalFindsItsRecordsWhateverTheStoreOrderOfTheIds) {
    // Ids out of store order: runs up and down, jumps past many ids to remove, a repeat.
    const std::vector<uint32_t> stored = {50, 51, 52, 3, 4, 90, 10, 11, 12, 13, 14, 15, 2, 91, 60, 61, 1, 70, 52};
    const std::vector<uint32_t> removed = {1, 3, 11, 12, 13, 15, 52, 60, 70, 80, 90};
    for (size_t i = 0; i < stored.size(); ++i) Add(stored[i], true, 1000 + int64_t(i));

    EXPECT_EQ(control.RemoveTransactions(removed), 11);

    std::vector<uint32_t> expected, left;
    for (uint32_t id : stored)
        if (!std::binary_search(removed.begin(), removed.end(), id)) expected.push_back(id);
    for (const auto& t : store.Transactions()) left.push_back(t->Id);
    EXPECT_EQ(left, expected);
}

TEST_F(CaptureTest, ChangedRowsStillQueuedKeepTheFlushTimer) {
    for (uint32_t id = 1; id <= 4; ++id) Add(id, true, 1000 + id);
    scheduler.FlushNewTransactions();
    store.OnResponseHeaders(ResponseHead(4, 1004, 1200, 10));
    ASSERT_EQ(scheduler.QueuedChangedCount(), 1u);
    ASSERT_TRUE(scheduler.IsTimerArmed(MainFrameTimer::FlushTransactions));

    EXPECT_EQ(control.RemoveTransactions({1}), 1);
    EXPECT_EQ(scheduler.QueuedNewCount(), 0u);
    EXPECT_EQ(scheduler.QueuedChangedCount(), 1u);
    EXPECT_TRUE(scheduler.IsTimerArmed(MainFrameTimer::FlushTransactions));

    EXPECT_EQ(control.RemoveTransactions({4}), 1);
    EXPECT_EQ(scheduler.QueuedChangedCount(), 0u);
    EXPECT_FALSE(scheduler.IsTimerArmed(MainFrameTimer::FlushTransactions));
}

TEST_F(CaptureTest, PanesHoldingRemovedRecordsLetGoBeforeTheyAreFreed) {
    for (uint32_t id = 1; id <= 6; ++id) Add(id, true, 1000 + id);
    FillGrids();
    window.paneRows = window.outbound.rows;
    for (std::vector<uint32_t> ids : {std::vector<uint32_t>{2}, std::vector<uint32_t>{1, 3, 4, 5}}) {
        ASSERT_GT(control.RemoveTransactions(ids), 0);
        EXPECT_TRUE(AllInStore(window.paneRows));
        window.paneRows = window.outbound.rows;
    }
    EXPECT_EQ(store.Count(), 1u);
}

TEST_F(CaptureTest, RemovingTheSelectionFocusesTheRowTheGridNames) {
    for (uint32_t id = 1; id <= 6; ++id) Add(id, true, 1000 + id);
    FillGrids();
    scheduler.FlushNewTransactions();
    refreshLog.clear();

    // Nothing selected: nothing happens.
    control.OnRemoveSelected();
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(store.Count(), 6u);

    window.outbound.selected = {3, 4, 3};
    window.outbound.focusAfter = 5;
    control.OnRemoveSelected();
    EXPECT_EQ(store.Count(), 4u);
    EXPECT_EQ(store.FindTransaction(3), nullptr);
    EXPECT_EQ(store.FindTransaction(4), nullptr);
    const size_t repopulated = At("out repopulate");
    EXPECT_LT(At("release panes"), repopulated);
    EXPECT_LT(repopulated, At("out focus 5"));
    EXPECT_LT(At("in repopulate"), At("out focus 5"));
    EXPECT_LT(At("out focus 5"), At("status bar"));
    EXPECT_LT(At("status bar"), At("chart panes"));
    EXPECT_TRUE(scheduler.IsTimerArmed(MainFrameTimer::RefreshPanes));
    EXPECT_TRUE(scheduler.IsTimerArmed(MainFrameTimer::RefreshCharts));

    // A focus row that went too is not focused; the inbound grid is the active one now.
    log.clear();
    window.active = SessionGrid::Inbound;
    control.OnRemoveSelected();
    EXPECT_TRUE(log.empty());
    window.active = SessionGrid::Outbound;
    window.outbound.selected = {5};
    window.outbound.focusAfter = 5;
    control.OnRemoveSelected();
    EXPECT_EQ(Count("out focus 5"), 0u);
    EXPECT_EQ(Count("status bar"), 1u);
}


// The ids of `records`, in their order.
std::vector<uint32_t> IdsOf(const std::vector<HttpTransaction*>& records) {
    std::vector<uint32_t> ids;
    for (const HttpTransaction* t : records) ids.push_back(t->Id);
    return ids;
}

// Waits until `flag` is set, at most ten seconds (a fault that waits for the
// waiting side then fails instead of hanging).
bool WaitFor(const std::atomic<bool>& flag) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!flag.load()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::yield();
    }
    return true;
}

// However a test ends, the freeing thread is let go and waited for before the
// test's locals that it reads go.
struct LetTheFreesEnd {
    std::atomic<bool>& handBack;
    TransactionStore& store;
    ~LetTheFreesEnd() {
        handBack = true;
        store.WaitForFreedRecords();
    }
};

// A removal of many records returns before they are freed: they go on a
// thread of their own while capture goes on with records that share their
// texts; a memory reading that falls due meanwhile is put off (the last one
// was under the limit), and the freed memory is handed back once, after the
// frees. The store keeps its order, the grids show the records kept.
TEST_F(CaptureTest, ConcurrencyALargeRemovalIsFreedApartWhileCaptureGoesOn) {
    const uint32_t stored = 3 * TransactionStore::kRecordsFreedOnTheirOwnThread;
    const size_t payloadsBefore = ReadBodyHeapFigures().Payloads;
    for (uint32_t id = 1; id <= stored; ++id) {
        Add(id, id % 4 != 0, 1000 + id, 10);
        store.OnResponseContent(Chunk(id, 1, "body of " + std::to_string(id), 1000 + id));
    }
    ASSERT_EQ(ReadBodyHeapFigures().Payloads, payloadsBefore + stored);
    FillGrids();
    std::vector<uint32_t> ids, keptOutbound, keptInbound, left;
    for (uint32_t id = 1; id <= stored; ++id) {
        if (id % 3 != 0) ids.push_back(id);
        else (id % 4 != 0 ? keptOutbound : keptInbound).push_back(id);
    }
    for (const auto& t : store.Transactions())
        if (t->Id % 3 == 0) left.push_back(t->Id);
    std::atomic<bool> returning = false;
    std::atomic<bool> handBack = false;
    whileReturning = [&] {
        returning = true;
        WaitFor(handBack);
    };
    const LetTheFreesEnd letGo{handBack, store};
    const int readings = probes.readings;

    ASSERT_EQ(control.RemoveTransactions(ids), static_cast<int>(ids.size()));
    EXPECT_TRUE(store.FreeingRecords());
    EXPECT_EQ(IdsOf(window.outbound.rows), keptOutbound);
    EXPECT_EQ(IdsOf(window.inbound.rows), keptInbound);
    for (uint32_t id = stored + 1; id <= stored + 200; ++id) {
        Add(id, id % 2 == 0, 1000 + id, 10);
        left.push_back(id);
    }
    EXPECT_EQ(probes.readings, readings);

    // The thread hands the memory back once every removed record is freed.
    ASSERT_TRUE(WaitFor(returning));
    EXPECT_EQ(ReadBodyHeapFigures().Payloads, payloadsBefore + stored - ids.size());
    EXPECT_TRUE(store.FreeingRecords());
    handBack = true;
    store.WaitForFreedRecords();
    EXPECT_FALSE(store.FreeingRecords());
    EXPECT_EQ(probes.returns, 1);
    // The next event reads the memory afresh.
    Add(stored + 201, true, 1000 + stored + 201, 10);
    left.push_back(stored + 201);
    EXPECT_EQ(probes.readings, readings + 1);

    std::vector<uint32_t> inStore;
    for (const auto& t : store.Transactions()) inStore.push_back(t->Id);
    EXPECT_EQ(inStore, left);
    for (uint32_t id : {3u, stored, stored + 1, stored + 201}) EXPECT_NE(store.FindTransaction(id), nullptr) << id;
    for (uint32_t id : {1u, 2u, stored - 1}) EXPECT_EQ(store.FindTransaction(id), nullptr) << id;
}

// The guard stopped capture; the user removes many records and starts
// capture again: the start reads the memory only once those records are
// freed and their memory handed back, so the memory they held does not keep
// capture stopped.
TEST_F(CaptureTest, ConcurrencyTheStartAfterALargeRemovalReadsTheMemoryOnceItIsFreed) {
    const uint32_t stored = 2 * TransactionStore::kRecordsFreedOnTheirOwnThread;
    for (uint32_t id = 1; id <= stored; ++id) Add(id, true, 1000 + id);
    overLimitAtReading = probes.readings + 1;
    Add(stored + 1, true, 1000 + stored + 1);
    ASSERT_TRUE(store.IsCaptureStopped());
    probes.privateBytes = kMemoryLimitBytes + 1;
    std::atomic<bool> handBack = false;
    // Until the frees are held up no longer, the memory reads over the limit.
    whileReturning = [&] {
        WaitFor(handBack);
        probes.privateBytes = kMemoryLimitBytes / 2;
    };
    const LetTheFreesEnd letGo{handBack, store};
    std::vector<uint32_t> ids;
    for (uint32_t id = 1; id <= stored; ++id) ids.push_back(id);
    ASSERT_EQ(control.RemoveTransactions(ids), static_cast<int>(stored));
    std::thread releaser([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        handBack = true;
    });

    control.OnToggleCapture();

    EXPECT_FALSE(store.FreeingRecords());
    EXPECT_FALSE(store.IsCaptureStopped());
    EXPECT_EQ(probes.returns, 1);
    releaser.join();
}

}  // namespace
}  // namespace capturetest

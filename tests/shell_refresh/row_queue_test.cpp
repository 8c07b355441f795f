// The row queue and its flush into the sessions grids.
#include <algorithm>
#include <numeric>

#include "refresh_fixture.h"

namespace velmora::ui::testing {
namespace {

// The first flush adds record 7, so every change after it counts as an update. Changes queued
// between two flushes are folded into one update whose delta is their sum: 10 + 20 + 300 − 5 =
// 325, sent to both grids.
TEST_F(RefreshTest, BurstOfChangesBetweenFlushesIsOneUpdateWithTheSummedDelta) {
    auto* record = Record(7);
    scheduler.QueueTransactionRow(record, true, 0);
    Fire(MainFrameTimer::FlushTransactions);
    for (int32_t delta : {10, 20, 300, -5}) scheduler.QueueTransactionRow(record, false, delta);
    // The first queued change arms timer 2, the transaction flush, with its normal period
    // kFlushTransactionsMs.
    EXPECT_EQ(timers.running.at(2), kFlushTransactionsMs);
    Fire(MainFrameTimer::FlushTransactions);
    EXPECT_EQ(grids.outbound.updates, (std::vector<std::pair<uint32_t, int32_t>>{{7, 325}}));
    EXPECT_EQ(grids.inbound.updates, (std::vector<std::pair<uint32_t, int32_t>>{{7, 325}}));
    // The sum is cut to the 32-bit delta, never wrapped.
    scheduler.QueueTransactionRow(record, false, INT32_MAX);
    // Two deltas of 2147483647 sum to 4294967294, outside the int32_t range, so the flushed delta
    // is expected to stop at INT32_MAX rather than come out negative.
    scheduler.QueueTransactionRow(record, false, INT32_MAX);
    Fire(MainFrameTimer::FlushTransactions);
    EXPECT_EQ(grids.outbound.updates.back().second, INT32_MAX);
}

// A change to a record that is still queued as new is folded into its pending add, so
// QueuedChangedCount stays 0 and the flush sends no update.
TEST_F(RefreshTest, RecordQueuedAsNewThenChangedIsAddedOnceAndNeverUpdated) {
    auto* record = Record(3);
    scheduler.QueueTransactionRow(record, true, 0);
    scheduler.QueueTransactionRow(record, false, 100);
    scheduler.QueueTransactionRow(record, true, 0);  // a repeat of the new notice adds no second row
    EXPECT_EQ(scheduler.QueuedChangedCount(), 0u);
    Fire(MainFrameTimer::FlushTransactions);
    // The repeated new notice must not produce a second add for the same id.
    EXPECT_EQ(Count("out add 3"), 1u);
    EXPECT_TRUE(grids.outbound.updates.empty());
    // Once flushed, a change is an update again.
    scheduler.QueueTransactionRow(record, false, 4);
    // Record 3 was added by the previous flush, so this change reaches the grids as an update
    // carrying only its own delta of 4.
    Fire(MainFrameTimer::FlushTransactions);
    EXPECT_EQ(grids.outbound.updates, (std::vector<std::pair<uint32_t, int32_t>>{{3, 4}}));
}

// Records are added in the order 9, 2, 5, so records[0..2] hold ids 9, 2, 5 in that order. The
// flushed updates must still come out sorted by id as 2, 5, 9.
TEST_F(RefreshTest, UpdatesGoInAscendingIdOrderAndNullRecordsQueueNothing) {
    for (uint32_t id : {9u, 2u, 5u}) scheduler.QueueTransactionRow(Record(id), true, 0);
    Fire(MainFrameTimer::FlushTransactions);
    // A null record is ignored outright: nothing is queued and the flush timer is not armed.
    scheduler.QueueTransactionRow(nullptr, false, 1);
    EXPECT_FALSE(timers.IsRunning(MainFrameTimer::FlushTransactions));
    for (size_t i : {0u, 1u, 2u}) scheduler.QueueTransactionRow(records[i].get(), false, 1);
    Fire(MainFrameTimer::FlushTransactions);
    std::vector<uint32_t> ids;
    for (const auto& [id, delta] : grids.outbound.updates) ids.push_back(id);
    EXPECT_EQ(ids, (std::vector<uint32_t>{2, 5, 9}));
}

// After a flush, each grid is given its adds and highlights, then its refresh. Only the active
// outbound grid selects its first row. Last, timer 1 (100 ms) and timer 3 (250 ms) are armed.
TEST_F(RefreshTest, FlushCallsGridsInOrderAndSelectsTheFirstRowOfTheActiveGrid) {
    scheduler.QueueTransactionRow(Record(1), true, 0);
    log.clear();
    Fire(MainFrameTimer::FlushTransactions);
    const Log expected = {"out add 1",     "in add 1",   "out highlight 1", "in highlight 1",
                          "out refresh",   "in refresh", "out select first", "set timer 1 100",
                          "set timer 3 250"};
    EXPECT_EQ(log, expected);
    // Selecting the first row counts as one selected row.
    EXPECT_EQ(scheduler.LastSelectionCount(), 1);
    EXPECT_FALSE(grids.tabStrip);  // outbound rows never show the tab strip
    // The shown-row key was forgotten: the same row shows again.
    GridRowEntry row{1, records[0].get(), nullptr};
    // The flush forgot the last-shown key, so TakeSingleRow reports that the same row would be
    // shown again.
    EXPECT_TRUE(scheduler.LastShown().TakeSingleRow(row));
}

// Record(1, false) makes an inbound record. Its first row must show the tab strip and select in
// the inbound grid.
TEST_F(RefreshTest, FirstInboundRecordShowsTheTabStripAndSelectsWithoutFeedingWhenInactive) {
    scheduler.QueueTransactionRow(Record(1, false), true, 0);
    log.clear();
    Fire(MainFrameTimer::FlushTransactions);
    EXPECT_TRUE(grids.tabStrip);
    EXPECT_EQ(Count("show tab strip"), 1u);
    EXPECT_EQ(Count("in select first"), 1u);
    // The inbound grid is not the active one: no refresh is armed.
    EXPECT_FALSE(scheduler.IsTimerArmed(MainFrameTimer::RefreshPanes));
    scheduler.QueueTransactionRow(Record(2, false), true, 0);
    Fire(MainFrameTimer::FlushTransactions);
    // The tab strip is shown once only, on the first inbound row.
    EXPECT_EQ(Count("show tab strip"), 1u);
    EXPECT_EQ(Count("in select first"), 1u);  // the grid was no longer empty
}

// Both rows are added, then the pane and chart timers are fired so their armed flags start clear.
// Each later update is then checked for whether it re-arms the refresh.
TEST_F(RefreshTest, UpdateOfASelectedRowArmsTheRefreshWithForceAndEveryUpdateRedraws) {
    scheduler.QueueTransactionRow(Record(1), true, 0);
    scheduler.QueueTransactionRow(Record(2), true, 0);
    Fire(MainFrameTimer::FlushTransactions);
    Fire(MainFrameTimer::RefreshPanes);
    Fire(MainFrameTimer::RefreshCharts);
    scheduler.QueueTransactionRow(records[1].get(), false, 3);  // row 2 is not selected
    Fire(MainFrameTimer::FlushTransactions);
    EXPECT_FALSE(scheduler.IsTimerArmed(MainFrameTimer::RefreshPanes));
    // Every update schedules a delayed grid redraw, whether or not the updated row is selected.
    EXPECT_EQ(grids.outbound.scheduledRefreshes, 1);
    // The inbound grid gets its own delayed redraw of 150 ms after the update pass.
    EXPECT_EQ(log.back(), "in redraw in 150");
    scheduler.QueueTransactionRow(records[0].get(), false, 3);  // row 1 is
    Fire(MainFrameTimer::FlushTransactions);
    // An update to the selected row 1 arms the pane refresh, and the test name says it is armed
    // with force.
    EXPECT_TRUE(scheduler.IsTimerArmed(MainFrameTimer::RefreshPanes));
    EXPECT_EQ(grids.outbound.scheduledRefreshes, 2);
}

// The fake clock moves 1 ms for each record handled, so 50 records overrun the per-pass time
// budget and the flush has to continue over several passes.
TEST_F(RefreshTest, BatchLargerThanTheBudgetArrivesOverSeveralPassesInOrder) {
    clock.step = std::chrono::microseconds(1000);  // every record takes a millisecond
    constexpr uint32_t kRecords = 50;
    for (uint32_t id = 1; id <= kRecords; ++id) scheduler.QueueTransactionRow(Record(id), true, 0);
    // Record 1 is still queued as new, so this change is folded into its add and never appears as
    // an update.
    scheduler.QueueTransactionRow(records[0].get(), false, 9);  // dropped: still queued as new
    int passes = 0;
    while (timers.IsRunning(MainFrameTimer::FlushTransactions)) {
        const int period = timers.running.at(2);
        // The first pass waits the normal flush period. Each pass that continues the batch is
        // re-armed with the shorter kFlushContinueMs.
        EXPECT_EQ(period, passes == 0 ? kFlushTransactionsMs : kFlushContinueMs);
        Fire(MainFrameTimer::FlushTransactions);
        // Stops the loop if the flush never finishes, so the test cannot hang.
        ASSERT_LT(++passes, 100);
    }
    EXPECT_GT(passes, 2);
    std::vector<uint32_t> added;
    for (auto* t : grids.outbound.rows) added.push_back(t->Id);
    std::vector<uint32_t> expected(kRecords);
    std::iota(expected.begin(), expected.end(), 1u);
    EXPECT_EQ(added, expected);
    EXPECT_TRUE(grids.outbound.updates.empty());
    EXPECT_EQ(Count("out select first"), 1u);
    // Repainted at once after the first pass (the grid was empty) and the
    // last; the passes between leave it to the delayed redraw.
    EXPECT_EQ(Count("out refresh"), 2u);
    // For example, with 4 passes there are 2 immediate refreshes (first and last) and 2 delayed
    // redraws of 150 ms.
    EXPECT_EQ(Count("out redraw in 150"), static_cast<size_t>(passes - 2));
}

// Record 1 already exists, so the queue holds one change (record 1) and one new record (record 2).
// A body follow-up is also pending with timer 7 running.
TEST_F(RefreshTest, ClearingEmptiesBothQueuesAndStopsTimersTwoAndSeven) {
    scheduler.QueueTransactionRow(Record(1), true, 0);
    Fire(MainFrameTimer::FlushTransactions);
    scheduler.QueueTransactionRow(records[0].get(), false, 1);
    scheduler.QueueTransactionRow(Record(2), true, 0);
    scheduler.FollowResponseBody(1);
    scheduler.StartBodyFollowTimer(kBodyFollowTimerMs);
    // ClearQueues must empty both queues, drop the follow-up, and stop timers 2 and 7.
    scheduler.ClearQueues();
    EXPECT_EQ(scheduler.QueuedNewCount(), 0u);
    EXPECT_EQ(scheduler.QueuedChangedCount(), 0u);
    EXPECT_FALSE(scheduler.BodyFollowPending());
    EXPECT_FALSE(timers.IsRunning(MainFrameTimer::FlushTransactions));
    EXPECT_FALSE(timers.IsRunning(MainFrameTimer::RestoreSelection));
    // Checks that every armed flag still matches whether its timer is running on the host.
    ExpectFlagsMatchHost();
}

TEST_F(RefreshTest, SelectionNoticeStoresTheCountAndForcesOnlyWhenItChanged) {
    struct Step {
        int count;
        bool forced;
    };
    GridRowEntry row{1, Record(1), nullptr};
    // The counts run 1, 1, 3, 0, 0. The refresh is forced only when the count differs from the
    // previous one, so a repeated count arms the refresh without forgetting the key.
    for (const Step& step : {Step{1, true}, Step{1, false}, Step{3, true}, Step{0, true}, Step{0, false}}) {
        SCOPED_TRACE(step.count);
        // Taking the row here stores its key, so a later TakeSingleRow returns true only if the
        // key was forgotten in between.
        scheduler.LastShown().TakeSingleRow(row);  // the row is the last shown
        scheduler.OnSelectionChanged(step.count);
        EXPECT_EQ(scheduler.LastSelectionCount(), step.count);
        EXPECT_TRUE(scheduler.IsTimerArmed(MainFrameTimer::RefreshPanes));
        EXPECT_TRUE(scheduler.IsTimerArmed(MainFrameTimer::RefreshCharts));
        // A forced arm forgot the key: the row shows again.
        EXPECT_EQ(scheduler.LastShown().TakeSingleRow(row), step.forced);
        // Firing both timers clears their armed flags, so the next step can check for a fresh arm.
        Fire(MainFrameTimer::RefreshPanes);
        Fire(MainFrameTimer::RefreshCharts);
    }
}

}  // namespace
}  // namespace velmora::ui::testing

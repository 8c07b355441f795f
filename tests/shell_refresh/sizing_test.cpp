// The pause while a docking sash is dragged: the reader stops draining, the
// timers note their work, and everything owed runs once afterwards.
#include "refresh_fixture.h"

namespace velmora::ui::testing {
namespace {

// A second EnterSizing or ExitSizing changes nothing: the reader is paused once, resumed once, and
// the layout is redone once on exit.
TEST_F(RefreshTest, EnterAndExitAreIdempotentAndPauseAndResumeTheReader) {
    scheduler.EnterSizing();
    scheduler.EnterSizing();
    EXPECT_TRUE(scheduler.IsSizing());
    EXPECT_TRUE(drain.paused);
    scheduler.ExitSizing();
    scheduler.ExitSizing();
    EXPECT_FALSE(scheduler.IsSizing());
    EXPECT_EQ(Count("pause drain"), 1u);
    EXPECT_EQ(Count("resume drain and post"), 1u);
    EXPECT_EQ(Count("relayout"), 1u);
}

// A long load's hold on live traffic pauses the reader as sizing does; the
// two nest, and the reader resumes once neither holds it.
TEST_F(RefreshTest, LiveTrafficHoldsNestWithSizing) {
    // Two holds plus a drag: ending the drag alone must leave the reader paused.
    scheduler.HoldLiveTraffic();
    scheduler.HoldLiveTraffic();
    scheduler.EnterSizing();
    scheduler.ExitSizing();
    EXPECT_TRUE(drain.paused);
    scheduler.ReleaseLiveTraffic();
    // One hold is still outstanding, so the reader stays paused.
    EXPECT_TRUE(drain.paused);
    scheduler.EnterSizing();
    // The second hold is released, but the drag now holds the reader.
    scheduler.ReleaseLiveTraffic();
    EXPECT_TRUE(drain.paused);
    EXPECT_EQ(Count("resume drain and post"), 0u);
    // The last holder lets go, and the reader resumes and posts.
    scheduler.ExitSizing();
    EXPECT_FALSE(drain.paused);
    scheduler.ReleaseLiveTraffic();  // one release too many changes nothing
    EXPECT_FALSE(drain.paused);
    // Through all this the reader was paused once and resumed once, because only the first holder
    // pauses it and only the last one resumes it.
    EXPECT_EQ(Count("pause drain"), 1u);
    EXPECT_EQ(Count("resume drain and post"), 1u);
}

// Each case arms some timers before the drag and says which work the drag must record as owed: a
// refresh, a forced refresh, or a status bar update.
TEST_F(RefreshTest, StoppedTimersOweTheirWork) {
    struct Case {
        const char* name;
        std::vector<MainFrameTimer> armed;
        bool bodyFollow;
        bool refresh, force, statusBar;
    };
    const Case cases[] = {
        {"nothing armed", {}, false, false, false, false},
        {"view panes", {MainFrameTimer::RefreshPanes}, false, true, false, false},
        {"charts", {MainFrameTimer::RefreshCharts}, false, true, false, false},
        {"status bar", {MainFrameTimer::StatusBar}, false, false, false, true},
        {"rows only", {MainFrameTimer::FlushTransactions}, false, false, false, false},
        {"body follow-up", {}, true, true, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Log caseLog;
        FakeTimerHost host(caseLog);
        FakeGridSet set(caseLog);
        FakeWork steps(caseLog);
        // Each case builds its own host, grids and scheduler, so earlier cases leave no timers or
        // log lines behind.
        RefreshScheduler s(host, set, steps, nullptr);
        // The scheduler is handed to the work fake.
        steps.scheduler = &s;
        for (MainFrameTimer id : c.armed) s.StartTimer(id, 10);
        if (c.bodyFollow) {
            s.FollowResponseBody(4);
            s.StartBodyFollowTimer(kBodyFollowTimerMs);
        }
        s.EnterSizing();
        // EnterSizing stops every running timer and cancels the pending refresh on both grids,
        // whatever was armed.
        EXPECT_TRUE(host.running.empty());
        EXPECT_EQ(set.outbound.cancelledRefreshes, 1);
        EXPECT_EQ(set.inbound.cancelledRefreshes, 1);
        EXPECT_EQ(s.IsDeferredRefresh(), c.refresh);
        EXPECT_EQ(s.IsDeferredRefreshForce(), c.force);
        EXPECT_EQ(s.IsDeferredStatusBar(), c.statusBar);
        caseLog.clear();
        s.ExitSizing();
        // ExitSizing runs the owed view and status bar work exactly once, and never when nothing
        // was owed.
        const size_t views = std::count(caseLog.begin(), caseLog.end(), "view panes");
        const size_t bars = std::count(caseLog.begin(), caseLog.end(), "status bar");
        EXPECT_EQ(views, c.refresh ? 1u : 0u);
        EXPECT_EQ(bars, c.statusBar ? 1u : 0u);
        // The follow-up was turned into the owed refresh, so it is no longer pending after the
        // drag.
        EXPECT_FALSE(s.BodyFollowPending());
    }
}

// Record 1 is added and the refresh timers are drained. Record 2 is then queued and the status bar
// timer armed, so the drag starts with a flush and a status update both due.
TEST_F(RefreshTest, NothingFlushesDuringADragAndTheOwedWorkRunsOnceAfterwards) {
    scheduler.QueueTransactionRow(Record(1), true, 0);
    Fire(MainFrameTimer::FlushTransactions);
    Fire(MainFrameTimer::RefreshPanes);
    Fire(MainFrameTimer::RefreshCharts);
    scheduler.QueueTransactionRow(Record(2), true, 0);
    scheduler.StartTimer(MainFrameTimer::StatusBar, kStatusBarTimerMs);
    scheduler.EnterSizing();
    log.clear();

    // Work that arrives meanwhile, and timers armed before that tick anyway.
    scheduler.QueueTransactionRow(records[0].get(), false, 10);
    // The two changes to record 1 are summed while the drag lasts, giving 10 + 5 = 15.
    scheduler.QueueTransactionRow(records[0].get(), false, 5);
    scheduler.QueueTransactionRow(Record(3), true, 0);
    scheduler.ScheduleGridRedraw();
    scheduler.SetDeferredRefresh(true);
    scheduler.SetDeferredStatusBar();
    scheduler.SetDeferredHitCounts(HitCountList::AutoResponder);
    // Timer ticks and direct flush calls during the drag must add, update and redraw nothing.
    scheduler.OnTimer(MainFrameTimer::FlushTransactions);
    scheduler.OnTimer(MainFrameTimer::RefreshPanes);
    scheduler.OnTimer(MainFrameTimer::StatusBar);
    scheduler.FlushNewTransactions();
    scheduler.FlushUpdatedTransactions();
    // The redraw scheduled during the drag is recorded as owed instead of being run.
    EXPECT_TRUE(scheduler.IsDeferredGridRedraw());
    for (const std::string& entry : log) {
        EXPECT_EQ(entry.find(" add "), std::string::npos) << entry;
        EXPECT_EQ(entry.find(" update "), std::string::npos) << entry;
        EXPECT_EQ(entry.find("redraw in"), std::string::npos) << entry;
    }
    // No timer is restarted while sizing.
    EXPECT_TRUE(timers.running.empty());

    log.clear();
    scheduler.ExitSizing();
    EXPECT_EQ(Count("out add 2"), 1u);
    EXPECT_EQ(Count("out add 3"), 1u);
    // After the drag, the two queued new records are added and the summed change arrives as a
    // single update.
    EXPECT_EQ(grids.outbound.updates, (std::vector<std::pair<uint32_t, int32_t>>{{1, 15}}));
    EXPECT_EQ(Count("view panes"), 1u);
    EXPECT_EQ(Count("chart panes"), 1u);
    EXPECT_EQ(Count("status bar"), 1u);
    // The AutoResponder hit-count list is handed over as "hits 1".
    EXPECT_EQ(Count("hits 1"), 1u);
    EXPECT_EQ(Count("out redraw in 150"), 2u);  // the update's own and the owed one
    // The reader resumes before any owed work runs.
    EXPECT_EQ(log.front(), "resume drain and post");
    EXPECT_FALSE(scheduler.IsDeferredGridRedraw());
    // Nothing is owed twice.
    log.clear();
    // The owed flags were cleared when they ran, so a second run finds nothing to do.
    scheduler.RunDeferredWork();
    EXPECT_TRUE(log.empty());
}

TEST_F(RefreshTest, GridRedrawOwedWhenDeferredWorkRunsInsideADragStaysOwed) {
    scheduler.EnterSizing();
    // A redraw asked for during the drag is not carried out by RunDeferredWork while sizing lasts;
    // it stays owed.
    scheduler.ScheduleGridRedraw();
    scheduler.RunDeferredWork();  // e.g. a message bar closed during the drag
    EXPECT_TRUE(scheduler.IsDeferredGridRedraw());
    EXPECT_EQ(grids.outbound.scheduledRefreshes, 0);
    scheduler.ExitSizing();
    EXPECT_FALSE(scheduler.IsDeferredGridRedraw());
    // The owed redraw reaches both grids once after the drag.
    EXPECT_EQ(grids.outbound.scheduledRefreshes, 1);
    EXPECT_EQ(grids.inbound.scheduledRefreshes, 1);
}

TEST_F(RefreshTest, BodyFollowUpTickingDuringADragBecomesAForcedRefresh) {
    scheduler.FollowResponseBody(8);
    scheduler.StartBodyFollowTimer(kBodyFollowTimerMs);
    scheduler.EnterSizing();
    // A timer 7 started during the pause (a slot ran before the reader stopped).
    scheduler.StartBodyFollowTimer(kBodyFollowTimerMs);
    // Timer 7 firing while sizing refreshes nothing at once. It records a forced refresh that is
    // owed until the drag ends.
    Fire(MainFrameTimer::RestoreSelection);
    EXPECT_TRUE(scheduler.IsDeferredRefresh());
    EXPECT_TRUE(scheduler.IsDeferredRefreshForce());
    GridRowEntry row{8, Record(8), nullptr};
    // Row 8 is stored as last shown before the drag ends.
    scheduler.LastShown().TakeSingleRow(row);
    scheduler.ExitSizing();
    EXPECT_EQ(Count("view panes"), 1u);
    EXPECT_TRUE(scheduler.LastShown().TakeSingleRow(row));  // forgotten by the forced refresh
    EXPECT_FALSE(scheduler.BodyFollowPending());
}

}  // namespace
}  // namespace velmora::ui::testing

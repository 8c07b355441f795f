// The main window's timers: their table, the armed flags against the running
// timers, the body follow-up (timer 7) and the start sequence (timer 6).
#include <random>

#include "refresh_fixture.h"

namespace velmora::ui::testing {
namespace {

// Rows follow kMainFrameTimers in order: timer id, period, and whether the scheduler keeps an
// armed flag for it. Timers 6 and 7 have no flag.
TEST_F(RefreshTest, TimerTableGivesIdsPeriodsAndArmedFlags) {
    struct Row {
        int id;
        int periodMs;
        bool armedFlag;
    };
    const Row expected[] = {{1, 100, true}, {2, 150, true}, {3, 250, true},
                            {4, 150, true}, {6, 300, false}, {7, 150, false}};
    ASSERT_EQ(std::size(expected), kMainFrameTimers.size());
    for (size_t i = 0; i < kMainFrameTimers.size(); ++i) {
        SCOPED_TRACE(expected[i].id);
        EXPECT_EQ(Id(kMainFrameTimers[i].id), expected[i].id);
        EXPECT_EQ(kMainFrameTimers[i].periodMs, expected[i].periodMs);
        EXPECT_EQ(kMainFrameTimers[i].hasArmedFlag, expected[i].armedFlag);
        EXPECT_EQ(scheduler.GetTimerArmedFlag(kMainFrameTimers[i].id) != nullptr, expected[i].armedFlag);
    }
    // Ids outside the table, including 0, 5, 8 and −1, have no armed flag.
    for (int other : {0, 5, 8, -1}) EXPECT_EQ(scheduler.GetTimerArmedFlag(static_cast<MainFrameTimer>(other)), nullptr);
}

// StartTimer refuses timers 6 and 7; they have their own start calls.
TEST_F(RefreshTest, TimersSixAndSevenAreNeverSetThroughStartTimer) {
    scheduler.StartTimer(MainFrameTimer::Startup, 300);
    scheduler.StartTimer(MainFrameTimer::RestoreSelection, 150);
    EXPECT_TRUE(timers.running.empty());
    scheduler.StartTimer(MainFrameTimer::StatusBar, 150);
    // A timer that is already armed keeps its first period, 150 ms.
    scheduler.StartTimer(MainFrameTimer::StatusBar, 10);  // armed: no second start
    EXPECT_EQ(timers.running, (std::map<int, int>{{4, 150}}));
}

// The fixed seed 29 makes the 5000 random steps repeat on every run. After each step the armed
// flags must still match the host's running timers.
TEST_F(RefreshTest, ArmedFlagsFollowTheRunningTimersOverRandomSequences) {
    std::mt19937 random(29);
    const MainFrameTimer ids[] = {MainFrameTimer::RefreshPanes,  MainFrameTimer::FlushTransactions,
                                  MainFrameTimer::RefreshCharts, MainFrameTimer::StatusBar,
                                  MainFrameTimer::Startup,       MainFrameTimer::RestoreSelection};
    uint32_t nextId = 1;
    for (int step = 0; step < 5000; ++step) {
        const MainFrameTimer id = ids[random() % std::size(ids)];
        switch (random() % 9) {
            case 0: scheduler.StartTimer(id, 10); break;
            case 1: scheduler.StopTimer(id); break;
            case 2:
                if (timers.IsRunning(id)) Fire(id);
                break;
            case 3: scheduler.EnterSizing(); break;
            case 4: scheduler.ExitSizing(); break;
            // Each new record gets a random direction.
            case 5: scheduler.QueueTransactionRow(Record(nextId++, random() % 2 == 0), true, 0); break;
            case 6: scheduler.QueueTransactionRow(records[random() % records.size()].get(), false, 5); break;
            case 7: scheduler.ArmRefreshTimers(random() % 2 == 0); break;
            case 8:
                // Timer 7 is started only when FollowResponseBody returns false, the same pattern
                // the other tests follow.
                if (scheduler.FollowResponseBody(nextId - 1) == false) scheduler.StartBodyFollowTimer(150);
                break;
        }
        // The fixture's record list is kept non-empty for the random index in case 6.
        if (records.empty()) Record(nextId++);
        ASSERT_NO_FATAL_FAILURE(ExpectFlagsMatchHost()) << "step " << step;
    }
    scheduler.StopAllTimers();
    EXPECT_TRUE(timers.running.empty());
    ExpectFlagsMatchHost();
}

// Record 1 is selected and taken once, so its key is stored. The unchanged row would not show
// again unless the key is forgotten.
TEST_F(RefreshTest, BodyDataOfASelectedRecordReShowsTheViewsWithForce) {
    scheduler.QueueTransactionRow(Record(1), true, 0);
    scheduler.QueueTransactionRow(Record(2), true, 0);
    Fire(MainFrameTimer::FlushTransactions);
    Fire(MainFrameTimer::RefreshPanes);
    Fire(MainFrameTimer::RefreshCharts);
    grids.outbound.Select(1);
    GridRowEntry row{1, records[0].get(), nullptr};
    ASSERT_TRUE(scheduler.LastShown().TakeSingleRow(row));

    // Another record's body: nothing re-armed, and the row is still the last shown.
    EXPECT_FALSE(scheduler.FollowResponseBody(2));
    scheduler.StartBodyFollowTimer(kBodyFollowTimerMs);
    EXPECT_TRUE(timers.IsRunning(MainFrameTimer::RestoreSelection));
    Fire(MainFrameTimer::RestoreSelection);
    EXPECT_FALSE(scheduler.IsTimerArmed(MainFrameTimer::RefreshPanes));
    EXPECT_FALSE(scheduler.BodyFollowPending());
    EXPECT_FALSE(scheduler.LastShown().TakeSingleRow(row));

    // The selected record's body: armed with force, so the unchanged row shows again.
    EXPECT_FALSE(scheduler.FollowResponseBody(1));
    EXPECT_TRUE(scheduler.FollowResponseBody(2));
    // The follow-up includes the selected record 1, so both refresh timers are armed with force
    // and the id list is emptied.
    Fire(MainFrameTimer::RestoreSelection);
    EXPECT_TRUE(scheduler.IsTimerArmed(MainFrameTimer::RefreshPanes));
    EXPECT_TRUE(scheduler.IsTimerArmed(MainFrameTimer::RefreshCharts));
    EXPECT_TRUE(scheduler.BodyFollowIds().empty());
    EXPECT_TRUE(scheduler.LastShown().TakeSingleRow(row));
}

// Cases: a first run with message bars off, a first run with message bars on, and a later run.
// Each lists the start steps in the order they must run.
TEST_F(RefreshTest, StartSequenceRunsOnceInItsOrder) {
    struct Case {
        bool firstRun;
        bool messageBars;
        Log expected;
    };
    // When messageBars is set, both the "message bars" and "capture on" steps are left out. A
    // later run only redoes the layout and checks for updates.
    const Case cases[] = {
        {true, false, {"first-run dialog", "message bars", "capture on", "start relayout", "update check"}},
        {true, true, {"first-run dialog", "capture on", "start relayout", "update check"}},
        {false, false, {"start relayout", "update check"}},
    };
    for (const Case& c : cases) {
        Log runLog;
        FakeTimerHost host(runLog);
        FakeGridSet set(runLog);
        FakeWork steps(runLog);
        steps.messageBars = c.messageBars;
        RefreshScheduler s(host, set, steps, nullptr);
        s.SetFirstRun(c.firstRun);
        s.ArmStartTimer();
        // ArmStartTimer starts only timer 6, with a period of 300 ms.
        EXPECT_EQ(host.running, (std::map<int, int>{{6, 300}}));
        runLog.clear();
        s.OnTimer(MainFrameTimer::Startup);
        // The start sequence runs once and stops timer 6, so a second tick logs nothing more.
        s.OnTimer(MainFrameTimer::Startup);  // a late second tick does nothing
        EXPECT_EQ(runLog, c.expected);
        EXPECT_TRUE(host.running.empty());
    }
}

}  // namespace
}  // namespace velmora::ui::testing

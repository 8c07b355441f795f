/*
 * Test doubles for the refresh scheduler's interfaces, each writing to one shared Log so a test
 * can check the order of calls across timers, grids, drain and work. RefreshTest builds a
 * RefreshScheduler over these fakes and a SteppingClock, then gives FakeWork a pointer back to it
 * in SetUp. Tests add sessions with Record and drive timers through Fire. They read the log with
 * Count, and ExpectFlagsMatchHost checks that the scheduler's armed flags agree with the timers
 * FakeTimerHost still holds.
 */
#pragma once
// Recording fakes of the refresh scheduler's seams: one shared log in call
// order, a timer host that keeps the running timers, grids that keep their
// rows and selection, and a clock that moves on by a fixed step per reading.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "session/http_transaction.h"
#include "shell/core/refresh_scheduler.h"

namespace velmora::ui::testing {

using Log = std::vector<std::string>;

// The grid fakes and the timer map key timers by this integer.
inline int Id(MainFrameTimer timer) { return static_cast<int>(timer); }

// Only SetTimer writes to the log. KillTimer just drops the entry, so tests see kills through
// running or IsRunning.
class FakeTimerHost : public ITimerHost {
public:
    explicit FakeTimerHost(Log& log) : log_(log) {}
    std::map<int, int> running;  // id to period
    void SetTimer(MainFrameTimer id, int ms) override {
        running[Id(id)] = ms;
        log_.push_back("set timer " + std::to_string(Id(id)) + " " + std::to_string(ms));
    }
    void KillTimer(MainFrameTimer id) override { running.erase(Id(id)); }
    bool IsRunning(MainFrameTimer id) const { return running.count(Id(id)) != 0; }

private:
    Log& log_;
};

class FakeGrid : public ISessionGridOps {
public:
    // isClient picks which sessions the grid keeps: "out" is built with 1 and "in" with 0.
    FakeGrid(Log& log, std::string name, int isClient) : log_(log), name_(std::move(name)), isClient_(isClient) {}
    std::vector<session::HttpTransaction*> rows;
    std::vector<size_t> selected;  // indexes into rows
    // Pairs of session Id and delta, one per UpdateTransaction call.
    std::vector<std::pair<uint32_t, int32_t>> updates;
    int scheduledRefreshes = 0;
    int cancelledRefreshes = 0;

    void AddTransaction(session::HttpTransaction* t) override {
        log_.push_back(name_ + " add " + std::to_string(t->Id));
        // Every add is logged, but only sessions whose IsClient matches this grid become rows.
        if (t->IsClient == isClient_) rows.push_back(t);
    }
    void UpdateTransaction(session::HttpTransaction* t, int32_t delta) override {
        log_.push_back(name_ + " update " + std::to_string(t->Id) + " " + std::to_string(delta));
        updates.emplace_back(t->Id, delta);
    }
    void ApplyHighlighting(session::HttpTransaction* t) override {
        log_.push_back(name_ + " highlight " + std::to_string(t->Id));
    }
    void RefreshIfVisible() override { log_.push_back(name_ + " refresh"); }
    void ScheduleRefresh(int ms) override {
        ++scheduledRefreshes;
        log_.push_back(name_ + " redraw in " + std::to_string(ms));
    }
    void CancelScheduledRefresh() override {
        ++cancelledRefreshes;
        log_.push_back(name_ + " cancel redraw");
    }
    int GetRowCount() const override { return static_cast<int>(rows.size()); }
    void GetSelectedTransactions(std::vector<GridRowEntry>& out) const override {
        out.clear();
        // Each selected index yields an entry with the row's Id and its pointer in both pointer
        // fields.
        for (size_t i : selected) out.push_back({rows[i]->Id, rows[i], rows[i]});
    }
    void SelectFirstRow() override {
        log_.push_back(name_ + " select first");
        selected = {0};
    }
    // Selects every row with this Id, or none if no row has it. It does not log, unlike
    // SelectFirstRow.
    void Select(uint32_t id) {
        selected.clear();
        for (size_t i = 0; i < rows.size(); ++i)
            if (rows[i]->Id == id) selected.push_back(i);
    }

private:
    Log& log_;
    std::string name_;
    int isClient_;
};

class FakeGridSet : public IGridSet {
public:
    explicit FakeGridSet(Log& log) : outbound(log, "out", 1), inbound(log, "in", 0), log_(log) {}
    FakeGrid outbound;
    FakeGrid inbound;
    // Starts on the outbound grid. Grid() maps any value other than Outbound to the inbound grid.
    std::optional<SessionGrid> active = SessionGrid::Outbound;
    bool tabStrip = false;

    ISessionGridOps* Grid(SessionGrid which) override {
        return which == SessionGrid::Outbound ? &outbound : &inbound;
    }
    std::optional<SessionGrid> ActiveGrid() const override { return active; }
    bool IsTabStripVisible() const override { return tabStrip; }
    void SetTabStripVisible(bool visible) override {
        tabStrip = visible;
        log_.push_back(visible ? "show tab strip" : "hide tab strip");
    }

private:
    Log& log_;
};

class FakeDrain : public IDrainPause {
public:
    explicit FakeDrain(Log& log) : log_(log) {}
    bool paused = false;
    void PauseDrain() override {
        paused = true;
        log_.push_back("pause drain");
    }
    void ResumeDrain() override {
        paused = false;
        log_.push_back("resume drain and post");
    }

private:
    Log& log_;
};

class FakeWork : public IRefreshWork {
public:
    explicit FakeWork(Log& log) : log_(log) {}
    // Set in RefreshTest::SetUp. It must be non-null before RelayoutAndRedraw runs.
    RefreshScheduler* scheduler = nullptr;
    bool messageBars = false;

    void RefreshViewPanes() override { log_.push_back("view panes"); }
    void RefreshChartPanes() override { log_.push_back("chart panes"); }
    void UpdateStatusBar() override { log_.push_back("status bar"); }
    void HandOverHitCounts(HitCountList list) override {
        log_.push_back("hits " + std::to_string(static_cast<int>(list)));
    }
    IStructureGrid* VisibleStructureGrid() override { return nullptr; }
    void RelayoutAndRedraw() override {
        log_.push_back("relayout");
        // Runs the scheduler's deferred work between the "relayout" and "redraw" entries, so tests
        // can check what lands in between.
        scheduler->RunDeferredWork();
        log_.push_back("redraw");
    }
    void ShowFirstRunDialog() override { log_.push_back("first-run dialog"); }
    bool HasMessageBars() const override { return messageBars; }
    // Always reports success but leaves messageBars unchanged, so HasMessageBars stays as the test
    // set it.
    bool CreateMessageBars() override {
        log_.push_back("message bars");
        return true;
    }
    void SetCaptureStopped(bool stopped) override { log_.push_back(stopped ? "capture off" : "capture on"); }
    void RelayoutForStart() override { log_.push_back("start relayout"); }
    void StartDailyUpdateCheck() override { log_.push_back("update check"); }

private:
    Log& log_;
};

// Each reading of the clock is `step` later than the one before.
struct SteppingClock {
    std::chrono::steady_clock::time_point now{};
    // A zero step freezes time. With a step of 500 µs, the readings are 500, 1000, 1500 µs past
    // the epoch.
    std::chrono::microseconds step{0};
    std::chrono::steady_clock::time_point Read() {
        now += step;
        return now;
    }
};

class RefreshTest : public ::testing::Test {
protected:
    // Members are built in declaration order. log comes first because each fake keeps a reference
    // to it, and the scheduler comes after the fakes and the clock it binds to.
    Log log;
    FakeTimerHost timers{log};
    FakeGridSet grids{log};
    FakeDrain drain{log};
    FakeWork work{log};
    SteppingClock clock;
    RefreshScheduler scheduler{timers, grids, work, &drain, [this] { return clock.Read(); }};
    // Owns the sessions, while the grids hold only raw pointers to them.
    std::vector<std::unique_ptr<session::HttpTransaction>> records;

    void SetUp() override { work.scheduler = &scheduler; }

    // outbound sets IsClient to 1, which matches the "out" grid, so the session lands in that
    // grid's rows when added.
    session::HttpTransaction* Record(uint32_t id, bool outbound = true) {
        auto record = std::make_unique<session::HttpTransaction>();
        record->Id = id;
        record->IsClient = outbound ? 1 : 0;
        records.push_back(std::move(record));
        return records.back().get();
    }
    // The timer fires: the host forgets the one-shot timer, then the handler runs.
    void Fire(MainFrameTimer id) {
        // Erasing first means a handler that re-arms the timer leaves it running in the host
        // afterwards.
        timers.running.erase(Id(id));
        scheduler.OnTimer(id);
    }
    size_t Count(const std::string& entry) const { return std::count(log.begin(), log.end(), entry); }
    // Every scheduler timer must be armed exactly when the host still runs it. The message names
    // the first timer that disagrees.
    void ExpectFlagsMatchHost() const {
        for (MainFrameTimer id : {MainFrameTimer::RefreshPanes, MainFrameTimer::FlushTransactions,
                                  MainFrameTimer::RefreshCharts, MainFrameTimer::StatusBar})
            ASSERT_EQ(scheduler.IsTimerArmed(id), timers.IsRunning(id)) << "timer " << Id(id);
    }
};

}  // namespace velmora::ui::testing

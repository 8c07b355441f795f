#pragma once
// The main window's refresh: its one-shot timers, the queue of rows that
// timer 2 flushes into the sessions grids, the body follow-up (timer 7), the
// start sequence (timer 6), and the pause while a docking sash is dragged,
// in which the reader does not drain, the timers only note their work and
// everything owed runs once at the end.
//
// It is the store's refresh seam (IStoreRefresh) and touches no window: the
// timers, the grids, the structure pane, the reader's pause and the work the
// timers start go through the seams below, which the main window implements.
// UI thread only.
#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <span>
#include <unordered_set>
#include <vector>

#include "grid/core/grid_row_entry.h"
#include "panes/core/main_ids.h"
#include "shell/core/selection_feed.h"
#include "shell/core/transaction_store.h"

namespace velmora::ui {

inline constexpr int kRefreshPanesMs = 100;
inline constexpr int kFlushTransactionsMs = 150;
inline constexpr int kRefreshChartsMs = 250;
// A flush that ran out of its time budget comes back this soon for the rest.
inline constexpr int kFlushContinueMs = 1;
inline constexpr int kGridRedrawMs = 150;
inline constexpr int kStructureRedrawMs = 350;
// The time one flush pass may take before the rest waits for the next.
inline constexpr std::chrono::microseconds kFlushBudget{8000};

// A main-window timer: its period and whether it has an armed flag (only
// those are started and stopped through StartTimer and StopTimer).
struct MainFrameTimerSpec {
    MainFrameTimer id;
    int periodMs;
    bool hasArmedFlag;
};
inline constexpr std::array<MainFrameTimerSpec, 6> kMainFrameTimers = {{
    {MainFrameTimer::RefreshPanes, kRefreshPanesMs, true},
    {MainFrameTimer::FlushTransactions, kFlushTransactionsMs, true},
    {MainFrameTimer::RefreshCharts, kRefreshChartsMs, true},
    {MainFrameTimer::StatusBar, kStatusBarTimerMs, true},
    {MainFrameTimer::Startup, kStartTimerMs, false},
    {MainFrameTimer::RestoreSelection, kBodyFollowTimerMs, false},
}};

// The window's one-shot timers by id.
class ITimerHost {
public:
    virtual void SetTimer(MainFrameTimer id, int milliseconds) = 0;
    virtual void KillTimer(MainFrameTimer id) = 0;

protected:
    ~ITimerHost() = default;
};

// One sessions grid, as the refresh drives it.
class ISessionGridOps {
public:
    // Adds the record when it belongs to the grid's direction (with the
    // capture totals); the grid ignores the others.
    virtual void AddTransaction(session::HttpTransaction* transaction) = 0;
    virtual void UpdateTransaction(session::HttpTransaction* transaction, int32_t byteDelta) = 0;
    virtual void ApplyHighlighting(session::HttpTransaction* transaction) = 0;
    virtual void RefreshIfVisible() = 0;
    virtual void ScheduleRefresh(int milliseconds) = 0;
    virtual void CancelScheduledRefresh() = 0;
    virtual int GetRowCount() const = 0;
    virtual void GetSelectedTransactions(std::vector<GridRowEntry>& out) const = 0;
    // Selects and focuses the first row in display order.
    virtual void SelectFirstRow() = 0;

protected:
    ~ISessionGridOps() = default;
};

// The two sessions grids and their tab control.
class IGridSet {
public:
    // Null when the grid could not be made.
    virtual ISessionGridOps* Grid(SessionGrid which) = 0;
    // Tab 0 the outbound grid, tab 1 the inbound grid, else none.
    virtual std::optional<SessionGrid> ActiveGrid() const = 0;
    virtual bool IsTabStripVisible() const = 0;
    virtual void SetTabStripVisible(bool visible) = 0;

protected:
    ~IGridSet() = default;
};

// The structure pane's grid while its window exists and is visible.
class IStructureGrid {
public:
    virtual void AddTransaction(session::HttpTransaction* transaction) = 0;
    virtual void UpdateTransaction(session::HttpTransaction* transaction, int32_t byteDelta) = 0;
    virtual void ScheduleRefresh(int milliseconds) = 0;
    virtual void CancelScheduledRefresh() = 0;
    virtual void RepopulateKeepTopRow() = 0;

protected:
    ~IStructureGrid() = default;
};

// The engine reader's drain pause.
class IDrainPause {
public:
    virtual void PauseDrain() = 0;
    // Also posts a drain for what queued meanwhile.
    virtual void ResumeDrain() = 0;

protected:
    ~IDrainPause() = default;
};

// The work the timers start, which the window does.
class IRefreshWork {
public:
    virtual void RefreshViewPanes() = 0;
    virtual void RefreshChartPanes() = 0;
    virtual void UpdateStatusBar() = 0;
    // Hands the list's hit counts to its rule-list pane when that pane's window exists.
    virtual void HandOverHitCounts(HitCountList list) = 0;
    // The structure pane's grid while it is shown; null otherwise.
    virtual IStructureGrid* VisibleStructureGrid() = 0;
    // Lays the client area out and redraws, running the owed work in between
    // (RunDeferredWork).
    virtual void RelayoutAndRedraw() = 0;

    // The start sequence's steps.
    virtual void ShowFirstRunDialog() = 0;
    virtual bool HasMessageBars() const = 0;
    // False when the due bar could not be made (the start timer goes on).
    virtual bool CreateMessageBars() = 0;
    virtual void SetCaptureStopped(bool stopped) = 0;
    // Recalculates the frame and command-bar layout and redraws at once.
    virtual void RelayoutForStart() = 0;
    virtual void StartDailyUpdateCheck() = 0;

protected:
    ~IRefreshWork() = default;
};

class RefreshScheduler : public IStoreRefresh {
public:
    using Clock = std::function<std::chrono::steady_clock::time_point()>;

    // `drain` may be null (no reader in queued mode).
    RefreshScheduler(ITimerHost& timers, IGridSet& grids, IRefreshWork& work, IDrainPause* drain,
                     Clock clock = [] { return std::chrono::steady_clock::now(); });
    RefreshScheduler(const RefreshScheduler&) = delete;
    RefreshScheduler& operator=(const RefreshScheduler&) = delete;

    // Window creation: whether this is the first run, for the start sequence.
    void SetFirstRun(bool firstRun) { m_firstRun = firstRun; }
    // Arms timer 6 (the start sequence, once).
    void ArmStartTimer();

    // ---- timers ----
    // The armed flag of timer 1, 2, 3 or 4; null for every other id.
    bool* GetTimerArmedFlag(MainFrameTimer id);
    bool IsTimerArmed(MainFrameTimer id) const;
    void StopTimer(MainFrameTimer id);
    // The window's timer handler.
    void OnTimer(MainFrameTimer id);
    // Window destruction: every timer killed, the armed flags cleared.
    void StopAllTimers();
    // Clearing the sessions: timers 7 and 2 killed, both queues and the
    // timer-7 set emptied (DropBodyFollow and DropRowQueues).
    void ClearQueues();
    // Timer 7 killed, its set emptied and its flags cleared.
    void DropBodyFollow();
    // Timer 2 stopped, both row queues emptied.
    void DropRowQueues();
    // Records about to be freed (`records`, in ascending address order) leave
    // both row queues, and `ids` the timer-7 set; timer 7 is killed when its
    // set empties, and timer 2 stopped when both queues are empty.
    void ForgetRecords(std::span<const session::HttpTransaction* const> records, std::span<const uint32_t> ids);

    // ---- the row queue ----
    void FlushNewTransactions();
    void FlushUpdatedTransactions();
    void PushUpdatedTransaction(session::HttpTransaction* transaction, int32_t delta);
    size_t QueuedNewCount() const { return m_newTransactions.size(); }
    size_t QueuedChangedCount() const { return m_changedTransactions.size(); }

    // ---- sizing ----
    void EnterSizing();
    void ExitSizing();
    // While held (the holds count, and nest with sizing), the engine's live
    // traffic waits in the reader's queue: a long load that lets the
    // toolkit's loop run takes no live record into its batch.
    void HoldLiveTraffic();
    void ReleaseLiveTraffic();
    void PauseForSizing();
    void RunDeferredWork();
    bool IsDeferredRefresh() const { return m_deferredRefresh; }
    bool IsDeferredRefreshForce() const { return m_deferredRefreshForce; }
    bool IsDeferredStatusBar() const { return m_deferredStatusBar; }
    bool IsDeferredGridRedraw() const { return m_deferredGridRedraw; }

    // ---- the selection feed ----
    LastShownRow& LastShown() { return lastShown_; }
    // The selection notice of the active grid: stores the count and arms
    // the refresh, with force when the count changed.
    void OnSelectionChanged(int selectedCount);
    // A flush that selected a first row also writes it.
    int LastSelectionCount() const { return m_lastSelectionCount; }

    // ---- the body follow-up ----
    bool BodyFollowPending() const { return m_bodyFollowPending; }
    const std::set<uint32_t>& BodyFollowIds() const { return m_bodyFollowIds; }
    // How many times a follow-up began (for diagnostics and tests).
    uint64_t BodyFollowArmCount() const { return m_bodyFollowArmCount; }
    bool StartDone() const { return startDone_; }

    // IStoreRefresh.
    bool IsSizing() const override { return m_sizing; }
    void SetDeferredStatusBar() override { m_deferredStatusBar = true; }
    void SetDeferredRefresh(bool force) override;
    void SetDeferredHitCounts(HitCountList list) override;
    void QueueTransactionRow(session::HttpTransaction* transaction, bool isNew, int32_t delta) override;
    void ScheduleGridRedraw() override;
    void ArmRefreshTimers(bool force) override;
    void StartTimer(MainFrameTimer timer, int milliseconds) override;
    bool FollowResponseBody(uint32_t transactionId) override;
    void StartBodyFollowTimer(int milliseconds) override;
    void ForgetLastShownRow() override { lastShown_.Forget(); }

private:
    struct ChangedRow {
        session::HttpTransaction* transaction = nullptr;
        int32_t delta = 0;
    };
    using Deadline = std::chrono::steady_clock::time_point;

    // Each returns whether it left work queued for lack of time.
    bool FlushNewTransactions(Deadline deadline);
    bool FlushUpdatedTransactions(Deadline deadline);
    void PushUpdatedTransaction(session::HttpTransaction* transaction, int32_t delta,
                                const std::vector<uint32_t>& selectedIds);
    std::vector<uint32_t> ActiveSelectionIds() const;
    void OnFlushTimer();
    void OnBodyFollowTimer();
    void RunStartSequence();
    // The body follow-up owed as a refresh (sizing).
    void NoteBodyFollowOwed();

    ITimerHost& timers_;
    IGridSet& grids_;
    IRefreshWork& work_;
    IDrainPause* drain_;
    Clock clock_;
    LastShownRow lastShown_;

    std::array<bool, 4> m_timerArmed{};
    std::vector<session::HttpTransaction*> m_newTransactions;
    // The records of m_newTransactions, for the check that drops their changes.
    std::unordered_set<const session::HttpTransaction*> queuedNew_;
    std::map<uint32_t, ChangedRow> m_changedTransactions;
    bool m_sizing = false;
    int m_liveTrafficHolds = 0;
    bool m_drainPaused = false;
    // Pauses or resumes the drain as sizing and the holds ask.
    void UpdateDrainPause();
    bool m_deferredRefresh = false;
    bool m_deferredRefreshForce = false;
    bool m_deferredStatusBar = false;
    bool m_deferredGridRedraw = false;
    bool m_deferredFilterHits = false;
    bool m_deferredAutoResponderHits = false;
    bool m_deferredModifierHits = false;
    bool m_bodyFollowPending = false;
    bool m_bodyFollowForce = false;
    std::set<uint32_t> m_bodyFollowIds;
    uint64_t m_bodyFollowArmCount = 0;
    int32_t m_lastSelectionCount = 0;
    bool m_firstRun = false;
    bool startDone_ = false;
};

}  // namespace velmora::ui

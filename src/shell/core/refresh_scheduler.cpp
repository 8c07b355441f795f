/*
 * Drives the main window's refresh through the seams it is given: four flagged one-shot timers,
 * two row queues flushed into the sessions grids, the body follow-up, the start sequence and the
 * pause while sizing. The store calls QueueTransactionRow. New records go into a vector, with an
 * address set that keeps duplicates out. Changed records go into a map keyed by transaction id,
 * where their deltas are summed. The flush timer adds new rows first and then pushes changed ones,
 * stopping at a time budget and coming back after 1 ms for the rest. While sizing, timers and
 * queue calls only set deferred flags, and RunDeferredWork does that work once, called from the
 * window's RelayoutAndRedraw after ExitSizing.
 */
#include "shell/core/refresh_scheduler.h"

#include <algorithm>

#include "session/http_transaction.h"

namespace velmora::ui {
using namespace velmora::session;

namespace {

// Only the ids from RefreshPanes to StatusBar have armed flags; an id maps to index n -
// kFirstArmedTimer of the four-slot m_timerArmed.
constexpr int kFirstArmedTimer = static_cast<int>(MainFrameTimer::RefreshPanes);
constexpr int kLastArmedTimer = static_cast<int>(MainFrameTimer::StatusBar);

bool Contains(const std::vector<uint32_t>& ids, uint32_t id) {
    return std::find(ids.begin(), ids.end(), id) != ids.end();
}

}  // namespace

// The clock is injected so the flush budget can be driven by a fake time source; `drain` may be
// null and is checked before each use.
RefreshScheduler::RefreshScheduler(ITimerHost& timers, IGridSet& grids, IRefreshWork& work, IDrainPause* drain,
                                   Clock clock)
    : timers_(timers), grids_(grids), work_(work), drain_(drain), clock_(std::move(clock)) {}

// Startup has no armed flag, so it is set directly; RunStartSequence kills it and runs its steps
// at most once.
void RefreshScheduler::ArmStartTimer() { timers_.SetTimer(MainFrameTimer::Startup, kStartTimerMs); }

// ---- timers ----

bool* RefreshScheduler::GetTimerArmedFlag(MainFrameTimer id) {
    // Example: with RefreshPanes as timer 1, StatusBar (4) maps to slot 3; Startup and
    // RestoreSelection fall outside the range and get null.
    const int n = static_cast<int>(id);
    if (n < kFirstArmedTimer || n > kLastArmedTimer) return nullptr;
    return &m_timerArmed[static_cast<size_t>(n - kFirstArmedTimer)];
}

bool RefreshScheduler::IsTimerArmed(MainFrameTimer id) const {
    // The const_cast only reuses the lookup; the flag is read, never written.
    const bool* flag = const_cast<RefreshScheduler*>(this)->GetTimerArmedFlag(id);
    return flag != nullptr && *flag;
}

void RefreshScheduler::StartTimer(MainFrameTimer id, int milliseconds) {
    bool* armed = GetTimerArmedFlag(id);
    // An armed timer is not reset, so repeated requests keep the first deadline instead of pushing
    // it back; ids without a flag are ignored here.
    if (armed == nullptr || *armed) return;
    timers_.SetTimer(id, milliseconds);
    *armed = true;
}

void RefreshScheduler::StopTimer(MainFrameTimer id) {
    bool* armed = GetTimerArmedFlag(id);
    if (armed == nullptr) return;
    timers_.KillTimer(id);
    *armed = false;
}

// Flagged timers go through StopTimer so their flags clear; the others are killed directly. The
// body follow-up state is then cleared without a second kill.
void RefreshScheduler::StopAllTimers() {
    for (const MainFrameTimerSpec& spec : kMainFrameTimers) {
        if (spec.hasArmedFlag)
            StopTimer(spec.id);
        else
            timers_.KillTimer(spec.id);
    }
    m_bodyFollowPending = m_bodyFollowForce = false;
    m_bodyFollowIds.clear();
}

void RefreshScheduler::ClearQueues() {
    DropBodyFollow();
    DropRowQueues();
}

// queuedNew_ must be emptied with m_newTransactions, or later changes to those records would be
// dropped as still queued.
void RefreshScheduler::DropRowQueues() {
    StopTimer(MainFrameTimer::FlushTransactions);
    m_newTransactions.clear();
    queuedNew_.clear();
    m_changedTransactions.clear();
}

// `records` must be sorted by address, because membership is tested with binary_search under
// std::less.
void RefreshScheduler::ForgetRecords(std::span<const HttpTransaction* const> records,
                                     std::span<const uint32_t> ids) {
    for (uint32_t id : ids) m_bodyFollowIds.erase(id);
    if (m_bodyFollowPending && m_bodyFollowIds.empty()) DropBodyFollow();

    const auto removed = [&](const HttpTransaction* t) {
        return std::binary_search(records.begin(), records.end(), t, std::less<const HttpTransaction*>());
    };
    // queuedNew_ only holds records of m_newTransactions, so it can be left alone when that queue
    // is empty.
    if (!m_newTransactions.empty()) {
        std::erase_if(m_newTransactions, removed);
        for (const HttpTransaction* t : records) queuedNew_.erase(t);
    }
    std::erase_if(m_changedTransactions, [&](const auto& entry) { return removed(entry.second.transaction); });
    // Changed rows still queued keep the timer: their flush is owed.
    if (m_newTransactions.empty() && m_changedTransactions.empty()) StopTimer(MainFrameTimer::FlushTransactions);
}

// With force, lastShown_ forgets its row before the timers are armed; already armed timers keep
// their deadlines.
void RefreshScheduler::ArmRefreshTimers(bool force) {
    if (force) lastShown_.Forget();
    StartTimer(MainFrameTimer::RefreshPanes, kRefreshPanesMs);
    StartTimer(MainFrameTimer::RefreshCharts, kRefreshChartsMs);
}

void RefreshScheduler::OnTimer(MainFrameTimer id) {
    // While sizing, a timer that fires only records its work as owed. Startup falls through and
    // runs normally.
    if (m_sizing) {
        switch (id) {
            case MainFrameTimer::RefreshPanes:
            case MainFrameTimer::RefreshCharts:
                StopTimer(id);
                m_deferredRefresh = true;
                return;
            case MainFrameTimer::FlushTransactions:
                StopTimer(id);  // the queues wait for the end of the pause
                return;
            case MainFrameTimer::StatusBar:
                StopTimer(id);
                m_deferredStatusBar = true;
                return;
            case MainFrameTimer::RestoreSelection:
                // RestoreSelection has no armed flag, so it is killed directly; a pending
                // follow-up becomes an owed refresh.
                timers_.KillTimer(id);
                NoteBodyFollowOwed();
                return;
            default: break;
        }
    }
    switch (id) {
        case MainFrameTimer::RefreshPanes:
            StopTimer(id);
            work_.RefreshViewPanes();
            work_.UpdateStatusBar();
            break;
        case MainFrameTimer::FlushTransactions:
            StopTimer(id);
            OnFlushTimer();
            break;
        case MainFrameTimer::RefreshCharts:
            StopTimer(id);
            work_.RefreshChartPanes();
            break;
        case MainFrameTimer::StatusBar:
            StopTimer(id);
            work_.UpdateStatusBar();
            break;
        case MainFrameTimer::Startup: RunStartSequence(); break;
        case MainFrameTimer::RestoreSelection: OnBodyFollowTimer(); break;
    }
}

void RefreshScheduler::OnFlushTimer() {
    // New rows take the budget first; changed rows get what is left only when the new queue
    // emptied in time.
    const Deadline deadline = clock_() + kFlushBudget;
    bool more = FlushNewTransactions(deadline);
    if (!more) more = FlushUpdatedTransactions(deadline);
    // What did not fit comes next, before new traffic gets its full period.
    if (more) StartTimer(MainFrameTimer::FlushTransactions, kFlushContinueMs);
}

void RefreshScheduler::RunStartSequence() {
    timers_.KillTimer(MainFrameTimer::Startup);
    if (startDone_) return;
    startDone_ = true;
    // First-run steps: the dialog, the message bars if none exist yet, then capture set to
    // running.
    if (m_firstRun) {
        work_.ShowFirstRunDialog();
        if (!work_.HasMessageBars()) work_.CreateMessageBars();
        work_.SetCaptureStopped(false);
    }
    work_.RelayoutForStart();
    work_.StartDailyUpdateCheck();
}

// ---- the body follow-up ----

bool RefreshScheduler::FollowResponseBody(uint32_t transactionId) {
    // Returns whether a follow-up was already pending. The arm count rises only when a new one
    // begins. Force is always set and ids accumulate. The timer itself is armed separately through
    // StartBodyFollowTimer.
    const bool wasPending = m_bodyFollowPending;
    if (!wasPending) ++m_bodyFollowArmCount;
    m_bodyFollowPending = true;
    m_bodyFollowForce = true;
    m_bodyFollowIds.insert(transactionId);
    return wasPending;
}

void RefreshScheduler::StartBodyFollowTimer(int milliseconds) {
    timers_.SetTimer(MainFrameTimer::RestoreSelection, milliseconds);
}

void RefreshScheduler::OnBodyFollowTimer() {
    if (!m_bodyFollowPending) return;
    // The ids are moved out before DropBodyFollow clears the set. A refresh is armed only if a
    // followed transaction is selected in the active grid.
    const std::set<uint32_t> ids = std::move(m_bodyFollowIds);
    const bool force = m_bodyFollowForce;
    DropBodyFollow();
    const std::vector<uint32_t> selected = ActiveSelectionIds();
    if (std::any_of(selected.begin(), selected.end(), [&](uint32_t id) { return ids.count(id) != 0; }))
        ArmRefreshTimers(force);
}

void RefreshScheduler::DropBodyFollow() {
    timers_.KillTimer(MainFrameTimer::RestoreSelection);
    m_bodyFollowPending = m_bodyFollowForce = false;
    m_bodyFollowIds.clear();
}

void RefreshScheduler::NoteBodyFollowOwed() {
    if (!m_bodyFollowPending) return;
    m_deferredRefresh = true;
    // Force is OR-ed in, so an earlier forced deferral is never weakened.
    m_deferredRefreshForce = m_deferredRefreshForce || m_bodyFollowForce;
}

// Empty when there is no active tab or its grid is null; connection rows carry no transaction and
// are skipped.
std::vector<uint32_t> RefreshScheduler::ActiveSelectionIds() const {
    std::vector<uint32_t> ids;
    const std::optional<SessionGrid> active = grids_.ActiveGrid();
    ISessionGridOps* grid = active ? grids_.Grid(*active) : nullptr;
    if (grid == nullptr) return ids;
    std::vector<GridRowEntry> rows;
    grid->GetSelectedTransactions(rows);
    for (const GridRowEntry& row : rows)
        if (!IsConnectionRow(row)) ids.push_back(row.transactionId);
    return ids;
}

// ---- the row queue ----

void RefreshScheduler::QueueTransactionRow(HttpTransaction* transaction, bool isNew, int32_t delta) {
    // A new record is appended once, whatever the number of calls; the timer start is harmless
    // when it is already armed.
    if (isNew) {
        if (transaction == nullptr) return;
        if (queuedNew_.insert(transaction).second) m_newTransactions.push_back(transaction);
        StartTimer(MainFrameTimer::FlushTransactions, kFlushTransactionsMs);
        return;
    }
    // A change to a record still queued as new is dropped: the record will be added in its current
    // state. Repeated changes share one map entry, which takes the latest pointer, and their
    // deltas are summed in 64 bits and passed through SaturatedRowDelta.
    if (transaction != nullptr && queuedNew_.count(transaction) == 0) {
        auto [entry, inserted] = m_changedTransactions.try_emplace(transaction->Id, ChangedRow{transaction, delta});
        if (!inserted) {
            entry->second.transaction = transaction;
            entry->second.delta = SaturatedRowDelta(int64_t{entry->second.delta} + delta);
        }
        if (!m_sizing) {
            StartTimer(MainFrameTimer::FlushTransactions, kFlushTransactionsMs);
            return;
        }
    }
    // While sizing, no timer starts; the grids owe a redraw instead, even for a null or dropped
    // change.
    if (m_sizing) m_deferredGridRedraw = true;
}

void RefreshScheduler::ScheduleGridRedraw() {
    if (m_sizing) {
        m_deferredGridRedraw = true;
        return;
    }
    for (SessionGrid which : {SessionGrid::Outbound, SessionGrid::Inbound})
        if (ISessionGridOps* grid = grids_.Grid(which)) grid->ScheduleRefresh(kGridRedrawMs);
    if (IStructureGrid* structure = work_.VisibleStructureGrid()) structure->ScheduleRefresh(kStructureRedrawMs);
}

void RefreshScheduler::FlushNewTransactions() { FlushNewTransactions(Deadline::max()); }

bool RefreshScheduler::FlushNewTransactions(Deadline deadline) {
    // While sizing, this returns false and leaves the queue intact for RunDeferredWork.
    if (m_sizing || m_newTransactions.empty()) return false;
    struct GridBefore {
        SessionGrid which;
        ISessionGridOps* grid;
        int rows;
    };
    std::vector<GridBefore> before;
    // Row counts before the pass decide both the redraw policy and whether a grid gets its first
    // row selected.
    for (SessionGrid which : {SessionGrid::Outbound, SessionGrid::Inbound})
        if (ISessionGridOps* grid = grids_.Grid(which)) before.push_back({which, grid, grid->GetRowCount()});
    const std::optional<SessionGrid> active = grids_.ActiveGrid();
    IStructureGrid* structure = work_.VisibleStructureGrid();

    bool anyInbound = false;
    size_t done = 0;
    while (done < m_newTransactions.size()) {
        HttpTransaction* record = m_newTransactions[done++];
        queuedNew_.erase(record);
        // Every record goes to both grids, each keeping only its own direction, and highlighting
        // runs after the structure pane has it.
        for (const GridBefore& g : before) g.grid->AddTransaction(record);
        if (structure != nullptr) structure->AddTransaction(record);
        for (const GridBefore& g : before) g.grid->ApplyHighlighting(record);
        anyInbound = anyInbound || record->IsClient == 0;
        // The deadline is checked after a record, so each pass adds at least one.
        if (clock_() >= deadline) break;
    }
    // Only the processed prefix is erased; the remainder keeps its order for the next pass.
    m_newTransactions.erase(m_newTransactions.begin(), m_newTransactions.begin() + static_cast<ptrdiff_t>(done));

    const bool more = !m_newTransactions.empty();
    if (anyInbound && !grids_.IsTabStripVisible()) grids_.SetTabStripVisible(true);
    // While rows stay queued, a grid that had rows is redrawn by its delayed
    // refresh rather than after every pass: a repaint lays out all its rows.
    // One that was empty shows its first rows at once (and selects the first).
    for (const GridBefore& g : before) {
        if (!more || g.rows == 0)
            g.grid->RefreshIfVisible();
        else
            g.grid->ScheduleRefresh(kGridRedrawMs);
    }
    bool selectedOnActive = false;
    for (const GridBefore& g : before) {
        // Only a grid that was empty, now has rows and has no selection gets its first row
        // selected.
        if (g.rows != 0 || g.grid->GetRowCount() == 0) continue;
        std::vector<GridRowEntry> selection;
        g.grid->GetSelectedTransactions(selection);
        if (!selection.empty()) continue;
        g.grid->SelectFirstRow();
        selectedOnActive = selectedOnActive || (active && *active == g.which);
    }
    if (structure != nullptr) structure->RepopulateKeepTopRow();
    if (selectedOnActive) {
        std::vector<GridRowEntry> selection;
        // selectedOnActive implies the active grid was among `before`, so Grid(*active) is
        // non-null here.
        grids_.Grid(*active)->GetSelectedTransactions(selection);
        m_lastSelectionCount = static_cast<int32_t>(selection.size());
        ArmRefreshTimers(true);
    }
    return more;
}

void RefreshScheduler::FlushUpdatedTransactions() { FlushUpdatedTransactions(Deadline::max()); }

bool RefreshScheduler::FlushUpdatedTransactions(Deadline deadline) {
    if (m_sizing || m_changedTransactions.empty()) return false;
    // The selection does not change while the pass runs.
    const std::vector<uint32_t> selected = ActiveSelectionIds();
    // The map runs in ascending transaction id. Each entry is copied and erased before it is
    // pushed, so the loop can stop at the deadline with the rest still queued.
    auto it = m_changedTransactions.begin();
    while (it != m_changedTransactions.end()) {
        const ChangedRow row = it->second;
        it = m_changedTransactions.erase(it);
        if (row.transaction != nullptr) PushUpdatedTransaction(row.transaction, row.delta, selected);
        if (clock_() >= deadline) break;
    }
    return !m_changedTransactions.empty();
}

// This overload reads the selection on every call; the flush reads it once per pass.
void RefreshScheduler::PushUpdatedTransaction(HttpTransaction* transaction, int32_t delta) {
    PushUpdatedTransaction(transaction, delta, ActiveSelectionIds());
}

void RefreshScheduler::PushUpdatedTransaction(HttpTransaction* transaction, int32_t delta,
                                              const std::vector<uint32_t>& selectedIds) {
    ISessionGridOps* outbound = grids_.Grid(SessionGrid::Outbound);
    ISessionGridOps* inbound = grids_.Grid(SessionGrid::Inbound);
    for (ISessionGridOps* grid : {outbound, inbound})
        if (grid != nullptr) grid->UpdateTransaction(transaction, delta);
    if (IStructureGrid* structure = work_.VisibleStructureGrid()) structure->UpdateTransaction(transaction, delta);
    for (ISessionGridOps* grid : {outbound, inbound})
        if (grid != nullptr) grid->ApplyHighlighting(transaction);
    // A change to a selected transaction forces the view panes to redraw even when the same row is
    // shown.
    if (Contains(selectedIds, transaction->Id)) ArmRefreshTimers(true);
    // Inside a sizing pause this only sets the deferred redraw flag.
    ScheduleGridRedraw();
}

// ---- sizing ----

void RefreshScheduler::SetDeferredRefresh(bool force) {
    // Force is sticky until RunDeferredWork consumes it, so a later unforced request never clears
    // it.
    m_deferredRefresh = true;
    if (force) m_deferredRefreshForce = true;
}

void RefreshScheduler::SetDeferredHitCounts(HitCountList list) {
    switch (list) {
        case HitCountList::HttpFilter: m_deferredFilterHits = true; break;
        case HitCountList::AutoResponder: m_deferredAutoResponderHits = true; break;
        case HitCountList::Modifier: m_deferredModifierHits = true; break;
    }
}

// The drain pauses before the timers stop, so no live record arrives between the two.
void RefreshScheduler::EnterSizing() {
    if (m_sizing) return;
    m_sizing = true;
    UpdateDrainPause();
    PauseForSizing();
}

void RefreshScheduler::HoldLiveTraffic() {
    ++m_liveTrafficHolds;
    UpdateDrainPause();
}

void RefreshScheduler::ReleaseLiveTraffic() {
    // Release never drops the count below zero, so an extra release has no effect.
    if (m_liveTrafficHolds > 0) --m_liveTrafficHolds;
    UpdateDrainPause();
}

void RefreshScheduler::UpdateDrainPause() {
    const bool pause = m_sizing || m_liveTrafficHolds > 0;
    // The drain is told only on a change of state; m_drainPaused is tracked even when no drain
    // exists.
    if (pause == m_drainPaused) return;
    m_drainPaused = pause;
    if (drain_ == nullptr) return;
    if (pause) drain_->PauseDrain();
    else drain_->ResumeDrain();
}

void RefreshScheduler::PauseForSizing() {
    // The work of the stopped timers is owed, not lost.
    if (IsTimerArmed(MainFrameTimer::RefreshPanes) || IsTimerArmed(MainFrameTimer::RefreshCharts))
        m_deferredRefresh = true;
    if (IsTimerArmed(MainFrameTimer::StatusBar)) m_deferredStatusBar = true;
    for (MainFrameTimer id : {MainFrameTimer::RefreshPanes, MainFrameTimer::FlushTransactions,
                              MainFrameTimer::RefreshCharts, MainFrameTimer::StatusBar})
        StopTimer(id);
    timers_.KillTimer(MainFrameTimer::RestoreSelection);
    NoteBodyFollowOwed();
    // Pending delayed grid redraws are cancelled too; the owed redraw flag brings them back after
    // the pause.
    for (SessionGrid which : {SessionGrid::Outbound, SessionGrid::Inbound})
        if (ISessionGridOps* grid = grids_.Grid(which)) grid->CancelScheduledRefresh();
    if (IStructureGrid* structure = work_.VisibleStructureGrid()) structure->CancelScheduledRefresh();
}

void RefreshScheduler::ExitSizing() {
    if (!m_sizing) return;
    // m_sizing is cleared before RelayoutAndRedraw, because the flushes that run inside it return
    // early while sizing.
    m_sizing = false;
    UpdateDrainPause();
    work_.RelayoutAndRedraw();
}

void RefreshScheduler::RunDeferredWork() {
    // The flushes run without a deadline here, so all queued rows land in one go.
    if (!m_newTransactions.empty()) FlushNewTransactions();
    FlushUpdatedTransactions();
    if (m_deferredGridRedraw) {
        // Cleared first: inside a pause the call sets it again, and that must stay.
        m_deferredGridRedraw = false;
        ScheduleGridRedraw();
    }
    if (m_deferredRefresh) {
        if (m_deferredRefreshForce) lastShown_.Forget();
        m_deferredRefresh = m_deferredRefreshForce = false;
        work_.RefreshViewPanes();
        work_.RefreshChartPanes();
        // The full refresh covers any pending follow-up, so that follow-up is dropped.
        DropBodyFollow();
    }
    if (m_deferredStatusBar) {
        m_deferredStatusBar = false;
        work_.UpdateStatusBar();
    }
    const std::pair<bool*, HitCountList> hits[] = {
        {&m_deferredFilterHits, HitCountList::HttpFilter},
        {&m_deferredAutoResponderHits, HitCountList::AutoResponder},
        {&m_deferredModifierHits, HitCountList::Modifier},
    };
    // Each rule list's hit counts are handed over at most once per call, and its flag is cleared
    // first.
    for (const auto& [flag, list] : hits) {
        if (!*flag) continue;
        *flag = false;
        work_.HandOverHitCounts(list);
    }
}

// ---- the selection notice ----

void RefreshScheduler::OnSelectionChanged(int selectedCount) {
    // Example: a count going from 3 to 3 arms the refresh without force, and 3 to 4 arms it with
    // force.
    const bool changed = selectedCount != m_lastSelectionCount;
    m_lastSelectionCount = selectedCount;
    ArmRefreshTimers(changed);
}

}  // namespace velmora::ui

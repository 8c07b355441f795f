/*
 * Drives the capture-session operations on the transaction store and its grids: toggling capture,
 * clearing, removing selected transactions, saving and opening session files, and importing a log
 * folder. CaptureControl works through three references: the TransactionStore that owns the
 * records, the RefreshScheduler that queues grid rows and runs timers, and the ICaptureWindow that
 * supplies the grids, panes, dialogs and progress. A load clears the sessions, then feeds each
 * item through the store's header handlers inside a BatchScope, and ArmAfterBatch restarts the
 * timers. Clearing and removal keep one order: records leave the store, the grids and panes drop
 * them, and only then are they freed.
 */
#include "shell/core/capture_control.h"

#include <algorithm>
#include <climits>
#include <filesystem>

#include "formats/session_file.h"
#include "session/engine_record_fields.h"
#include "session/http_transaction.h"
#include "shell/core/refresh_scheduler.h"
#include "shell/core/selection_feed.h"
#include "shell/core/transaction_store.h"
#include "widgets/core/string_resources.h"

namespace velmora::ui {
using namespace velmora::formats;
using namespace velmora::link;
using namespace velmora::session;

namespace {

constexpr char kSaveDialogTitle[] = "Save Sessions";
constexpr char kOpenDialogTitle[] = "Open Sessions";
constexpr char kFolderDialogTitle[] = "Select a Folder";
constexpr char kOpenProgressText[] = "Reading the session file...";
constexpr char kImportProgressTitle[] = "Import Log Folder";
constexpr char kImportProgressText[] = "Importing the log folder...";
// The status bar's message after a save, followed by the file's path.
constexpr char kSavedStatusStart[] = "Sessions saved to ";
// Asked before a save replaces a file the dialog did not ask about: one whose
// name got the default extension after the dialog closed.
constexpr char kReplaceQuestionStart[] = "A file named \"";
constexpr char kReplaceQuestionEnd[] = "\" already exists. Do you want to replace it?";
// The two capture grids that every loop here visits; the structure grid is handled separately.
constexpr SessionGrid kSessionGrids[] = {SessionGrid::Outbound, SessionGrid::Inbound};

// The larger of a saved message count and the saved list's length.
int32_t MessageCount(int32_t saved, size_t listed) {
    // A negative saved count counts as zero and the result is clamped to INT32_MAX: saved 3 with 5
    // listed gives 5, and saved -1 with 2 listed gives 2.
    const size_t larger = std::max(saved > 0 ? static_cast<size_t>(saved) : size_t{0}, listed);
    return static_cast<int32_t>(std::min<size_t>(larger, INT32_MAX));
}

}  // namespace

// Only client items with a positive send start count, and 0 means there are none: starts 0, 500
// and 200 give 200.
int64_t SmallestOutboundSendStart(const std::vector<std::unique_ptr<SessionItem>>& items) {
    int64_t smallest = 0;
    for (const auto& item : items) {
        if (item == nullptr || item->IsClient == 0) continue;
        const int64_t start = item->Timings.sendStart;
        if (start > 0 && (smallest == 0 || start < smallest)) smallest = start;
    }
    return smallest;
}

std::string WithDefaultExtension(const std::string& path, const std::string& extension) {
    const size_t name = path.find_last_of('/');
    const size_t dot = path.find_last_of('.');
    // A dot counts only inside the last path component: "/a.b/file" gains the extension, while
    // "/x/file.txt" is returned as it is.
    if (dot != std::string::npos && (name == std::string::npos || dot > name)) return path;
    return path + "." + extension;
}

void CopyReplayFields(HttpTransaction& record, const SessionItem& item) {
    // When the record and the item are one object, nothing is copied.
    if (static_cast<const SessionItem*>(&record) == &item) return;
    record.ClientId = item.ClientId;
    record.ServerId = item.ServerId;
    record.ProcessId = item.ProcessId;
    record.Comment = item.Comment;
    record.IsError = item.IsError;
    record.ConnectionId = item.ConnectionId;
    record.StreamId = item.StreamId;
    record.ProtocolVersion = item.ProtocolVersion;
    record.NegotiatedAlpn = item.NegotiatedAlpn;
    record.Request.WebSocketBytesOnWire = item.Request.WebSocketBytesOnWire;
    record.Response.WebSocketBytesOnWire = item.Response.WebSocketBytesOnWire;
    const GrpcCallFields& from = item.Grpc();
    // The message counts are recomputed through MessageCount, so a count never ends up below the
    // length of its list.
    record.UpdateGrpc([&from](GrpcCallFields& grpc) {
        grpc.RequestGrpcMessages = from.RequestGrpcMessages;
        grpc.ResponseGrpcMessages = from.ResponseGrpcMessages;
        grpc.RequestGrpcMessageCount = MessageCount(from.RequestGrpcMessageCount, from.RequestGrpcMessages.size());
        grpc.ResponseGrpcMessageCount = MessageCount(from.ResponseGrpcMessageCount, from.ResponseGrpcMessages.size());
    });
    record.IsSse = item.IsSse;
    TakeSseSummaryFields(record, item);
    record.UpdateSse([&item](SseStreamFields& sse) { sse.SseEvents = item.Sse().SseEvents; });
}

// A replayed or imported batch: the grids stop redrawing, the slots take
// every event while capture is stopped, and the totals start from the
// batch's smallest positive send start. However the batch ends, an
// exception included, the flag is cleared and every grid suspended here
// redraws again.
namespace {

// A long load's progress window lets the toolkit's loop run (the window keeps
// drawing); live traffic waits meanwhile, as it would behind a loop that does
// not run, and is not taken into the load's batch.
class LiveTrafficHold {
public:
    // Holds live traffic on construction and releases it on destruction, so an early return or an
    // exception during a load still releases it.
    explicit LiveTrafficHold(RefreshScheduler& scheduler) : scheduler_(scheduler) { scheduler_.HoldLiveTraffic(); }
    ~LiveTrafficHold() { scheduler_.ReleaseLiveTraffic(); }
    LiveTrafficHold(const LiveTrafficHold&) = delete;
    LiveTrafficHold& operator=(const LiveTrafficHold&) = delete;

private:
    RefreshScheduler& scheduler_;
};

}  // namespace

class CaptureControl::BatchScope {
public:
    // Suspends each capture grid that exists and the structure grid only while it is visible, then
    // marks the store as replaying and seeds the totals.
    BatchScope(CaptureControl& control, int64_t smallestSendStart) : control_(control) {
        for (SessionGrid which : kSessionGrids)
            if (ICaptureGrid* grid = control_.window_.CaptureGrid(which)) Suspend(grid);
        if (control_.window_.IsStructureVisible())
            if (ICaptureGrid* structure = control_.window_.StructureGrid()) Suspend(structure);
        control_.store_.SetReplaying(true);
        control_.store_.SeedCaptureTotals(smallestSendStart);
    }
    // Clears the replaying flag and resumes only the grids this scope suspended.
    ~BatchScope() {
        control_.store_.SetReplaying(false);
        for (ICaptureGrid* grid : suspended_) grid->ResumeRedraw();
    }
    BatchScope(const BatchScope&) = delete;
    BatchScope& operator=(const BatchScope&) = delete;

private:
    void Suspend(ICaptureGrid* grid) {
        // At most three grids are suspended: two capture grids and the structure grid.
        suspended_.reserve(3);
        grid->SuspendRedraw();
        suspended_.push_back(grid);
    }

    CaptureControl& control_;
    std::vector<ICaptureGrid*> suspended_;
};

CaptureControl::CaptureControl(TransactionStore& store, RefreshScheduler& scheduler, ICaptureWindow& window)
    : store_(store), scheduler_(scheduler), window_(window) {}

// Unlike BatchScope, this includes the structure grid whether or not it is visible.
std::vector<ICaptureGrid*> CaptureControl::RowGrids() {
    std::vector<ICaptureGrid*> grids;
    for (SessionGrid which : kSessionGrids)
        if (ICaptureGrid* grid = window_.CaptureGrid(which)) grids.push_back(grid);
    if (ICaptureGrid* structure = window_.StructureGrid()) grids.push_back(structure);
    return grids;
}

void CaptureControl::OnToggleCapture() {
    if (store_.IsCaptureStopped()) store_.StartCapture();
    else store_.SetCaptureStopped(true);
}

// ---- clearing ----

void CaptureControl::ClearSessions() {
    // Body follow is dropped before any record leaves the store.
    scheduler_.DropBodyFollow();
    // The records leave the store at once, so that what follows shows an
    // empty store; they are freed last, once nothing points to them.
    TransactionStore::Records records = store_.TakeAllRecords();
    store_.ResetCounters();
    for (HitCountList list : {HitCountList::HttpFilter, HitCountList::AutoResponder, HitCountList::Modifier})
        window_.HandOverHitCounts(list);
    for (SessionGrid which : kSessionGrids) {
        if (ICaptureGrid* grid = window_.CaptureGrid(which)) {
            grid->SetEmptyText(DefaultEmptyListText(which));
            grid->ClearGrid();
        }
    }
    window_.SetTabStripVisible(false);
    if (ICaptureGrid* structure = window_.StructureGrid()) structure->ClearGrid();
    window_.UpdateStatusBar();
    window_.ReleasePanes();
    // Queued rows are dropped before the records are freed, so that no queue still points at a
    // freed record.
    scheduler_.DropRowQueues();
    store_.FreeRecords(std::move(records));
}

// ---- removal ----

int CaptureControl::RemoveTransactions(const std::vector<uint32_t>& ids, int32_t* outboundCount,
                                       int32_t* inboundCount) {
    // Both counts are zeroed first, so that callers see 0 on every early return.
    if (outboundCount != nullptr) *outboundCount = 0;
    if (inboundCount != nullptr) *inboundCount = 0;
    // The ids as an ordered set: ascending, each once, without 0.
    std::vector<uint32_t> idSet;
    idSet.reserve(ids.size());
    for (uint32_t id : ids)
        if (id != 0) idSet.push_back(id);
    // Sorting and unique turn {5, 0, 3, 5} into {3, 5}.
    std::sort(idSet.begin(), idSet.end());
    idSet.erase(std::unique(idSet.begin(), idSet.end()), idSet.end());
    if (idSet.empty()) return 0;

    const size_t storeBefore = store_.Count();
    // Ids missing from the store yield no record, so removed counts only the records actually
    // found.
    TransactionStore::TakenRecords taken = store_.TakeRecords(idSet);
    const size_t removed = taken.records.size();
    if (removed == 0) return 0;
    if (outboundCount != nullptr) *outboundCount = taken.outbound;
    if (inboundCount != nullptr) *inboundCount = taken.inbound;

    std::vector<const HttpTransaction*> records;
    records.reserve(removed);
    for (const auto& record : taken.records) records.push_back(record.get());
    // The records are sorted by pointer value before they go to ForgetRecords together with the
    // sorted ids.
    std::sort(records.begin(), records.end(), std::less<const HttpTransaction*>());
    scheduler_.ForgetRecords(records, idSet);

    bool filtered = false;
    for (SessionGrid which : kSessionGrids)
        if (ICaptureGrid* grid = window_.CaptureGrid(which)) filtered = filtered || grid->HasActiveFilter();
    // Refills the grids when no filter is active and either at least kRebuildRemovedRecords went
    // or at least half of the store did: removing 5 of 10 gives 10 >= 10 and a rebuild. With a
    // filter active, rows are always removed one by one.
    const bool rebuild = !filtered && (removed >= kRebuildRemovedRecords || 2 * removed >= storeBefore);
    for (SessionGrid which : kSessionGrids)
        if (ICaptureGrid* grid = window_.CaptureGrid(which)) grid->CancelScheduledRefresh();

    if (rebuild) {
        // Queued rows are dropped because the grids are refilled from the store itself.
        scheduler_.DropRowQueues();
        std::vector<HttpTransaction*> kept;
        kept.reserve(store_.Count());
        for (const auto& record : store_.Transactions()) kept.push_back(record.get());
        for (ICaptureGrid* grid : RowGrids()) {
            grid->SuspendRedraw();
            grid->ClearAllRows();
            grid->AddTransactions(kept, store_.Totals());
            grid->ResumeRedraw();
        }
    } else {
        for (ICaptureGrid* grid : RowGrids()) {
            grid->SuspendRedraw();
            for (const auto& record : taken.records) grid->RemoveTransaction(record.get());
            grid->ResumeRedraw();
        }
    }
    // The grids dropped the rows; the panes let go before the records go.
    window_.ReleasePanes();
    // The records are freed only after the grids and panes have let go of them.
    store_.FreeRecords(std::move(taken.records));
    return static_cast<int>(removed);
}

void CaptureControl::OnRemoveSelected() {
    const std::optional<SessionGrid> active = window_.ActiveGrid();
    ICaptureGrid* grid = active ? window_.CaptureGrid(*active) : nullptr;
    if (grid == nullptr) return;
    std::vector<GridRowEntry> rows;
    grid->GetSelectedTransactions(rows);
    if (rows.empty()) return;
    uint32_t focusId = 0;
    // The focus target is asked for before the removal, while its rows still exist.
    const bool focus = grid->GetFocusAfterRemoval(focusId);

    std::vector<uint32_t> ids;
    std::set<uint32_t> seen;
    for (const GridRowEntry& row : rows)
        if (!IsConnectionRow(row) && seen.insert(row.transactionId).second) ids.push_back(row.transactionId);
    if (RemoveTransactions(ids) == 0) return;

    for (SessionGrid which : kSessionGrids)
        if (ICaptureGrid* g = window_.CaptureGrid(which)) g->RepopulateKeepSelection();
    if (window_.IsStructureVisible())
        if (ICaptureGrid* structure = window_.StructureGrid()) structure->RepopulateKeepTopRow();
    // The focus moves only when the target survived the removal.
    if (focus && store_.FindTransaction(focusId) != nullptr) grid->FocusTransaction(focusId);
    window_.UpdateStatusBar();
    scheduler_.ArmRefreshTimers(true);
    window_.RefreshChartPanes();
}

// ---- session files ----

bool CaptureControl::ConfirmDiscard() {
    // An empty store has nothing to lose, so no question is asked.
    if (store_.Count() == 0) return true;
    const ModalRequest ask =
        ProgramBoxRequest(std::string(LoadStringResource(IDS_DISCARD_SESSIONS_QUESTION)), MB_ICONQUESTION, true);
    return window_.RunModal(ask).result == IDOK;
}

bool CaptureControl::ConfirmReplace(const std::string& path) {
    std::error_code error;
    // symlink_status makes a dangling link count as an existing file; when the status cannot be
    // read, the path counts as absent and no question is asked.
    if (!std::filesystem::exists(std::filesystem::symlink_status(path, error))) return true;
    const std::string question =
        kReplaceQuestionStart + std::filesystem::path(path).filename().string() + kReplaceQuestionEnd;
    return window_.RunModal(ProgramBoxRequest(question, MB_ICONQUESTION, true)).result == IDOK;
}

void CaptureControl::ShowProgramBox(const std::string& text, unsigned icon) {
    window_.RunModal(ProgramBoxRequest(text, icon));
}

std::optional<std::string> CaptureControl::ChooseSessionFile(ModalKind kind, const char* title) {
    ModalRequest dialog;
    dialog.kind = kind;
    dialog.text = title;
    dialog.fileName = kSessionFileName;
    dialog.wildcard = kSessionFileFilter;
    ModalAnswer answer = window_.RunModal(dialog);
    // A cancelled dialog or an empty path gives no file.
    if (answer.result != IDOK || answer.path.empty()) return std::nullopt;
    return std::move(answer.path);
}

void CaptureControl::OnSaveSessions() {
    const std::optional<std::string> chosen = ChooseSessionFile(ModalKind::SaveFile, kSaveDialogTitle);
    if (!chosen) return;
    const std::string path = WithDefaultExtension(*chosen, kSessionFileExtension);
    // The question is asked only when the extension was added afterwards; otherwise the dialog
    // itself already asked about replacing.
    if (path != *chosen && !ConfirmReplace(path)) return;

    WaitCursorScope wait(window_);
    std::vector<SessionItem*> items;
    items.reserve(store_.Count());
    // The items are borrowed pointers: the store keeps ownership while the file is written.
    for (const auto& record : store_.Transactions()) items.push_back(record.get());
    std::string error;
    if (SaveSessionFile(items, path, &error)) {
        window_.ShowStatusMessage(kSavedStatusStart + path);
        return;
    }
    std::string text(LoadStringResource(IDS_SESSION_SAVE_FAILED));
    if (!error.empty()) text += "\n\n" + error;
    ShowProgramBox(text, MB_ICONERROR);
}

void CaptureControl::OnOpenSessions() {
    if (!ConfirmDiscard()) return;
    const std::optional<std::string> path = ChooseSessionFile(ModalKind::OpenFile, kOpenDialogTitle);
    if (!path) return;

    WaitCursorScope wait(window_);
    try {
        std::vector<std::unique_ptr<SessionItem>> items;
        std::string error;
        bool loaded = false;
        std::error_code sizeError;
        const uintmax_t size = std::filesystem::file_size(*path, sizeError);
        // The progress window appears only when the size is known and above the threshold; a size
        // error falls back to a plain load.
        if (!sizeError && size > kSessionProgressFileBytes) {
            ProgressRequest request;
            request.title = kOpenDialogTitle;
            request.text = kOpenProgressText;
            LiveTrafficHold hold(scheduler_);
            std::unique_ptr<ProgressDisplay> display = window_.BeginProgress(request);
            ThrottledProgress shown(*display);
            bool cancelled = false;
            loaded = LoadSessionFile(
                items, *path, &error, [&](uint64_t done, uint64_t total) { return shown.Update(done, total); },
                cancelled);
            // Cancelled: the sessions stay as they were, and nothing is said.
            if (cancelled) return;
        } else {
            loaded = LoadSessionFile(items, *path, &error);
        }
        // A file that loads but holds no session is treated as a failed load.
        if (loaded && items.empty()) {
            loaded = false;
            error = kNoSessionInFileText;
        }
        if (!loaded) {
            // The store is untouched: clearing happens inside the replay.
            ModalRequest box;
            box.kind = ModalKind::StandardBox;
            box.text = kSessionLoadFailedText;
            if (!error.empty()) box.text += "\n\n" + error;
            box.iconKind = MB_ICONERROR;
            window_.RunModal(box);
            return;
        }
        ReplaySessions(items);
    } catch (...) {
        ShowProgramBox(std::string(LoadStringResource(IDS_SESSION_LOAD_FAILED)), MB_ICONERROR);
    }
}

void CaptureControl::ReplaySessions(std::vector<std::unique_ptr<SessionItem>>& items) {
    // Capture is stopped before clearing, so live traffic cannot mix with the replayed items.
    store_.SetCaptureStopped(true);
    ClearSessions();
    {
        // The scope closes before the repopulation, so that redraw resumes and the replaying flag
        // is cleared first.
        BatchScope batch(*this, SmallestOutboundSendStart(items));
        for (std::unique_ptr<SessionItem>& item : items)
            if (item != nullptr) ReplayItem(std::move(item));
    }
    // The moved-from pointers are now null, and clearing drops them.
    items.clear();
    for (SessionGrid which : kSessionGrids)
        if (ICaptureGrid* grid = window_.CaptureGrid(which)) grid->RepopulateKeepSelection();
    if (window_.IsStructureVisible())
        if (ICaptureGrid* structure = window_.StructureGrid()) structure->RepopulateKeepTopRow();
    ArmAfterBatch();
}

void CaptureControl::ReplayItem(std::unique_ptr<SessionItem> owned) {
    const SessionItem& item = *owned;
    const size_t before = store_.Count();
    store_.OnRequestHeaders(RequestHeadRecordOf(item));
    // The rest of the item goes only into the record its own head made: when
    // the head was refused, an older record of a repeated id must not take it.
    if (store_.Count() != before + 1) return;
    // After the count check, the last record is the one this item's head created.
    HttpTransaction* record = store_.Transactions().back().get();
    // The blocks bypass the body slots: sizes, totals and queues stay.
    for (const ContentBlock& block : item.Request.Blocks) record->Request.AppendBlock(block);
    store_.OnResponseHeaders(ResponseHeadRecordOf(item));
    for (const ContentBlock& block : item.Response.Blocks) record->Response.AppendBlock(block);
    if (item.IsModified != 0) store_.OnTransactionModified(item.Id);
    if (item.IsBookmarked != 0) {
        record->IsBookmarked = item.IsBookmarked;
        // The comment is cleared here, and CopyReplayFields then sets it from the item.
        record->Comment.clear();
        for (SessionGrid which : kSessionGrids)
            if (ICaptureGrid* grid = window_.CaptureGrid(which)) grid->UpdateIconCell(record);
    }
    CopyReplayFields(*record, item);
    // The frames' wire bytes count as live capture counts them, so that a
    // removal takes out no more than was added.
    if (record->IsClient != 0) {
        // Only client records add to the totals, matching SmallestOutboundSendStart.
        TimingBlock timing = record->Timings;
        store_.UpdateCaptureTotals(true, timing, record->Request.WebSocketBytesOnWire,
                                   record->Response.WebSocketBytesOnWire);
    }
    scheduler_.QueueTransactionRow(record, false, 0);
}

void CaptureControl::ArmAfterBatch() {
    // While the window is being sized, the status bar and the refresh are deferred instead of
    // started.
    if (scheduler_.IsSizing()) {
        scheduler_.SetDeferredStatusBar();
        scheduler_.SetDeferredRefresh(true);
        return;
    }
    scheduler_.ArmRefreshTimers(false);
    scheduler_.StartTimer(MainFrameTimer::StatusBar, kStatusBarTimerMs);
}

// ---- the log-folder import ----

void CaptureControl::OnImportLogFolder() {
    ILogFolderImport* importer = window_.LogFolderImporter();
    // Without an importer, or when the user declines to discard, nothing changes.
    if (importer == nullptr || !ConfirmDiscard()) return;
    ModalRequest picker;
    picker.kind = ModalKind::FolderPicker;
    picker.text = kFolderDialogTitle;
    const ModalAnswer answer = window_.RunModal(picker);
    if (answer.result != IDOK || answer.path.empty()) return;

    WaitCursorScope wait(window_);
    try {
        ClearSessions();
        {
            // Fed like a replay: the folder loads while capture is stopped,
            // and nothing counts as captured.
            BatchScope batch(*this, importer->SmallestOutboundSendStart(answer.path));
            // The progress window appears only for folders with at least
            // kLogImportProgressTransactions transactions.
            if (importer->TransactionCount(answer.path) >= kLogImportProgressTransactions) {
                ProgressRequest request;
                request.title = kImportProgressTitle;
                request.text = kImportProgressText;
                LiveTrafficHold hold(scheduler_);
                std::unique_ptr<ProgressDisplay> display = window_.BeginProgress(request);
                ThrottledProgress shown(*display);
                importer->Import(answer.path,
                                 [&](uint64_t done, uint64_t total) { return shown.Update(done, total); });
            } else {
                importer->Import(answer.path);
            }
        }
        ArmAfterBatch();
    } catch (...) {
        ShowProgramBox(std::string(LoadStringResource(IDS_SESSION_LOAD_FAILED)), MB_ICONERROR);
    }
    // Capture ends up stopped after the import, on success and on failure alike.
    store_.SetCaptureStopped(true);
}

}  // namespace velmora::ui

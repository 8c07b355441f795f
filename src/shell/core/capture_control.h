#pragma once
// The commands that start and stop capture and change the captured
// transactions as a whole: clearing them, removing the selected ones, saving
// them to a session file, opening one (its records replayed through the
// store's event slots) and importing a log folder.
//
// It works on the store, the refresh scheduler and, through the seams below,
// on the grids, panes, dialogs and cursor of the main window. UI thread only.
#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "grid/core/grid_row_entry.h"
#include "panes/core/hit_counts.h"
#include "session/capture_totals.h"
#include "session/session_item.h"
#include "shell/core/dock_host.h"
#include "formats/read_progress.h"
#include "widgets/core/modal_seam.h"
#include "widgets/core/progress_seam.h"

namespace velmora::session {
struct HttpTransaction;
}

namespace velmora::ui {

class RefreshScheduler;
class TransactionStore;

// The session-file dialogs' defaults.
inline constexpr char kSessionFileName[] = "VelmoraSession.xml";
inline constexpr char kSessionFileExtension[] = "xml";
inline constexpr char kSessionFileFilter[] = "Velmora session files (*.xml)|*.xml|All files (*)|*";
// The standard box's text when a session file cannot be loaded (the reason follows).
inline constexpr char kSessionLoadFailedText[] = "The session file cannot be loaded.";
// The reason under it when the file's root holds no session: the sessions
// shown stay.
inline constexpr char kNoSessionInFileText[] = "The file holds no session.";
// Opening a session file larger than this shows its progress and can be
// cancelled; smaller files load before a window could be seen.
inline constexpr uint64_t kSessionProgressFileBytes = 64ull * 1024 * 1024;
// Importing a log folder of this many transactions or more shows its progress.
inline constexpr size_t kLogImportProgressTransactions = 100;
// Removing at least this many records, or at least half of the store,
// rebuilds the grids instead of removing row by row.
inline constexpr size_t kRebuildRemovedRecords = 1000;

// A grid the commands drive: a sessions grid, or the structure pane's grid.
class ICaptureGrid {
public:
    virtual void SetEmptyText(const std::string& text) = 0;
    virtual void ClearGrid() = 0;
    virtual void ClearAllRows() = 0;
    // Adds the records of the grid's direction.
    virtual void AddTransactions(const std::vector<session::HttpTransaction*>& records,
                                 const session::CaptureTotals& totals) = 0;
    virtual void RemoveTransaction(session::HttpTransaction* transaction) = 0;
    // Redrawing stops until as many resumes as suspends came.
    virtual void SuspendRedraw() = 0;
    virtual void ResumeRedraw() = 0;
    virtual void CancelScheduledRefresh() = 0;
    // A word filter or a column value filter is active.
    virtual bool HasActiveFilter() const = 0;
    virtual void RepopulateKeepSelection() = 0;
    virtual void RepopulateKeepTopRow() = 0;
    virtual void GetSelectedTransactions(std::vector<GridRowEntry>& out) const = 0;
    // The transaction to focus once the selected rows are gone; false: none.
    virtual bool GetFocusAfterRemoval(uint32_t& id) const = 0;
    // Focuses the transaction's row and scrolls it into view.
    virtual void FocusTransaction(uint32_t id) = 0;
    virtual void UpdateIconCell(session::HttpTransaction* transaction) = 0;
    // The highlighting rules' compiled patterns are dropped, and compiled
    // again from the store's rules when next needed.
    virtual void ClearHighlightingCache() = 0;
    // Colours the record's row by the highlighting rules.
    virtual void ApplyHighlighting(session::HttpTransaction* transaction) = 0;
    // Colours the rows of the list's records as ApplyHighlighting of each in
    // list order would.
    virtual void ApplyHighlightingToList(std::span<session::HttpTransaction* const> transactions) {
        for (session::HttpTransaction* transaction : transactions) ApplyHighlighting(transaction);
    }
    // The rows show the highlighting colours of the current theme.
    virtual void ShowHighlightingTheme() = 0;

protected:
    ~ICaptureGrid() = default;
};

// The log-folder import: it feeds a folder's transactions to the main
// window's event slots.
class ILogFolderImport {
public:
    // The smallest positive send start of the folder's outbound
    // transactions; 0 when there is none.
    virtual int64_t SmallestOutboundSendStart(const std::string& folder) = 0;
    // The number of transactions the folder lists (0 when none).
    virtual size_t TransactionCount(const std::string& folder) = 0;
    // `progress` (when set) hears the transactions done of the folder's, and
    // stops the import when it returns false.
    virtual void Import(const std::string& folder, const formats::ReadProgress& progress = {}) = 0;

protected:
    ~ILogFolderImport() = default;
};

// What the commands need of the main window.
class ICaptureWindow {
public:
    // Null when the grid could not be made.
    virtual ICaptureGrid* CaptureGrid(SessionGrid which) = 0;
    // Tab 0 the outbound grid, tab 1 the inbound grid, else none.
    virtual std::optional<SessionGrid> ActiveGrid() const = 0;
    // The structure pane's grid while its window exists; null otherwise.
    virtual ICaptureGrid* StructureGrid() = 0;
    virtual bool IsStructureVisible() const = 0;
    virtual void SetTabStripVisible(bool visible) = 0;
    // Hands the list's hit counts to its rule-list pane when that pane's window exists.
    virtual void HandOverHitCounts(HitCountList list) = 0;
    // Before records are freed, every pane whose window exists lets go of
    // them: shown panes are fed again from the grids, hidden ones are emptied.
    virtual void ReleasePanes() = 0;
    virtual void UpdateStatusBar() = 0;
    // A line for the status bar's message pane (what a command has done).
    virtual void ShowStatusMessage(const std::string& text) = 0;
    virtual void RefreshChartPanes() = 0;
    virtual void BeginWaitCursor() = 0;
    virtual void EndWaitCursor() = 0;
    // Shows a box or dialog owned by the main window.
    virtual ModalAnswer RunModal(const ModalRequest& request) = 0;
    // Shows the progress of a long command owned by the main window.
    virtual std::unique_ptr<ProgressDisplay> BeginProgress(const ProgressRequest& request) = 0;
    // Null while the program has no log-folder import.
    virtual ILogFolderImport* LogFolderImporter() = 0;

protected:
    ~ICaptureWindow() = default;
};

// The wait cursor while the object lives.
class WaitCursorScope {
public:
    explicit WaitCursorScope(ICaptureWindow& window) : window_(window) { window_.BeginWaitCursor(); }
    ~WaitCursorScope() { window_.EndWaitCursor(); }
    WaitCursorScope(const WaitCursorScope&) = delete;
    WaitCursorScope& operator=(const WaitCursorScope&) = delete;

private:
    ICaptureWindow& window_;
};

// The smallest positive send start of the outbound items; 0 when there is none.
int64_t SmallestOutboundSendStart(const std::vector<std::unique_ptr<session::SessionItem>>& items);
// `path` with ".<extension>" added when its file name has no extension.
std::string WithDefaultExtension(const std::string& path, const std::string& extension);
// What a replayed record takes of its saved item besides what the event
// slots carry: numbers, comment, error flag, connection facts, WebSocket
// wire counts, gRPC messages and event-stream state. Nothing when both are
// the same object.
void CopyReplayFields(session::HttpTransaction& record, const session::SessionItem& item);

class CaptureControl {
public:
    CaptureControl(TransactionStore& store, RefreshScheduler& scheduler, ICaptureWindow& window);
    CaptureControl(const CaptureControl&) = delete;
    CaptureControl& operator=(const CaptureControl&) = delete;

    void OnToggleCapture();
    // Frees every record once the grids, panes and queues let go of them.
    void ClearSessions();
    // Removes the records of `ids` (0 ignored) from the store, the queues,
    // the panes and the grids, then frees them. Returns their number; the
    // counters (each optional) receive how many were outbound and inbound.
    int RemoveTransactions(const std::vector<uint32_t>& ids, int32_t* outboundCount = nullptr,
                           int32_t* inboundCount = nullptr);
    void OnRemoveSelected();
    void OnSaveSessions();
    void OnOpenSessions();
    // Stops capture, clears the sessions and feeds the items through the
    // store's slots in order; each item is freed once replayed.
    void ReplaySessions(std::vector<std::unique_ptr<session::SessionItem>>& items);
    void OnImportLogFolder();

private:
    class BatchScope;

    // The question whether to discard the captured records; true to go on.
    bool ConfirmDiscard();
    // Whether a save may write `path`: true when nothing is there, else the
    // user's answer to the question whether to replace it.
    bool ConfirmReplace(const std::string& path);
    // The save or open dialog of a session file: the chosen path, or nothing.
    std::optional<std::string> ChooseSessionFile(ModalKind kind, const char* title);
    void ShowProgramBox(const std::string& text, unsigned icon);
    void ReplayItem(std::unique_ptr<session::SessionItem> item);
    // After a replayed or imported batch: the refresh and the status bar.
    void ArmAfterBatch();
    // The sessions grids and, when its window exists, the structure grid.
    std::vector<ICaptureGrid*> RowGrids();

    TransactionStore& store_;
    RefreshScheduler& scheduler_;
    ICaptureWindow& window_;
};

}  // namespace velmora::ui

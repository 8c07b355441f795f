/*
 * Adapts the main frame to the ICaptureWindow interface that CaptureControl drives, so the capture
 * commands reach the frame's grids, panes, status bar, dialogs and busy cursor. Three GridOps
 * objects wrap the outbound, inbound and structure grid controls, and each one forwards its calls
 * straight to its grid. Their grid pointers are taken again from the frame each time a grid is
 * asked for. Commands binds command ids to the matching CaptureControl handlers. Modal dialogs and
 * progress displays are always parented to the frame, and the session file dialogs start in, and
 * remember, the sessions folder.
 */
#include "shell/main_frame_capture.h"

#include <wx/utils.h>

#include "grid/core/grid_commands.h"
#include "grid/grid_control.h"
#include "panes/pane_base.h"
#include "shell/core/file_dialog_folders.h"
#include "shell/core/selection_feed.h"
#include "shell/main_frame.h"
#include "shell/tab_group_layer.h"
#include "widgets/toolkit_modal.h"
#include "widgets/toolkit_progress.h"

namespace velmora::ui {
using namespace velmora::session;

// control_ gets this object as its window, so every call CaptureControl makes to the window comes
// back through the overrides below.
CMainFrameCapture::CMainFrameCapture(CMainFrame& frame)
    : frame_(frame),
      ownImporter_(frame, ToolkitModalPresenter(), static_cast<wxWindow*>(&frame)),
      control_(frame.Store(), frame.Scheduler(), *this) {}

// A new map is built on each call, and its lambdas capture this, so they must not be called after
// this object is gone.
std::map<int, std::function<void()>> CMainFrameCapture::Commands() {
    return {
        {cmd::ToggleCapture, [this] { control_.OnToggleCapture(); }},
        {cmd::RemoveSelected, [this] { control_.OnRemoveSelected(); }},
        {cmd::SaveSessions, [this] { control_.OnSaveSessions(); }},
        {cmd::OpenSessions, [this] { control_.OnOpenSessions(); }},
        {cmd::ImportLogFolder, [this] { control_.OnImportLogFolder(); }},
    };
}

// ---- the sessions grids ----

void CMainFrameCapture::GridOps::SetEmptyText(const std::string& text) { grid->SetEmptyText(wxString::FromUTF8(text)); }
void CMainFrameCapture::GridOps::ClearGrid() { grid->ClearGrid(); }
void CMainFrameCapture::GridOps::ClearAllRows() { grid->ClearAllRows(); }
void CMainFrameCapture::GridOps::AddTransactions(const std::vector<HttpTransaction*>& records,
                                                 const CaptureTotals& totals) {
    grid->AddTransactions(&records, nullptr, totals);
}
void CMainFrameCapture::GridOps::RemoveTransaction(HttpTransaction* transaction) {
    grid->RemoveTransaction(transaction);
}
void CMainFrameCapture::GridOps::SuspendRedraw() { grid->BeginUpdate(); }
void CMainFrameCapture::GridOps::ResumeRedraw() { grid->EndUpdate(); }
void CMainFrameCapture::GridOps::CancelScheduledRefresh() { grid->CancelScheduledRefresh(); }
bool CMainFrameCapture::GridOps::HasActiveFilter() const {
    // A filter counts as active when either the word filter or the value filter is on.
    return grid->IsWordFilterActive() || grid->IsValueFilterActive();
}
void CMainFrameCapture::GridOps::RepopulateKeepSelection() { grid->RepopulateKeepSelection(nullptr); }
void CMainFrameCapture::GridOps::RepopulateKeepTopRow() { grid->RepopulateKeepTopRow(); }
void CMainFrameCapture::GridOps::GetSelectedTransactions(std::vector<GridRowEntry>& out) const {
    grid->GetSelectedTransactions(out);
}
bool CMainFrameCapture::GridOps::GetFocusAfterRemoval(uint32_t& id) const { return grid->GetFocusAfterRemoval(id); }
void CMainFrameCapture::GridOps::FocusTransaction(uint32_t id) {
    // Focus moves only when the grid still finds a row for the id; an id it does not know changes
    // nothing.
    if (const void* row = grid->FindRecord(id)) grid->FocusRecord(row, true);
}
void CMainFrameCapture::GridOps::UpdateIconCell(HttpTransaction* transaction) { grid->UpdateIconCell(transaction); }
void CMainFrameCapture::GridOps::ClearHighlightingCache() { grid->ClearHighlightingCache(); }
void CMainFrameCapture::GridOps::ShowHighlightingTheme() { grid->ShowHighlightingTheme(); }
void CMainFrameCapture::GridOps::ApplyHighlighting(HttpTransaction* transaction) {
    grid->ApplyHighlighting(transaction);
}
void CMainFrameCapture::GridOps::ApplyHighlightingToList(std::span<HttpTransaction* const> transactions) {
    grid->ApplyHighlightingToList(transactions);
}

// The pointer is read from the frame on every call, so a grid the frame does not have gives null
// rather than a wrapper over an old control. Any value other than Outbound selects the inbound
// grid.
ICaptureGrid* CMainFrameCapture::CaptureGrid(SessionGrid which) {
    GridOps& ops = which == SessionGrid::Outbound ? outbound_ : inbound_;
    ops.grid = which == SessionGrid::Outbound ? frame_.OutboundGrid() : frame_.InboundGrid();
    return ops.grid != nullptr ? &ops : nullptr;
}

// The result is null whenever the structure pane has no grid control.
ICaptureGrid* CMainFrameCapture::StructureGrid() {
    structure_.grid = frame_.StructureGridControl();
    return structure_.grid != nullptr ? &structure_ : nullptr;
}

bool CMainFrameCapture::IsStructureVisible() const { return frame_.IsStructurePaneShown(); }

std::optional<SessionGrid> CMainFrameCapture::ActiveGrid() const {
    const CGridControl* grid = frame_.GetActiveGrid();
    if (grid == nullptr) return std::nullopt;
    // Any active grid that is not the outbound one is reported as Inbound.
    return grid == frame_.OutboundGrid() ? SessionGrid::Outbound : SessionGrid::Inbound;
}

void CMainFrameCapture::SetTabStripVisible(bool visible) { frame_.SetTabStripVisible(visible); }

// ---- the panes and the window ----

void CMainFrameCapture::HandOverHitCounts(HitCountList list) {
    // The frame receives the list id together with the counts the store holds for that list.
    frame_.HandOverHitCounts(list, frame_.Store().HitCounts(list));
}

// The feed's release: what the panes show is taken again from the grids,
// which no longer hold the records about to go. A shown pane gets the
// selection (or, for a chart, every row) at once, even when it would
// otherwise keep what it has; a hidden one gets an empty list and is fed
// when it is shown again.
void CMainFrameCapture::ReleasePanes() {
    CTabGroupLayer* layer = frame_.DockLayer();
    // Without a dock layer nothing at all is released, not even the messages pane.
    if (layer == nullptr) return;
    const CGridControl* active = frame_.GetActiveGrid();
    const bool outbound = active == frame_.OutboundGrid();
    // This empty list is what hidden panes receive.
    const std::vector<const GridRowEntry*> none;

    frame_.ReleaseMessagesPane();
    // The pointers in selection point into selected, and the ones in rows point into all, so both
    // vectors must stay alive until the pane calls below have finished.
    const std::vector<GridRowEntry> selected = frame_.GetSelectedRows();
    std::vector<const GridRowEntry*> selection;
    for (const GridRowEntry& row : selected) selection.push_back(&row);
    LastShownRow& lastShown = frame_.Scheduler().LastShown();
    // Forgetting clears any record of a row already shown, so a later refresh treats the row as
    // new. A single selected row is recorded again straight away because it is shown here.
    lastShown.Forget();
    if (selection.size() == 1) lastShown.TakeSingleRow(*selection.front());
    frame_.UpdateMessagesPaneTitle(selection.size() == 1 ? selection.front() : nullptr);
    for (PaneId id : kSelectionFedPanes) {
        CPaneBase* pane = frame_.GetPaneById(ToInt(id));
        const wxWindow* window = layer->ContentWindow(id);
        if (pane == nullptr || window == nullptr) continue;
        if (!window->IsShownOnScreen()) pane->ShowRecords(none, outbound);
        else if (selection.size() == 1) pane->ShowRecord(selection.front(), outbound);
        else pane->ShowRecords(selection, outbound);
    }

    std::vector<GridRowEntry> all;
    // With no active grid, the visible chart panes receive an empty list.
    if (active != nullptr) active->GetAllTransactions(all);
    std::vector<const GridRowEntry*> rows;
    for (const GridRowEntry& row : all) rows.push_back(&row);
    for (PaneId id : kAllRowsChartPanes) {
        CPaneBase* pane = frame_.GetPaneById(ToInt(id));
        const wxWindow* window = layer->ContentWindow(id);
        if (pane == nullptr || window == nullptr) continue;
        pane->ShowRecords(window->IsShownOnScreen() ? rows : none, outbound);
    }
}

void CMainFrameCapture::UpdateStatusBar() { frame_.UpdateStatusBar(); }
void CMainFrameCapture::ShowStatusMessage(const std::string& text) {
    frame_.SetStatusPaneText(kStatusMessagePane, wxString::FromUTF8(text));
}
void CMainFrameCapture::RefreshChartPanes() { frame_.RefreshChartPanes(); }
// wxBeginBusyCursor calls nest, so each BeginWaitCursor needs a matching EndWaitCursor.
void CMainFrameCapture::BeginWaitCursor() { wxBeginBusyCursor(); }
void CMainFrameCapture::EndWaitCursor() { wxEndBusyCursor(); }

// The file dialogs of these commands are the session files': they start in
// the folder of the session file chosen last.
ModalAnswer CMainFrameCapture::RunModal(const ModalRequest& request) {
    // A copy is made so the caller's request stays unchanged while the parent is forced to the
    // frame.
    ModalRequest owned = request;
    owned.parent = static_cast<wxWindow*>(&frame_);
    const bool sessionFile = request.kind == ModalKind::OpenFile || request.kind == ModalKind::SaveFile;
    // The sessions folder is used only when the caller gave no folder. For example, an OpenFile
    // request with an empty folder starts in the sessions folder, while a SaveFile request that
    // names a folder keeps it.
    if (sessionFile && owned.folder.empty())
        owned.folder = FileDialogStartFolder(frame_.UserProfile(), FileDialogKind::Sessions);
    ModalAnswer answer = velmora::ui::RunModal(owned, ToolkitModalPresenter());
    // Only a confirmed dialog (IDOK) remembers the chosen path, so a cancelled dialog leaves the
    // remembered folder as it was.
    if (sessionFile && answer.result == IDOK) RememberChosenFile(frame_.UserProfile(), FileDialogKind::Sessions, answer.path);
    return answer;
}

std::unique_ptr<ProgressDisplay> CMainFrameCapture::BeginProgress(const ProgressRequest& request) {
    ProgressRequest owned = request;
    owned.parent = static_cast<wxWindow*>(&frame_);
    return velmora::ui::BeginProgress(owned, ToolkitProgressPresenter());
}

}  // namespace velmora::ui

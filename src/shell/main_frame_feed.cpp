// The selection feed: the selected rows of the active sessions grid reach the
// panes that follow them, every row reaches the charts, and the grids'
// notices arm the refresh or show a pane. When a row is shown again is the
// refresh scheduler's and the selection feed's rule (src/shell/core).
#include <wx/app.h>
#include <wx/aui/auibook.h>

#include "grid/filter_strip.h"
#include "panes/pane_base.h"
#include "platform/startup_marks.h"
#include "shell/core/docking_panes.h"
#include "shell/core/selection_feed.h"
#include "shell/main_frame.h"
#include "shell/tab_group_layer.h"
#include "views/http_view_pane.h"
#include "widgets/edit_with_icon.h"

namespace velmora::ui {
using namespace velmora::session;

// ---- the grid set ----

void CMainFrame::SessionGridOps::SelectFirstRow() {
    // All rows are collected just to take the first one; on an empty grid the focus is left as it
    // is.
    std::vector<GridRowEntry> rows;
    grid->GetAllTransactions(rows);
    if (!rows.empty()) grid->FocusRecord(rows.front().row, true);
}

void CMainFrame::SessionGridOps::RefreshIfVisible() {
    grid->RefreshIfVisible();
    // The mark is set once per grid wrapper, at the first refresh that leaves at least one row.
    // The CallAfter mark records when the event loop next runs queued calls.
    if (!firstRowsMarked_ && grid->GetRowCount() > 0) {
        firstRowsMarked_ = true;
        platform::MarkStartup("first rows listed");
        wxTheApp->CallAfter([] { platform::MarkStartup("first rows: event loop back"); });
    }
}

ISessionGridOps* CMainFrame::Grid(SessionGrid which) {
    SessionGridOps& ops = which == SessionGrid::Outbound ? outboundOps_ : inboundOps_;
    // The result is null for a grid the frame has not created.
    return ops.grid != nullptr ? &ops : nullptr;
}

std::optional<SessionGrid> CMainFrame::ActiveGrid() const {
    const CGridControl* grid = GetActiveGrid();
    if (grid == nullptr) return std::nullopt;
    return grid == outboundGrid_.get() ? SessionGrid::Outbound : SessionGrid::Inbound;
}

// ---- the selection ----

std::vector<GridRowEntry> CMainFrame::GetSelectedRows() const {
    std::vector<GridRowEntry> rows;
    // The list is empty when there is no active grid.
    if (const CGridControl* grid = GetActiveGrid()) grid->GetSelectedTransactions(rows);
    return rows;
}

HttpTransaction* CMainFrame::GetSelectedTransaction() const {
    const std::vector<GridRowEntry> rows = GetSelectedRows();
    // Only the first selected row counts; the result is null when nothing is selected or when that
    // first row is a connection row.
    if (rows.empty() || IsConnectionRow(rows.front())) return nullptr;
    return rows.front().transaction;
}

// ---- the panes ----

CPaneBase* CMainFrame::GetPaneById(int id) const {
    const std::optional<PaneId> pane = PaneIdFromInt(id);
    // The structure pane is never returned here, and an unknown id or a missing layer also gives
    // null.
    if (!pane || *pane == PaneId::Structure || layer_ == nullptr) return nullptr;
    return layer_->Content(*pane);
}

CPaneHttpView* CMainFrame::ViewPane(PaneId id) const {
    if (layer_ == nullptr || (id != PaneId::RequestView && id != PaneId::ResponseView)) return nullptr;
    // The cast gives null if the content of either view pane is not a CPaneHttpView.
    return dynamic_cast<CPaneHttpView*>(layer_->Content(id));
}

void CMainFrame::RegisterViewPanes() {
    for (PaneId id : {PaneId::RequestView, PaneId::ResponseView}) {
        const ViewSide side = id == PaneId::RequestView ? ViewSide::Request : ViewSide::Response;
        layer_->RegisterPaneContent(
            id, {[this, side] {
                     // Each view pane reads the selection on demand through the GetSelectedRows
                     // callback it is given, rather than holding a copy.
                     return std::make_unique<CPaneHttpView>(side, this, paneApplication_, [this] { return GetSelectedRows(); });
                 },
                 [this](CPaneBase&) { ArmRefreshTimers(true); }});
    }
}

void CMainFrame::RefreshViewPanes() {
    if (shutDown_ || layer_ == nullptr) return;
    const std::vector<GridRowEntry> rows = GetSelectedRows();
    const bool outbound = GetActiveGrid() == outboundGrid_.get();
    // A single row is shown again only when LastShown's TakeSingleRow accepts it. With no rows or
    // several rows, each pane decides for itself through WantsRecords.
    const bool showSingle = rows.size() == 1 && scheduler_.LastShown().TakeSingleRow(rows.front());
    UpdateMessagesPaneTitle(rows.size() == 1 ? &rows.front() : nullptr);
    const std::vector<const GridRowEntry*> pointers = EntryPointers(rows);
    for (PaneId id : kSelectionFedPanes) {
        CPaneBase* pane = GetPaneById(ToInt(id));
        wxWindow* window = layer_->ContentWindow(id);
        // Hidden panes are skipped; ShowToolPane arms the refresh timers so that a pane is fed
        // once it is shown.
        if (pane == nullptr || window == nullptr || !window->IsShownOnScreen()) continue;
        if (rows.size() != 1) {
            if (pane->WantsRecords(pointers, outbound)) pane->ShowRecords(pointers, outbound);
        } else if (showSingle) {
            pane->ShowRecord(pointers.front(), outbound);
        }
    }
}

void CMainFrame::RefreshChartPanes() {
    if (shutDown_ || layer_ == nullptr) return;
    const CGridControl* grid = GetActiveGrid();
    const bool outbound = grid == outboundGrid_.get();
    // The rows are collected lazily, only once a visible chart pane turns up, so when every chart
    // is hidden the grid is never walked.
    std::optional<std::vector<GridRowEntry>> allRows;
    std::vector<const GridRowEntry*> pointers;
    for (PaneId id : kAllRowsChartPanes) {
        CPaneBase* pane = GetPaneById(ToInt(id));
        wxWindow* window = layer_->ContentWindow(id);
        if (pane == nullptr || window == nullptr || !window->IsShownOnScreen()) continue;
        if (!allRows) {
            allRows.emplace();
            if (grid != nullptr) grid->GetAllTransactions(*allRows);
            pointers = EntryPointers(*allRows);
        }
        if (pane->WantsRecords(pointers, outbound)) pane->ShowRecords(pointers, outbound);
    }
}

void CMainFrame::UpdateMessagesPaneTitle(const GridRowEntry* row) {
    if (layer_ == nullptr) return;
    // The layer keeps the title through later docking changes, which lay
    // every caption out again.
    layer_->SetPaneTitle(PaneId::MessagesEvents, wxString::FromUTF8(GetMessagesPaneTitle(row)));
}

wxString CMainFrame::MessagesPaneTitle() const {
    // The title is an empty string when there is no layer.
    return layer_ != nullptr ? layer_->PaneTitle(PaneId::MessagesEvents) : wxString();
}

void CMainFrame::ShowToolPane(int paneId) {
    const std::optional<PaneId> pane = PaneIdFromInt(paneId);
    // Nothing happens for an unknown pane id or when the layer or the docking panes are missing.
    if (!pane || layer_ == nullptr || dockingPanes_ == nullptr) return;
    dockingPanes_->ReopenPane(paneId);
    layer_->Show(*pane);
    layer_->BringToFront(*pane);
    PostFixLeftPane();
    // Arming the refresh timers after the pane is shown lets the next refresh feed it, because
    // hidden panes are skipped.
    ArmRefreshTimers(true);
}

// ---- the grids' notices ----

CGridControl* CMainFrame::GridById(int controlId) const {
    // Only the two sessions grids have control ids here; any other id gives null, so OnGridNotify
    // skips the event.
    if (controlId == kOutboundGridId) return outboundGrid_.get();
    if (controlId == kInboundGridId) return inboundGrid_.get();
    return nullptr;
}

void CMainFrame::OnQuickFilterText(wxCommandEvent& event) {
    // Skipping the event lets other handlers still receive the text event. Usage is recorded only
    // when the event came from a grid's quick-filter search edit.
    event.Skip();
    for (const CGridControl* grid : {outboundGrid_.get(), inboundGrid_.get()}) {
        const CGridQuickFilter* strip = grid != nullptr ? grid->GetFilterStrip() : nullptr;
        if (strip != nullptr && strip->Bar() != nullptr && event.GetEventObject() == strip->Bar()->SearchEdit())
            usage_.MarkFeatureUsed(UsageFeature::QuickFilter);
    }
}

void CMainFrame::OnGridNotify(GridNotifyEvent& event) {
    CGridControl* grid = GridById(event.GetId());
    // During shutdown, or for a control that is not a sessions grid, the event is passed on
    // untouched.
    if (shutDown_ || grid == nullptr) {
        event.Skip();
        return;
    }
    switch (event.code) {
        case GridNotifyCode::SelectionChanged:
            // The cached command state depends on the selection, so it is dropped here. The
            // scheduler is then told the new number of selected rows.
            commandState_.reset();
            scheduler_.OnSelectionChanged(static_cast<int>(GetSelectedRows().size()));
            break;
        case GridNotifyCode::ItemControlClick: {
            // Clicks on any other item control leave the switch here, before the refresh timers
            // are armed.
            if (event.itemControlId != kStreamMessagesButtonId) break;
            if (const GridRowEntry* entry = grid->NotifiedRowEntry(event)) {
                if (wxWindow* window = grid->GetWindow()) {
                    // If the grid window holds the mouse capture, it releases it before taking the
                    // focus and before the messages pane is shown.
                    if (window->HasCapture()) window->ReleaseMouse();
                    window->SetFocus();
                }
                grid->FocusRecord(event.row, true);
                UpdateMessagesPaneTitle(entry);
                ShowToolPane(ToInt(PaneId::MessagesEvents));
            }
            // The timers are armed even when the click found no row entry.
            ArmRefreshTimers(false);
            break;
        }
        case GridNotifyCode::DoubleClick:
            // Only a double-click on a row opens the summary pane; a double-click on an empty area
            // does nothing.
            if (grid->NotifiedRowEntry(event) != nullptr) ShowToolPane(ToInt(PaneId::Summary));
            break;
        case GridNotifyCode::RightClick: OnGridRClick(*grid, event); break;
        case GridNotifyCode::HeaderRightClick: OnGridHeaderRClick(*grid, event); break;
        default:  // -76 and -56 are ignored
            break;
    }
}

}  // namespace velmora::ui

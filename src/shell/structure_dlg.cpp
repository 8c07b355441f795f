/*
 * Hosts the structure grid in a pane dialog: BuildControls creates the CGridStructure window, and
 * the dialog then forwards transactions, refresh scheduling and theme changes to it, keeps it
 * sized to the client area, and turns grid double-clicks into WM_SELECT_TRANSACTION messages to
 * the main window. Every forwarding method does nothing when the grid could not be made or has
 * been dropped on destruction. Becoming visible is detected on idle, which runs any refresh the
 * grid deferred and then the shown handler.
 */
#include "shell/structure_dlg.h"

#include <wx/window.h>

#include "grid/core/grid_commands.h"
#include "panes/core/main_ids.h"
#include "widgets/core/main_window_messages.h"
#include "widgets/idle_events.h"

namespace velmora::ui {
using namespace velmora::session;

CStructureDlg::CStructureDlg(wxWindow* mainWindow, IPaneApplication* application)
    : CPaneBaseDlg(kTemplateId, mainWindow, application) {}

CStructureDlg::~CStructureDlg() { grid_.reset(); }

bool CStructureDlg::BuildControls() {
    auto grid = std::make_unique<CGridStructure>();
    // The grid is kept only if its window was created; the dialog still builds and reports success
    // without it.
    if (grid->CreateGridWindow(this, this, kStructureGridId)) grid_ = std::move(grid);
    Bind(wxEVT_SIZE, &CStructureDlg::OnSize, this);
    Bind(wxEVT_GRID_NOTIFY, &CStructureDlg::OnGridNotify, this, kStructureGridId);
    AskForIdleEvents(*this);
    Bind(wxEVT_IDLE, &CStructureDlg::OnIdle, this);
    Bind(wxEVT_DESTROY, &CStructureDlg::OnDestroyWindow, this);
    OnThemeChanged();
    PlaceGrid();
    return true;
}

void CStructureDlg::OnThemeChanged() {
    UpdateThemeColors();
    if (grid_ != nullptr) grid_->ApplyTheme();
}

void CStructureDlg::PlaceGrid() {
    if (grid_ != nullptr && grid_->GetWindow() != nullptr) grid_->GetWindow()->SetSize(GetClientSize());
}

void CStructureDlg::OnSize(wxSizeEvent& event) {
    event.Skip();
    PlaceGrid();
}

void CStructureDlg::OnDestroyWindow(wxWindowDestroyEvent& event) {
    event.Skip();
    // Only the dialog's own destroy event drops the grid, so later calls through grid_ become
    // no-ops.
    if (event.GetEventObject() == this) grid_.reset();
}

bool CStructureDlg::IsPaneShown() const { return GetHandle() != nullptr && IsShownOnScreen(); }

void CStructureDlg::OnIdle(wxIdleEvent& event) {
    event.Skip();
    // The docking panes hide and show this dialog's ancestors, not the
    // dialog: its coming into view is noticed here.
    const bool shown = IsPaneShown();
    // Only the change from hidden to shown calls NoteShown; wasShown_ is refreshed every idle, so
    // hiding again rearms it.
    if (shown && !wasShown_) NoteShown();
    wasShown_ = shown;
}

void CStructureDlg::NoteShown() {
    wasShown_ = true;
    // A refresh that fell due while hidden runs now.
    if (grid_ != nullptr) grid_->RefreshIfVisible();
    if (shownHandler_) shownHandler_();
}

void CStructureDlg::ShowDirection(const std::vector<HttpTransaction*>& transactions, int direction) {
    if (grid_ != nullptr) grid_->ShowDirection(transactions, direction);
}

void CStructureDlg::OnGridNotify(GridNotifyEvent& event) {
    if (event.code != GridNotifyCode::DoubleClick || grid_ == nullptr || event.row == nullptr) return;
    // A zero id from the grid sends nothing.
    if (const uint32_t id = grid_->OnDoubleClick(event.row); id != 0) SendToMainWindow(WM_SELECT_TRANSACTION, id, 0);
}

void CStructureDlg::AddTransaction(HttpTransaction* transaction) {
    if (grid_ != nullptr) grid_->GetCore().AddOrUpdateTransaction(transaction);
}

void CStructureDlg::UpdateTransaction(HttpTransaction* transaction, int32_t byteDelta) {
    if (grid_ != nullptr) grid_->UpdateTransaction(transaction, byteDelta);
}

void CStructureDlg::ScheduleRefresh(int milliseconds) {
    if (grid_ != nullptr) grid_->ScheduleRefresh(milliseconds);
}

void CStructureDlg::CancelScheduledRefresh() {
    if (grid_ != nullptr) grid_->CancelScheduledRefresh();
}

void CStructureDlg::RepopulateKeepTopRow() {
    if (grid_ != nullptr) grid_->RepopulateKeepTopRow();
}

}  // namespace velmora::ui

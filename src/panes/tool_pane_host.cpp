/*
 * Stands between a docking pane and one owned dialog object. CreatePane makes the host's window
 * and binds its events before the dialog gets a window. The dialog is then shown only if its
 * window was fully made. Each pane operation is passed on only while the dialog object is still
 * held. The host's own destroy event hands the dialog to wx, which leaves later calls nothing to
 * reach.
 */
#include "panes/tool_pane_host.h"

#include <wx/dcclient.h>

#include "panes/pane_window.h"
#include "widgets/core/theme.h"
#include "widgets/wx_color.h"

namespace velmora::ui {

CToolPaneHost::CToolPaneHost(std::unique_ptr<CPaneBaseDlg> dialog) : CPaneBase(1), dialog_(std::move(dialog)) {}

CToolPaneHost::~CToolPaneHost() { DestroyDialog(); }

bool CToolPaneHost::CreatePane(wxWindow* parent, wxString windowName, wxWindowID id) {
    if (!CreatePaneWindow(*this, parent, windowName, id)) return false;
    Bind(wxEVT_SIZE, &CToolPaneHost::OnSize, this);
    Bind(wxEVT_PAINT, &CToolPaneHost::OnPaint, this);
    Bind(wxEVT_DESTROY, &CToolPaneHost::OnDestroyWindow, this);
    // With no dialog the host still counts as created and paints the theme colour itself.
    if (!dialog_) return true;
    // dialogMade_ gates HasDialogWindow, so a dialog that returned false is never resized,
    // refreshed or themed even if it got a handle.
    dialogMade_ = dialog_->CreateDialog(this);
    if (dialogMade_) {
        dialog_->SetSize(GetClientRect());
        dialog_->Show();
    } else if (dialog_->GetHandle()) {
        dialog_->Hide();  // half made: out of sight until the host destroys it
    }
    return true;
}

void CToolPaneHost::DestroyPane() { Destroy(); }

void CToolPaneHost::ShowRecords(const std::vector<const GridRowEntry*>& rows, bool outbound) {
    if (dialog_) dialog_->ShowRecords(rows, outbound);
}

void CToolPaneHost::ShowRecord(const GridRowEntry* row, bool outbound) {
    if (dialog_) dialog_->ShowRecord(row, outbound);
}

bool CToolPaneHost::WantsRecords(const std::vector<const GridRowEntry*>& rows, bool outbound) {
    return dialog_ ? dialog_->WantsRecords(rows, outbound) : false;
}

void CToolPaneHost::Reload() {
    if (dialog_) dialog_->Reload();
}

void CToolPaneHost::SelectItem(int index) {
    if (dialog_) dialog_->SelectItem(index);
}

void CToolPaneHost::EditRule(int index) {
    if (dialog_) dialog_->EditRule(index);
}

void CToolPaneHost::OnThemeChanged() {
    if (HasDialogWindow()) dialog_->OnThemeChanged();
    if (GetHandle()) Refresh();
}

void CToolPaneHost::OnSize(wxSizeEvent& event) {
    // Skipped so that wx's own size handling still runs.
    event.Skip();
    if (!HasDialogWindow()) return;
    dialog_->SetSize(GetClientRect());
    dialog_->Refresh();
}

void CToolPaneHost::OnPaint(wxPaintEvent&) {
    wxPaintDC dc(this);
    // Seen only while the dialog does not cover the host.
    if (HasDialogWindow() && dialog_->IsShown()) return;
    // Without a dialog object the colour comes from the host's theme; with one, even a hidden one,
    // its own background colour is used.
    dc.SetBackground(wxBrush(ToWxColour(dialog_ ? dialog_->GetBackColor() : ThemedDialogBackColor(GetTheme()))));
    dc.Clear();
}

void CToolPaneHost::OnDestroyWindow(wxWindowDestroyEvent& event) {
    event.Skip();
    // Only the host's own destroy event tears the dialog down.
    if (event.GetEventObject() == this) DestroyDialog();
}

void CToolPaneHost::DestroyDialog() {
    // Moving the pointer out first leaves dialog_ null, so the destructor's later call and every
    // forwarding method find nothing.
    std::unique_ptr<CPaneBaseDlg> dialog = std::move(dialog_);
    // A dialog with a window goes to wx's Destroy; one without a handle is deleted when the local
    // unique_ptr leaves scope.
    if (dialog && dialog->GetHandle()) dialog.release()->Destroy();
}

}  // namespace velmora::ui

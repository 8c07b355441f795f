/*
 * Implements the pane dialog base. The constructor binds handlers that swallow OK and Cancel, and
 * the Tab hook. CreateDialog makes the panel at the parent's client size and then calls
 * BuildControls. The record feed only records which grid the rows came from.
 */
#include "panes/pane_base_dlg.h"

#include "panes/tab_navigation.h"

namespace velmora::ui {

CPaneBaseDlg::CPaneBaseDlg(int templateId, wxWindow* mainWindow, IPaneApplication* application)
    : templateId_(templateId), mainWindow_(mainWindow), application_(application) {
    // Bound before anything a derived dialog binds, so that its own handlers
    // of these ids come first.
    Bind(wxEVT_BUTTON, &CPaneBaseDlg::OnOkOrCancel, this, wxID_OK);
    Bind(wxEVT_BUTTON, &CPaneBaseDlg::OnOkOrCancel, this, wxID_CANCEL);
    Bind(wxEVT_CHAR_HOOK, &CPaneBaseDlg::OnCharHook, this);
}

void CPaneBaseDlg::OnCharHook(wxKeyEvent& event) {
    // Keys the tab navigation did not use go on to normal handling.
    if (!HandleFieldTabKey(this, event)) event.Skip();
}

ThemeId CPaneBaseDlg::PaneTheme() const { return application_ ? application_->Theme() : GetTheme(); }

bool CPaneBaseDlg::CreateDialog(wxWindow* parent) {
    if (!Create(parent, wxID_ANY, wxDefaultPosition, parent->GetClientSize(), wxTAB_TRAVERSAL | wxNO_BORDER))
        return false;
    return BuildControls();
}

void CPaneBaseDlg::ShowRecords(const std::vector<const GridRowEntry*>& rows, bool outboundRows) {
    outbound = outboundRows;
}

bool CPaneBaseDlg::WantsRecords(const std::vector<const GridRowEntry*>& rows, bool outboundRows) {
    outbound = outboundRows;
    return true;
}

}  // namespace velmora::ui

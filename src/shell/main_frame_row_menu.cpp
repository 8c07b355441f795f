// The sessions grids' row menu: a right click notes the clicked cell, shows
// the session commands at the pointer through the popup-menu seam, and
// raises the chosen command on the window.
#include <wx/utils.h>

#include "shell/core/row_context_menu.h"
#include "shell/main_frame.h"
#include "widgets/popup_menu.h"

namespace velmora::ui {

void CMainFrame::OnGridRClick(CGridControl& grid, const GridNotifyEvent& event) {
    hasClickedCellText_ = false;
    clickedCellText_.clear();
    wxString cellText;
    if (grid.GetClickedItemCaption(cellText)) {
        hasClickedCellText_ = true;
        clickedCellText_ = cellText;
    }
    const bool onRow = grid.NotifiedRowEntry(event) != nullptr;

    wxWindow* window = grid.GetWindow() != nullptr ? grid.GetWindow() : this;
    const wxPoint at = window->ScreenToClient(wxGetMousePosition());
    // Each item takes its enable state as the click left the window.
    commandState_.reset();
    const std::optional<int> chosen =
        ShowPopupMenu(window, BuildRowContextMenu([this](int id) { return IsCommandEnabledNow(id); }, QuickRuleMenus()),
                      at.x, at.y);
    if (onRow) usage_.MarkFeatureUsed(UsageFeature::ContextMenu);
    if (!chosen || shutDown_) return;
    wxCommandEvent command(wxEVT_MENU, *chosen);
    command.SetEventObject(this);
    ProcessWindowEvent(command);
}

}  // namespace velmora::ui

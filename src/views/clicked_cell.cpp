/*
 * Keeps the caption of a grid's last clicked cell for a copy command, and shows a context menu or
 * hands it to a hook.
 */
#include "views/clicked_cell.h"

#include "widgets/shell_services.h"

namespace velmora::ui {

void ClickedCell::Take(const CGrid& grid) {
    wxString text;
    hit_ = grid.GetClickedItemCaption(text);
    // A miss leaves the text empty, so a stale caption is never kept.
    text_ = hit_ ? text.utf8_string() : std::string();
}

void ClickedCell::Copy(wxWindow* owner) const {
    if (hit_) CopyTextToClipboard(text_, owner);
}

void ShowContextMenu(wxWindow& window, wxMenu& menu, const std::function<void(wxMenu&)>& hook) {
    if (hook) {
        hook(menu);
    } else {
        window.PopupMenu(&menu);
    }
}

}  // namespace velmora::ui

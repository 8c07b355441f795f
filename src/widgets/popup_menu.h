#pragma once
// The toolkit side of the popup-menu seam: a wxMenu built from the request
// and shown at its origin in the owner window.
#include <optional>

#include "widgets/core/popup_menu_seam.h"

class wxMenu;
class wxWindow;

namespace velmora::ui {

// Shows each request as a wxMenu with GetPopupMenuSelectionFromUser.
PopupMenuPresenter& ToolkitPopupMenuPresenter();

// Builds the menu of `items` (owned by the caller).
wxMenu* BuildPopupMenu(const std::vector<PopupMenuItem>& items);

// Shows `items` at (x, y) of `owner`'s client area through the seam; the
// chosen command id, or nothing.
std::optional<int> ShowPopupMenu(wxWindow* owner, std::vector<PopupMenuItem> items, int x, int y);

}  // namespace velmora::ui

#pragma once
// The toolkit side of the popup-menu seam: a wxMenu built from the request
// and shown at its origin in the owner window.
#include <optional>
#include <vector>

#include "widgets/core/popup_menu_seam.h"

class wxMenu;
class wxWindow;
typedef struct _GtkWidget GtkWidget;

namespace velmora::ui {

// Shows each request as a wxMenu with GetPopupMenuSelectionFromUser.
PopupMenuPresenter& ToolkitPopupMenuPresenter();

// Builds the menu of `items` (owned by the caller). Its command items get the
// ids kFirstPopupMenuItemId, kFirstPopupMenuItemId + 1 ... in order, and
// `commands` receives the command id of each; CommandOfMenuItem maps back.
inline constexpr int kFirstPopupMenuItemId = 100;
wxMenu* BuildPopupMenu(const std::vector<PopupMenuItem>& items, std::vector<int>& commands);
std::optional<int> CommandOfMenuItem(const std::vector<int>& commands, int itemId);

// Shows `items` at (x, y) of `owner`'s client area through the seam; the
// chosen command id, or nothing.
std::optional<int> ShowPopupMenu(wxWindow* owner, std::vector<PopupMenuItem> items, int x, int y);

// The popup menus shown now (any opener's, the toolkit's own included), as
// GTK's menu widgets.
std::vector<GtkWidget*> ShownPopupMenus();
// Closes every popup menu shown as Escape does: the code that opened one
// returns from its loop with nothing chosen. Whether one was shown.
bool ClosePopupMenus();

}  // namespace velmora::ui

#pragma once
// The sessions grids' row menu: the session commands, grouped as the user
// looks for them. A command the main window cannot handle yet is disabled.
#include <functional>
#include <vector>

#include "widgets/core/popup_menu_seam.h"

namespace velmora::ui {

// `hasHandler` tells whether the main window handles a command id.
std::vector<PopupMenuItem> BuildRowContextMenu(const std::function<bool(int)>& hasHandler);

}  // namespace velmora::ui

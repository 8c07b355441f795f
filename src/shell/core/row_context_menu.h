#pragma once
// The sessions grids' row menu: the session commands, grouped as the user
// looks for them, each enabled as the main window says.
#include <functional>
#include <vector>

#include "widgets/core/popup_menu_seam.h"

namespace velmora::ui {

// `isEnabled` tells whether the main window enables a command id.
std::vector<PopupMenuItem> BuildRowContextMenu(const std::function<bool(int)>& isEnabled);

}  // namespace velmora::ui

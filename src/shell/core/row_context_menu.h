#pragma once
// The sessions grids' row menu: the session commands, grouped as the user
// looks for them, each enabled as the main window says.
#include <functional>
#include <vector>

#include "widgets/core/popup_menu_seam.h"

namespace velmora::ui {

// `isEnabled` tells whether the main window enables a command id;
// `quickRules` are the sub-menus of the rules made from the session.
std::vector<PopupMenuItem> BuildRowContextMenu(const std::function<bool(int)>& isEnabled,
                                               std::vector<PopupMenuItem> quickRules = {});

}  // namespace velmora::ui

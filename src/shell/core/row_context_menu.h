#pragma once
// The sessions grids' row menu: the session commands, grouped as the user
// looks for them. A command the main window cannot handle yet is disabled.
#include <functional>
#include <vector>

#include "widgets/core/popup_menu_seam.h"

namespace velmora::ui {

// `hasHandler` tells whether the main window handles a command id;
// `quickRules` are the sub-menus of the rules made from the session.
std::vector<PopupMenuItem> BuildRowContextMenu(const std::function<bool(int)>& hasHandler,
                                               std::vector<PopupMenuItem> quickRules = {});

}  // namespace velmora::ui

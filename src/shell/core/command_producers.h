#pragma once
// Where the user finds each command of the main window: every bar, menu and
// key that raises one, gathered in one list, and the commands the window
// handles that no control offers, each with the reason it has no way in of
// its own. A command the window handles is in one or the other.
#include <span>
#include <vector>

namespace velmora::ui {

// The commands a control of the window offers: the ribbon's buttons and
// drop-down items with the two buttons beside its tabs, the left bar's
// buttons and popup items, the sessions grids' row menu and filter bar menu,
// the chart rows' menu, the accelerators, the message bars' buttons and the update toast's
// link. Sorted, each once.
std::vector<int> OfferedCommandIds();

// Commands from `first` to `last` (both included) that only other windows
// or the window's own steps raise.
struct InternalCommands {
    int first;
    int last;
    const char* reason;
};
std::span<const InternalCommands> InternalCommandList();
// The reason `command` is internal; null for a command that is not.
const char* InternalCommandReason(int command);

}  // namespace velmora::ui

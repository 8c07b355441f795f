#pragma once
// Reading the docking manager's perspective text without a window: the names
// of the panes it places, so that a saved layout can be checked against the
// panes that exist before any of it is applied.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velmora::ui {

// The "name" of every pane part of a perspective ("layout2|name=...;...|...|
// dock_size(...)=...|"), in text order, with "\|" and "\;" read as the plain
// characters; a pane part without a name gives an empty name. None when the
// text does not begin with the "layout2" part. Reading stops at the first
// empty part, as the docking manager's own reader does.
std::optional<std::vector<std::string>> PerspectivePaneNames(std::string_view perspective);

}  // namespace velmora::ui

#pragma once
// Reading the docking manager's perspective text without a window: the names
// of the panes it places and the numbers it holds, so that a saved layout can
// be checked against the panes that exist, and its numbers against their
// ranges, before any of it is applied.
#include <cstdint>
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

// How far a place or size of a perspective may lie from zero: beyond any
// desktop, and far enough inside int that the docking manager's sums of them
// cannot overflow.
inline constexpr int64_t kPerspectiveNumberLimit = 1 << 20;
// The same for a pane's share of its dock ("prop", 100000 for an even share):
// the manager adds up the shares of a dock's panes.
inline constexpr int64_t kPerspectiveProportionLimit = 1 << 24;

// Whether every number the docking manager reads from `perspective` is a
// plain decimal integer in its range, as the manager writes them: a pane's
// state within 32 bits unsigned, its share of its dock within
// kPerspectiveProportionLimit, its places and sizes (dir, layer, row, pos,
// best, min, max and float sizes and positions) and a dock_size's four
// numbers within kPerspectiveNumberLimit of zero; other fields are not read.
// What the manager does not read is not checked either: a text that does not
// begin with the "layout2" part, the parts after the first empty one and the
// fields of a part after the first without a key. A layout with any other
// number was not written by the manager and is not applied.
bool PerspectiveNumbersInRange(std::string_view perspective);

}  // namespace velmora::ui

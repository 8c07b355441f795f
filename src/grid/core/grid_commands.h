#pragma once
// The commands a grid sends to its owner.

namespace velmora::ui::cmd {

// Delete pressed in a grid: remove the selected sessions.
inline constexpr int RemoveSelected = 33366;

}  // namespace velmora::ui::cmd

#pragma once
// The commands a grid sends to its owner, and the messages inside its filter strip.
#include <cstdint>

namespace velmora::ui::cmd {

// Delete pressed in a grid: remove the selected sessions.
inline constexpr int RemoveSelected = 33366;
// The filter bar's commands to the main window: the HTTP filter rules pane,
// the highlighting rules pane and the find-in-sessions window.
inline constexpr int ShowFilterList = 23370;
inline constexpr int ShowHighlightingList = 33375;
inline constexpr int Find = 32810;

}  // namespace velmora::ui::cmd

namespace velmora::ui {

// The structure pane's grid, a child of the pane's dialog.
inline constexpr int kStructureGridId = 1003;

// A value picker's list tells its popup that a value was chosen.
inline constexpr uint32_t WM_FILTERPICK_CHOSEN = 0x8192;
// A filter button tells its parent that its facet is to be cleared (its clear
// area was clicked or Delete pressed on it); wParam: the button's control id.
inline constexpr uint32_t WM_FILTER_CHILD_NOTIFY = 0x8193;
// A value picker asks the main window to have it closed; wParam: the
// picker's serial number (NextValuePickerSerial).
inline constexpr uint32_t WM_VALUE_PICKER_CLOSED = 0x850;

}  // namespace velmora::ui

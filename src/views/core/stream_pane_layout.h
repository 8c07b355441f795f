#pragma once
// Where the stream-messages pane places its children: the filter row at the
// top, the message list with its bar, and the detail tabs below, from the
// pane's client size alone.
#include "grid/core/report_view_geometry.h"

namespace velmora::ui {

struct StreamPaneLayoutInput {
    int width = 0;   // the pane's client size
    int height = 0;
    bool barShown = false;       // the list's vertical bar is visible
    int systemBarWidth = 0;      // the system's vertical scroll bar width
    int tabStripHeight = 0;      // the detail tabs' strip
};

struct StreamPaneLayout {
    bool placed = false;  // false when the pane is too small to place anything
    ViewRect typeCombo;
    ViewRect directionCombo;
    ViewRect search;
    ViewRect list;
    ViewRect bar;         // empty while the bar is hidden
    ViewRect tabStrip;
    ViewRect details;     // the info grid and the text view, below the strip
};

inline constexpr int kStreamPaneMargin = 6;
inline constexpr int kStreamFilterRowHeight = 22;
inline constexpr int kStreamFilterGap = 4;
inline constexpr int kStreamSearchMinWidth = 40;
inline constexpr int kStreamDetailsMinHeight = 150;
inline constexpr int kStreamListMinHeight = 130;

StreamPaneLayout ComputeStreamPaneLayout(const StreamPaneLayoutInput& input);

}  // namespace velmora::ui

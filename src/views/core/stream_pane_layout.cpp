/*
 * Places the pane's children from its client size alone: a filter row of type, direction and
 * search fields across the top, the message list below it with an optional bar on its right, then
 * the tab strip and details filling what is left.
 */
#include "views/core/stream_pane_layout.h"

#include <algorithm>

namespace velmora::ui {

StreamPaneLayout ComputeStreamPaneLayout(const StreamPaneLayoutInput& input) {
    StreamPaneLayout layout;
    const ViewRect area{kStreamPaneMargin, kStreamPaneMargin, input.width - 2 * kStreamPaneMargin,
                        input.height - 2 * kStreamPaneMargin};
    // With no room inside the margins, the layout stays unplaced and every rectangle keeps its
    // default.
    if (area.IsEmpty()) return layout;
    layout.placed = true;

    const int typeWidth = std::clamp(area.width / 4, 60, 90);
    const int directionWidth = std::clamp(area.width / 3, 76, 104);
    layout.typeCombo = {area.x, area.y, typeWidth, kStreamFilterRowHeight};
    layout.directionCombo = {layout.typeCombo.Right() + kStreamFilterGap, area.y, directionWidth,
                             kStreamFilterRowHeight};
    const int searchX = layout.directionCombo.Right() + kStreamFilterGap;
    layout.search = {searchX, area.y, std::max(kStreamSearchMinWidth, area.Right() - searchX),
                     kStreamFilterRowHeight};

    const int top = area.y + kStreamFilterRowHeight + kStreamPaneMargin;
    const int rest = area.Bottom() - top;
    // Rest 300 gives details 150 and list 146; rest 200 leaves list 46, so it becomes min(196,
    // 130) = 130 and the details shrink.
    const int details = std::max(rest * 45 / 100, kStreamDetailsMinHeight);
    int listHeight = rest - details - kStreamFilterGap;
    if (listHeight < kStreamListMinHeight) listHeight = std::max(1, std::min(rest - kStreamFilterGap, kStreamListMinHeight));

    layout.list = {area.x, top, area.width, listHeight};
    if (input.barShown) {
        // System bars narrower than 14 get a fixed 10-wide bar in an 11-wide reserve.
        const bool narrow = input.systemBarWidth < 14;
        layout.list.width = std::max(0, area.width - (narrow ? 11 : input.systemBarWidth - 3));
        layout.bar = {layout.list.Right() + 1, top, narrow ? 10 : input.systemBarWidth - 4, listHeight};
    }

    const int tabsTop = layout.list.Bottom() + kStreamFilterGap;
    const int tabsHeight = std::max(0, area.Bottom() - tabsTop);
    // The strip is cut to the space left, so details may be empty.
    const int strip = std::min(input.tabStripHeight, tabsHeight);
    layout.tabStrip = {area.x, tabsTop, area.width, strip};
    layout.details = {area.x, tabsTop + strip, area.width, tabsHeight - strip};
    return layout;
}

}  // namespace velmora::ui

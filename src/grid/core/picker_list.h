#pragma once
// The logic of the value picker's list, free of any toolkit: the item height,
// the keyboard's step over items that cannot be chosen, the wheel's step in
// whole items, and how each item is drawn (colours, bold, indent, separator).
#include <optional>
#include <span>

#include "grid/core/filter_button_colors.h"
#include "grid/core/report_view_geometry.h"
#include "widgets/core/color.h"
#include "widgets/core/theme.h"

namespace velmora::ui {

// The height of an item: the text height + 8, at least 20.
int MeasurePickerItem(int textHeight);

struct PickerStep {
    int selected;  // the new selection
    int topItem;   // three above it, not below 0
};

// From the selected item (-1 for none: the walk starts at the last item for
// -1 and at the first for +1) to the next selectable item in the direction
// of `step`; none when there is none. `flags` are the items' PickerItemFlags.
std::optional<PickerStep> StepSelection(std::span<const int> flags, int selected, int step);

struct PickerWheel {
    bool moved = false;   // the top item changed
    bool notify = false;  // the parent is told (whether or not it moved)
    int topItem = 0;
};

// Lines of one wheel action: `systemLines` (3 when the system gives none),
// a page when the system asks for page scrolling; at least 1.
int WheelLinesPerAction(int systemLines, bool pageScrolling, int visible);

// A wheel turn of `rotation` over `delta` per notch: nothing when every item
// fits; else the top item moves by lines x notches (at least one notch), down
// for a rotation of 0 or less, clamped to the last full page.
PickerWheel StepWheel(int count, int visible, int topItem, int rotation, int delta, int linesPerAction);

struct PickerItemStyle {
    COLORREF back;
    COLORREF text;
    bool bold;           // a group caption
    int textLeft;        // from the item's left: 8, 18 for a group member
    bool separator;      // a line along the top from 8 to 8 before the right
    COLORREF separatorColor;
};

// How the item at `index` with `flags` is drawn; only values show the hover
// and the selection.
PickerItemStyle ChoosePickerItemStyle(const StyleColorLookup& palette, ThemeId theme, int flags, int index,
                                      bool selected, bool hovered);

}  // namespace velmora::ui

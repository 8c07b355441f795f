#pragma once
// The measures of the filtering controls' buttons, as pure functions of the
// client rectangle and the caption's width in the button's font: the strip
// button's slots (icon, caption, clear area, drop arrow), the width it needs,
// whether a caption fits, the clear area's hit test and where a picture goes
// in its slot.
#include "grid/core/report_view_geometry.h"

namespace velmora::ui {

// What a strip button shows, as far as its measures depend on it.
struct FilterButtonShape {
    bool hasWindow = true;
    int captionWidth = 0;   // in the button's font
    bool hasIcon = false;   // a picture for the current theme at the left
    bool active = false;    // its facet holds a value: the clear area is shown
    bool dropArrow = true;
    bool hasKitIcon = false;  // a menu icon at the caption's start (when there is no picture)
    int kitIconWidth = 0;     // 0: the icon reports no size, 12 x 12 is taken
    int kitIconHeight = 0;
};

// Side of a kit icon that reports no size.
inline constexpr int kFilterKitIconSide = 12;

struct FilterButtonLayout {
    ViewRect text;      // where the caption is drawn (left-aligned, ellipsis at its end)
    ViewRect icon;      // the picture's slot; empty without one
    ViewRect kitIcon;   // the kit icon in its own size; empty without one
    ViewRect clear;     // the clear picture's slot; empty while inactive
    ViewRect arrow;     // the drop arrow's slot; empty without one
};

// The slots of a button over `client`, counted from its edges: the drop arrow
// in 20 ... 8 from the right, the clear picture in 48 ... 28 from the right,
// the picture in 8 ... 24 from the left. The caption runs from 8 from the left
// (30 after a picture, or after the kit icon + 6) to 8 from the right (28 with
// the arrow, 56 when active).
FilterButtonLayout LayoutFilterButton(const FilterButtonShape& shape, const ViewRect& client);

// The width the button needs: 0 without a window; the caption's width + 24,
// + 22 with a picture, + 28 when active, + 12 with the drop arrow.
int MeasureFilterButton(const FilterButtonShape& shape);

// The caption (of shape.captionWidth) is wider than the room the button gives
// it, the room being at least 12 pixels. Never without a window.
bool MeasureCaptionFit(const FilterButtonShape& shape, const ViewRect& client);

// The point lies in the clear area: the client's full height, x from 48 up to
// (not including) 28 pixels before the right edge. Only on an active button
// that has a window.
bool HitClearArea(const FilterButtonShape& shape, const ViewRect& client, int x, int y);

// Where a picture of the given size is drawn in `slot`: shrunk to the slot in
// each direction apart, centred in the room left over.
ViewRect CenteredImageRect(const ViewRect& slot, int imageWidth, int imageHeight);

}  // namespace velmora::ui

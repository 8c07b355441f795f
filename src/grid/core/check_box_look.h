#pragma once
// Where a cell's check box goes and in which colours, free of any toolkit. The
// window side draws a square box with a tick into these.
#include "grid/core/report_view_colors.h"
#include "grid/core/report_view_geometry.h"
#include "grid/core/report_view_mouse.h"

namespace velmora::ui {

// The box's side at 96 DPI.
inline constexpr int kCheckBoxSize = 13;

// The box, `size` pixels square (less where the cell is smaller, 2 pixels in
// from its top and bottom), centred in `cell`; empty when the cell has no room.
ViewRect PlaceCheckBox(const ViewRect& cell, int size);

struct CheckBoxColors {
    COLORREF border = 0;
    COLORREF fill = 0;
    COLORREF mark = 0;  // the tick, drawn only while checked
    friend bool operator==(const CheckBoxColors&, const CheckBoxColors&) = default;
};

// A checked box is filled with the report's accent colour and ticked in its
// background colour; an unchecked one is the background framed in a grey of
// the text colour, the frame in the accent while hot, filled a little darker
// while pressed. A disabled box is greyed either way. Each colour is its
// custom value when one is set.
CheckBoxColors GetCheckBoxColors(const ReportViewColors& report, bool checked, ItemButtonState state);

}  // namespace velmora::ui

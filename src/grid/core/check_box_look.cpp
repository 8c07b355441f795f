/*
 * Places a cell's check box and picks its border, fill and tick colours from the report's
 * background, text and accent colours, according to the checked flag and the button state.
 */
#include "grid/core/check_box_look.h"

#include <algorithm>

namespace velmora::ui {

ViewRect PlaceCheckBox(const ViewRect& cell, int size) {
    // The side is the smallest of the wanted size, the cell width and the cell height less 4: a 13
    // request in a cell 40 wide and 10 high gives a side of 6.
    const int side = std::min({size, cell.width, cell.height - 4});
    if (side <= 0) return {};
    return {cell.x + (cell.width - side) / 2, cell.y + (cell.height - side) / 2, side, side};
}

CheckBoxColors GetCheckBoxColors(const ReportViewColors& report, bool checked, ItemButtonState state) {
    const COLORREF back = report.Back();
    const COLORREF text = report.Text();
    // Without an "Accent" colour the accent falls back to the text colour.
    const COLORREF accent = report.GetColor("Accent").value_or(text);
    CheckBoxColors colors;
    colors.mark = back;
    if (state == ItemButtonState::Disabled) {
        colors.border = BlendColor(text, back, 25);
        colors.fill = checked ? BlendColor(text, back, 25) : back;
        return colors;
    }
    if (checked) {
        colors.border = colors.fill = state == ItemButtonState::Pressed ? BlendColor(accent, text, 80) : accent;
        return colors;
    }
    colors.border = state == ItemButtonState::Normal ? BlendColor(text, back, 55) : accent;
    colors.fill = state == ItemButtonState::Pressed ? BlendColor(text, back, 12) : back;
    return colors;
}

}  // namespace velmora::ui

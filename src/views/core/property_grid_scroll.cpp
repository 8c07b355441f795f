/*
 * Turns the property list's heights, row counts and scroll requests into whole-row positions: how
 * many rows fit, whether the own bar shows and where the list then ends, the bar's range, and the
 * top row after a bar command or a wheel turn. Every top row returned is clamped to
 * 0..PropertyMaxTopRow, so the last page stays full. PropertyWheel is the only part with state,
 * the delta left over between calls.
 */
#include "views/core/property_grid_scroll.h"

#include <algorithm>
#include <cstdlib>

namespace velmora::ui {

int PropertyRowsPerPage(int clientHeight, int itemHeight) {
    // With no row height reported, 20 pixels is used, which also keeps the division below from
    // dividing by zero.
    if (itemHeight <= 0) itemHeight = kDefaultPropertyRowHeight;
    // Integer division drops a partly shown row: height 95 at 20 gives 4; height 10 gives 0,
    // raised to 1.
    return std::max(1, clientHeight / itemHeight);
}

// Exactly a page of rows needs no bar: 4 rows per page and 4 rows gives false.
bool IsPropertyBarNeeded(int rowsPerPage, int rowCount) { return rowsPerPage < rowCount; }

int PropertyListRightEdge(int clientRight, bool barNeeded, int barWidth) {
    // For right 300 and a bar 17 wide, the list ends at 282.
    return barNeeded ? clientRight - (barWidth + 1) : clientRight;
}

// For 10 rows at 4 per page the top can be at most 6; with fewer rows than a page it is 0.
int PropertyMaxTopRow(int rowCount, int rowsPerPage) { return std::max(rowCount - rowsPerPage, 0); }

PropertyScrollInfo PropertyScrollInfoFor(int rowCount, int rowsPerPage, int topRow) {
    PropertyScrollInfo info;
    // An empty list gets maximum 0, not -1.
    info.maximum = std::max(rowCount - 1, 0);
    info.page = rowsPerPage;
    // The position is clamped from above only; a negative topRow passes through.
    info.position = std::min(topRow, PropertyMaxTopRow(rowCount, rowsPerPage));
    return info;
}

int PropertyTopAfterBarCommand(PropertyBarCommand command, const PropertyScrollInfo& bar, int thumb, int rowCount,
                               int rowsPerPage) {
    // A page step keeps one row of the old page in view; a page of 1 or 0 still steps 1 row.
    const int pageStep = std::max(bar.page - 1, 1);
    int top = bar.position;
    switch (command) {
        case PropertyBarCommand::LineUp: top = bar.position - 1; break;
        case PropertyBarCommand::LineDown: top = bar.position + 1; break;
        case PropertyBarCommand::PageUp: top = bar.position - pageStep; break;
        case PropertyBarCommand::PageDown: top = bar.position + pageStep; break;
        case PropertyBarCommand::Top: top = bar.minimum; break;
        // Bottom goes to the range's maximum (count - 1), which the clamp below brings down to the
        // last full page.
        case PropertyBarCommand::Bottom: top = bar.maximum; break;
        case PropertyBarCommand::ThumbPosition:
        case PropertyBarCommand::ThumbTrack: top = thumb; break;
        case PropertyBarCommand::EndScroll: break;
    }
    return std::clamp(top, 0, PropertyMaxTopRow(rowCount, rowsPerPage));
}

std::optional<int> PropertyWheel::Scroll(int delta, int notch, int lines, bool pageMode, int topRow, int rowCount,
                                         int rowsPerPage) {
    // A zero or negative notch would divide by zero; the remainder is left untouched.
    if (notch <= 0) return std::nullopt;
    remainder_ += delta;
    if (std::abs(remainder_) < notch) return std::nullopt;
    // Division truncates toward zero and % keeps the dividend's sign: a remainder of -130 with
    // notch 120 gives steps -1 and leaves -10.
    const int steps = remainder_ / notch;
    remainder_ %= notch;
    const int rowsPerStep = pageMode ? std::max(rowsPerPage - 1, 1) : lines;
    // With 0 lines a notch scrolls nothing, yet the whole notches were already taken from the
    // remainder.
    if (rowsPerStep == 0) return std::nullopt;
    // Positive delta scrolls up: notch 120, deltas 40, 40, 40 make one step; with 3 lines and top
    // 10 the new top is 7.
    const int top = std::clamp(topRow - steps * rowsPerStep, 0, PropertyMaxTopRow(rowCount, rowsPerPage));
    // No value when the clamp leaves the top where it was, such as at the first row.
    return top == topRow ? std::nullopt : std::optional<int>(top);
}

}  // namespace velmora::ui

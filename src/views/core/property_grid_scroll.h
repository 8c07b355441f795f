#pragma once
// The whole-row scrolling of the themed property grid: its list scrolls by
// rows, its own bar stands beside the list when the rows do not fit, and the
// wheel, the keys and the bar move the list's top row. The arithmetic here;
// the grid window carries it out.
#include <optional>

namespace velmora::ui {

// The row height used when the list reports none.
inline constexpr int kDefaultPropertyRowHeight = 20;

// Rows that fit the list's client height (at least one).
int PropertyRowsPerPage(int clientHeight, int itemHeight);
// Whether the own bar shows: the rows do not fit.
bool IsPropertyBarNeeded(int rowsPerPage, int rowCount);
// The list's right edge: the client's right, less the bar and one pixel of
// gap when the bar shows.
int PropertyListRightEdge(int clientRight, bool barNeeded, int barWidth);

// The bar's range, page and position for the list.
struct PropertyScrollInfo {
    int minimum = 0;
    int maximum = 0;
    int page = 0;
    int position = 0;

    bool operator==(const PropertyScrollInfo&) const = default;
};
// Range 0 to count - 1, the page, and the top row clamped to the last top
// that still fills a page.
PropertyScrollInfo PropertyScrollInfoFor(int rowCount, int rowsPerPage, int topRow);

// The highest top row: the rows of the last page fill it.
int PropertyMaxTopRow(int rowCount, int rowsPerPage);

// The bar's (and the keys') scroll requests.
enum class PropertyBarCommand { LineUp, LineDown, PageUp, PageDown, Top, Bottom, ThumbPosition, ThumbTrack, EndScroll };
// The list's new top for a request, from the bar's current position, range
// and page (`thumb` for the thumb requests), clamped to the rows.
int PropertyTopAfterBarCommand(PropertyBarCommand command, const PropertyScrollInfo& bar, int thumb, int rowCount,
                               int rowsPerPage);

// The wheel: deltas add up until a whole notch, so a touchpad's small deltas
// scroll too and an opposite delta cancels what was left.
class PropertyWheel {
public:
    // The new top row for `delta` (positive: up), or none when nothing
    // scrolls. `notch` is the delta of one notch, `lines` the rows a notch
    // scrolls (0: none), `pageMode` scrolls a page less one row a notch.
    std::optional<int> Scroll(int delta, int notch, int lines, bool pageMode, int topRow, int rowCount,
                              int rowsPerPage);
    int Remainder() const { return remainder_; }

private:
    int remainder_ = 0;
};

}  // namespace velmora::ui

#pragma once
// Tooltip texts are bounded in length and width before they are shown.
#include <string>
#include <string_view>

namespace velmora::ui {

inline constexpr size_t kToolTipMaxChars = 960;  // longer texts are cut and end in "..."
inline constexpr size_t kToolTipLineChars = 96;  // no line of the result is longer

// Prepares a UTF-8 text for a tooltip: a text of more than 960 characters
// keeps its first 960 and gets "..."; then a line feed is inserted before
// every character that would make a line longer than 96 characters (a
// carriage return or line feed in the text starts a new line). Characters
// are code points; a UTF-8 sequence is never split, and a byte that does not
// start a well-formed sequence counts as one character.
std::string WrapToolTipText(std::string_view text);

}  // namespace velmora::ui

namespace velmora::ui {

// A rectangle in screen pixels: [x, x + width) by [y, y + height).
struct TipRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    bool Contains(int px, int py) const { return px >= x && px < x + width && py >= y && py < y + height; }
    bool operator==(const TipRect&) const = default;
};

// Where a tooltip of `width` x `height` goes for the pointer at (`px`, `py`)
// on `screen`: below the pointer's image (`cursorHeight` pixels tall), else
// above the pointer when it does not fit below; moved left to stay on the
// screen. The pointer never lies inside the result. A tip taller than the
// room on both sides goes on the side with more room, cut to it.
TipRect PlaceToolTip(int px, int py, int width, int height, int cursorHeight, const TipRect& screen);

}  // namespace velmora::ui

/*
 * Turns a client size and a DPI into the pixel rectangles of the search icon, clear button, cross,
 * text entry and cue, and maps a theme to the box's colours. Every measure is a 96-DPI constant
 * passed through ScaleByDpi on the axis it lies on, and the rectangle functions build on one
 * another: GetDecorationsRect unites the icon and clear-button rectangles, and GetEntryRect and
 * GetCueRect both start from EditLeftMargin, EditRightMargin and EmptyEntryWidth. Each function is
 * pure; nothing is kept between calls.
 */
#include "widgets/core/edit_with_icon_layout.h"

#include <algorithm>

#include "widgets/core/dpi.h"

namespace velmora::ui {

namespace {

// The text's left margin; it also leaves room for the icon, which starts at 3 and is 14 wide.
constexpr int kLeftMargin = 20;
constexpr int kRightMargin = 6;
// Added to the right margin only while the clear button is shown, so the text never runs under it.
constexpr int kClearButtonRoom = 20;
constexpr int kIconLeft = 3;
constexpr int kIconSide = 14;
constexpr int kClearButtonSide = 16;
constexpr int kClearButtonVerticalInset = 4;
// The cross is the button's smaller side less this, but never below kCrossMinimum.
constexpr int kCrossInset = 6;
constexpr int kCrossMinimum = 8;
constexpr int kDecorationsGrowth = 2;
// The caret with the entry theme's padding on both sides (8 or 9 pixels each in the
// stock theme, a pixel more while focused); narrower, GTK warns of a negative width.
constexpr int kEmptyEntryWidth = 20;

// Clamped at 0, so an inner part taller than the outer one sits at the top and overflows
// downwards. For example, outer 24 and inner 14 give 5; outer 10 and inner 14 give 0.
int CentredTop(int outer, int inner) { return std::max(0, (outer - inner) / 2); }

}  // namespace

int EditLeftMargin(EditDpi dpi) { return ScaleByDpi(kLeftMargin, dpi.x); }

// At 144 DPI with the button shown, 26 scales to 39; without it, 6 scales to 9.
int EditRightMargin(bool clearButtonShown, EditDpi dpi) {
    return ScaleByDpi(clearButtonShown ? kRightMargin + kClearButtonRoom : kRightMargin, dpi.x);
}

EditRect GetIconRect(int clientWidth, int clientHeight, EditDpi dpi) {
    const int side = ScaleByDpi(kIconSide, dpi.y);
    return {ScaleByDpi(kIconLeft, dpi.x), CentredTop(clientHeight, side), side, side};
}

// The side is the smaller of 16 and the client's height less 4. For example, a 200 by 18 client at
// 96 DPI gives room 14, so the side is 14, left 200 - 6 - 14 = 180 and top (18 - 14) / 2 = 2.
EditRect GetClearButtonRect(int clientWidth, int clientHeight, EditDpi dpi) {
    const int room = std::max(0, clientHeight - ScaleByDpi(kClearButtonVerticalInset, dpi.y));
    const int cap = ScaleByDpi(kClearButtonSide, dpi.y);
    const int side = cap < room ? cap : room;
    const int left = std::max(0, clientWidth - ScaleByDpi(kRightMargin, dpi.x) - side);
    return {left, CentredTop(clientHeight, side), side, side};
}

// Because of the 8-pixel minimum, a small button gets a cross larger than itself. A 12-pixel
// button gives 12 - 6 = 6, raised to 8, at offset 2. A 0-pixel button gives offset -4, so the
// cross spills outside the button.
EditRect GetClearCrossRect(const EditRect& button, EditDpi dpi) {
    const int smaller = std::min(button.width, button.height);
    const int side = std::max(smaller - ScaleByDpi(kCrossInset, dpi.y), ScaleByDpi(kCrossMinimum, dpi.y));
    return {button.x + (button.width - side) / 2, button.y + (button.height - side) / 2, side, side};
}

// The icon is grown on each axis by that axis's own DPI before the union. The result is the
// smallest rectangle covering both parts, so the gap between them repaints too.
EditRect GetDecorationsRect(int clientWidth, int clientHeight, EditDpi dpi) {
    const EditRect icon = GetIconRect(clientWidth, clientHeight, dpi);
    const int growX = ScaleByDpi(kDecorationsGrowth, dpi.x);
    const int growY = ScaleByDpi(kDecorationsGrowth, dpi.y);
    const EditRect grown{icon.x - growX, icon.y - growY, icon.width + 2 * growX, icon.height + 2 * growY};
    const EditRect button = GetClearButtonRect(clientWidth, clientHeight, dpi);
    const int left = std::min(grown.x, button.x);
    const int top = std::min(grown.y, button.y);
    return {left, top, std::max(grown.Right(), button.Right()) - left,
            std::max(grown.Bottom(), button.Bottom()) - top};
}

int EmptyEntryWidth(EditDpi dpi) { return ScaleByDpi(kEmptyEntryWidth, dpi.x); }

// For example, at 96 DPI with a 200-wide client and the button shown, the full width is 200 - 20 -
// 26 = 154; while empty it is min(154, 20) = 20. The height is clamped to 0 through the client's
// height before it is centred.
EditRect GetEntryRect(int clientWidth, int clientHeight, int entryHeight, bool empty,
                      bool clearButtonShown, EditDpi dpi) {
    const int left = EditLeftMargin(dpi);
    const int fullWidth = std::max(0, clientWidth - left - EditRightMargin(clearButtonShown, dpi));
    const int width = empty ? std::min(fullWidth, EmptyEntryWidth(dpi)) : fullWidth;
    const int height = std::clamp(entryHeight, 0, std::max(0, clientHeight));
    return {left, CentredTop(clientHeight, height), width, height};
}

// The cue starts where the empty entry ends (20 + 20 = 40 at 96 DPI) and spans the client's full
// height from the top. It uses the right margin without the clear button, as it is drawn only
// while the box is empty.
EditRect GetCueRect(int clientWidth, int clientHeight, EditDpi dpi) {
    const int left = EditLeftMargin(dpi) + EmptyEntryWidth(dpi);
    return {left, 0, std::max(0, clientWidth - left - EditRightMargin(false, dpi)), std::max(0, clientHeight)};
}

CFilterEditTheme::CFilterEditTheme(ThemeId theme) {
    const bool dark = theme == ThemeId::Dark;
    back = dark ? 0x252525 : 0xFFFFFF;
    text = dark ? 0xE1E1E1 : 0x0C0C0C;
    borderHotOrFocused = dark ? 0xE1E1E1 : 0x0C0C0C;
    border = dark ? 0x787878 : 0xA0A0A0;
    borderDisabled = dark ? 0x787878 : 0xA0A0A0;
    cue = dark ? 0x787878 : 0xA0A0A0;
    clearHover = dark ? 0x473B33 : 0xF6F1EB;
    clearPressed = dark ? 0x584C43 : 0xEEE5DD;
}

// A disabled box ignores hot and focus entirely.
COLORREF CFilterEditTheme::BorderColor(bool enabled, bool hot, bool focused) const {
    if (!enabled) return borderDisabled;
    return hot || focused ? borderHotOrFocused : border;
}

}  // namespace velmora::ui

#pragma once
// The search and filter box's measures and colours, as plain values: where
// its search icon, cue text, clear button and text entry lie for a client
// size and a DPI, and the colour table of each theme. Measures are given at
// 96 DPI; horizontal ones scale by the horizontal DPI, vertical ones (and the
// sides of the squares, which follow the client's height) by the vertical DPI.
#include "widgets/core/color.h"
#include "widgets/core/theme.h"

namespace velmora::ui {

struct EditRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;

    int Right() const { return x + width; }   // one past the last column
    int Bottom() const { return y + height; } // one past the last row
    bool Contains(int px, int py) const { return px >= x && px < Right() && py >= y && py < Bottom(); }
    bool operator==(const EditRect&) const = default;
};

struct EditDpi {
    int x = 96;
    int y = 96;
};

// The frame the box draws around its client area, in pixels on every side.
inline constexpr int kEditFrameWidth = 1;

// The text's left margin: 20.
int EditLeftMargin(EditDpi dpi);
// The text's right margin: 6, or 6 + 20 while the clear button is shown.
int EditRightMargin(bool clearButtonShown, EditDpi dpi);

// The search icon: a square of side 14 at x = 3, centred vertically (never
// above the client's top).
EditRect GetIconRect(int clientWidth, int clientHeight, EditDpi dpi);

// The clear button: a square of side 16, or of the client's height less 4
// when that is smaller (at least 0), 6 from the client's right (never left of
// the client's left), centred vertically.
EditRect GetClearButtonRect(int clientWidth, int clientHeight, EditDpi dpi);

// The cross inside a clear button: the button's smaller side less 6, at
// least 8, centred in the button.
EditRect GetClearCrossRect(const EditRect& button, EditDpi dpi);

// What repaints when the decorations change: the icon grown by 2 on every
// side, united with the clear button.
EditRect GetDecorationsRect(int clientWidth, int clientHeight, EditDpi dpi);

// The width the text entry keeps while it holds no text: room for its caret,
// so that the cue drawn beside it shows whether or not the entry has focus.
int EmptyEntryWidth(EditDpi dpi);

// Where the text entry lies: from the left margin to the right margin (only
// the caret's room while empty), `entryHeight` high but no higher than the
// client, centred vertically.
EditRect GetEntryRect(int clientWidth, int clientHeight, int entryHeight, bool empty,
                      bool clearButtonShown, EditDpi dpi);

// The cue text's area while the box is empty: right of the empty entry, 6
// off the client's right.
EditRect GetCueRect(int clientWidth, int clientHeight, EditDpi dpi);

// The box's colours. The dark table applies for exactly Dark (2).
struct CFilterEditTheme {
    explicit CFilterEditTheme(ThemeId theme);

    COLORREF back;
    COLORREF text;
    COLORREF borderHotOrFocused;
    COLORREF border;
    COLORREF borderDisabled;
    COLORREF cue;
    COLORREF clearHover;    // the clear button's circle under the mouse
    COLORREF clearPressed;  // ... and while held down

    // The frame's colour: disabled first, then hot or focused, else normal.
    COLORREF BorderColor(bool enabled, bool hot, bool focused) const;
};

}  // namespace velmora::ui

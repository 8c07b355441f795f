#pragma once
// Where the parts of the report cells that draw more than text go, and in
// which colours, free of any toolkit: the traffic chip at a cell's right end,
// the grey badge after a badge cell's text, the tree's triangle glyph and the
// smaller font's height. The window side measures the texts and draws into
// these rectangles. Pixel measures are at 96 DPI.
#include <array>

#include "grid/core/report_view_colors.h"
#include "grid/core/report_view_geometry.h"
#include "grid/core/report_view_mouse.h"

namespace velmora::ui {

struct PixelSize {
    int width = 0;
    int height = 0;
    friend bool operator==(const PixelSize&, const PixelSize&) = default;
};

struct PixelPoint {
    int x = 0;
    int y = 0;
    friend bool operator==(const PixelPoint&, const PixelPoint&) = default;
};

// ---- Traffic chip -----------------------------------------------------------------

// The chip is as wide as its text and glyph with 16 pixels of padding and gap
// (12 without a glyph) and 2 pixels taller than the taller of the two.
PixelSize GetChipSize(PixelSize text, PixelSize glyph);

struct ChipLayout {
    // Empty when no chip is drawn (the button then has no size).
    ViewRect chip;
    // The rectangle left for the cell's text: it ends 6 pixels before a placed chip.
    ViewRect textRect;
};

// Places the chip at the right end of `textRect` (the rectangle the cell's
// text would take): only when its width plus 16 is less than the rectangle's
// width, 2 pixels from the right edge, at most 4 pixels less high than the
// rectangle, centred vertically. An empty chip text gives no chip.
ChipLayout LayoutTrafficChip(const ViewRect& textRect, bool hasText, PixelSize text, PixelSize glyph);

// Where the chip's text and glyph start: the pair centred in the chip with a
// gap of 4 pixels when the glyph has a width.
struct ChipContent {
    int textX = 0;
    int glyphX = 0;
};
ChipContent PlaceChipContent(const ViewRect& chip, int textWidth, int glyphWidth);

// ---- Badge -------------------------------------------------------------------------

struct BadgeLayout {
    bool drawn = false;
    ViewRect textRect;  // the cell's own text
    ViewRect badge;
};

// The badge (measured `badge`) at the right end of `cell` when the cell,
// 2 pixels in from each side, is wider than the badge plus 18; otherwise
// not drawn and the text keeps the whole cell.
BadgeLayout LayoutBadge(const ViewRect& cell, PixelSize badge);

// ---- Fonts -------------------------------------------------------------------------

// The smaller font's height from a font height (negative: a character
// height): a positive height one less but at least 1, a negative one one
// nearer zero but at most -1, zero unchanged.
int SmallerFontHeight(int height);

// ---- Colours -----------------------------------------------------------------------

struct ChipColors {
    COLORREF text = 0;
    COLORREF border = 0;
    COLORREF fill = 0;
    friend bool operator==(const ChipColors&, const ChipColors&) = default;
};

// The chip's colours in a state, mixed from the report's background, text and
// accent colours (each its custom value when set); without a report from the
// theme's defaults. Dark is the current theme being Dark.
ChipColors GetChipColors(const ReportViewColors* report, ItemButtonState state);

// The badge text's grey in the current theme.
COLORREF GetBadgeTextColor();

// ---- Tree glyph --------------------------------------------------------------------

// The triangle of a tree row's expand glyph: pointing down when expanded
// (filled, no outline), right when collapsed (filled and outlined).
struct TreeGlyph {
    std::array<PixelPoint, 3> points{};
    COLORREF fill = 0;
    COLORREF border = 0;
    bool outlined = false;
};

// The glyph in the glyph's place `area` at `dpi` (sizes scale above 96).
// The 15 x 15 glyph cell starts at the area's left edge and is centred
// vertically; the triangle's axis lies 7 pixels right of the cell's edge.
TreeGlyph GetTreeGlyph(const ViewRect& area, bool expanded, int dpi, const ReportViewPalette& palette);

}  // namespace velmora::ui

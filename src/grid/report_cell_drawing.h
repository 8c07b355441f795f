#pragma once
// Fonts, measuring and drawing of the report cells that draw more than text:
// the traffic chip and the badge, in the smaller font. Where they go and in
// which colours is decided by report_cell_layout.h. Given a text cache, the
// texts are measured and drawn through it (in its smaller-font slot), else
// through the toolkit's own calls.
#include <wx/dc.h>
#include <wx/font.h>

#include <string>

#include "grid/cell_text_cache.h"
#include "grid/core/check_box_look.h"
#include "grid/core/report_cell_layout.h"

namespace velmora::ui {

// `font` of normal weight, resized so that its character height in pixels
// follows `heightRule`, which works on a negative (character) height as the
// font rules of the grid do; false when there is no font.
bool CreateFontOfRuledHeight(const wxFont& font, int (*heightRule)(int), wxFont& out);

// The window font one step smaller (SmallerFontHeight over its character
// height in pixels), of normal weight; false when there is no font.
bool CreateSmallerFont(const wxFont& windowFont, wxFont& out);

// Selects the smaller font into the device context until the result goes.
[[nodiscard]] wxDCFontChanger SelectSmallerFont(wxDC& dc, const wxFont& smallerFont);

// The chip's glyph (U+25B8, a small right-pointing triangle) as the device
// context's current font draws it; a width of 0 where nothing draws it.
wxSize MeasureChipGlyph(wxDC& dc);

// Measures the chip text and glyph in the smaller font and places the chip
// in `textRect`.
ChipLayout LayoutChip(wxDC& dc, const wxFont& smallerFont, const wxRect& textRect, const std::string& chipText,
                      CellTextCache* cache = nullptr);

// Draws the chip (nothing for an empty rectangle): a rounded frame, filled
// when hot or pressed, with the text and the glyph centred in the smaller font.
void DrawChip(wxDC& dc, const wxRect& chip, const std::string& chipText, const ChipColors& colors,
              ItemButtonState state, const wxFont& smallerFont, CellTextCache* cache = nullptr);

// Draws a check box filling `box` (nothing for an empty one): a one-pixel
// frame, the fill and, while checked, a tick of square dots that keep their
// colours exactly.
void DrawCheckBox(wxDC& dc, const wxRect& box, bool checked, const CheckBoxColors& colors);

// The badge's size in the smaller font.
PixelSize MeasureBadge(wxDC& dc, const wxFont& smallerFont, const std::string& badge, CellTextCache* cache = nullptr);
// Draws the badge text centred in `rect` in the theme's badge grey.
void DrawBadgeText(wxDC& dc, const wxRect& rect, const std::string& badge, const wxFont& smallerFont,
                   CellTextCache* cache = nullptr);

}  // namespace velmora::ui

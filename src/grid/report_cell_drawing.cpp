/*
 * Measures and paints the report cell parts that are more than text (the traffic chip, the badge
 * and the check box) and builds the smaller font they use. Positions come from the layout helpers
 * LayoutTrafficChip and PlaceChipContent, which work on view rectangles converted from wx ones.
 * This code supplies measured sizes and paints what those helpers place. Each text step selects
 * the smaller font for its own scope with a wxDCFontChanger and goes through the CellTextCache's
 * smaller-font slot when a cache is given.
 */
#include "grid/report_cell_drawing.h"
#include "grid/wx_view_rect.h"

#include <algorithm>

#include "platform/text_bytes.h"
#include "widgets/wx_color.h"

namespace velmora::ui {
using namespace velmora::platform;

namespace {

// A function-local static, built on first use and returned by reference so every measurement
// reuses one string.
const wxString& ChipGlyph() {
    static const wxString glyph(wxUniChar(0x25B8));
    return glyph;
}
const std::string kChipGlyphUtf8 = "\xE2\x96\xB8";

constexpr auto kSmaller = CellTextCache::FontSlot::Smaller;

// The extent of a UTF-8 text in the context's current font, `font`.
wxSize Extent(wxDC& dc, CellTextCache* cache, const wxFont& font, const std::string& utf8) {
    // Without a cache the device context must already have the smaller font selected; callers do
    // that before measuring.
    if (cache != nullptr) return cache->Measure(dc, kSmaller, font, utf8);
    return dc.GetTextExtent(wxString::FromUTF8(utf8));
}

// Draws a UTF-8 text at x, centred vertically in `band`, on one line, in the
// context's current font, `font`, and `colour`.
void DrawLineAt(wxDC& dc, CellTextCache* cache, const wxFont& font, const std::string& utf8, int x, const wxRect& band,
                int height, const wxColour& colour) {
    // Centres the line vertically: a 20-pixel band with 14-pixel text puts y at band.y + 3.
    const int y = band.y + (band.height - height) / 2;
    if (cache != nullptr) return cache->Draw(dc, kSmaller, font, utf8, x, y, colour);
    dc.SetTextForeground(colour);
    dc.DrawText(wxString::FromUTF8(utf8), x, y);
}

}  // namespace

bool CreateFontOfRuledHeight(const wxFont& font, int (*heightRule)(int), wxFont& out) {
    if (!font.IsOk()) return false;
    out = font;
    // Normal weight always, even when the window font is bold.
    out.SetWeight(wxFONTWEIGHT_NORMAL);
    // The rule works on a character height (negative); the toolkit sizes
    // fonts in points, so the points follow the pixels' ratio.
    const int pixels = font.GetPixelSize().GetHeight();
    // Worked case: 16 pixels, with a rule that gives -13 for -16, scales a 12-point font to 12 *
    // 13 / 16 = 9.75 points. A font without a pixel height keeps its point size.
    const int ruled = -heightRule(-pixels);
    if (pixels > 0 && ruled > 0 && ruled != pixels) {
        out.SetFractionalPointSize(font.GetFractionalPointSize() * ruled / pixels);
    }
    return out.IsOk();
}

bool CreateSmallerFont(const wxFont& windowFont, wxFont& out) {
    return CreateFontOfRuledHeight(windowFont, &SmallerFontHeight, out);
}

// The returned changer puts the previous font back when it is destroyed, so callers hold it for as
// long as they draw.
wxDCFontChanger SelectSmallerFont(wxDC& dc, const wxFont& smallerFont) { return wxDCFontChanger(dc, smallerFont); }

wxSize MeasureChipGlyph(wxDC& dc) {
    wxCoord width = 0, height = 0;
    dc.GetTextExtent(ChipGlyph(), &width, &height);
    return {width, height};
}

ChipLayout LayoutChip(wxDC& dc, const wxFont& smallerFont, const wxRect& textRect, const std::string& chipText,
                      CellTextCache* cache) {
    // Without chip text the layout is asked for no chip, with zero sizes.
    if (chipText.empty()) return LayoutTrafficChip(ToViewRect(textRect), false, {}, {});
    const wxDCFontChanger font = SelectSmallerFont(dc, smallerFont);
    const wxSize text = Extent(dc, cache, smallerFont, BytesToUtf8(chipText));
    const wxSize glyph = cache != nullptr ? Extent(dc, cache, smallerFont, kChipGlyphUtf8) : MeasureChipGlyph(dc);
    return LayoutTrafficChip(ToViewRect(textRect), true, {text.x, text.y}, {glyph.x, glyph.y});
}

void DrawChip(wxDC& dc, const wxRect& chip, const std::string& chipText, const ChipColors& colors,
              ItemButtonState state, const wxFont& smallerFont, CellTextCache* cache) {
    if (chip.IsEmpty()) return;
    dc.SetPen(wxPen(ToWxColour(colors.border), 1, wxPENSTYLE_SOLID));
    // The frame is always drawn with a one-pixel pen; the fill only shows while the chip is hot or
    // pressed.
    const bool filled = state == ItemButtonState::Hot || state == ItemButtonState::Pressed;
    dc.SetBrush(filled ? wxBrush(ToWxColour(colors.fill)) : *wxTRANSPARENT_BRUSH);
    dc.DrawRoundedRectangle(chip, 2);

    const wxDCFontChanger font = SelectSmallerFont(dc, smallerFont);
    const std::string text = BytesToUtf8(chipText);
    const wxSize textSize = Extent(dc, cache, smallerFont, text);
    const wxSize glyph = cache != nullptr ? Extent(dc, cache, smallerFont, kChipGlyphUtf8) : MeasureChipGlyph(dc);
    const ChipContent content = PlaceChipContent(ToViewRect(chip), textSize.x, glyph.x);
    dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
    const wxColour colour = ToWxColour(colors.text);
    // The clipper keeps the text and glyph inside the chip when they are wider than it.
    wxDCClipper clip(dc, chip);
    DrawLineAt(dc, cache, smallerFont, text, content.textX, chip, textSize.y, colour);
    if (glyph.x > 0) DrawLineAt(dc, cache, smallerFont, kChipGlyphUtf8, content.glyphX, chip, glyph.y, colour);
}

void DrawCheckBox(wxDC& dc, const wxRect& box, bool checked, const CheckBoxColors& colors) {
    if (box.IsEmpty()) return;
    dc.SetPen(wxPen(ToWxColour(colors.border)));
    dc.SetBrush(wxBrush(ToWxColour(colors.fill)));
    dc.DrawRectangle(box);
    // Boxes narrower than 7 pixels get no tick.
    if (!checked || box.width < 7) return;
    // The tick: a short stroke down to the low point, a long one up to the
    // right, each of dots as thick as a twelfth of the box (at least 1).
    const int dot = std::max(1, box.width / 12 + 1);
    const int inner = box.width - 4;
    // For a 13-wide box: dot 2, inner 9, low point at x + 5, y + 8. The first stroke runs from x +
    // 3 to x + 5 at heights y + 5 to y + 7, and the second from x + 5 to x + 9, rising back to y +
    // 3.
    const int lowX = box.x + 2 + inner * 3 / 8;
    const int lowY = box.y + 2 + inner * 3 / 4;
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.SetBrush(wxBrush(ToWxColour(colors.mark)));
    for (int x = box.x + 2 + inner / 8; x <= lowX; ++x) {
        dc.DrawRectangle(x, lowY - (lowX - x) - dot / 2, dot, dot);
    }
    for (int x = lowX; x <= box.x + 2 + inner - dot; ++x) {
        dc.DrawRectangle(x, lowY - (x - lowX) - dot / 2, dot, dot);
    }
}

PixelSize MeasureBadge(wxDC& dc, const wxFont& smallerFont, const std::string& badge, CellTextCache* cache) {
    const wxDCFontChanger font = SelectSmallerFont(dc, smallerFont);
    const wxSize size = Extent(dc, cache, smallerFont, BytesToUtf8(badge));
    return {size.x, size.y};
}

void DrawBadgeText(wxDC& dc, const wxRect& rect, const std::string& badge, const wxFont& smallerFont,
                   CellTextCache* cache) {
    if (rect.IsEmpty()) return;
    const wxDCFontChanger font = SelectSmallerFont(dc, smallerFont);
    dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
    const std::string text = BytesToUtf8(badge);
    const wxSize size = Extent(dc, cache, smallerFont, text);
    wxDCClipper clip(dc, rect);
    // Centred horizontally: a 40-wide rect with 24-pixel text starts the text at rect.x + 8.
    DrawLineAt(dc, cache, smallerFont, text, rect.x + (rect.width - size.x) / 2, rect, size.y,
               ToWxColour(GetBadgeTextColor()));
}

}  // namespace velmora::ui

/*
 * Paints a report view's parts: row backgrounds, tree glyphs, cell texts with optional badges,
 * header captions and item buttons. Cell text goes from DrawCell to DrawCellText. DrawCellText
 * picks the normal or bold font and refreshes the stored wide-character width and line height when
 * the font changes. It then draws through the CellTextCache, or through DrawCellTextUncached with
 * the toolkit's own calls when the cache is off. LayoutItemButtons must run before a cell's text
 * is drawn, because it narrows cell.textRect and gives each button its rectangle; DrawItemButton
 * then draws only buttons with a non-empty rectangle.
 */
#include "grid/report_paint_manager.h"

#include <wx/control.h>
#include <wx/settings.h>

#include <algorithm>

#include "grid/core/check_box_look.h"
#include "grid/report_cell_drawing.h"
#include "grid/wx_view_rect.h"
#include "widgets/core/dpi.h"
#include "widgets/paint_helpers.h"
#include "widgets/wx_color.h"

namespace velmora::ui {

// Starts from the system's default GUI font; the bold and smaller fonts stay invalid until first
// asked for.
ReportPaintManager::ReportPaintManager(ThemeId theme)
    : colors_(theme), font_(wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT)) {}

// One tree level is 16 pixels at standard scale, scaled for the screen, so the glyph's place grows
// with the display scale.
int ReportPaintManager::GetTreeIndent() const { return ScaleForScreen(16); }

void ReportPaintManager::DrawTreeGlyph(wxDC& dc, const wxRect& rect, bool expanded) {
    // A small filled triangle: pointing right when collapsed, down when expanded.
    const int size = ScaleForScreen(4);
    const wxPoint c(rect.x + rect.width / 2, rect.y + rect.height / 2);
    wxPoint points[3];
    // With size 4, the down triangle spans x from c.x-4 to c.x+4 and y from c.y-2 to c.y+3.
    if (expanded) {
        points[0] = {c.x - size, c.y - size / 2};
        points[1] = {c.x + size, c.y - size / 2};
        points[2] = {c.x, c.y + size / 2 + 1};
    } else {
        // With size 4, the right triangle spans x from c.x-2 to c.x+3 and y from c.y-4 to c.y+4.
        points[0] = {c.x - size / 2, c.y - size};
        points[1] = {c.x - size / 2, c.y + size};
        points[2] = {c.x + size / 2 + 1, c.y};
    }
    // Pen and brush share the glyph colour, so the outline and the fill draw as one shape.
    const wxColour colour = ToWxColour(colors_.Standard().glyph);
    dc.SetPen(wxPen(colour));
    dc.SetBrush(wxBrush(colour));
    dc.DrawPolygon(3, points);
}

void ReportPaintManager::DrawRowBackground(wxDC& dc, const wxRect& rect, const ReportRecord*, bool selected,
                                           bool focusedView) {
    if (!selected) return;  // the view's background is already there
    // A focused view uses "Highlight" and an unfocused one "SelectedRow"; GetColor gives 0 for a
    // key it does not know.
    FillSolidRect(dc, rect, GetColor(focusedView ? "Highlight" : "SelectedRow"));
}

const wxFont& ReportPaintManager::GetSmallerFont() {
    // Made once from the text font and kept until SetTextFont clears it; if CreateSmallerFont
    // fails, the text font itself is returned.
    if (!smallerFont_.IsOk() && !CreateSmallerFont(font_, smallerFont_)) smallerFont_ = font_;
    return smallerFont_;
}

void ReportPaintManager::DrawCell(wxDC& dc, const ReportCellPaint& cell) {
    // A cell without a badge, or with no width for text, is drawn as plain text.
    if (cell.badge.empty() || cell.textRect.width <= 0) return DrawCellText(dc, cell);
    const wxFont& smaller = GetSmallerFont();
    const ViewRect rect{cell.textRect.x, cell.textRect.y, cell.textRect.width, cell.textRect.height};
    // The badge is measured in the smaller font, through the cache or null while the cache is off,
    // and LayoutBadge places it inside the text rectangle.
    const BadgeLayout layout = LayoutBadge(rect, MeasureBadge(dc, smaller, cell.badge, TextCache()));
    // When the layout leaves no room for the badge, the text keeps the whole rectangle.
    if (!layout.drawn) return DrawCellText(dc, cell);
    // A copy of the cell carrying the narrowed rectangle; the badge is drawn after the text, in
    // its own rectangle.
    ReportCellPaint text = cell;
    text.textRect = wxRect(layout.textRect.x, layout.textRect.y, layout.textRect.width, layout.textRect.height);
    DrawCellText(dc, text);
    DrawBadgeText(dc, wxRect(layout.badge.x, layout.badge.y, layout.badge.width, layout.badge.height), cell.badge,
                  smaller, TextCache());
}

void ReportPaintManager::DrawCellText(wxDC& dc, const ReportCellPaint& cell) {
    if (cell.text.empty() || cell.textRect.width <= 0) return;
    // Fonts and clips cost much more than text on this platform: a font is
    // set only when it changes, and the text is clipped only when it must be
    // shortened. Fonts are told apart by their shared data: comparing two
    // fonts' values measures both.
    if (cell.bold && !boldFont_.IsOk()) boldFont_ = font_.Bold();
    const wxFont& font = cell.bold ? boldFont_ : font_;
    const auto slot = cell.bold ? CellTextCache::FontSlot::Bold : CellTextCache::FontSlot::Text;
    if (!dc.GetFont().IsSameAs(font)) dc.SetFont(font);
    if (!font.IsSameAs(measuredFont_)) {
        measuredFont_ = font;
        dc.GetTextExtent(wxASCII_STR("W"), &wideChar_, &lineHeight_);
        // Half again the width of "W", for example 10 pixels giving 15, serves as an upper bound
        // per character in the fits test below. lineHeight_ is the height used for text that is
        // not measured.
        wideChar_ = wideChar_ * 3 / 2;
    }
    // With the cache off, the toolkit's own calls do the work, still using the font and measures
    // set above.
    if (!textCacheUsed_) return DrawCellTextUncached(dc, cell);
    // Measuring costs as much as drawing: a left-aligned text that surely
    // fits (each character no wider than the font's widest) is not measured.
    // Other texts are measured once while the cache keeps them, and only
    // those wider than their cell are cut.
    std::string_view text = cell.text;
    wxCoord width = 0, height = lineHeight_;
    // Counts code points rather than bytes by skipping UTF-8 continuation bytes (10xxxxxx): a
    // two-byte "é" counts once.
    const long long characters = std::count_if(text.begin(), text.end(), [](char c) {
        return (static_cast<unsigned char>(c) & 0xC0) != 0x80;  // UTF-8 lead bytes
    });
    // Example: 12 characters at wideChar_ 15 need at most 180 pixels, so a 200-pixel left cell is
    // drawn unmeasured with width 0. A right-aligned or centred cell is always measured, because
    // its placement needs the width.
    const bool surelyFits = cell.alignment == CellAlignment::Left && characters * wideChar_ <= cell.textRect.width;
    if (!surelyFits) {
        const wxSize extent = textCache_.Measure(dc, slot, font, text);
        width = extent.x;
        height = extent.y;
    }
    // Unmeasured texts keep width 0 and never get here. The cut text is measured again so that
    // placing uses its real width.
    if (width > cell.textRect.width) {
        text = textCache_.Ellipsize(dc, slot, font, text, cell.textRect.width);
        const wxSize extent = textCache_.Measure(dc, slot, font, text);
        width = extent.x;
        height = extent.y;
    }
    int x = cell.textRect.x;
    // GetRight()+1 is the first pixel past the rectangle. For x 10, width 100 and a 40-pixel text,
    // right alignment gives 110-40 = 70 and centring gives 10+30 = 40.
    if (cell.alignment == CellAlignment::Right) x = cell.textRect.GetRight() + 1 - width;
    else if (cell.alignment == CellAlignment::Center) x += (cell.textRect.width - width) / 2;
    // Centred vertically on the measured height, or on lineHeight_ for text that was not measured.
    textCache_.Draw(dc, slot, font, text, x, cell.textRect.y + (cell.textRect.height - height) / 2,
                    ToWxColour(cell.textColor));
}

// Repeats DrawCellText's fit, cut and place steps with toolkit calls: it counts wxString
// characters instead of UTF-8 lead bytes and cuts with wxControl::Ellipsize.
void ReportPaintManager::DrawCellTextUncached(wxDC& dc, const ReportCellPaint& cell) {
    dc.SetTextForeground(ToWxColour(cell.textColor));
    wxString text = wxString::FromUTF8(cell.text);
    wxCoord width = 0, height = lineHeight_;
    const bool surelyFits = cell.alignment == CellAlignment::Left &&
                            static_cast<long long>(text.length()) * wideChar_ <= cell.textRect.width;
    if (!surelyFits) dc.GetTextExtent(text, &width, &height);
    if (width > cell.textRect.width) {
        text = wxControl::Ellipsize(text, dc, wxELLIPSIZE_END, cell.textRect.width, wxELLIPSIZE_FLAGS_NONE);
        dc.GetTextExtent(text, &width, &height);
    }
    int x = cell.textRect.x;
    if (cell.alignment == CellAlignment::Right) x = cell.textRect.GetRight() + 1 - width;
    else if (cell.alignment == CellAlignment::Center) x += (cell.textRect.width - width) / 2;
    dc.DrawText(text, x, cell.textRect.y + (cell.textRect.height - height) / 2);
}

void ReportPaintManager::DrawHeaderCaption(wxDC& dc, const wxRect& rect, const std::string& caption, int alignment,
                                           COLORREF colour) {
    CellTextCache* cache = TextCache();
    // Without the cache, wxDC::DrawLabel places the cut caption itself.
    if (cache == nullptr) {
        dc.SetTextForeground(ToWxColour(colour));
        const wxString cut = wxControl::Ellipsize(wxString::FromUTF8(caption), dc, wxELLIPSIZE_END, rect.width,
                                                  wxELLIPSIZE_FLAGS_NONE);
        dc.DrawLabel(cut, rect, alignment);
        return;
    }
    constexpr auto slot = CellTextCache::FontSlot::Text;
    std::string_view text = caption;
    // Captions are always measured, unlike cell text, because every alignment needs the width or
    // height.
    wxSize extent = cache->Measure(dc, slot, font_, text);
    if (extent.x > rect.width) {
        text = cache->Ellipsize(dc, slot, font_, text, rect.width);
        extent = cache->Measure(dc, slot, font_, text);
    }
    int x = rect.GetLeft();
    // Matches DrawLabel's placement. For left 0, right 99 and a 40-pixel caption, centring gives
    // (0+100-40)/2 = 30.
    if (alignment & wxALIGN_RIGHT) x = rect.GetRight() + 1 - extent.x;
    else if (alignment & wxALIGN_CENTRE_HORIZONTAL) x = (rect.GetLeft() + rect.GetRight() + 1 - extent.x) / 2;
    // Without the vertical-centre flag the caption sits at the top.
    const int y = alignment & wxALIGN_CENTRE_VERTICAL ? (rect.GetTop() + rect.GetBottom() + 1 - extent.y) / 2
                                                      : rect.GetTop();
    cache->Draw(dc, slot, font_, text, x, y, ToWxColour(colour));
}

// Three layouts, tried in this order: a check box wins over everything, then a chip, then ordinary
// buttons packed against the right end.
void ReportPaintManager::LayoutItemButtons(wxDC& dc, ReportCellPaint& cell, std::vector<ItemButtonPaint>& buttons) {
    const auto box = std::find_if(buttons.begin(), buttons.end(), [](const ItemButtonPaint& paint) {
        return paint.button.look == ItemButtonLook::CheckBox;
    });
    if (box != buttons.end()) {
        // A check box sits alone in the middle of its cell; any text follows it.
        for (ItemButtonPaint& paint : buttons) paint.rect = wxRect();
        box->rect = ToWxRect(PlaceCheckBox(ToViewRect(cell.rect), ScaleForScreen(kCheckBoxSize)));
        // A placed box pushes the text to start 4 scaled pixels after it, never left of its old
        // start; the width clamps at 0 when the box reaches past the text's end.
        if (!box->rect.IsEmpty()) {
            const int left = std::max(cell.textRect.x, box->rect.GetRight() + 1 + ScaleForScreen(4));
            cell.textRect.width = std::max(0, cell.textRect.GetRight() + 1 - left);
            cell.textRect.x = left;
        }
        return;
    }
    const auto chip = std::find_if(buttons.begin(), buttons.end(),
                                   [](const ItemButtonPaint& paint) { return paint.button.look == ItemButtonLook::Chip; });
    if (chip != buttons.end()) {
        // As with the check box, only the chip keeps a rectangle.
        for (ItemButtonPaint& paint : buttons) paint.rect = wxRect();
        // LayoutChip, in the smaller font, decides both the chip's rectangle and the rectangle
        // left for the text.
        const ChipLayout layout = LayoutChip(dc, GetSmallerFont(), cell.textRect, chip->button.caption, TextCache());
        chip->rect = wxRect(layout.chip.x, layout.chip.y, layout.chip.width, layout.chip.height);
        cell.textRect = wxRect(layout.textRect.x, layout.textRect.y, layout.textRect.width, layout.textRect.height);
        return;
    }
    const int gap = ScaleForScreen(2);
    const int padding = ScaleForScreen(6);
    // Captions are measured in the text font, the same font DrawItemButton draws them in.
    if (!dc.GetFont().IsSameAs(font_)) dc.SetFont(font_);
    int total = 0;
    std::vector<wxSize> sizes;
    for (const ItemButtonPaint& paint : buttons) {
        wxSize size(paint.button.width, paint.button.height);
        // A zero or negative size asks for the caption's size: its width plus 6 scaled pixels on
        // each side, and its height plus 2.
        if (size.x <= 0 || size.y <= 0) {
            const wxSize text = dc.GetTextExtent(wxString::FromUTF8(paint.button.caption));
            if (size.x <= 0) size.x = text.x + 2 * padding;
            if (size.y <= 0) size.y = text.y + ScaleForScreen(2);
        }
        // Heights are capped at the cell height less 4 scaled pixels; a 20-pixel row allows 16.
        size.y = std::min(size.y, std::max(0, cell.rect.height - ScaleForScreen(4)));
        sizes.push_back(size);
        total += size.x + gap;
    }
    // Drawn only with room left for some text, as the cells' chips are.
    if (buttons.empty() || total + ScaleForScreen(16) >= cell.textRect.width) {
        for (ItemButtonPaint& paint : buttons) paint.rect = wxRect();
        return;
    }
    // Placed from the cell's right end leftwards, so the buttons keep their order from left to
    // right.
    int right = cell.rect.GetRight() + 1 - gap;
    for (size_t i = buttons.size(); i-- > 0;) {
        const wxSize& size = sizes[i];
        buttons[i].rect = wxRect(right - size.x, cell.rect.y + (cell.rect.height - size.y) / 2, size.x, size.y);
        right -= size.x + gap;
    }
    // The text ends 4 scaled pixels before the leftmost button, with its width clamped at 0.
    cell.textRect.width = std::max(0, right - ScaleForScreen(4) - cell.textRect.x);
}

void ReportPaintManager::DrawItemButton(wxDC& dc, const ReportCellPaint& cell, const ItemButtonPaint& button) {
    // Buttons the layout left empty are skipped.
    if (button.rect.IsEmpty()) return;
    if (button.button.look == ItemButtonLook::CheckBox) {
        return DrawCheckBox(dc, button.rect, button.button.checked,
                            GetCheckBoxColors(colors_, button.button.checked, button.state));
    }
    if (button.button.look == ItemButtonLook::Chip) {
        return DrawChip(dc, button.rect, button.button.caption, GetChipColors(&colors_, button.state), button.state,
                        GetSmallerFont(), TextCache());
    }
    const COLORREF text = colors_.Text();
    const COLORREF back = colors_.Back();
    COLORREF border = BlendColor(text, back, 20);
    // Only Hot and Pressed are filled, Pressed with the stronger blend; other states leave the
    // outline hollow.
    const bool filled = button.state == ItemButtonState::Hot || button.state == ItemButtonState::Pressed;
    dc.SetPen(wxPen(ToWxColour(border)));
    if (filled) dc.SetBrush(wxBrush(ToWxColour(BlendColor(text, back, button.state == ItemButtonState::Pressed ? 30 : 12))));
    else dc.SetBrush(*wxTRANSPARENT_BRUSH);
    dc.DrawRoundedRectangle(button.rect, ScaleForScreen(2));
    if (!dc.GetFont().IsSameAs(font_)) dc.SetFont(font_);
    const COLORREF caption = button.state == ItemButtonState::Disabled ? BlendColor(text, back, 45) : text;
    // On a selected row the caption takes the cell's text colour, the same colour as the row's
    // text.
    dc.SetTextForeground(ToWxColour(cell.selected ? cell.textColor : caption));
    dc.DrawLabel(wxString::FromUTF8(button.button.caption), button.rect, wxALIGN_CENTER);
}

}  // namespace velmora::ui

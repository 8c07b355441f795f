#pragma once
// How a report view paints: its colours (a light and a dark palette with named
// custom colours over them), its text font and the parts an owner may draw
// differently by deriving: the tree's expand glyph, a cell and a row's
// background. The view owns one; its owner may replace it.
#include <wx/dc.h>
#include <wx/font.h>

#include <string>
#include <vector>

#include "grid/cell_text_cache.h"
#include "grid/core/cell_source.h"
#include "grid/core/report_view_mouse.h"

#include "grid/core/report_view_colors.h"
#include "widgets/core/report_cells.h"

namespace velmora::ui {

class ReportRecord;

// One cell as the view is about to draw it.
struct ReportCellPaint {
    const ReportRecord* record = nullptr;
    int item = -1;
    wxRect rect;            // the cell, scrolled, in client coordinates
    wxRect textRect;        // after the indent, the glyph and the icon
    std::string text;       // as drawn (UTF-8, a right-aligned column's blank included)
    CellAlignment alignment = CellAlignment::Left;
    COLORREF textColor = 0;
    bool bold = false;
    bool selected = false;
    std::string badge;      // a badge cell's badge text; empty: none
};

// One item button of a cell as the view is about to draw it. The layout sets
// its rectangle (empty: not drawn).
struct ItemButtonPaint {
    ItemButton button;
    ItemButtonState state = ItemButtonState::Normal;
    wxRect rect;
};

class ReportPaintManager {
public:
    explicit ReportPaintManager(ThemeId theme = ThemeId::Light);
    virtual ~ReportPaintManager() = default;

    ReportViewColors& Colors() { return colors_; }
    const ReportViewColors& Colors() const { return colors_; }
    void SetTheme(ThemeId theme) {
        colors_.SetTheme(theme);
        textCache_.Clear();
    }
    // A named colour ("WindowText", "Highlight", ...): custom when set, else standard; 0 for an unknown key.
    COLORREF GetColor(const std::string& key) const { return colors_.GetColor(key).value_or(0); }
    // Text and background of editors placed over cells.
    EditorColors GetEditorColors() const { return colors_.GetEditorColors(); }

    const wxFont& GetTextFont() const { return font_; }
    void SetTextFont(const wxFont& font) {
        font_ = font;
        boldFont_ = wxFont();
        smallerFont_ = wxFont();
        textCache_.Clear();
    }
    // The text font one step smaller: the chips' and badges' font.
    const wxFont& GetSmallerFont();

    // The tree's expand glyph, centred in `rect`.
    virtual void DrawTreeGlyph(wxDC& dc, const wxRect& rect, bool expanded);
    // The background of a row; `selected` and `focusedView` choose the colours.
    virtual void DrawRowBackground(wxDC& dc, const wxRect& rect, const ReportRecord* record, bool selected,
                                   bool focusedView);
    // Draws the cell's text, and its badge after it when the cell is wide
    // enough; a derived manager may draw anything over cell.rect.
    virtual void DrawCell(wxDC& dc, const ReportCellPaint& cell);
    // A header caption in the text font (selected in `dc`) and `colour`, cut
    // with an ellipsis when wider than `rect`, placed in it by `alignment`
    // (left, right or centred, at the top or centred vertically: wxALIGN_
    // flags) as wxDC::DrawLabel places a line.
    void DrawHeaderCaption(wxDC& dc, const wxRect& rect, const std::string& caption, int alignment, COLORREF colour);
    // Width of the glyph's place and of one tree level.
    virtual int GetTreeIndent() const;
    // Places a cell's item buttons (before its text is drawn) and cuts the
    // text rectangle to leave them room. The buttons sit at the cell's right
    // end when they fit with room for some text, else none is drawn. A cell
    // with a traffic chip shows the chip alone, placed by the chip's layout.
    virtual void LayoutItemButtons(wxDC& dc, ReportCellPaint& cell, std::vector<ItemButtonPaint>& buttons);
    // Draws one placed button (after the cell's text); a chip as a chip.
    virtual void DrawItemButton(wxDC& dc, const ReportCellPaint& cell, const ItemButtonPaint& button);

    // The row under the pointer while painting, for row backgrounds that mark it; null for none.
    const ReportRecord* GetHotRecord() const { return hotRecord_; }
    void SetHotRecord(const ReportRecord* record) { hotRecord_ = record; }

    // The cells' texts measured and shaped so far.
    const CellTextCache& GetTextCache() const { return textCache_; }
    void ClearTextCache() { textCache_.Clear(); }
    // Off: every cell's text is measured, cut and drawn by the toolkit's own
    // calls, as a reference for the pixels the cache draws.
    void SetTextCacheUsed(bool used) {
        textCacheUsed_ = used;
        textCache_.Clear();
    }

private:
    void DrawCellText(wxDC& dc, const ReportCellPaint& cell);
    void DrawCellTextUncached(wxDC& dc, const ReportCellPaint& cell);
    // The cache the cells' texts go through; null while it is not used.
    CellTextCache* TextCache() { return textCacheUsed_ ? &textCache_ : nullptr; }

    ReportViewColors colors_;
    wxFont font_;
    wxFont boldFont_;  // made when first needed
    wxFont smallerFont_;  // made when first needed
    wxFont measuredFont_;  // the font the two measures below are of
    wxCoord wideChar_ = 0;
    wxCoord lineHeight_ = 0;
    const ReportRecord* hotRecord_ = nullptr;
    CellTextCache textCache_;
    bool textCacheUsed_ = true;
};

}  // namespace velmora::ui

#include "grid/report_paint_manager.h"

#include <wx/control.h>
#include <wx/settings.h>

#include "widgets/core/dpi.h"
#include "widgets/paint_helpers.h"
#include "widgets/wx_color.h"

namespace velmora::ui {

ReportPaintManager::ReportPaintManager(ThemeId theme)
    : colors_(theme), font_(wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT)) {}

int ReportPaintManager::GetTreeIndent() const { return ScaleForScreen(16); }

void ReportPaintManager::DrawTreeGlyph(wxDC& dc, const wxRect& rect, bool expanded) {
    // A small filled triangle: pointing right when collapsed, down when expanded.
    const int size = ScaleForScreen(4);
    const wxPoint c(rect.x + rect.width / 2, rect.y + rect.height / 2);
    wxPoint points[3];
    if (expanded) {
        points[0] = {c.x - size, c.y - size / 2};
        points[1] = {c.x + size, c.y - size / 2};
        points[2] = {c.x, c.y + size / 2 + 1};
    } else {
        points[0] = {c.x - size / 2, c.y - size};
        points[1] = {c.x - size / 2, c.y + size};
        points[2] = {c.x + size / 2 + 1, c.y};
    }
    const wxColour colour = ToWxColour(colors_.Standard().glyph);
    dc.SetPen(wxPen(colour));
    dc.SetBrush(wxBrush(colour));
    dc.DrawPolygon(3, points);
}

void ReportPaintManager::DrawRowBackground(wxDC& dc, const wxRect& rect, const ReportRecord*, bool selected,
                                           bool focusedView) {
    if (!selected) return;  // the view's background is already there
    FillSolidRect(dc, rect, GetColor(focusedView ? "Highlight" : "SelectedRow"));
}

void ReportPaintManager::DrawCell(wxDC& dc, const ReportCellPaint& cell) {
    if (cell.text.empty() || cell.textRect.width <= 0) return;
    wxFont font = font_;
    if (cell.bold) font.MakeBold();
    dc.SetFont(font);
    dc.SetTextForeground(ToWxColour(cell.textColor));
    const wxString text = wxString::FromUTF8(cell.text);
    const wxString shown = wxControl::Ellipsize(text, dc, wxELLIPSIZE_END, cell.textRect.width);
    int align = wxALIGN_CENTER_VERTICAL;
    if (cell.alignment == CellAlignment::Right) align |= wxALIGN_RIGHT;
    else if (cell.alignment == CellAlignment::Center) align |= wxALIGN_CENTER_HORIZONTAL;
    else align |= wxALIGN_LEFT;
    dc.DrawLabel(shown, cell.textRect, align);
}

}  // namespace velmora::ui

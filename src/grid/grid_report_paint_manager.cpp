/*
 * Paints the expand glyph of tree rows. GetTreeGlyph decides the triangle's points, fill, border
 * and whether it is outlined at the logical DPI, and this code only copies that onto the device
 * context.
 */
#include "grid/grid_report_paint_manager.h"

#include "grid/core/report_cell_layout.h"
#include "widgets/core/dpi.h"
#include "widgets/wx_color.h"

namespace velmora::ui {

void CGridReportPaintManager::DrawTreeGlyph(wxDC& dc, const wxRect& rect, bool expanded) {
    const TreeGlyph glyph = GetTreeGlyph({rect.x, rect.y, rect.width, rect.height}, expanded, kLogicalDpi,
                                         Colors().Standard());
    wxPoint points[3];
    for (size_t i = 0; i < glyph.points.size(); ++i) points[i] = wxPoint(glyph.points[i].x, glyph.points[i].y);
    dc.SetPen(glyph.outlined ? wxPen(ToWxColour(glyph.border)) : *wxTRANSPARENT_PEN);
    dc.SetBrush(wxBrush(ToWxColour(glyph.fill)));
    dc.DrawPolygon(3, points);
}

}  // namespace velmora::ui

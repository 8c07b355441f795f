#pragma once
// The paint manager of the sessions grids (and of the grids that look like
// them): tree rows show a triangle as their expand glyph, pointing down
// when expanded and right when collapsed.
#include "grid/report_paint_manager.h"

namespace velmora::ui {

class CGridReportPaintManager : public ReportPaintManager {
public:
    using ReportPaintManager::ReportPaintManager;

    void DrawTreeGlyph(wxDC& dc, const wxRect& rect, bool expanded) override;
};

}  // namespace velmora::ui

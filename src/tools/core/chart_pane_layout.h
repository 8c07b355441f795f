#pragma once
// Where a chart pane puts its refresh button and its chart: the button, 24
// pixels square, one pixel in from the top right corner (never left of one
// pixel in from the left); the chart over the whole width below it.
#include "grid/core/report_view_geometry.h"  // ViewRect

namespace velmora::ui {

struct ChartPaneLayout {
    ViewRect button;
    ViewRect view;
    friend bool operator==(const ChartPaneLayout&, const ChartPaneLayout&) = default;
};

// The places in `client` (the pane's client area) at the screen's resolution
// across (`dpiX`) and down (`dpiY`); the chart's height is never negative.
ChartPaneLayout LayoutChartPane(const ViewRect& client, int dpiX, int dpiY);

// The label column's width in a chart view `viewWidth` wide whose label and
// value columns were made `labelWidth` and `valueWidth` wide: its share of the
// view in that ratio, widened to `widestSummary` (the summary rows' captions
// with the cell's padding) so that they show whole, as far as the value
// column keeps `widestSummaryValue` (the summary rows' values with their
// padding) whole beside them; the captions get at least half a view too
// narrow for both. The value column takes the rest.
int ChartLabelColumnWidth(int viewWidth, int labelWidth, int valueWidth, int widestSummary, int widestSummaryValue);

}  // namespace velmora::ui

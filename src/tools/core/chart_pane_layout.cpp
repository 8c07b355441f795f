/*
 * Places a chart pane's refresh button and chart view from its client area and resolution, and
 * splits a chart view's width between its label and value columns.
 */
#include "tools/core/chart_pane_layout.h"

#include <algorithm>

#include "widgets/core/dpi.h"

namespace velmora::ui {

ChartPaneLayout LayoutChartPane(const ViewRect& client, int dpiX, int dpiY) {
    const int mx = ScaleByDpi(1, dpiX), my = ScaleByDpi(1, dpiY);
    const int bx = ScaleByDpi(24, dpiX), by = ScaleByDpi(24, dpiY);
    ChartPaneLayout layout;
    // The max keeps the button one scaled pixel in from the left when the client is narrower than
    // the button.
    layout.button = {std::max(client.x + mx, client.Right() - bx - mx), client.y + my, bx, by};
    // The view begins two scaled pixels below the button's bottom edge.
    const int viewTop = client.y + by + 3 * my;
    layout.view = {client.x, viewTop, client.width, std::max(0, client.Bottom() - viewTop)};
    return layout;
}

int ChartLabelColumnWidth(int viewWidth, int labelWidth, int valueWidth, int widestSummary, int widestSummaryValue) {
    viewWidth = std::max(viewWidth, 0);
    const long long parts = static_cast<long long>(std::max(labelWidth, 1)) + std::max(valueWidth, 1);
    const int share = static_cast<int>(viewWidth * static_cast<long long>(std::max(labelWidth, 1)) / parts);
    const int captionRoom = std::max(viewWidth / 2, viewWidth - std::max(widestSummaryValue, 0));
    // Example: view 300, widths 100 and 200 give a share of 100; widest summary 180 and value 150
    // give caption room max(150, 150) = 150, so the result is max(100, min(180, 150)) = 150.
    return std::max(share, std::min(widestSummary, captionRoom));
}

}  // namespace velmora::ui

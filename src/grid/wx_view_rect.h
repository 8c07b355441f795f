#pragma once
// Rectangles between the grid's toolkit-free geometry (ViewRect) and wxWidgets.
#include <wx/gdicmn.h>

#include "grid/core/report_view_geometry.h"

namespace velmora::ui {

inline wxRect ToWxRect(const ViewRect& r) { return {r.x, r.y, r.width, r.height}; }
inline ViewRect ToViewRect(const wxRect& r) { return {r.x, r.y, r.width, r.height}; }

}  // namespace velmora::ui

#pragma once
// Pixel-exact fills for the owner-drawn controls. A pen-drawn outline is
// antialiased across pixel edges by the GTK drawing back end; filled
// rectangles at whole coordinates are not, so frames are drawn as fills.
#include <wx/control.h>
#include <wx/dc.h>

#include "widgets/core/color.h"

namespace velmora::ui {

// Fills `rect` with `color`.
void FillSolidRect(wxDC& dc, const wxRect& rect, COLORREF color);
// Fills `rect` with `fill` inside a one-pixel frame of `frame` on all four sides.
void FillFramedRect(wxDC& dc, const wxRect& rect, COLORREF fill, COLORREF frame);
// Draws a one-pixel frame of `frame` just inside `rect`, leaving its inside as it is.
void DrawFrameRect(wxDC& dc, const wxRect& rect, COLORREF frame);

// Creates the window of a control that paints all of itself (no border, no
// background erasing).
bool CreateSelfDrawnControl(wxControl& control, wxWindow* parent, wxWindowID id, const wxPoint& pos,
                            const wxSize& size, long style, const wxString& name);

}  // namespace velmora::ui

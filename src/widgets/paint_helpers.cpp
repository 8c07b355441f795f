/*
 * Draws solid fills and one-pixel frames as rectangles with no pen, and creates controls that
 * paint their whole area themselves.
 */
#include "widgets/paint_helpers.h"

#include "widgets/wx_color.h"

namespace velmora::ui {

void FillSolidRect(wxDC& dc, const wxRect& rect, COLORREF color) {
    // An empty or negative rectangle draws nothing and leaves the pen and brush untouched.
    if (rect.width <= 0 || rect.height <= 0) return;
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.SetBrush(wxBrush(ToWxColour(color)));
    dc.DrawRectangle(rect);
}

void DrawFrameRect(wxDC& dc, const wxRect& rect, COLORREF frame) {
    if (rect.width <= 0 || rect.height <= 0) return;
    // The frame is four one-pixel strips; GetBottom is y + height − 1, so for a rect at y 10 with
    // height 3 the bottom strip lies at y 12.
    FillSolidRect(dc, wxRect(rect.x, rect.y, rect.width, 1), frame);
    FillSolidRect(dc, wxRect(rect.x, rect.GetBottom(), rect.width, 1), frame);
    FillSolidRect(dc, wxRect(rect.x, rect.y, 1, rect.height), frame);
    FillSolidRect(dc, wxRect(rect.GetRight(), rect.y, 1, rect.height), frame);
}

void FillFramedRect(wxDC& dc, const wxRect& rect, COLORREF fill, COLORREF frame) {
    FillSolidRect(dc, rect, fill);
    DrawFrameRect(dc, rect, frame);
}

bool CreateSelfDrawnControl(wxControl& control, wxWindow* parent, wxWindowID id, const wxPoint& pos,
                            const wxSize& size, long style, const wxString& name) {
    // The paint background style is set before Create, and the border flag is added to whatever
    // style the caller passed.
    control.SetBackgroundStyle(wxBG_STYLE_PAINT);
    return control.wxControl::Create(parent, id, pos, size, style | wxBORDER_NONE,
                                     wxDefaultValidator, name);
}

}  // namespace velmora::ui

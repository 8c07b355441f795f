/*
 * Moves a top-level window by left-button drags on any window passed to Attach. A press inside the
 * optional area captures the mouse and records the cursor's screen point and the window's
 * position. Motion with the button down moves the window by the cursor's shift since that press,
 * and a release or a lost capture ends the drag.
 */
#include "widgets/window_dragger.h"

#include <wx/toplevel.h>

namespace velmora::ui {

WindowDragger::WindowDragger(wxTopLevelWindow& window, DragArea area) : window_(window), area_(std::move(area)) {}

void WindowDragger::Attach(wxWindow* source) {
    source->Bind(wxEVT_LEFT_DOWN, &WindowDragger::OnLeftDown, this);
    source->Bind(wxEVT_MOTION, &WindowDragger::OnMotion, this);
    source->Bind(wxEVT_LEFT_UP, &WindowDragger::OnLeftUp, this);
    source->Bind(wxEVT_MOUSE_CAPTURE_LOST, &WindowDragger::OnCaptureLost, this);
}

wxPoint WindowDragger::ScreenPoint(const wxMouseEvent& event) {
    auto* window = dynamic_cast<wxWindow*>(event.GetEventObject());
    // Event positions are relative to the window that raised the event, so they are mapped to the
    // screen to stay comparable across attached sources.
    return window ? window->ClientToScreen(event.GetPosition()) : event.GetPosition();
}

void WindowDragger::OnLeftDown(wxMouseEvent& event) {
    event.Skip();
    const wxPoint cursor = ScreenPoint(event);
    if (area_ && !area_(cursor - window_.GetScreenPosition())) return;
    if (!window_.HasCapture()) window_.CaptureMouse();
    dragging_ = true;
    grabCursor_ = cursor;
    grabPosition_ = window_.GetPosition();
}

void WindowDragger::OnMotion(wxMouseEvent& event) {
    if (dragging_ && event.LeftIsDown()) {
        const wxPoint shift = ScreenPoint(event) - grabCursor_;
        if (shift.x != 0 || shift.y != 0) window_.Move(grabPosition_ + shift);
    }
    event.Skip();
}

void WindowDragger::OnLeftUp(wxMouseEvent& event) {
    dragging_ = false;
    if (window_.HasCapture()) window_.ReleaseMouse();
    event.Skip();
}

void WindowDragger::OnCaptureLost(wxMouseCaptureLostEvent&) { dragging_ = false; }

}  // namespace velmora::ui

#pragma once
// Clicks and mouse presses handed straight to a window, as the window tests
// of the filter strip give them.
#include <wx/event.h>
#include <wx/window.h>

// A click (wxEVT_BUTTON with the window's id) on `button`.
inline void ClickButton(wxWindow* button) {
    wxCommandEvent click(wxEVT_BUTTON, button->GetId());
    click.SetEventObject(button);
    button->HandleWindowEvent(click);
}

// A mouse event of `type` at (5, 5) inside `window`.
inline void SendMouse(wxWindow* window, wxEventType type) {
    wxMouseEvent event(type);
    event.SetPosition({5, 5});
    event.SetEventObject(window);
    window->HandleWindowEvent(event);
}

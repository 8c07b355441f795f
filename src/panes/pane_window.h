#pragma once
// The window creation behind CPaneBase::CreatePane, shared by the tool-pane
// hosts and by the panes that implement the protocol themselves (request and
// response views, summary, stream messages): a visible child of `parent`
// named `windowName` with `id` (the PaneId) as its window id, the arrow
// cursor, and no background erase (the pane paints all of itself or is
// covered by its children); it is redrawn whole when its size changes.
#include <wx/cursor.h>
#include <wx/string.h>
#include <wx/window.h>

namespace velmora::ui {

// `W` is the pane's window class; its two-step Create is called on `window`.
// False when the window cannot be made.
template <class W>
bool CreatePaneWindow(W& window, wxWindow* parent, const wxString& windowName, wxWindowID id) {
    window.SetBackgroundStyle(wxBG_STYLE_PAINT);
    if (!window.Create(parent, id, wxDefaultPosition, wxDefaultSize,
                       wxCLIP_CHILDREN | wxFULL_REPAINT_ON_RESIZE | wxNO_BORDER, windowName))
        return false;
    window.SetCursor(*wxSTANDARD_CURSOR);
    window.Show();
    return true;
}

}  // namespace velmora::ui

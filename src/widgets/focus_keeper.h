#pragma once
// Work the user did not ask the focus to follow (a pane showing another
// session, a docking change) keeps the keyboard focus where it was:
// wxAuiNotebook hands the focus to every page it selects, also when the
// program selects it, and GTK moves the focus off a window that is hidden.
// The focus kept is the top-level window's own, so that a window that is not
// active (a box is over it) gets back the focus it had when it is activated.
#include <wx/weakref.h>
#include <wx/window.h>

namespace velmora::ui {

// Notes the focus of the top-level window around `within`; when the scope
// ends and that focus has moved, gives it back to the widget that had it
// while that widget is still shown. When the keys were in another window (a
// box over this one) and the work moved the toolkit's note of the focused
// window into this one, the note goes back to the box: the window focused
// under the box would otherwise count as focused until the box closes.
class ScopedFocusKeeper {
public:
    explicit ScopedFocusKeeper(wxWindow* within);
    ~ScopedFocusKeeper();
    ScopedFocusKeeper(const ScopedFocusKeeper&) = delete;
    ScopedFocusKeeper& operator=(const ScopedFocusKeeper&) = delete;

private:
    void* window_ = nullptr;  // the GtkWindow, cleared when it goes
    void* focus_ = nullptr;   // its focus widget, cleared when it goes
    wxWindow* top_ = nullptr;
    wxWeakRef<wxWindow> focusWindow_;  // the toolkit's focused window
};

// True when the top-level window around `window` is not the active one: a
// box is over it, or another program has the keys. On GTK, giving a child of
// such a window the focus brings the window to the front and takes the keys
// from the one the user works in.
bool TopLevelIsInactive(const wxWindow* window);

}  // namespace velmora::ui

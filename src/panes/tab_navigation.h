#pragma once
// Tab and Shift+Tab between the fields of a window that is not a dialog of
// its own (a docked pane): the toolkit moves the focus only inside a
// top-level dialog, and inside the main window it lets the key wander off to
// windows that show nothing of it. The fields are walked in reading order
// (panes/core/tab_order.h), the last followed by the first, so the keys stay
// inside the window.
//
// A multi-line editor keeps plain Tab for itself (it types a tab there);
// Ctrl+Tab and Ctrl+Shift+Tab leave it, as they leave any field.
#include <vector>

class wxKeyEvent;
class wxWindow;

namespace velmora::ui {

// The fields of `container` that Tab reaches: its shown, enabled controls
// that take the keyboard focus (a window made of several controls counts by
// its controls), in no particular order.
std::vector<wxWindow*> TabFields(wxWindow* container);

// Whether `field` keeps plain Tab for itself: an editable multi-line text
// control that asks for Tab, or an editable text editor that shows three or
// more lines.
bool KeepsTabForItself(const wxWindow* field);

// Gives the next (or previous) field of `container` after the one holding
// the focus the keyboard focus. False when `container` has no field.
bool MoveFocusToNextField(wxWindow* container, bool forward);

// For a wxEVT_CHAR_HOOK handler of `container`: moves the focus when the key
// is Tab, Shift+Tab, Ctrl+Tab or Ctrl+Shift+Tab and the focus lies inside
// `container` on a field that does not keep the key for itself. True when
// the key was used.
bool HandleFieldTabKey(wxWindow* container, const wxKeyEvent& event);

}  // namespace velmora::ui

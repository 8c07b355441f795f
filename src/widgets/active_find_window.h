#pragma once
// The one find window shown in the whole program: a text view's or the
// sessions grids'. Showing one hides the other.
#include <wx/window.h>

namespace velmora::ui {

// The find window shown last; null when none (or it was destroyed).
wxWindow* ActiveFindWindow();
// Makes `window` the shown find window, hiding another one first; the caller shows it.
void MakeActiveFindWindow(wxWindow* window);
// Clears the pointer when it points to `window` (its destructor calls this).
void ForgetActiveFindWindow(const wxWindow* window);

}  // namespace velmora::ui

#pragma once
// Idle events for the windows that use them, not for every window.
//
// By default the toolkit sends an idle event to every window at every idle
// pass, and looking up a handler in each window's tables took a tenth of the
// UI thread while traffic streams in. Once SendIdleEventsOnlyWhereAsked has
// run, only the windows that AskForIdleEvents marked receive them; the
// toolkit's own idle work (OnInternalIdle) runs for every window as before.
// A window class that handles wxEVT_IDLE, ours or the toolkit's (the styled
// text control, the property grid, wxAUI's floating frames), asks for them
// when it is made.
class wxWindow;

namespace velmora::ui {

void SendIdleEventsOnlyWhereAsked();
void AskForIdleEvents(wxWindow& window);

}  // namespace velmora::ui

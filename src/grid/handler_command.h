#pragma once
// Commands and notices for one handler only. wx command events climb from a
// window to its parents when nobody takes them; these hand an event to one
// handler's own tables and stop there.
#include <wx/event.h>

namespace velmora::ui {

// Processes `event` at `handler` alone (never its parents); false when the
// handler is null or did not take it.
bool SendToHandler(wxEvtHandler* handler, wxEvent& event);
// A wxEVT_MENU command with `id`, at `handler` alone.
bool SendCommandToHandler(wxEvtHandler* handler, int id);
// The same, later from the event loop; dropped with the handler.
void PostCommandToHandler(wxEvtHandler* handler, int id);

}  // namespace velmora::ui

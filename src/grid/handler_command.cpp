/*
 * Hands a menu command or any event to one handler through ProcessEventLocally, so it is never
 * passed on to parent windows. The posted form runs the same send later from the event loop.
 */
#include "grid/handler_command.h"

namespace velmora::ui {

bool SendToHandler(wxEvtHandler* handler, wxEvent& event) {
    if (handler == nullptr) return false;
    return handler->ProcessEventLocally(event);
}

bool SendCommandToHandler(wxEvtHandler* handler, int id) {
    wxCommandEvent command(wxEVT_MENU, id);
    return SendToHandler(handler, command);
}

void PostCommandToHandler(wxEvtHandler* handler, int id) {
    if (handler == nullptr) return;
    handler->CallAfter([handler, id] { SendCommandToHandler(handler, id); });
}

}  // namespace velmora::ui

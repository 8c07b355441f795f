/*
 * Sends idle events only to windows marked with the process-idle extra style; marking adds that
 * bit to the window's existing extra styles.
 */
#include "widgets/idle_events.h"

#include <wx/event.h>
#include <wx/window.h>

namespace velmora::ui {

void SendIdleEventsOnlyWhereAsked() { wxIdleEvent::SetMode(wxIDLE_PROCESS_SPECIFIED); }

void AskForIdleEvents(wxWindow& window) { window.SetExtraStyle(window.GetExtraStyle() | wxWS_EX_PROCESS_IDLE); }

}  // namespace velmora::ui

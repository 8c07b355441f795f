#pragma once
// Making and closing the real main window in the window tests.
#include <wx/toplevel.h>

#include "shell/main_frame.h"
#include "support/gui/gui_test.h"

// Creates the window and shows it; null when creation failed (the window is
// then gone already).
inline CMainFrame* CreateShownFrame(bool firstRun, velmora::platform::Profile& profile, IPCControllerClient& client) {
    auto* frame = new CMainFrame(firstRun, profile, client);
    if (!frame->CreateMainWindow()) return nullptr;
    frame->Show();
    testsupport::PumpEventsUntil([frame] { return frame->IsShownOnScreen(); });
    return frame;
}

// Closes the window as the user does and pumps until it has been deleted.
inline void CloseFrame(CMainFrame* frame) {
    frame->Close(true);
    testsupport::PumpEventsUntil([] { return wxTopLevelWindows.empty(); });
}

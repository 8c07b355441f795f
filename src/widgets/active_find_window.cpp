/*
 * Keeps one process-wide pointer to the shown find window.
 */
#include "widgets/active_find_window.h"

namespace velmora::ui {

namespace {

wxWindow* g_activeFindWindow = nullptr;

}  // namespace

wxWindow* ActiveFindWindow() { return g_activeFindWindow; }

void MakeActiveFindWindow(wxWindow* window) {
    // Making the same window active again does not hide it.
    if (g_activeFindWindow != nullptr && g_activeFindWindow != window) g_activeFindWindow->Hide();
    g_activeFindWindow = window;
}

void ForgetActiveFindWindow(const wxWindow* window) {
    if (g_activeFindWindow == window) g_activeFindWindow = nullptr;
}

}  // namespace velmora::ui

/*
 * Holds the main window's sender, poster and timer restarter, each in its own function-local
 * static, so senders reach the main window without knowing its class. Registering replaces the
 * stored function, and an empty one unregisters it. Each call copies the stored function before
 * invoking it, so a callee may unregister or replace it during the call.
 */
#include "widgets/core/main_window_messages.h"

#include <utility>

namespace velmora::ui {

namespace {

// A function-local static is built on first use, so registration works even from other static
// initialisers.
MainWindowSender& Sender() {
    static MainWindowSender sender;
    return sender;
}

MainWindowPoster& Poster() {
    static MainWindowPoster poster;
    return poster;
}

MainWindowTimerRestarter& Restarter() {
    static MainWindowTimerRestarter restarter;
    return restarter;
}

}  // namespace

void SetMainWindowSender(MainWindowSender sender) { Sender() = std::move(sender); }

// `delivered` is set before the call, from whether a sender was registered, not from what the
// sender returns.
intptr_t SendToMainWindow(uint32_t number, uintptr_t wParam, intptr_t lParam, bool* delivered) {
    const MainWindowSender sender = Sender();  // a copy: the call may unregister it
    if (delivered) *delivered = static_cast<bool>(sender);
    return sender ? sender(number, wParam, lParam) : 0;
}

void SetMainWindowPoster(MainWindowPoster poster) { Poster() = std::move(poster); }

bool PostToMainWindow(uint32_t number, uintptr_t wParam, intptr_t lParam) {
    const MainWindowPoster poster = Poster();
    return poster && poster(number, wParam, lParam);
}

void SetMainWindowTimerRestarter(MainWindowTimerRestarter restarter) { Restarter() = std::move(restarter); }

// The restarter returns nothing, so true means only that one was registered and called.
bool RestartMainWindowTimer(int timer, int milliseconds) {
    const MainWindowTimerRestarter restarter = Restarter();
    if (!restarter) return false;
    restarter(timer, milliseconds);
    return true;
}

}  // namespace velmora::ui

#pragma once
// Private messages to the main window from windows below it: the main window
// registers how they reach it, and the senders need not know its class.
#include <cstdint>
#include <functional>

namespace velmora::ui {

using MainWindowSender = std::function<intptr_t(uint32_t number, uintptr_t wParam, intptr_t lParam)>;

// The main window registers its sender while it exists; an empty function
// unregisters it.
void SetMainWindowSender(MainWindowSender sender);

// Sends a message to the main window at once and returns its result; false
// in `delivered` (and 0) when no main window is registered.
intptr_t SendToMainWindow(uint32_t number, uintptr_t wParam = 0, intptr_t lParam = 0, bool* delivered = nullptr);

// How a message is queued for the main window: true when it was queued.
using MainWindowPoster = std::function<bool(uint32_t number, uintptr_t wParam, intptr_t lParam)>;

// The main window registers its poster while it exists; an empty function
// unregisters it.
void SetMainWindowPoster(MainWindowPoster poster);

// Queues a message for the main window, handled after the caller returns;
// false when no main window is registered or it refused the message.
bool PostToMainWindow(uint32_t number, uintptr_t wParam = 0, intptr_t lParam = 0);

// How one of the main window's timers is killed and armed again (the timer's
// number, its period in milliseconds).
using MainWindowTimerRestarter = std::function<void(int timer, int milliseconds)>;

// The main window registers its restarter with its sender; an empty function
// unregisters it.
void SetMainWindowTimerRestarter(MainWindowTimerRestarter restarter);

// Kills the main window's timer `timer` and arms it again; false when no main
// window is registered.
bool RestartMainWindowTimer(int timer, int milliseconds);

}  // namespace velmora::ui

#pragma once
// A hidden window that only takes messages: how code without a user interface
// (the engine reader) gets work onto the thread that owns the window. Two
// implementations stand on MessageBus: a plain event-loop thread
// (platform/event_loop.h, for the core, its tests and the engine stand-in) and
// one on wxWidgets for the program, whose owning thread is the UI thread.
//
// Contract (tests/support/message_window_contract.h checks it):
// - The handler runs only on the owning thread, with the message's number and
//   parameters, and its return value is the message's result.
// - Send and Post may be called from any thread. Send blocks until the handler
//   ran and returns its result (from the owning thread it calls the handler
//   directly); Post queues and returns at once. Queued messages are handled
//   in the order they were queued.
// - A timer delivers kTimerMessage with wParam = its id and lParam = 0, every
//   interval until killed, never twice pending. SetTimer with an id that runs
//   replaces it (new interval, counted from now).
// - Close (and destruction) refuses later sends (0), posts (false) and timers
//   (false), kills the timers, releases every send still waiting with 0
//   without running the handler and drops the queued posts. The handler is not
//   called again; a call running at that moment finishes (Close from another
//   thread waits for it). A thread blocked in Send therefore returns, and the
//   owning thread may join it after Close.
// - SetTimer, KillTimer, Close and destruction are called on the owning
//   thread (the event-loop window also takes them from other threads).
// A sender waiting in Send handles nothing meanwhile: two threads that send to
// each other's windows at the same time would deadlock.
#include <cstdint>
#include <functional>
#include <memory>

namespace velmora::platform {

// The message number of a timer tick.
inline constexpr uint32_t kTimerMessage = 0x0113;

class MessageWindow {
public:
    // (message number, wParam, lParam) -> result; on the owning thread.
    using Handler = std::function<intptr_t(uint32_t message, uintptr_t wParam, intptr_t lParam)>;

    virtual ~MessageWindow() = default;

    virtual intptr_t Send(uint32_t message, uintptr_t wParam, intptr_t lParam) = 0;
    virtual bool Post(uint32_t message, uintptr_t wParam, intptr_t lParam) = 0;

    // Starts (or restarts) timer `id` with a period of `intervalMs` (0 counts
    // as 1); false when the window is closed.
    virtual bool SetTimer(uintptr_t id, uint32_t intervalMs) = 0;
    // Stops timer `id`; a tick not yet handled is dropped. False when no such
    // timer runs.
    virtual bool KillTimer(uintptr_t id) = 0;

    virtual void Close() = 0;
    virtual bool IsOwningThread() const = 0;
};

// Makes a window with the given handler: how code that needs a hidden window
// gets one without knowing the toolkit (the engine reader takes one).
using MessageWindowFactory = std::function<std::unique_ptr<MessageWindow>(MessageWindow::Handler)>;

}  // namespace velmora::platform

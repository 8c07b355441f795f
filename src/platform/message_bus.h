#pragma once
// The cross-thread heart of every window that takes messages: the main
// window's message bus and each MessageWindow stand on one MessageBus.
//
// A bus belongs to one owning thread. Its handler runs only there.
// - Post queues a message and returns at once.
// - Send on the owning thread calls the handler directly and returns its
//   result. Send from another thread queues the message and blocks until the
//   owning thread has run the handler, then returns the result.
// - Queued messages (posted and sent alike) are handled in the order they were
//   queued.
// - Close refuses every later message (Send answers 0, Post false), releases
//   every send still queued with 0 without running the handler and drops the
//   queued posts. A closed bus never calls its handler again; one call running
//   at that moment finishes. The handler (and what it captured) is released.
// - A thread that keeps the bus by shared_ptr can still send to it once its
//   window is gone: it gets 0 at once.
//
// The toolkit that owns the thread only has to run DispatchPending there when
// the bus asks for it through its wake function (a plain event loop posts a
// task, wxWidgets queues an event).
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace velmora::platform {

// One window message: its number, the two pointer-sized parameters, an owned
// byte payload (the text of a copied-data message) and the handler's result.
struct BusMessage {
    uint32_t number = 0;
    uintptr_t wParam = 0;
    intptr_t lParam = 0;
    std::vector<uint8_t> payload;
    intptr_t result = 0;
};

class MessageBus {
public:
    // Runs on the owning thread; sets message.result (0 when left alone).
    using Handler = std::function<void(BusMessage& message)>;
    // Asks the owning thread to call DispatchPending soon. Called from any
    // thread, never with the bus's lock held, and not again until
    // DispatchPending has begun; never called after Close has returned (Close
    // waits for a call in progress). It must not block for long.
    using WakeFunction = std::function<void()>;

    MessageBus(std::thread::id owningThread, Handler handler, WakeFunction wake);
    ~MessageBus();  // closes the bus
    MessageBus(const MessageBus&) = delete;
    MessageBus& operator=(const MessageBus&) = delete;

    std::thread::id OwningThread() const { return owningThread_; }
    bool IsOwningThread() const { return std::this_thread::get_id() == owningThread_; }

    // Delivers `message` and returns the handler's result; 0 when the bus is
    // closed, or closes before the handler took the message.
    intptr_t Send(BusMessage message);
    // Queues `message`; false when the bus is closed.
    bool Post(BusMessage message);

    // On the owning thread: handles the messages that were queued when it was
    // called (messages queued meanwhile wake the thread again) and returns how
    // many it handled. Elsewhere it does nothing and returns 0.
    size_t DispatchPending();

    // Closes the bus. From another thread it also waits until a handler call
    // running on the owning thread has returned, so that afterwards nothing
    // the handler uses is touched any more. Closing twice does nothing more.
    void Close();
    bool IsClosed() const;
    // Messages queued and not yet taken by DispatchPending.
    size_t PendingCount() const;

private:
    // A Send waiting on another thread for its message to be handled.
    struct PendingSend {
        bool finished = false;
        intptr_t result = 0;
    };
    struct Entry {
        BusMessage message;
        PendingSend* send = nullptr;  // null for a posted message
    };

    // Queues `entry`; false when closed. Calls the wake function when due.
    bool Enqueue(Entry entry);
    // A direct call of the handler on the owning thread; 0 when closed.
    intptr_t Dispatch(BusMessage& message);
    // Once the bus is closed and no call runs, gives up the handler (its
    // captures may own whatever owns the bus) for the caller to destroy
    // outside the lock. Needs the lock.
    Handler TakeHandlerIfFinished();

    class CallScope;  // one running handler call

    const std::thread::id owningThread_;
    Handler handler_;
    const WakeFunction wake_;

    mutable std::mutex mutex_;
    // A send finished, a handler call returned or a wake call returned.
    std::condition_variable changed_;
    std::deque<Entry> queue_;
    bool closed_ = false;
    bool wakeRequested_ = false;
    int runningCalls_ = 0;  // handler calls in progress (nested ones too)
    int wakeCalls_ = 0;     // calls of the wake function in progress
};

}  // namespace velmora::platform

#include "platform/message_bus.h"

#include <utility>

namespace velmora::platform {

MessageBus::MessageBus(std::thread::id owningThread, Handler handler, WakeFunction wake)
    : owningThread_(owningThread), handler_(std::move(handler)), wake_(std::move(wake)) {}

MessageBus::~MessageBus() { Close(); }

intptr_t MessageBus::Send(BusMessage message) {
    if (IsOwningThread()) return Dispatch(message);
    PendingSend pending;
    if (!Enqueue(Entry{std::move(message), &pending})) return 0;
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return pending.finished; });
    return pending.result;
}

bool MessageBus::Post(BusMessage message) { return Enqueue(Entry{std::move(message), nullptr}); }

bool MessageBus::Enqueue(Entry entry) {
    {
        std::lock_guard lock(mutex_);
        if (closed_) return false;
        queue_.push_back(std::move(entry));
        if (wakeRequested_ || !wake_) return true;
        wakeRequested_ = true;
        ++wakeCalls_;
    }
    wake_();
    std::lock_guard lock(mutex_);
    if (--wakeCalls_ == 0) changed_.notify_all();
    return true;
}

// Keeps the count of running handler calls and completes the waiting send,
// also when the handler throws.
class MessageBus::CallScope {
public:
    CallScope(MessageBus& bus, BusMessage& message, PendingSend* send)
        : bus_(bus), message_(message), send_(send) {}
    ~CallScope() {
        Handler dropped;
        std::unique_lock lock(bus_.mutex_);
        --bus_.runningCalls_;
        if (send_) {
            send_->result = message_.result;
            send_->finished = true;
        }
        dropped = bus_.TakeHandlerIfFinished();
        lock.unlock();
        // Woken after the lock is released, a waiting sender takes it at
        // once instead of waking only to wait for it again (one wake-up a
        // send, not two). The bus outlives this: its owning thread is in
        // one of the bus's own calls.
        bus_.changed_.notify_all();
    }
    CallScope(const CallScope&) = delete;
    CallScope& operator=(const CallScope&) = delete;

private:
    MessageBus& bus_;
    BusMessage& message_;
    PendingSend* send_;
};

intptr_t MessageBus::Dispatch(BusMessage& message) {
    {
        std::lock_guard lock(mutex_);
        if (closed_) return 0;
        ++runningCalls_;
    }
    message.result = 0;
    CallScope scope(*this, message, nullptr);
    handler_(message);
    return message.result;
}

size_t MessageBus::DispatchPending() {
    if (!IsOwningThread()) return 0;
    std::unique_lock lock(mutex_);
    wakeRequested_ = false;
    size_t budget = queue_.size();
    size_t handled = 0;
    while (budget > 0 && !closed_ && !queue_.empty()) {
        --budget;
        Entry entry = std::move(queue_.front());
        queue_.pop_front();
        ++runningCalls_;
        lock.unlock();
        {
            entry.message.result = 0;
            CallScope scope(*this, entry.message, entry.send);
            handler_(entry.message);
        }
        ++handled;
        entry = Entry{};  // frees the payload outside the lock
        lock.lock();
    }
    return handled;
}

void MessageBus::Close() {
    std::deque<Entry> dropped;
    Handler handler;
    {
        std::unique_lock lock(mutex_);
        if (!closed_) {
            closed_ = true;
            dropped.swap(queue_);
            for (Entry& entry : dropped) {
                if (!entry.send) continue;
                entry.send->result = 0;
                entry.send->finished = true;
                entry.send = nullptr;  // its sender may return and go away now
            }
            changed_.notify_all();
        }
        const bool owner = IsOwningThread();
        changed_.wait(lock, [&] { return wakeCalls_ == 0 && (owner || runningCalls_ == 0); });
        handler = TakeHandlerIfFinished();
    }
    // `dropped` and `handler` are destroyed here, outside the lock.
}

bool MessageBus::IsClosed() const {
    std::lock_guard lock(mutex_);
    return closed_;
}

size_t MessageBus::PendingCount() const {
    std::lock_guard lock(mutex_);
    return queue_.size();
}

MessageBus::Handler MessageBus::TakeHandlerIfFinished() {
    if (!closed_ || runningCalls_ != 0) return {};
    return std::exchange(handler_, Handler{});
}

}  // namespace velmora::platform

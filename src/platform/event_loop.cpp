#include "platform/event_loop.h"

#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <utility>
#include <vector>

#include "platform/message_bus.h"

namespace velmora::platform {

using Clock = std::chrono::steady_clock;

struct EventLoopThread::Core {
    using Task = std::function<void()>;

    // Queues `task` to run once `due` has come; false when the loop stops.
    bool PostAt(Clock::time_point due, Task task) {
        {
            std::lock_guard lock(mutex);
            if (stopping) return false;
            timed.emplace(std::make_pair(due, nextSequence++), std::move(task));
        }
        changed.notify_one();
        return true;
    }

    // Remembers a window's bus so that stopping the loop can close it; false
    // (and nothing kept) when the loop already stops.
    bool Adopt(const std::shared_ptr<MessageBus>& bus) {
        std::lock_guard lock(mutex);
        if (stopping) return false;
        std::erase_if(buses, [](const std::weak_ptr<MessageBus>& b) { return b.expired(); });
        buses.push_back(bus);
        return true;
    }

    void Run() {
        std::unique_lock lock(mutex);
        while (!stopping) {
            if (timed.empty()) {
                changed.wait(lock);
                continue;
            }
            const auto first = timed.begin();
            if (first->first.first > Clock::now()) {
                changed.wait_until(lock, first->first.first);
                continue;
            }
            Task task = std::move(first->second);
            timed.erase(first);
            lock.unlock();
            task();
            task = nullptr;  // destroyed outside the lock
            lock.lock();
        }
    }

    // Ends Run and closes every window's bus; their tasks are dropped.
    void Stop() {
        std::vector<std::weak_ptr<MessageBus>> toClose;
        {
            std::lock_guard lock(mutex);
            stopping = true;
            toClose.swap(buses);
        }
        changed.notify_all();
        for (auto& weak : toClose) {
            if (auto bus = weak.lock()) bus->Close();
        }
    }

    void DropTasks() {
        std::map<std::pair<Clock::time_point, uint64_t>, Task> dropped;
        std::lock_guard lock(mutex);
        dropped.swap(timed);
    }

    std::thread::id threadId;
    std::mutex mutex;
    std::condition_variable changed;
    // Ordered by due time, then by posting order: tasks due at once keep
    // their order.
    std::map<std::pair<Clock::time_point, uint64_t>, Task> timed;
    uint64_t nextSequence = 0;
    bool stopping = false;
    std::vector<std::weak_ptr<MessageBus>> buses;
};

namespace {

// A message window on the loop's thread. Its state lives apart so that tasks
// still queued on the loop find out safely that the window is gone.
class EventLoopMessageWindow final : public MessageWindow {
public:
    EventLoopMessageWindow(std::shared_ptr<EventLoopThread::Core> loop, Handler handler)
        : state_(std::make_shared<State>(std::move(loop))) {
        std::weak_ptr<State> weak = state_;
        auto core = state_->loop;
        state_->bus = std::make_shared<MessageBus>(
            core->threadId,
            [handler = std::move(handler)](BusMessage& m) { m.result = handler(m.number, m.wParam, m.lParam); },
            [core, weak] {
                core->PostAt(Clock::now(), [weak] {
                    if (auto state = weak.lock()) state->bus->DispatchPending();
                });
            });
        if (!core->Adopt(state_->bus)) Close();
    }

    ~EventLoopMessageWindow() override { Close(); }

    intptr_t Send(uint32_t message, uintptr_t wParam, intptr_t lParam) override {
        // The bus stays alive while this thread waits in it, even when the
        // window is destroyed meanwhile (which releases the wait).
        const std::shared_ptr<MessageBus> bus = state_->bus;
        return bus->Send(BusMessage{message, wParam, lParam, {}, 0});
    }

    bool Post(uint32_t message, uintptr_t wParam, intptr_t lParam) override {
        return state_->bus->Post(BusMessage{message, wParam, lParam, {}, 0});
    }

    bool SetTimer(uintptr_t id, uint32_t intervalMs) override {
        State& s = *state_;
        std::lock_guard lock(s.timerMutex);
        if (s.closed) return false;
        Timer timer{std::chrono::milliseconds(intervalMs == 0 ? 1 : intervalMs), {}, ++s.nextGeneration};
        timer.due = Clock::now() + timer.interval;
        if (!s.Schedule(id, timer)) {
            s.timers.erase(id);
            return false;
        }
        s.timers[id] = timer;
        return true;
    }

    bool KillTimer(uintptr_t id) override {
        std::lock_guard lock(state_->timerMutex);
        return state_->timers.erase(id) != 0;
    }

    void Close() override {
        state_->bus->Close();
        std::lock_guard lock(state_->timerMutex);
        state_->closed = true;
        state_->timers.clear();
    }

    bool IsOwningThread() const override { return state_->bus->IsOwningThread(); }

private:
    struct Timer {
        std::chrono::milliseconds interval;
        Clock::time_point due;
        uint64_t generation;  // tells a tick of this setting from older ones
    };

    struct State : std::enable_shared_from_this<State> {
        explicit State(std::shared_ptr<EventLoopThread::Core> core) : loop(std::move(core)) {}

        // Queues the tick of `timer`; needs timerMutex.
        bool Schedule(uintptr_t id, const Timer& timer) {
            return loop->PostAt(timer.due, [weak = weak_from_this(), id, generation = timer.generation] {
                if (auto state = weak.lock()) state->Tick(id, generation);
            });
        }

        // On the loop's thread: delivers one tick of timer `id` when that
        // setting still runs, then queues the next one.
        void Tick(uintptr_t id, uint64_t generation) {
            Clock::time_point due;
            {
                std::lock_guard lock(timerMutex);
                auto it = timers.find(id);
                if (it == timers.end() || it->second.generation != generation) return;
                due = it->second.due;
            }
            bus->Send(BusMessage{kTimerMessage, id, 0, {}, 0});
            std::lock_guard lock(timerMutex);
            auto it = timers.find(id);
            if (it == timers.end() || it->second.generation != generation) return;
            // Ticks missed while the thread was busy are not made up for.
            Clock::time_point next = due + it->second.interval;
            const Clock::time_point now = Clock::now();
            if (next <= now) next = now + it->second.interval;
            it->second.due = next;
            if (!Schedule(id, it->second)) timers.erase(it);
        }

        std::shared_ptr<EventLoopThread::Core> loop;
        std::shared_ptr<MessageBus> bus;
        std::mutex timerMutex;
        std::map<uintptr_t, Timer> timers;
        uint64_t nextGeneration = 0;
        bool closed = false;
    };

    std::shared_ptr<State> state_;
};

constexpr uint32_t kInvokeMessage = 1;

}  // namespace

EventLoopThread::EventLoopThread() : core_(std::make_shared<Core>()) {
    // The thread reads its id only in tasks, which are queued after this.
    thread_ = std::thread([core = core_] { core->Run(); });
    core_->threadId = thread_.get_id();
    invokeWindow_ = CreateMessageWindow([](uint32_t, uintptr_t wParam, intptr_t) -> intptr_t {
        (*reinterpret_cast<const std::function<void()>*>(wParam))();
        return 1;
    });
}

EventLoopThread::~EventLoopThread() {
    invokeWindow_.reset();
    core_->Stop();
    thread_.join();
    core_->DropTasks();
}

std::thread::id EventLoopThread::ThreadId() const { return core_->threadId; }

bool EventLoopThread::Invoke(const std::function<void()>& task) {
    if (IsLoopThread()) {
        task();
        return true;
    }
    return invokeWindow_->Send(kInvokeMessage, reinterpret_cast<uintptr_t>(&task), 0) == 1;
}

std::unique_ptr<MessageWindow> EventLoopThread::CreateMessageWindow(MessageWindow::Handler handler) {
    return std::make_unique<EventLoopMessageWindow>(core_, std::move(handler));
}

MessageWindowFactory EventLoopThread::Factory() {
    return [this](MessageWindow::Handler handler) { return CreateMessageWindow(std::move(handler)); };
}

}  // namespace velmora::platform

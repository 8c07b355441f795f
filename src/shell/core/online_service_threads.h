#pragma once
// The worker threads of the online services (the update check, log sharing,
// feedback). Each service runs on a thread of its own with its values moved
// in; the main window's shutdown cancels and joins them all, so that none
// outlives the window and the profile it writes.
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace velmora::ui {

class OnlineServiceThreads {
public:
    // A service; it ends soon after `cancel` turns true (web requests take
    // the flag in their options).
    using Service = std::function<void(const std::atomic<bool>& cancel)>;

    OnlineServiceThreads() = default;
    ~OnlineServiceThreads();  // cancels and joins
    OnlineServiceThreads(const OnlineServiceThreads&) = delete;
    OnlineServiceThreads& operator=(const OnlineServiceThreads&) = delete;

    // Runs `service` on a new thread; false, and it never runs, once
    // CancelAndJoin was called or the thread cannot be made.
    bool Start(Service service);
    // Raises the cancel flag, waits until every service has returned and
    // refuses later starts. Calling it again does nothing more.
    void CancelAndJoin();
    // Services that have not returned yet.
    size_t RunningCount() const;

private:
    struct Worker {
        std::thread thread;
        std::shared_ptr<std::atomic<bool>> finished;
    };

    mutable std::mutex mutex_;
    std::atomic<bool> cancel_{false};
    bool closed_ = false;
    std::vector<Worker> workers_;
};

}  // namespace velmora::ui

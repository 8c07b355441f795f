#include "shell/core/online_service_threads.h"

#include <algorithm>
#include <system_error>

#include "platform/transfer_cancel.h"

namespace velmora::ui {

OnlineServiceThreads::~OnlineServiceThreads() { CancelAndJoin(); }

bool OnlineServiceThreads::Start(Service service) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (closed_) return false;
    // Threads of services that have returned are joined here, so the list
    // stays as short as the services running.
    for (auto it = workers_.begin(); it != workers_.end();) {
        if (it->finished->load()) {
            it->thread.join();
            it = workers_.erase(it);
        } else {
            ++it;
        }
    }
    auto finished = std::make_shared<std::atomic<bool>>(false);
    try {
        std::thread thread([this, service = std::move(service), finished] {
            try {
                service(cancel_);
            } catch (...) {
                // A failing service ends silently, as a failed request does.
            }
            finished->store(true);
        });
        workers_.push_back({std::move(thread), std::move(finished)});
    } catch (const std::system_error&) {
        return false;
    }
    return true;
}

void OnlineServiceThreads::CancelAndJoin() {
    std::vector<Worker> workers;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        closed_ = true;
        // Wakes a transfer waiting on the network at once.
        platform::CancelTransfer(cancel_);
        workers.swap(workers_);
    }
    for (Worker& worker : workers) worker.thread.join();
}

size_t OnlineServiceThreads::RunningCount() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return static_cast<size_t>(std::count_if(workers_.begin(), workers_.end(),
                                             [](const Worker& w) { return !w.finished->load(); }));
}

}  // namespace velmora::ui

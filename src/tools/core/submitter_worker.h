#pragma once
// The composer's worker: one send at a time on a thread that the worker
// object owns. The thread reaches its owner only through calls queued to the
// owner's thread (the UI thread), each of which first checks a shared
// liveness token: once the object is destroyed they do nothing. Nothing the
// thread does waits for the owner's thread. Cancel, a new Start and the
// destructor abort a running transfer; the thread is joined when its done
// notice reaches the owner, by a new Start and by the destructor.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "tools/core/submit_request.h"

namespace velmora::tools {

class SubmitterWorker {
public:
    // Queues `call` to run later on the owner's thread; never waits for it.
    // Called from the worker.
    using QueueCall = std::function<void(std::function<void()> call)>;

    // What the owner is told, on its own thread, while the worker object lives.
    struct Events {
        std::function<void(const std::string& text)> status;  // each progress text, in order
        // The send ended: success, and on failure the transport's error text
        // (empty when it has none).
        std::function<void(bool success, const std::string& errorText)> done;
    };

    explicit SubmitterWorker(QueueCall queue);
    ~SubmitterWorker();
    SubmitterWorker(const SubmitterWorker&) = delete;
    SubmitterWorker& operator=(const SubmitterWorker&) = delete;

    // Sends `job` with the settings `profile` holds at the time (it must
    // outlive the worker). One send at a time: a send still running is
    // aborted and its thread joined first (its notices still queued are dropped).
    // `options.status` and `options.abort` are the worker's own.
    void Start(SubmitJob job, const platform::Profile& profile, SubmitOptions options, Events events);
    // Aborts the running send, if any: it ends within milliseconds and its
    // done notice reports the cancellation. Never waits.
    void Cancel();
    // Whether a thread was started whose done notice has not reached the owner.
    bool IsRunning() const { return worker_.joinable(); }

private:
    struct Liveness;

    QueueCall queue_;
    std::shared_ptr<Liveness> liveness_;
    std::atomic<bool> abort_{false};
    uint64_t generation_ = 0;  // counts the Starts; read on the owner's thread only
    std::thread worker_;
};

}  // namespace velmora::tools

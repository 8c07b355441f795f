#pragma once
// The composer's one send at a time on a worker thread that the sender owns.
// The worker reaches its owner only through calls queued to the owner's
// thread (the UI thread), each of which first checks a shared liveness token:
// once the sender is destroyed they do nothing. Nothing the worker does waits
// for the owner's thread. Destroying the sender aborts a running transfer and
// joins the worker.
#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "tools/core/submit_request.h"

namespace velmora::tools {

class ComposerSender {
public:
    // Queues `call` to run later on the owner's thread; never waits for it.
    // Called from the worker.
    using QueueCall = std::function<void(std::function<void()> call)>;

    // What the owner is told, on its own thread, while the sender lives.
    struct Events {
        std::function<void(const std::string& text)> status;  // each progress text, in order
        // The send ended: success, and on failure the transport's error text
        // (empty when it has none).
        std::function<void(bool success, const std::string& errorText)> done;
    };

    explicit ComposerSender(QueueCall queue);
    ~ComposerSender();
    ComposerSender(const ComposerSender&) = delete;
    ComposerSender& operator=(const ComposerSender&) = delete;

    // Sends `job` with the settings `profile` holds at the time (it must
    // outlive the sender). The owner starts one send at a time: a previous
    // worker is joined first. `options.status` and `options.abort` are the
    // sender's own.
    void Start(SubmitJob job, const platform::Profile& profile, SubmitOptions options, Events events);

private:
    struct Liveness;

    QueueCall queue_;
    std::shared_ptr<Liveness> liveness_;
    std::atomic<bool> abort_{false};
    std::thread worker_;
};

}  // namespace velmora::tools

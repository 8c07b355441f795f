#include "tools/core/submitter_worker.h"

#include <mutex>
#include <utility>

#include "platform/transfer_cancel.h"

namespace velmora::tools {

// Whether the worker object still lives. The owner's thread reads it before every
// queued call; the destructor clears it under the same lock.
struct SubmitterWorker::Liveness {
    std::mutex mutex;
    bool alive = true;

    bool Alive() {
        std::lock_guard lock(mutex);
        return alive;
    }
};

namespace {

// Hands the transport's progress texts to the owner's thread in their order.
class QueuedStatus final : public SubmitStatusSink {
public:
    explicit QueuedStatus(std::function<void(std::string)> post) : post_(std::move(post)) {}
    void ShowSubmitStatus(const std::string& text) override { post_(text); }

private:
    std::function<void(std::string)> post_;
};

}  // namespace

SubmitterWorker::SubmitterWorker(QueueCall queue)
    : queue_(std::move(queue)), liveness_(std::make_shared<Liveness>()) {}

SubmitterWorker::~SubmitterWorker() {
    platform::CancelTransfer(abort_);
    {
        std::lock_guard lock(liveness_->mutex);
        liveness_->alive = false;
    }
    if (worker_.joinable()) worker_.join();
}

void SubmitterWorker::Start(SubmitJob job, const platform::Profile& profile, SubmitOptions options, Events events) {
    platform::CancelTransfer(abort_);
    if (worker_.joinable()) worker_.join();
    abort_ = false;
    const uint64_t generation = ++generation_;
    options.abort = &abort_;
    // Each queued call runs only while the worker object lives; it keeps the token.
    const auto post = [queue = queue_, token = liveness_](std::function<void()> call) {
        queue([token, call = std::move(call)] {
            if (token->Alive()) call();
        });
    };
    // A send replaced by a newer one tells nothing more; the done notice
    // joins the thread first: by then it only has to return.
    if (events.status)
        events.status = [this, generation, status = std::move(events.status)](const std::string& text) {
            if (generation == generation_) status(text);
        };
    if (events.done)
        events.done = [this, generation, done = std::move(events.done)](bool success, const std::string& errorText) {
            if (generation != generation_) return;
            if (worker_.joinable()) worker_.join();
            done(success, errorText);
        };
    worker_ = std::thread([post, job = std::move(job), &profile, options, events = std::move(events)]() mutable {
        QueuedStatus status([&post, &events](std::string text) {
            if (events.status) post([status = events.status, text = std::move(text)] { status(text); });
        });
        options.status = &status;
        const bool success = SubmitRequest(job, profile, options);
        std::string errorText = success ? std::string() : GetSubmitErrorText();
        if (events.done)
            post([done = events.done, success, errorText = std::move(errorText)] { done(success, errorText); });
    });
}

void SubmitterWorker::Cancel() { platform::CancelTransfer(abort_); }

}  // namespace velmora::tools

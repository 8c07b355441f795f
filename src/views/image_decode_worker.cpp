/*
 * Runs one background thread that takes queued decode jobs in order, drops those whose view has
 * moved on, and returns results to the UI thread. Post replaces any queued job of the same target;
 * Run skips stale jobs before decoding and checks the generation again on the UI thread before
 * delivering; the destructor discards pending jobs and joins the thread.
 */
#include "views/image_decode_worker.h"

#include <wx/app.h>

#include <algorithm>

namespace velmora::ui {

// The thread starts in the initializer list; thread_ is declared after the mutex, condition and
// queue, so these exist before Run reads them.
ImageDecodeWorker::ImageDecodeWorker() : thread_([this] { Run(); }) {}

ImageDecodeWorker::~ImageDecodeWorker() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
        // Pending jobs are discarded, not decoded.
        jobs_.clear();
    }
    wake_.notify_all();
    thread_.join();
}

std::shared_ptr<ImageDecodeWorker> ImageDecodeWorker::Shared() {
    static std::weak_ptr<ImageDecodeWorker> shared;  // UI thread only
    std::shared_ptr<ImageDecodeWorker> worker = shared.lock();
    if (!worker) {
        worker = std::make_shared<ImageDecodeWorker>();
        shared = worker;
    }
    return worker;
}

void ImageDecodeWorker::Post(Job job) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        jobs_.erase(std::remove_if(jobs_.begin(), jobs_.end(),
                                   [&](const Job& queued) { return queued.target == job.target; }),
                    jobs_.end());
        jobs_.push_back(std::move(job));
    }
    wake_.notify_one();
}

void ImageDecodeWorker::Run() {
    while (true) {
        Job job;
        {
            std::unique_lock<std::mutex> lock(mutex_);
            wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
            // Stopping takes precedence over jobs still queued.
            if (stopping_) return;
            job = std::move(jobs_.front());
            jobs_.pop_front();
        }
        if (job.target->generation.load() != job.generation) continue;
        auto images = std::make_shared<ViewImages>(
            DecodeForView(job.extension, job.body->data(), job.body->size()));
        // The body copy is freed as soon as decoding ends, not when the result is delivered.
        job.body.reset();
        // The images belong to this thread until the UI thread takes them whole.
        if (!wxTheApp) continue;
        wxTheApp->CallAfter([target = std::move(job.target), generation = job.generation, images] {
            // The generation is checked again here, as the view may have changed while decoding
            // ran.
            if (target->deliver && target->generation.load() == generation) target->deliver(std::move(*images));
        });
    }
}

}  // namespace velmora::ui

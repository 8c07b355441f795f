#pragma once
// The thread that decodes large image bodies for the image views. A view
// posts a copy of the body with its generation; the result comes back on the
// UI thread through the application's CallAfter and reaches the view only
// while the view lives and its generation is unchanged. Jobs whose
// generation is already stale when their turn comes are skipped. The thread
// lives while a view holds the worker and is joined when the last one lets go.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "views/image_decoding.h"

namespace velmora::ui {

// What a view shares with its jobs.
struct ImageDecodeTarget {
    // Raised by the view whenever what it shows changes; read by the worker.
    std::atomic<uint64_t> generation{0};
    // Takes a result on the UI thread; cleared when the view goes (UI thread only).
    std::function<void(ViewImages&&)> deliver;
};

class ImageDecodeWorker {
public:
    struct Job {
        std::shared_ptr<ImageDecodeTarget> target;
        uint64_t generation = 0;
        std::string extension;
        std::shared_ptr<const std::vector<uint8_t>> body;
    };

    ImageDecodeWorker();
    ~ImageDecodeWorker();
    ImageDecodeWorker(const ImageDecodeWorker&) = delete;
    ImageDecodeWorker& operator=(const ImageDecodeWorker&) = delete;

    // The process's worker, made when no view holds one.
    static std::shared_ptr<ImageDecodeWorker> Shared();

    // Queues a job, dropping queued jobs of the same target.
    void Post(Job job);

private:
    void Run();

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Job> jobs_;
    bool stopping_ = false;
    std::thread thread_;
};

}  // namespace velmora::ui

#include "grid/core/parallel_chunks.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include "platform/process_info.h"

namespace velmora::ui {

namespace {

constexpr int kMostWorkers = 16;

// One call's chunks. Every field is read and written under the pool's lock;
// only `run` is called outside it.
struct Job {
    const std::function<void(int)>* run = nullptr;
    int chunks = 0;
    int next = 1;      // the next chunk to hand out; the caller runs chunk 0
    int finished = 0;  // chunks that have returned
};

class WorkerPool {
public:
    ~WorkerPool() {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        work_.notify_all();
        for (std::thread& thread : threads_) thread.join();
    }

    void Run(int chunks, const std::function<void(int)>& run) {
        Job job{&run, chunks};
        {
            std::lock_guard lock(mutex_);
            const auto wanted = static_cast<size_t>(std::min(chunks - 1, kMostWorkers));
            while (threads_.size() < wanted) threads_.emplace_back([this] { Work(); });
            jobs_.push_back(&job);
        }
        work_.notify_all();
        run(0);
        std::unique_lock lock(mutex_);
        ++job.finished;
        // Chunks no worker has taken yet are the caller's.
        while (job.next < job.chunks) {
            const int chunk = TakeChunk(job);
            lock.unlock();
            run(chunk);
            lock.lock();
            ++job.finished;
        }
        done_.wait(lock, [&] { return job.finished == job.chunks; });
    }

    int ThreadCount() {
        std::lock_guard lock(mutex_);
        return static_cast<int>(threads_.size());
    }

private:
    // Under the lock: hands out the job's next chunk; the last one takes the job off the list.
    int TakeChunk(Job& job) {
        const int chunk = job.next++;
        if (job.next == job.chunks) jobs_.erase(std::find(jobs_.begin(), jobs_.end(), &job));
        return chunk;
    }

    void Work() {
        std::unique_lock lock(mutex_);
        for (;;) {
            work_.wait(lock, [&] { return stopping_ || !jobs_.empty(); });
            if (stopping_) return;
            Job& job = *jobs_.front();
            const int chunk = TakeChunk(job);
            lock.unlock();
            (*job.run)(chunk);
            lock.lock();
            // The caller may return once the count is full: the job is not touched after.
            if (++job.finished == job.chunks) done_.notify_all();
        }
    }

    std::mutex mutex_;
    std::condition_variable work_;
    std::condition_variable done_;
    std::deque<Job*> jobs_;
    std::vector<std::thread> threads_;
    bool stopping_ = false;
};

WorkerPool& Pool() {
    static WorkerPool pool;
    return pool;
}

}  // namespace

void RunChunksOnWorkers(int chunks, const std::function<void(int)>& run) {
    if (chunks <= 1) {
        if (chunks == 1) run(0);
        return;
    }
    Pool().Run(chunks, run);
}

int SharedWorkerCount() { return Pool().ThreadCount(); }

int SliceCountFor(size_t items, int threads, size_t minItemsPerSlice) {
    int slices = threads > 0 ? threads : velmora::platform::UsableProcessorCount();
    slices = std::clamp(slices, 1, kMostWorkers);
    const size_t byItems = items / std::max<size_t>(minItemsPerSlice, 1);
    if (byItems < static_cast<size_t>(slices)) slices = static_cast<int>(std::max<size_t>(byItems, 1));
    return slices;
}

}  // namespace velmora::ui

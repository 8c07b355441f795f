#pragma once
// Splitting one pass over many records across threads while the caller waits.
#include <cstddef>
#include <exception>
#include <functional>
#include <vector>

namespace velmora::ui {

// Calls run(chunk) for every chunk in [0, chunks): chunk 0 on the caller's
// thread, the others on the process's shared worker threads (started on
// first need and kept, at most 16), and returns when all are done. The
// caller also takes chunks that no worker has begun, so a call from inside
// a chunk, or while every worker is busy, still ends. `run` must not throw.
void RunChunksOnWorkers(int chunks, const std::function<void(int)>& run);

// The worker threads started so far.
int SharedWorkerCount();

// How many slices a pass over `items` items is worth: `threads` (0: every
// usable processor), at most 16, and no more than one per `minItemsPerSlice`
// items; at least one.
int SliceCountFor(size_t items, int threads, size_t minItemsPerSlice);

// Calls fn(begin, end, chunk) for `chunks` consecutive slices of [0, count):
// the first on the caller's thread, the others on the shared worker threads,
// and returns when all are done. An exception of any slice is rethrown here.
template <class Fn>
void RunInChunks(size_t count, int chunks, Fn&& fn) {
    if (chunks < 1) chunks = 1;
    if (static_cast<size_t>(chunks) > count) chunks = count == 0 ? 1 : static_cast<int>(count);
    const size_t step = (count + static_cast<size_t>(chunks) - 1) / static_cast<size_t>(chunks);
    std::vector<std::exception_ptr> errors(static_cast<size_t>(chunks));
    const std::function<void(int)> run = [&](int chunk) {
        const size_t begin = static_cast<size_t>(chunk) * step;
        const size_t end = begin + step < count ? begin + step : count;
        try {
            if (begin < end) fn(begin, end, chunk);
        } catch (...) {
            errors[static_cast<size_t>(chunk)] = std::current_exception();
        }
    };
    if (chunks == 1) {
        run(0);
    } else {
        RunChunksOnWorkers(chunks, run);
    }
    for (const std::exception_ptr& error : errors) {
        if (error) std::rethrow_exception(error);
    }
}

}  // namespace velmora::ui

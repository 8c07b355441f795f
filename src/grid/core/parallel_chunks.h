#pragma once
// Splitting one pass over many records across threads while the caller waits.
#include <cstddef>
#include <exception>
#include <thread>
#include <vector>

namespace velmora::ui {

// Calls fn(begin, end, chunk) for `chunks` consecutive slices of [0, count):
// the first on the caller's thread, the others on threads of their own, and
// returns when all are done. An exception of any slice is rethrown here.
template <class Fn>
void RunInChunks(size_t count, int chunks, Fn&& fn) {
    if (chunks < 1) chunks = 1;
    if (static_cast<size_t>(chunks) > count) chunks = count == 0 ? 1 : static_cast<int>(count);
    const size_t step = (count + static_cast<size_t>(chunks) - 1) / static_cast<size_t>(chunks);
    std::vector<std::exception_ptr> errors(static_cast<size_t>(chunks));
    auto run = [&](int chunk) {
        const size_t begin = static_cast<size_t>(chunk) * step;
        const size_t end = begin + step < count ? begin + step : count;
        try {
            if (begin < end) fn(begin, end, chunk);
        } catch (...) {
            errors[static_cast<size_t>(chunk)] = std::current_exception();
        }
    };
    std::vector<std::thread> threads;
    threads.reserve(static_cast<size_t>(chunks) - 1);
    for (int chunk = 1; chunk < chunks; ++chunk) threads.emplace_back(run, chunk);
    run(0);
    for (std::thread& thread : threads) thread.join();
    for (const std::exception_ptr& error : errors) {
        if (error) std::rethrow_exception(error);
    }
}

}  // namespace velmora::ui

// The shared worker threads of the grid's filter and sort passes: every slice
// runs once, errors come back to the caller, calls from inside a slice and
// from several threads at once end, and the threads are kept for later calls.
#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <thread>
#include <vector>

#include "grid/core/parallel_chunks.h"

namespace {

using velmora::ui::RunInChunks;
using velmora::ui::SharedWorkerCount;

// How often each index was visited, and that each slice came with its own chunk number.
std::vector<int> Visits(size_t count, int chunks, bool& slicesInOrder) {
    std::vector<std::atomic<int>> visits(count);
    std::vector<std::atomic<int>> chunkOf(count);
    RunInChunks(count, chunks, [&](size_t begin, size_t end, int chunk) {
        for (size_t i = begin; i < end; ++i) {
            visits[i].fetch_add(1);
            chunkOf[i].store(chunk);
        }
    });
    slicesInOrder = true;
    for (size_t i = 1; i < count; ++i) slicesInOrder &= chunkOf[i - 1].load() <= chunkOf[i].load();
    std::vector<int> out;
    for (auto& v : visits) out.push_back(v.load());
    return out;
}

TEST(ParallelChunksConcurrency, EveryIndexRunsOnceInSlicesOfItsChunk) {
    const struct {
        size_t count;
        int chunks;
    } cases[] = {{0, 4}, {1, 4}, {3, 8}, {10, 1}, {10, 0}, {1000, 3}, {1001, 7}, {100000, 16}, {5000, 40}};
    for (const auto& c : cases) {
        bool inOrder = false;
        const std::vector<int> visits = Visits(c.count, c.chunks, inOrder);
        EXPECT_EQ(visits, std::vector<int>(c.count, 1)) << c.count << " in " << c.chunks;
        EXPECT_TRUE(inOrder) << c.count << " in " << c.chunks;
    }
}

TEST(ParallelChunksConcurrency, ASlicesErrorReachesTheCallerAfterTheOthersRan) {
    std::atomic<int> ran{0};
    EXPECT_THROW(RunInChunks(800, 8,
                             [&](size_t begin, size_t, int chunk) {
                                 ran.fetch_add(1);
                                 if (chunk == 5) throw std::runtime_error("slice " + std::to_string(begin));
                             }),
                 std::runtime_error);
    EXPECT_EQ(ran.load(), 8);
    // The workers are still there for the next call.
    bool inOrder = false;
    EXPECT_EQ(Visits(800, 8, inOrder), std::vector<int>(800, 1));
}

TEST(ParallelChunksConcurrency, CallsFromSlicesAndFromSeveralThreadsEnd) {
    // Every slice passes over its own range again in slices.
    std::vector<std::atomic<int>> visits(4096);
    RunInChunks(visits.size(), 8, [&](size_t begin, size_t end, int) {
        RunInChunks(end - begin, 4, [&](size_t b, size_t e, int) {
            for (size_t i = b; i < e; ++i) visits[begin + i].fetch_add(1);
        });
    });
    for (size_t i = 0; i < visits.size(); ++i) ASSERT_EQ(visits[i].load(), 1) << i;

    std::vector<std::thread> callers;
    std::atomic<int> wrong{0};
    for (int t = 0; t < 6; ++t) {
        callers.emplace_back([&wrong, t] {
            for (int round = 0; round < 50; ++round) {
                bool inOrder = false;
                const size_t count = 500 + static_cast<size_t>(t * 37 + round);
                if (Visits(count, 2 + (t + round) % 9, inOrder) != std::vector<int>(count, 1) || !inOrder) ++wrong;
            }
        });
    }
    for (std::thread& caller : callers) caller.join();
    EXPECT_EQ(wrong.load(), 0);
}

TEST(ParallelChunksConcurrency, TheWorkerThreadsAreKeptForLaterCalls) {
    bool inOrder = false;
    Visits(1000, 5, inOrder);
    const int workers = SharedWorkerCount();
    EXPECT_GE(workers, 4);
    for (int i = 0; i < 200; ++i) Visits(1000, 5, inOrder);
    EXPECT_EQ(SharedWorkerCount(), workers);
    Visits(100000, 64, inOrder);
    EXPECT_LE(SharedWorkerCount(), 16);
}

}  // namespace

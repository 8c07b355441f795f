#include <gtest/gtest.h>
#include <sys/mman.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/bulk_memory.h"

using namespace velmora::platform;

namespace {

constexpr size_t kHugePage = size_t{2} << 20;

// Every byte of [block, block + bytes) holds the pattern of `seed`.
bool HoldsPattern(const unsigned char* block, size_t bytes, unsigned seed) {
    for (size_t i = 0; i < bytes; ++i) {
        if (block[i] != static_cast<unsigned char>((i * 131 + seed) >> 3)) return false;
    }
    return true;
}

void WritePattern(unsigned char* block, size_t bytes, unsigned seed) {
    for (size_t i = 0; i < bytes; ++i) block[i] = static_cast<unsigned char>((i * 131 + seed) >> 3);
}

TEST(BulkMemory, HugePageMappingsAreAlignedWholeAndFreedOnTheirOwn) {
    // Lengths below, at and past a huge page and one not a multiple of it.
    const size_t sizes[] = {1, kHugePage - 1, kHugePage, kHugePage + 1, 3 * kHugePage + 12345};
    for (const size_t bytes : sizes) {
        SCOPED_TRACE(bytes);
        auto* first = static_cast<unsigned char*>(MapHugePages(bytes));
        auto* second = static_cast<unsigned char*>(MapHugePages(bytes));
        ASSERT_NE(first, nullptr);
        ASSERT_NE(second, nullptr);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(first) % kHugePage, 0u);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(second) % kHugePage, 0u);
        WritePattern(first, bytes, 1);
        WritePattern(second, bytes, 2);
        EXPECT_TRUE(HoldsPattern(first, bytes, 1));
        // Unmapping one leaves the other (often its neighbour) whole.
        UnmapHugePages(first, bytes);
        EXPECT_TRUE(HoldsPattern(second, bytes, 2));
        UnmapHugePages(second, bytes);
    }
    EXPECT_THROW(MapHugePages(0), std::bad_alloc);
    EXPECT_THROW(MapHugePages(SIZE_MAX - kHugePage), std::bad_alloc);
}

TEST(BulkMemory, ContainersKeepTheirValuesThroughGrowthAndMoves) {
    // Small and large element counts, so both the heap and (outside sanitizer
    // builds) the mapped blocks are used and swapped between.
    std::vector<uint64_t, BulkAllocator<uint64_t>> small(100), large;
    for (size_t i = 0; i < small.size(); ++i) small[i] = i * 3;
    for (uint64_t i = 0; i < 700'000; ++i) large.push_back(i * 7);  // grows across the mapping threshold
    small.swap(large);
    ASSERT_EQ(small.size(), 700'000u);
    ASSERT_EQ(large.size(), 100u);
    for (size_t i = 0; i < small.size(); ++i) ASSERT_EQ(small[i], i * 7) << i;
    for (size_t i = 0; i < large.size(); ++i) ASSERT_EQ(large[i], i * 3) << i;
    auto moved = std::move(small);
    EXPECT_EQ(moved.back(), uint64_t{699'999} * 7);
    // Values given are kept; strings of the allocator work as strings.
    std::vector<int, BulkAllocator<int>> filled(kHugePage, 5);
    EXPECT_EQ(filled.front() + filled.back(), 10);
    std::basic_string<char, std::char_traits<char>, BulkAllocator<char>> text;
    for (int i = 0; i < 300'000; ++i) text.append("abcdefgh");
    EXPECT_EQ(text.size(), 2'400'000u);
    EXPECT_EQ(text.substr(2'399'992), "abcdefgh");
}

TEST(BulkMemory, MappedBlocksAreCountedUntilFreedAndAdviceKeepsContents) {
    // Below and at the size from which blocks are mapped (never in a
    // sanitizer build), and past a huge page.
    const size_t sizes[] = {4096, kHugePage / 2 - 1, kHugePage / 2, kHugePage + 1};
    for (const size_t bytes : sizes) {
        SCOPED_TRACE(bytes);
        const size_t before = MappedBulkBytes();
        auto* block = static_cast<unsigned char*>(AllocateBulk(bytes));
        const size_t counted = MappedBulkBytes() - before;
        if (IsBulkMapped(bytes)) {
            EXPECT_EQ(counted % kHugePage, 0u);
            EXPECT_GE(counted, bytes);
            EXPECT_LT(counted, bytes + kHugePage);
        } else {
            EXPECT_EQ(counted, 0u);
        }
        // Advice over the whole block and over a part at an odd start leaves every byte as written.
        WritePattern(block, bytes, 3);
        AdviseHugePages(block, bytes);
        AdviseHugePages(block + 7, bytes / 3);
        EXPECT_TRUE(HoldsPattern(block, bytes, 3));
        FreeBulk(block, bytes);
        EXPECT_EQ(MappedBulkBytes(), before);
    }
    EXPECT_FALSE(IsBulkMapped(kHugePage / 2 - 1));
}

TEST(BulkMemory, GivenBackMappingsAreHandedOutAgainByLengthWithinTheBound) {
    // Earlier tests of the process may have left mappings kept, of these
    // lengths too: the counts are taken around each step.
    constexpr size_t kBytes = 3 * kHugePage + 5;  // a mapping of four huge pages
    auto* first = static_cast<unsigned char*>(AcquireHugePages(kBytes));
    WritePattern(first, kBytes, 4);
    const size_t before = KeptHugePageBytes();
    ReleaseHugePages(first, kBytes);
    EXPECT_EQ(KeptHugePageBytes() - before, 4 * kHugePage);
    // Another length takes a mapping of its own; the same length (in whole
    // huge pages) takes the one kept last.
    auto* other = static_cast<unsigned char*>(AcquireHugePages(kHugePage));
    EXPECT_NE(other, first);
    const size_t keptWithFirst = KeptHugePageBytes();
    auto* again = static_cast<unsigned char*>(AcquireHugePages(4 * kHugePage));
    EXPECT_EQ(again, first);
    EXPECT_EQ(keptWithFirst - KeptHugePageBytes(), 4 * kHugePage);
    WritePattern(again, 4 * kHugePage, 5);
    EXPECT_TRUE(HoldsPattern(again, 4 * kHugePage, 5));
    ReleaseHugePages(other, kHugePage);
    ReleaseHugePages(again, 4 * kHugePage);

    // Past the bound the mappings given back first are unmapped; the last is handed out first.
    std::vector<void*> many;
    for (size_t kept = 0; kept <= kKeptHugePageBytes; kept += 4 * kHugePage) many.push_back(AcquireHugePages(kBytes));
    for (void* block : many) ReleaseHugePages(block, kBytes);
    EXPECT_LE(KeptHugePageBytes(), kKeptHugePageBytes);
    EXPECT_GT(KeptHugePageBytes(), kKeptHugePageBytes - 4 * kHugePage);
    void* last = AcquireHugePages(kBytes);
    EXPECT_EQ(last, many.back());
    ReleaseHugePages(last, kBytes);
    // A mapping larger than the bound is not kept.
    const size_t kept = KeptHugePageBytes();
    ReleaseHugePages(MapHugePages(kKeptHugePageBytes + 1), kKeptHugePageBytes + 1);
    EXPECT_EQ(KeptHugePageBytes(), kept);
}

// The first word of each 4 KiB page of a huge page holds `stamp`.
void StampPages(unsigned char* page, uint64_t stamp) {
    for (size_t at = 0; at < kHugePage; at += 4096) std::memcpy(page + at, &stamp, sizeof stamp);
}
bool HoldsStamp(const unsigned char* page, uint64_t stamp) {
    for (size_t at = 0; at < kHugePage; at += 4096) {
        if (std::memcmp(page + at, &stamp, sizeof stamp) != 0) return false;
    }
    return true;
}

// Threads take ready huge pages, stamp them, and give them back: each page
// goes to one taker at a time, whole and aligned, and is counted as mapped
// while it is held.
TEST(BulkMemoryConcurrency, ReadyHugePagesGoToOneTakerAtATime) {
    const size_t before = MappedBulkBytes();
    // The first call starts the worker; a page is ready soon after.
    unsigned char* page = nullptr;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while ((page = static_cast<unsigned char*>(TakeReadyHugePage())) == nullptr &&
           std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_NE(page, nullptr) << "no page was made ready";
    EXPECT_EQ(MappedBulkBytes() - before, kHugePage);
    StampPages(page, 1);
    EXPECT_TRUE(HoldsStamp(page, 1));
    // A page given back waits ready: the next taker has one at once.
    GiveBackReadyHugePage(page);
    EXPECT_EQ(MappedBulkBytes(), before);
    page = static_cast<unsigned char*>(TakeReadyHugePage());
    ASSERT_NE(page, nullptr);
    GiveBackReadyHugePage(page);

    constexpr int kThreads = 4;
    constexpr int kRounds = 200;
    std::atomic<int> taken{0};
    std::atomic<int> faults{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            for (int round = 0; round < kRounds; ++round) {
                auto* held = static_cast<unsigned char*>(TakeReadyHugePage());
                if (held == nullptr) {
                    std::this_thread::yield();
                    continue;
                }
                taken.fetch_add(1);
                const auto stamp = static_cast<uint64_t>(t) << 32 | static_cast<uint64_t>(round);
                if (reinterpret_cast<uintptr_t>(held) % kHugePage != 0) faults.fetch_add(1);
                StampPages(held, stamp);
                std::this_thread::yield();
                if (!HoldsStamp(held, stamp)) faults.fetch_add(1);
                GiveBackReadyHugePage(held);
            }
        });
    }
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(faults.load(), 0);
    EXPECT_GT(taken.load(), 0);
    EXPECT_EQ(MappedBulkBytes(), before);
}

// Waits (up to 10 s, for a loaded machine) until `pages` wait in `queue`;
// the count read last.
size_t WaitForWaiting(const ReadyHugePages& queue, size_t pages) {
    for (int i = 0; i < 1000 && queue.Waiting() < pages; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return queue.Waiting();
}

// One worker serves every queue, each to its own wanted count, and only
// once a page was taken from it.
TEST(BulkMemoryConcurrency, OneWorkerKeepsEachQueueReadyToItsOwnCount) {
    ReadyHugePages three(3);
    ReadyHugePages one(1);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(three.Waiting(), 0u);
    EXPECT_EQ(three.Take(), nullptr);
    EXPECT_EQ(one.Take(), nullptr);
    EXPECT_EQ(WaitForWaiting(three, 3), 3u);
    EXPECT_EQ(WaitForWaiting(one, 1), 1u);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(three.Waiting(), 3u);
    EXPECT_EQ(one.Waiting(), 1u);

    // A page taken is made again for its own queue; a ready page is touched,
    // whole and aligned.
    auto* page = static_cast<unsigned char*>(one.Take());
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(page) % kHugePage, 0u);
    unsigned char resident = 0;
    ASSERT_EQ(mincore(page + kHugePage - 4096, 4096, &resident), 0);
    EXPECT_EQ(resident & 1, 1);
    StampPages(page, 7);
    EXPECT_EQ(WaitForWaiting(one, 1), 1u);
    EXPECT_EQ(three.Waiting(), 3u);
    // Kept only below the wanted count.
    EXPECT_FALSE(one.Keep(page));
    // Given back, the queue waits empty and no page is made for it until the
    // next take: the raised count has room for the page without a race
    // against the worker.
    one.GiveBack();
    one.SetWanted(3);
    EXPECT_EQ(one.Wanted(), 3u);
    EXPECT_TRUE(one.Keep(page));
    EXPECT_EQ(one.Waiting(), 1u);
    // The page kept is the next one taken, as it was left; the take makes
    // more, up to the raised count.
    EXPECT_EQ(one.Take(), page);
    EXPECT_TRUE(HoldsStamp(page, 7));
    EXPECT_EQ(WaitForWaiting(one, 3), 3u);
    ReleaseHugePages(page, kHugePage);
    // Lowered, the pages that wait stay until taken, and none is made
    // while more than the count wait.
    one.SetWanted(0);
    EXPECT_EQ(one.Wanted(), 1u);
    std::vector<void*> taken;
    for (int i = 0; i < 2; ++i) taken.push_back(one.Take());
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(one.Waiting(), 1u);
    for (void* each : taken) {
        ASSERT_NE(each, nullptr);
        ReleaseHugePages(each, kHugePage);
    }

    // Given back: none waits, and none is made again until the next take.
    three.GiveBack();
    EXPECT_EQ(three.Waiting(), 0u);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(three.Waiting(), 0u);
    EXPECT_EQ(one.Waiting(), 1u);
    EXPECT_EQ(three.Take(), nullptr);
    EXPECT_EQ(WaitForWaiting(three, 3), 3u);
}

// A queue may go while the worker makes a page for it: the page goes
// elsewhere, and the worker serves the queues left.
TEST(BulkMemoryConcurrency, AQueueDestroyedWhileAPageIsMadeForItLeavesTheWorkerServingTheOthers) {
    for (int i = 0; i < 50; ++i) {
        auto gone = std::make_unique<ReadyHugePages>(2);  // on the heap, where a late write is caught
        EXPECT_EQ(gone->Take(), nullptr);
        if (i % 2 == 1) std::this_thread::sleep_for(std::chrono::microseconds(50 * i));
    }
    ReadyHugePages left(2);
    EXPECT_EQ(left.Take(), nullptr);
    EXPECT_EQ(WaitForWaiting(left, 2), 2u);
}

}  // namespace

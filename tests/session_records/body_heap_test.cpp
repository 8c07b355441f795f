#include "session/body_heap.h"

#include <gtest/gtest.h>
#include <sys/mman.h>

#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "session/message_part.h"

using namespace velmora::session;
using namespace velmora::link;

namespace body_heap_test {

// Fills a payload with bytes that depend on its number, so that payloads that
// overlap or lose a page read back wrong.
void FillPayload(uint8_t* bytes, uint32_t length, uint32_t number) {
    for (uint32_t i = 0; i < length; ++i) bytes[i] = static_cast<uint8_t>(number * 31 + i * 7 + (i >> 8));
}

bool PayloadHolds(const uint8_t* bytes, uint32_t length, uint32_t number) {
    for (uint32_t i = 0; i < length; ++i) {
        if (bytes[i] != static_cast<uint8_t>(number * 31 + i * 7 + (i >> 8))) return false;
    }
    return true;
}

struct HeldPayload {
    BodyBytes bytes;
    uint32_t length = 0;
};

TEST(BodyHeapTest, PayloadsOfEverySizeKeepTheirBytesApartAndAligned) {
    // Small ones, page-sized ones, the largest a region cuts and larger ones
    // that come from malloc, several of each so that neighbours are checked.
    const uint32_t lengths[] = {1, 15, 16, 17, 4095, 4096, 4097, 100000, 256u << 10, (256u << 10) + 1, 3u << 20};
    std::vector<HeldPayload> held;
    uint32_t number = 0;
    for (int round = 0; round < 3; ++round) {
        for (const uint32_t length : lengths) {
            HeldPayload payload{AllocateBodyBytes(length), length};
            ASSERT_NE(payload.bytes, nullptr) << length;
            EXPECT_EQ(reinterpret_cast<uintptr_t>(payload.bytes.get()) % 16, 0u) << length;
            FillPayload(payload.bytes.get(), length, number++);
            held.push_back(std::move(payload));
        }
    }
    for (uint32_t i = 0; i < held.size(); ++i) {
        EXPECT_TRUE(PayloadHolds(held[i].bytes.get(), held[i].length, i)) << "payload " << i;
    }
    // Freed out of order, the rest keep their bytes.
    for (size_t i = 0; i < held.size(); i += 2) held[i].bytes.reset();
    for (uint32_t i = 1; i < held.size(); i += 2) {
        EXPECT_TRUE(PayloadHolds(held[i].bytes.get(), held[i].length, i)) << "payload " << i;
    }

    EXPECT_EQ(AllocateBodyBytes(0), nullptr);
    EXPECT_EQ(CopyBodyBytes(nullptr, 5), nullptr);
    const BodyBytes copy = CopyBodyBytes("bytes", 5);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(std::memcmp(copy.get(), "bytes", 5), 0);
}

TEST(BodyHeapTest, EmptiedRegionsAreKeptForReuseUntilGivenBack) {
    ReturnFreedBodyBytes();
    const BodyHeapFigures before = ReadBodyHeapFigures();
    auto mapped = [](const BodyHeapFigures& figures) { return figures.Regions + figures.KeptRegions; };
    constexpr uint32_t kLength = 64u << 10;
    std::vector<BodyBytes> held;
    for (int i = 0; i < 100; ++i) held.push_back(AllocateBodyBytes(kLength));  // over three regions
    const BodyHeapFigures filled = ReadBodyHeapFigures();
    EXPECT_EQ(filled.Payloads, before.Payloads + 100);
    EXPECT_GE(filled.Regions, before.Regions + 3);

    held.clear();
    const BodyHeapFigures emptied = ReadBodyHeapFigures();
    EXPECT_EQ(emptied.Payloads, before.Payloads);
    // The region being cut stays in use; the others wait, still mapped.
    // Left open: the region being cut and the one whose room is filled first.
    EXPECT_LE(emptied.Regions, before.Regions + 2);
    EXPECT_EQ(mapped(emptied), mapped(filled));

    // The same payloads again map nothing new, and hold their bytes.
    for (uint32_t i = 0; i < 100; ++i) {
        held.push_back(AllocateBodyBytes(kLength));
        ASSERT_NE(held.back(), nullptr);
        FillPayload(held.back().get(), kLength, i);
    }
    EXPECT_EQ(mapped(ReadBodyHeapFigures()), mapped(filled));
    for (uint32_t i = 0; i < 100; ++i) EXPECT_TRUE(PayloadHolds(held[i].get(), kLength, i)) << "payload " << i;

    held.clear();
    ReturnFreedBodyBytes();
    const BodyHeapFigures returned = ReadBodyHeapFigures();
    EXPECT_EQ(returned.KeptRegions, 0u);
    EXPECT_LE(returned.Regions, before.Regions + 1);
}

TEST(BodyHeapTest, TheRoomALargePayloadLeftIsFilledBySmallerOnes) {
    const auto region = [](const BodyBytes& bytes) {
        return reinterpret_cast<uintptr_t>(bytes.get()) / kBodyHeapRegionBytes;
    };
    const auto atRegionStart = [](const BodyBytes& bytes) {
        return reinterpret_cast<uintptr_t>(bytes.get()) % kBodyHeapRegionBytes == 0;
    };
    // Small payloads until one opens a region: whatever earlier payloads
    // left, every rest is now smaller than one of them.
    std::vector<BodyBytes> held;
    do {
        held.push_back(AllocateBodyBytes(16));
        ASSERT_NE(held.back(), nullptr);
    } while (!atRegionStart(held.back()));
    const uintptr_t first = region(held.back());

    // Large payloads until one does not fit the rest of that region.
    constexpr uint32_t kLarge = 200000;
    uintptr_t second = first;
    uint32_t number = 0;
    std::vector<HeldPayload> large;
    while (second == first) {
        large.push_back({AllocateBodyBytes(kLarge), kLarge});
        ASSERT_NE(large.back().bytes, nullptr);
        FillPayload(large.back().bytes.get(), kLarge, number++);
        second = region(large.back().bytes);
    }
    ASSERT_EQ(large.size(), 11u);  // ten fit, with about 95 KiB to spare
    EXPECT_TRUE(atRegionStart(large.back().bytes));

    // Payloads that fit the room the first region has left go there; one
    // that does not goes on in the second region.
    std::vector<HeldPayload> small;
    for (uint32_t i = 0; i < 20; ++i) {
        small.push_back({AllocateBodyBytes(4000), 4000});
        ASSERT_NE(small.back().bytes, nullptr);
        EXPECT_EQ(region(small.back().bytes), first) << "payload " << i;
        FillPayload(small.back().bytes.get(), 4000, number++);
    }
    const BodyBytes larger = AllocateBodyBytes(100000);
    EXPECT_EQ(region(larger), second);

    number = 0;
    for (const HeldPayload& each : large) EXPECT_TRUE(PayloadHolds(each.bytes.get(), each.length, number++));
    for (const HeldPayload& each : small) EXPECT_TRUE(PayloadHolds(each.bytes.get(), each.length, number++));
}

TEST(BodyHeapTest, KeptRegionsAreBounded) {
    // 800 regions of untouched payloads (1.6 GiB of address space), all
    // freed: those beyond the 1500 MiB kept go back at once.
    ReturnFreedBodyBytes();
    const BodyHeapFigures before = ReadBodyHeapFigures();
    std::vector<BodyBytes> held;
    while (ReadBodyHeapFigures().Regions < before.Regions + 800) {
        held.push_back(AllocateBodyBytes(256u << 10));
        ASSERT_NE(held.back(), nullptr);
    }
    held.clear();
    const BodyHeapFigures emptied = ReadBodyHeapFigures();
    // Left open: the region being cut and the one whose room is filled first.
    EXPECT_LE(emptied.Regions, before.Regions + 2);
    EXPECT_GE(emptied.KeptRegions, 700u);
    EXPECT_LE(emptied.KeptRegions, 750u);
    ReturnFreedBodyBytes();
    EXPECT_EQ(ReadBodyHeapFigures().KeptRegions, 0u);
}

TEST(BodyHeapTest, PagesNoPayloadTouchesGoBackAndTheRestKeepTheirBytes) {
    // Under a page each, so a payload freed between live ones frees no page;
    // the freed run is shorter than a region, so no region goes as a whole.
    constexpr uint32_t kLength = 4000;
    std::vector<BodyBytes> held;
    for (uint32_t i = 0; i < 600; ++i) {  // over at least two regions
        held.push_back(AllocateBodyBytes(kLength));
        ASSERT_NE(held.back(), nullptr);
        FillPayload(held.back().get(), kLength, i);
    }
    const BodyHeapFigures before = ReadBodyHeapFigures();
    // A run freed in the middle, and single payloads between live ones.
    for (uint32_t i = 100; i < 400; ++i) held[i].reset();
    for (uint32_t i = 401; i < 600; i += 2) held[i].reset();
    ReturnFreedBodyBytes();
    const BodyHeapFigures returned = ReadBodyHeapFigures();
    // The run covered about 295 pages; each single payload lies on pages it
    // shares with its live neighbours.
    EXPECT_GE(returned.ReturnedPages, before.ReturnedPages + 280);
    EXPECT_LE(returned.ReturnedPages, before.ReturnedPages + 300);
    for (uint32_t i = 0; i < 600; ++i) {
        if (held[i]) EXPECT_TRUE(PayloadHolds(held[i].get(), kLength, i)) << "payload " << i;
    }
    // Returning again finds nothing new.
    ReturnFreedBodyBytes();
    EXPECT_EQ(ReadBodyHeapFigures().ReturnedPages, returned.ReturnedPages);
    held.clear();
}

TEST(BodyHeapTest, ThreadsMakeAndFreePayloadsAtOnce) {
    auto work = [](uint32_t seed, bool* intact) {
        std::vector<HeldPayload> held;
        for (uint32_t i = 0; i < 3000; ++i) {
            const uint32_t length = 1 + (seed * 7919 + i * 104729) % 20000;
            HeldPayload payload{AllocateBodyBytes(length), length};
            if (!payload.bytes) {
                *intact = false;
                return;
            }
            FillPayload(payload.bytes.get(), length, seed + i);
            held.push_back(std::move(payload));
            if (i % 3 == 2) {
                const size_t at = (i * 13) % held.size();
                if (!PayloadHolds(held[at].bytes.get(), held[at].length, seed + static_cast<uint32_t>(at))) {
                    *intact = false;
                }
                held[at].bytes.reset();
                held[at].length = 0;
            }
        }
        for (uint32_t i = 0; i < held.size(); ++i) {
            if (!PayloadHolds(held[i].bytes.get(), held[i].length, seed + i)) *intact = false;
        }
    };
    bool intact[4] = {true, true, true, true};
    std::vector<std::thread> threads;
    for (uint32_t t = 0; t < 4; ++t) threads.emplace_back(work, t * 100000, &intact[t]);
    for (std::thread& thread : threads) thread.join();
    for (const bool each : intact) EXPECT_TRUE(each);
}

// Waits (up to 10 s, for a loaded machine) until the heap's worker has made
// `regions` ready; the figure read last.
size_t WaitForReadyRegions(size_t regions) {
    for (int i = 0; i < 1000; ++i) {
        const size_t ready = ReadBodyHeapFigures().ReadyRegions;
        if (ready >= regions) return ready;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return ReadBodyHeapFigures().ReadyRegions;
}

TEST(BodyHeapTest, ConcurrencyFreshRegionsAreMadeReadyAheadWhileThreadsCutThem) {
    ReturnFreedBodyBytes();
    EXPECT_EQ(ReadBodyHeapFigures().ReadyRegions, 0u);
    // Threads open fresh regions one after the other (nothing is kept) while
    // the worker maps the next ones; each checks its bytes and the bound.
    auto work = [](uint32_t seed, bool* intact, bool* bounded) {
        std::vector<HeldPayload> held;
        for (uint32_t i = 0; i < 120; ++i) {  // about 15 MiB a thread
            const uint32_t length = 64000 + (seed * 7919 + i * 104729) % 190000;  // all cut from regions
            HeldPayload payload{AllocateBodyBytes(length), length};
            if (!payload.bytes || !IsInBodyHeap(payload.bytes.get())) {
                *intact = false;
                return;
            }
            FillPayload(payload.bytes.get(), length, seed + i);
            held.push_back(std::move(payload));
            if (ReadBodyHeapFigures().ReadyRegions > kBodyHeapReadyRegions) *bounded = false;
        }
        for (uint32_t i = 0; i < held.size(); ++i) {
            if (!PayloadHolds(held[i].bytes.get(), held[i].length, seed + i)) *intact = false;
        }
    };
    bool intact[4] = {true, true, true, true};
    bool bounded[4] = {true, true, true, true};
    std::vector<std::thread> threads;
    for (uint32_t t = 0; t < 4; ++t) threads.emplace_back(work, t * 1000, &intact[t], &bounded[t]);
    for (std::thread& thread : threads) thread.join();
    for (const bool each : intact) EXPECT_TRUE(each);
    for (const bool each : bounded) EXPECT_TRUE(each);

    // The threads' regions were kept; with them given back, the next region
    // is a fresh one, and opening it asks the worker for the ones after it.
    ReturnFreedBodyBytes();
    ASSERT_EQ(ReadBodyHeapFigures().KeptRegions, 0u);
    std::vector<BodyBytes> held;
    const auto openRegion = [&held]() -> uint8_t* {
        const size_t regions = ReadBodyHeapFigures().Regions;
        while (ReadBodyHeapFigures().Regions == regions) {
            held.push_back(AllocateBodyBytes(256u << 10));
            if (!held.back()) return nullptr;
        }
        return held.back().get();
    };
    ASSERT_NE(openRegion(), nullptr);
    EXPECT_EQ(WaitForReadyRegions(kBodyHeapReadyRegions), kBodyHeapReadyRegions);
    // The next region opened is one made ready: its pages are in memory
    // before any payload was written to it.
    uint8_t* start = openRegion();
    ASSERT_NE(start, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(start) % kBodyHeapRegionBytes, 0u);
    unsigned char resident = 0;
    ASSERT_EQ(mincore(start, 4096, &resident), 0);
    EXPECT_EQ(resident & 1, 1);
    EXPECT_EQ(WaitForReadyRegions(kBodyHeapReadyRegions), kBodyHeapReadyRegions);

    // Given back with the kept regions, and not made again until a fresh
    // region is opened.
    held.clear();
    ReturnFreedBodyBytes();
    EXPECT_EQ(ReadBodyHeapFigures().ReadyRegions, 0u);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(ReadBodyHeapFigures().ReadyRegions, 0u);
}

TEST(BodyHeapTest, ConcurrencyOneRegionIsKeptReadyWhileTheWorkerKeepsPaceAndAllOfThemAfterItFellBehind) {
    ReturnFreedBodyBytes();
    std::vector<BodyBytes> held;  // every region opened stays in use: none is kept for reuse
    const auto openRegion = [&held] {
        const size_t regions = ReadBodyHeapFigures().Regions;
        while (ReadBodyHeapFigures().Regions == regions) {
            held.push_back(AllocateBodyBytes(256u << 10));
            if (!held.back()) return false;
        }
        return true;
    };
    // Nothing was ready for the first region: the worker makes all of them.
    ASSERT_TRUE(openRegion());
    ASSERT_EQ(WaitForReadyRegions(kBodyHeapReadyRegions), kBodyHeapReadyRegions);
    // Each next region finds one ready (the worker is waited for): the ones
    // kept ready fall to one, one fewer after each calm run.
    const size_t calmOpenings = kBodyHeapCalmRegions * (kBodyHeapReadyRegions - 1) + kBodyHeapReadyRegions;
    for (size_t i = 0; i < calmOpenings; ++i) {
        ASSERT_GE(WaitForReadyRegions(1), 1u);
        ASSERT_TRUE(openRegion());
    }
    ASSERT_GE(WaitForReadyRegions(1), 1u);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(ReadBodyHeapFigures().ReadyRegions, 1u);
    // A region opened with none ready (given back here) has all of them made
    // ready again.
    ReturnFreedBodyBytes();
    ASSERT_EQ(ReadBodyHeapFigures().ReadyRegions, 0u);
    ASSERT_TRUE(openRegion());
    EXPECT_EQ(WaitForReadyRegions(kBodyHeapReadyRegions), kBodyHeapReadyRegions);
    held.clear();
    ReturnFreedBodyBytes();
}

TEST(BodyHeapTest, BlocksTakeBodyHeapAndMallocBuffersAlike) {
    MessagePart part;
    BodyBytes fromHeap = CopyBodyBytes("heap!", 5);
    const uint8_t* heapPointer = fromHeap.get();
    EXPECT_EQ(part.AppendChunkOwned(1, std::move(fromHeap), 5, 10), 0);
    EXPECT_EQ(fromHeap, nullptr);
    OwnedBytes fromMalloc;
    ASSERT_TRUE(fromMalloc.CopyFrom("malloc", 6));
    EXPECT_EQ(part.AppendChunkOwned(2, std::move(fromMalloc), 20), 1);
    EXPECT_EQ(part.AppendWebSocketFrameOwned(3, 1, 1, 0, 0, 0, CopyBodyBytes("frame", 5), 5, 30, 11), 2);
    // A frame of no bytes holds no buffer, whatever it was given.
    EXPECT_EQ(part.AppendWebSocketFrameOwned(4, 1, 1, 0, 0, 0, AllocateBodyBytes(8), 0, 40, 2), 3);
    // Missing bytes for a length: nothing appended.
    EXPECT_EQ(part.AppendChunkOwned(5, BodyBytes(), 3, 50), -1);
    EXPECT_EQ(part.AppendWebSocketFrameOwned(5, 1, 1, 0, 0, 0, BodyBytes(), 3, 50, 2), -1);

    ASSERT_EQ(part.Blocks.size(), 4u);
    EXPECT_EQ(part.Blocks[0].Payload.get(), heapPointer);
    const char* expected[] = {"heap!", "malloc", "frame", ""};
    for (size_t i = 0; i < 4; ++i) {
        const ContentBlock& block = part.Blocks[i];
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(block.Payload.get()), block.Length), expected[i]) << i;
    }
    EXPECT_EQ(part.Blocks[3].Payload, nullptr);
    EXPECT_EQ(part.Blocks[2].IsWebSocket, 1);
    EXPECT_EQ(part.ContentBytes, 16u);
    EXPECT_EQ(part.WebSocketBytesOnWire, 13u);
    part.ClearBlocks();  // frees both kinds (the sanitizer build checks how)
    EXPECT_EQ(part.ContentBytes, 0u);
}

}  // namespace body_heap_test

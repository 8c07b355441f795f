// Throughput of a channel: a host writes messages (from one or four threads),
// a reader thread reads them through an endpoint of its own and reassembles
// them. Messages per second and MB/s (1 MB = 10^6 bytes of message payload)
// from the first write to the last delivery, beside memcpy of the same
// message sizes in the same run, and beside a hand-off: the same packets
// passed from one thread to another through a plain ring of the channel's
// size, with one flag word per slot and nothing else (no indices, waiting
// counts or events). Every message must cross from the writer's core to the
// reader's, which a single-threaded memcpy of hot buffers never does: the
// hand-off is what that crossing alone costs on this machine.
//
// The reader's observer only counts what it gets. The channel's slots hold
// 16 + 24,320 bytes; lookups are lock-free.
//
// Usage: bench_channel_throughput [bytes per run, default 1000000000]
//                                 [slots per segment, default 32] [segments, default 4]
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "link/channel_host.h"
#include "link/ipc_channel.h"
#include "link/packet_reassembly.h"

using namespace velmora::link;
using namespace velmora::platform;

namespace {

constexpr int kRuns = 3;

struct Geometry {
    uint32_t slotsPerSegment = 32;
    uint32_t maxSegments = 4;
};
constexpr const char* kBase = "Global\\BenchThroughput";
constexpr int64_t kWriteTimeoutMs = 30000;

struct Rate {
    double messagesPerSecond = 0;
    double megabytesPerSecond = 0;
};

Rate ToRate(uint64_t messages, size_t size, double seconds) {
    if (seconds <= 0) return {};
    return {messages / seconds, messages * static_cast<double>(size) / seconds / 1e6};
}

Rate Median(std::vector<Rate> rates) {
    std::sort(rates.begin(), rates.end(),
              [](const Rate& a, const Rate& b) { return a.megabytesPerSecond < b.megabytesPerSecond; });
    return rates[rates.size() / 2];
}

Rate MemcpyOnce(size_t size, uint64_t count) {
    std::vector<std::byte> source(size, std::byte{0x5A}), destination(size);
    const auto start = std::chrono::steady_clock::now();
    for (uint64_t i = 0; i < count; ++i) {
        std::memcpy(destination.data(), source.data(), size);
        asm volatile("" : : "r"(destination.data()) : "memory");  // keep every copy
    }
    const std::chrono::duration<double> seconds = std::chrono::steady_clock::now() - start;
    return ToRate(count, size, seconds.count());
}

// One hand-off run: `count` messages, framed in packets as the host frames
// them; the writer copies each packet into the next slot of the ring and
// flags it, the reader copies it out and clears the flag, both watching
// their slot's flag in a loop.
Rate HandOffOnce(const Geometry& geometry, size_t size, uint64_t count) {
    const uint32_t slotSize = kPacketHeaderSize + kMaxPayloadLength;
    const uint64_t slots = uint64_t{geometry.slotsPerSegment} * geometry.maxSegments;
    std::vector<std::byte> ring(slots * slotSize);
    std::unique_ptr<std::atomic<uint32_t>[]> filled(new std::atomic<uint32_t>[slots]);
    for (uint64_t i = 0; i < slots; ++i) filled[i] = 0;
    auto watch = [](const std::atomic<uint32_t>& flag, uint32_t wanted) {
        for (uint32_t spins = 0; flag.load() != wanted; ++spins) {
            if (spins % 64 == 63) std::this_thread::yield();
        }
    };
    const uint64_t packets = count * FragmentCountFor(size);

    std::thread readerThread([&] {
        std::vector<std::byte> copy(kSlotCopyLimit);
        for (uint64_t p = 0; p < packets; ++p) {
            const uint64_t slot = p % slots;
            watch(filled[slot], 1);
            PacketHeader header;
            std::memcpy(&header, &ring[slot * slotSize], sizeof header);
            std::memcpy(copy.data(), &ring[slot * slotSize], kPacketHeaderSize + header.PayloadLength);
            filled[slot] = 0;
        }
    });
    const std::vector<std::byte> message(size, std::byte{0xA5});
    const uint32_t fragments = FragmentCountFor(size);
    const auto start = std::chrono::steady_clock::now();
    uint64_t p = 0;
    for (uint64_t m = 0; m < count; ++m) {
        for (uint32_t f = 0; f < fragments; ++f, ++p) {
            const size_t offset = size_t{f} * kMaxPayloadLength;
            const size_t length = std::min<size_t>(kMaxPayloadLength, size - offset);
            const PacketHeader header{f + 1, fragments, static_cast<uint32_t>(length), static_cast<uint32_t>(size)};
            const uint64_t slot = p % slots;
            watch(filled[slot], 0);
            std::memcpy(&ring[slot * slotSize], &header, sizeof header);
            std::memcpy(&ring[slot * slotSize + kPacketHeaderSize], message.data() + offset, length);
            filled[slot] = 1;
        }
    }
    readerThread.join();
    const std::chrono::duration<double> seconds = std::chrono::steady_clock::now() - start;
    return ToRate(count, size, seconds.count());
}

// One run: `writers` threads write `count` messages in all; a reader thread
// reassembles them. Before the clock starts, twice the ring's slots of full
// packets go through it, so that the ring has grown and every page of it is
// mapped on both sides. A zero rate when a message was lost or a write failed.
Rate ChannelOnce(const Geometry& geometry, size_t size, uint64_t count, unsigned writers) {
    ChannelHost host;
    if (!host.Create(kBase, {geometry.slotsPerSegment, kPacketHeaderSize + kMaxPayloadLength, geometry.maxSegments,
                             UINT32_MAX, kLockFreeLookupFlag})) {
        std::fprintf(stderr, "cannot create the channel\n");
        return {};
    }
    IpcChannel reader;
    if (!reader.Open(kBase)) return {};
    const uint64_t warmUp = uint64_t{2} * geometry.slotsPerSegment * geometry.maxSegments;

    std::atomic<bool> failed{false}, done{false};
    std::atomic<uint64_t> delivered{0};
    std::chrono::steady_clock::time_point lastDelivery;
    std::thread readerThread([&] {
        std::vector<std::byte> copy(kSlotCopyLimit);
        PacketReassembler reassembler;
        while (delivered < warmUp + count) {
            const std::optional<uint32_t> copied = reader.ReadPacket(copy);
            if (!copied) break;
            if (reassembler.Feed(std::span(copy.data(), *copied))) {
                const size_t expected = delivered < warmUp ? kMaxPayloadLength : size;
                if (reassembler.Message().size() != expected) failed = true;
                ++delivered;
            }
        }
        lastDelivery = std::chrono::steady_clock::now();
        done = true;
    });

    const std::vector<std::byte> warmUpMessage(kMaxPayloadLength, std::byte{0x11});
    for (uint64_t i = 0; i < warmUp && !failed; ++i) failed = !host.WriteMessage(warmUpMessage, kWriteTimeoutMs);
    while (!failed && !done && delivered < warmUp) std::this_thread::yield();

    const std::vector<std::byte> message(size, std::byte{0xA5});
    const auto start = std::chrono::steady_clock::now();
    std::vector<std::thread> writerThreads;
    for (unsigned w = 0; w < writers && !failed; ++w) {
        const uint64_t share = count / writers + (w < count % writers ? 1 : 0);
        writerThreads.emplace_back([&, share] {
            for (uint64_t i = 0; i < share; ++i) {
                if (!host.WriteMessage(message, kWriteTimeoutMs)) {
                    failed = true;
                    return;
                }
            }
        });
    }
    for (std::thread& thread : writerThreads) thread.join();
    const auto written = std::chrono::steady_clock::now();
    while (!failed && !done && std::chrono::steady_clock::now() - written < std::chrono::seconds(30))
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    if (!done) {
        failed = true;
        std::optional<velmora::platform::Event> stopAll = velmora::platform::Event::CreateOrOpen(
            std::string(kBase) + "_evt_stopal", velmora::platform::EventReset::Manual);
        if (stopAll) stopAll->Set();
    }
    readerThread.join();
    reader.Close();
    host.Destroy();
    if (failed || delivered != warmUp + count) return {};
    const std::chrono::duration<double> seconds = lastDelivery - start;
    return ToRate(count, size, seconds.count());
}

}  // namespace

int main(int argc, char** argv) {
    const double bytesPerRun = argc > 1 ? std::atof(argv[1]) : 1e9;
    Geometry geometry;
    if (argc > 2) geometry.slotsPerSegment = static_cast<uint32_t>(std::atoi(argv[2]));
    if (argc > 3) geometry.maxSegments = static_cast<uint32_t>(std::atoi(argv[3]));
    std::printf("ring: %u slots of %u bytes per segment, up to %u segments\n", geometry.slotsPerSegment,
                kPacketHeaderSize + kMaxPayloadLength, geometry.maxSegments);
    const std::string ns = "bench" + std::to_string(getpid()) + "_";
    setenv("VELMORA_IPC_NAMESPACE", ns.c_str(), 1);

    struct Size {
        const char* label;
        size_t bytes;
    } sizes[] = {
        {"200 B", 200},
        {"4 KB (4,096 B)", 4096},
        {"24 KB (24,000 B, 1 fragment)", 24000},
        {"24 KiB (24,576 B, 2 fragments)", 24576},
        {"100 KB (102,400 B, 5 fragments)", 102400},
    };
    std::printf("%-33s %-10s %14s %12s %10s\n", "message", "path", "messages/s", "MB/s", "of memcpy");
    for (const Size& s : sizes) {
        const uint64_t count = std::clamp<uint64_t>(static_cast<uint64_t>(bytesPerRun / s.bytes), 1000, 2000000);
        std::vector<Rate> memcpyRates;
        for (int i = 0; i < kRuns; ++i) memcpyRates.push_back(MemcpyOnce(s.bytes, count * 4));
        const Rate baseline = Median(memcpyRates);
        std::printf("%-33s %-10s %14.0f %12.0f %10s\n", s.label, "memcpy", baseline.messagesPerSecond,
                    baseline.megabytesPerSecond, "1.00");
        std::vector<Rate> handOffRates;
        for (int i = 0; i < kRuns; ++i) handOffRates.push_back(HandOffOnce(geometry, s.bytes, count));
        const Rate handOff = Median(handOffRates);
        std::printf("%-33s %-10s %14.0f %12.0f %10.2f\n", s.label, "hand-off", handOff.messagesPerSecond,
                    handOff.megabytesPerSecond, handOff.megabytesPerSecond / baseline.megabytesPerSecond);
        for (const unsigned writers : {1u, 4u}) {
            std::vector<Rate> rates;
            for (int i = 0; i < kRuns; ++i) rates.push_back(ChannelOnce(geometry, s.bytes, count, writers));
            const Rate rate = Median(rates);
            const std::string path = std::to_string(writers) + (writers == 1 ? " writer" : " writers");
            std::printf("%-33s %-10s %14.0f %12.0f %10.2f\n", s.label, path.c_str(), rate.messagesPerSecond,
                        rate.megabytesPerSecond, rate.megabytesPerSecond / baseline.megabytesPerSecond);
        }
    }
    return 0;
}

// The memory guard's way back: the store is filled through its slots with
// generated transactions of 64 KiB response bodies until the guard stops
// capture; then every record is taken out and freed as Clear does, the freed
// heap is handed back, and capture is started again while traffic goes on.
// Prints:
// - the private bytes (the guard's reading) when the guard stopped capture,
//   after the records were freed, and after the freed heap was handed back;
// - whether the start held and capture stayed on while the next traffic was
//   stored.
// Budget: after the hand-back at most a quarter of the guard's limit is held,
// and capture stays on.
//
// Usage: bench_memory_guard [transactions after the restart, default 4000] [seed, default 1]
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "link/engine_messages.h"
#include "message_plan.h"
#include "platform/process_info.h"
#include "platform/profile.h"
#include "quiet_notices.h"
#include "shell/core/transaction_store.h"
#include "shell/core/usage_counters.h"
#include "traffic_generator.h"

using namespace velmora::link;
using namespace velmora::session;
using namespace velmora::sim;
using namespace velmora::ui;

namespace {

// Counts the memory boxes.
class CountingNotices : public bench::QuietNotices {
public:
    void ShowMemoryMessageBox(const std::string&) override { ++boxes; }
    int boxes = 0;
};

constexpr uint32_t kBodyBytes = 64 * 1024;

// Feeds one generated transaction: its heads and one 64 KiB response body.
class Feeder {
public:
    explicit Feeder(uint64_t seed) : generator_(Settings(seed)), body_(kBodyBytes, 'b') {}

    void FeedOne(TransactionStore& store) {
        const std::optional<SourceTransaction> t = generator_.Next();
        if (!t) return;
        PlanContext context;
        context.TransactionId = nextId_++;
        context.AnnounceConnection = false;
        context.LastOutboundSendStart = &lastSendStart_;
        const PlannedHeads heads = PlanHeads(*t, context);
        store.OnRequestHeaders(heads.Request);
        if (heads.Response) store.OnResponseHeaders(*heads.Response);
        BodyChunkRecord chunk;
        chunk.Head.TransactionId = context.TransactionId;
        chunk.Head.Time = heads.Request.Head.Time + 1;
        chunk.PacketId = 1;
        chunk.Length = kBodyBytes;
        chunk.Data.CopyFrom(body_.data(), kBodyBytes);
        store.OnResponseContentOwned(std::move(chunk));
    }

private:
    static GeneratorSettings Settings(uint64_t seed) {
        GeneratorSettings settings;
        settings.Seed = seed;
        settings.Count = 0;  // no end
        settings.Rate = 0;
        settings.Sizes = SizeMix::Small;
        return settings;
    }

    TrafficGenerator generator_;
    std::string body_;
    uint32_t nextId_ = 1;
    int64_t lastSendStart_ = 0;
};

double Mib(std::optional<uint64_t> bytes) { return bytes ? double(*bytes) / (1024.0 * 1024.0) : -1; }

}  // namespace

int main(int argc, char** argv) {
    const uint64_t after = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 4000;
    const uint64_t seed = argc > 2 ? std::strtoull(argv[2], nullptr, 10) : 1;

    velmora::platform::Profile profile;  // not opened: usage notes stay in memory
    UsageOnceFlags flags;
    UsageCounters usage(profile, [] { return false; }, flags);
    bench::QuietRefresh refresh;
    CountingNotices notices;
    TransactionStore store(refresh, notices, usage, profile);
    store.SetCaptureStopped(false);
    Feeder feeder(seed);

    // Fill until the guard stops capture (its reading comes at most every 500 ms).
    uint64_t fed = 0;
    while (!store.IsCaptureStopped() && fed < 200000) {
        feeder.FeedOne(store);
        ++fed;
    }
    const std::optional<uint64_t> atGuard = velmora::platform::ReadPrivateBytes();
    std::printf("guard stopped capture: %s after %llu transactions (%zu stored), %d box\n",
                store.IsCaptureStopped() ? "yes" : "no", static_cast<unsigned long long>(fed), store.Count(),
                notices.boxes);
    std::printf("private bytes at the guard:            %8.1f MiB (limit %.1f MiB)\n", Mib(atGuard),
                Mib(kMemoryLimitBytes));

    store.TakeAllRecords().clear();
    store.ResetCounters();
    const std::optional<uint64_t> freed = velmora::platform::ReadPrivateBytes();
    std::printf("private bytes after the records freed: %8.1f MiB\n", Mib(freed));
    store.ReturnFreedMemory();
    const std::optional<uint64_t> returned = velmora::platform::ReadPrivateBytes();
    const bool held = returned && *returned <= kMemoryLimitBytes / 4;
    std::printf("private bytes after the hand-back:     %8.1f MiB (budget %.1f MiB) %s\n", Mib(returned),
                Mib(kMemoryLimitBytes / 4), held ? "pass" : "short");

    const int boxesBefore = notices.boxes;
    const bool started = store.StartCapture();
    uint64_t stored = 0;
    const size_t countBefore = store.Count();
    for (uint64_t i = 0; i < after && !store.IsCaptureStopped(); ++i) feeder.FeedOne(store);
    stored = store.Count() - countBefore;
    const bool stayedOn = started && !store.IsCaptureStopped() && notices.boxes == boxesBefore;
    std::printf("capture started again and stayed on for %llu of %llu transactions: %s\n",
                static_cast<unsigned long long>(stored), static_cast<unsigned long long>(after),
                stayedOn && stored == after ? "pass" : "short");
    return 0;
}

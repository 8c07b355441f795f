// Ingest rate of the transaction store: the request and response heads of
// generated traffic, decoded from the engine's messages beforehand, are fed
// straight into the store's head slots (no channel, no reader, no grids; the
// window's side of the store does nothing). Prints, per run:
// - transactions a second into the store (a request head and, where the
//   transaction has one, its response head per transaction), time spent in
//   the slots only, as elapsed time and as the thread's processor time (the
//   figure to read on a busy machine). The first run takes its records' memory fresh from the
//   system (page faults included), as a live capture does; later runs reuse
//   the heap the previous run freed;
// - the heap bytes each stored record takes (record, heads, texts, index),
//   beside the head bytes it holds.
// The engine reader's in-pass rate (bench_engine_reader) is the figure to
// keep up with: at least 200,000 transactions a second.
//
// Usage: bench_shell_ingest [transactions per run, default 200000] [runs, default 3] [seed, default 1]
#include <malloc.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "link/engine_messages.h"
#include "message_plan.h"
#include "platform/profile.h"
#include "shell/core/transaction_store.h"
#include "shell/core/usage_counters.h"
#include "traffic_generator.h"

using namespace velmora::link;
using namespace velmora::session;
using namespace velmora::sim;
using namespace velmora::ui;

using Clock = std::chrono::steady_clock;

namespace {

// The window's side: nothing.
class QuietRefresh : public IStoreRefresh {
public:
    bool IsSizing() const override { return false; }
    void SetDeferredStatusBar() override {}
    void SetDeferredRefresh() override {}
    void SetDeferredHitCounts(HitCountList) override {}
    void QueueTransactionRow(HttpTransaction*, bool, int64_t) override {}
    void ScheduleGridRedraw() override {}
    void ArmRefreshTimers(bool) override {}
    void StartTimer(MainFrameTimer, int) override {}
};

class QuietNotices : public IStoreNotices {
public:
    void SetGridEmptyText(SessionGrid, const std::string&) override {}
    int ActiveGridRowCount() const override { return 0; }
    void HandOverHitCounts(HitCountList, const HitCountMap&) override {}
    void ShowJavaMessageBar() override {}
    void ShowMemoryMessageBox(const std::string&) override {}
    void ShowCaptureState(bool) override {}
};

// The heads of the next `count` generated transactions, in the order the
// engine sends them.
std::vector<PlannedHeads> NextHeads(TrafficGenerator& generator, uint64_t count, uint32_t& nextId,
                                    int64_t& lastSendStart) {
    std::vector<PlannedHeads> heads;
    for (uint64_t i = 0; i < count; ++i) {
        const std::optional<SourceTransaction> t = generator.Next();
        if (!t) break;
        PlanContext context;
        context.TransactionId = nextId++;
        context.AnnounceConnection = false;
        context.LastOutboundSendStart = &lastSendStart;
        heads.push_back(PlanHeads(*t, context));
    }
    return heads;
}

double ThreadSeconds() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}

size_t HeapInUse() {
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

struct RunResult {
    uint64_t transactions = 0;
    double seconds = 0;
    double cpuSeconds = 0;
    double bytesPerRecord = 0;
    double headBytesPerRecord = 0;
    size_t stored = 0;
};

RunResult Run(uint64_t transactions, uint64_t seed) {
    constexpr uint64_t kBatch = 10000;
    GeneratorSettings settings;
    settings.Seed = seed;
    settings.Count = transactions;
    settings.Rate = 0;
    settings.Sizes = SizeMix::Small;
    TrafficGenerator generator(settings);

    velmora::platform::Profile profile;  // not opened: usage notes stay in memory
    UsageOnceFlags flags;
    UsageCounters usage(profile, [] { return false; }, flags);
    QuietRefresh refresh;
    QuietNotices notices;
    RunResult result;
    uint32_t nextId = 1;
    int64_t lastSendStart = 0;
    uint64_t headBytes = 0;

    {
        TransactionStore store(refresh, notices, usage, profile);
        store.SetCaptureStopped(false);
        const size_t heapEmpty = HeapInUse();
        Clock::duration inSlots{};
        while (result.transactions < transactions) {
            const std::vector<PlannedHeads> heads = NextHeads(
                generator, std::min(kBatch, transactions - result.transactions), nextId, lastSendStart);
            if (heads.empty()) break;
            const auto start = Clock::now();
            const double cpuStart = ThreadSeconds();
            for (const PlannedHeads& head : heads) {
                store.OnRequestHeaders(head.Request);
                if (head.Response) store.OnResponseHeaders(*head.Response);
            }
            result.cpuSeconds += ThreadSeconds() - cpuStart;
            inSlots += Clock::now() - start;
            for (const PlannedHeads& head : heads) {
                headBytes += head.Request.RequestHead.size() + (head.Response ? head.Response->ResponseHead.size() : 0);
                ++result.transactions;
            }
        }
        result.seconds = std::chrono::duration<double>(inSlots).count();
        result.stored = store.Count();
        const size_t heapFull = HeapInUse();
        result.bytesPerRecord = result.stored ? static_cast<double>(heapFull - heapEmpty) / result.stored : 0;
        result.headBytesPerRecord = result.stored ? static_cast<double>(headBytes) / result.stored : 0;
    }
    return result;
}

}  // namespace

int main(int argc, char** argv) {
    const uint64_t transactions = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 200000;
    const int runs = argc > 2 ? std::atoi(argv[2]) : 3;
    const uint64_t seed = argc > 3 ? std::strtoull(argv[3], nullptr, 10) : 1;
    std::printf("transaction store ingest: %llu generated transactions per run (small sizes), seed %llu\n",
                static_cast<unsigned long long>(transactions), static_cast<unsigned long long>(seed));
    std::vector<double> rates;
    std::vector<double> cpuRates;
    for (int run = 0; run < runs; ++run) {
        const RunResult r = Run(transactions, seed);
        const double rate = r.seconds > 0 ? static_cast<double>(r.transactions) / r.seconds : 0;
        const double cpuRate = r.cpuSeconds > 0 ? static_cast<double>(r.transactions) / r.cpuSeconds : 0;
        rates.push_back(rate);
        cpuRates.push_back(cpuRate);
        std::printf("run %d%s: %llu transactions (%zu stored) in the slots %.3f s elapsed, %.3f s processor: "
                    "%.0f transactions/s elapsed, %.0f per processor second; %.0f heap bytes per record "
                    "(%.0f of them head bytes)\n",
                    run + 1, run == 0 ? " (fresh heap)" : "", static_cast<unsigned long long>(r.transactions),
                    r.stored, r.seconds, r.cpuSeconds, rate, cpuRate, r.bytesPerRecord, r.headBytesPerRecord);
        if (r.stored != r.transactions) {
            std::printf("error: %llu transactions fed but %zu stored\n",
                        static_cast<unsigned long long>(r.transactions), r.stored);
            return 1;
        }
    }
    std::sort(rates.begin(), rates.end());
    std::sort(cpuRates.begin(), cpuRates.end());
    if (!rates.empty())
        std::printf("median: %.0f transactions/s elapsed, %.0f per processor second (target at least 200000)\n",
                    rates[rates.size() / 2], cpuRates[cpuRates.size() / 2]);
    return 0;
}

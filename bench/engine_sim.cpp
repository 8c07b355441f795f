// The engine stand-in's generator driven through the five channels and the
// engine reader (queued mode, drain passes on an event-loop window) into a
// sink that only counts: transactions a second, messages a second as a share
// of the reader's bound and payload megabytes a second, for each size mix
// (what the link alone delivers); and the stand-in alone for each mix (what
// making and planning the transactions costs it), beside its budget.
//
// Beside each link run, the most the reader's drain can carry of that same
// traffic while messages stay queued: its transaction messages packed into
// passes as a pass takes them (at most 256 messages and 4 MiB, its first
// message exempt), one pass every 10 ms. A receiver that takes time over its
// messages always has some queued and gets at most that; the counting sink
// above empties the queue in every pass, and a pass that finds the queue
// empty is asked for at once by the next message rather than 10 ms later, so
// the link alone can run past it.
//
//   bench_engine_sim [--only link|stand-in] [--seed N] [--notify PERCENT]
//                    [small-count] [large-count] [mixed-count]
//
// A count of 0 leaves that mix out. --seed and --notify are the generator's
// (as velmora-engine's options of those names) for the link runs, so that a
// run can send what a whole-window run sends.
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "link/http_reader.h"
#include "link/ipc_client.h"
#include "engine_host.h"
#include "engine_log.h"
#include "message_plan.h"
#include "platform/event_loop.h"
#include "traffic_generator.h"
#include "traffic_source.h"

using namespace velmora::platform;
using namespace velmora::link;
using namespace velmora::sim;
using namespace velmora::session;
using namespace velmora::rules;

namespace {

class CountingSink : public HttpReaderEvents {
public:
    std::atomic<uint64_t> Messages{0};
    std::atomic<uint64_t> Bytes{0};

    void OnTransactionFiltered(uint32_t, uint32_t) override {}
    void OnTransactionModified(uint32_t) override {}
    void OnConnectionInfo(const ConnectionInfoRecord&) override {}
    void OnRequestHeaders(const RequestHeadersRecord& r) override { Count(r.RequestHead.size()); }
    bool OnRequestContent(const BodyChunkRecord& r) override {
        Count(r.Data.Length);
        return true;
    }
    void OnResponseHeaders(const ResponseHeadersRecord& r) override { Count(r.ResponseHead.size()); }
    bool OnResponseContent(const BodyChunkRecord& r) override {
        Count(r.Data.Length);
        return true;
    }
    void OnGrpcMessage(const GrpcMessageChunkRecord& r) override { Count(r.ChunkLength); }
    void OnWebSocketFrame(const WebSocketFrameChunkRecord& r) override { Count(r.ChunkLength); }
    void OnSseEventChunk(const SseEventChunkRecord& r) override { Count(r.ChunkLength); }
    void OnSseSummary(const SseSummaryRecord&) override { Count(0); }
    void OnSseFinalResponseState(const SseFinalStateRecord&) override { Count(0); }

private:
    void Count(uint64_t bytes) {
        Messages.fetch_add(1, std::memory_order_relaxed);
        Bytes.fetch_add(bytes, std::memory_order_relaxed);
    }
};

struct LinkSettings {
    uint64_t Seed = 1;
    uint32_t NotifyPercent = GeneratorSettings{}.NotifyPercent;
};

// Makes the transactions of `settings` and plans their messages, as the
// stand-in does, calling `onMessage` with the size of each one the
// transaction channel would carry.
template <class OnMessage>
void PlanTransactionMessages(const GeneratorSettings& settings, OnMessage onMessage) {
    TrafficGenerator generator(settings);
    int64_t lastOutboundSendStart = 0;
    uint32_t id = 1;
    while (std::optional<SourceTransaction> t = generator.Next()) {
        PlanContext context;
        context.TransactionId = id++;
        context.LastOutboundSendStart = &lastOutboundSendStart;
        PlanTransaction(*t, context, [&](EngineChannel channel, MessageBuffer&& message) {
            if (channel == EngineChannel::Transaction) onMessage(static_cast<uint64_t>(message.Bytes().size()));
        });
    }
}

// The passes the drain needs for the traffic `settings` makes, as it takes
// them while messages stay queued.
uint64_t DrainPasses(const GeneratorSettings& settings) {
    uint64_t passes = 0;
    int taken = HttpReader::kPassMaxMessages;  // a pass is begun by the first message
    uint64_t passBytes = 0;
    PlanTransactionMessages(settings, [&](uint64_t size) {
        if (taken >= HttpReader::kPassMaxMessages || passBytes + size > HttpReader::kPassMaxBytes) {
            ++passes;
            taken = 0;
            passBytes = 0;
        }
        ++taken;
        passBytes += size;
    });
    return passes;
}

void Run(const char* name, SizeMix sizes, uint64_t count, const LinkSettings& link) {
    if (count == 0) return;
    EngineLog log(static_cast<std::FILE*>(nullptr));
    EngineHost host(log, EngineHostOptions{});
    std::string error;
    if (!host.Start(error)) {
        std::fprintf(stderr, "bench_engine_sim: %s\n", error.c_str());
        std::exit(1);
    }
    CountingSink sink;
    IPCControllerClient client;
    velmora::platform::EventLoopThread loop;
    HttpReader reader(loop.Factory(), client);
    bool started = false;
    loop.Invoke([&] { started = reader.Start(&sink, HttpReader::kQueuedMode); });
    if (!started) {
        std::fprintf(stderr, "bench_engine_sim: the engine reader did not start\n");
        std::exit(1);
    }
    while (!host.IsProgramAttached()) std::this_thread::sleep_for(std::chrono::milliseconds(5));

    GeneratorSettings settings;
    settings.Seed = link.Seed;
    settings.NotifyPercent = link.NotifyPercent;
    settings.Count = count;
    settings.Rate = 0;
    settings.Sizes = sizes;
    const auto start = std::chrono::steady_clock::now();
    host.RunSource(std::make_unique<GeneratorSource>(settings));
    host.WaitSourceDone(600000);
    const uint64_t messages = host.QueuedMessages(EngineChannel::Transaction);
    while (sink.Messages.load() < messages) std::this_thread::sleep_for(std::chrono::microseconds(200));
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

    const double bound = HttpReader::kPassMaxMessages * 1000.0 / HttpReader::kRearmIntervalMs;
    const uint64_t passes = DrainPasses(settings);
    const double drainSeconds = static_cast<double>(passes) * HttpReader::kRearmIntervalMs / 1000.0;
    std::printf("%-6s %8llu transactions %9llu messages %8.1f MB in %6.2f s: %9.0f transactions/s %9.0f messages/s "
                "(%5.1f%% of the bound) %8.1f MB/s; the drain carries it at most at %.0f transactions/s "
                "(%llu passes)\n",
                name, static_cast<unsigned long long>(count), static_cast<unsigned long long>(messages),
                static_cast<double>(sink.Bytes.load()) / 1e6, seconds, static_cast<double>(count) / seconds,
                static_cast<double>(messages) / seconds, 100.0 * static_cast<double>(messages) / seconds / bound,
                static_cast<double>(sink.Bytes.load()) / 1e6 / seconds,
                drainSeconds > 0 ? static_cast<double>(count) / drainSeconds : 0.0,
                static_cast<unsigned long long>(passes));
    loop.Invoke([&] {
        reader.Stop();
        client.Stop();
        reader.DestroyWindow();
    });
    host.Stop();
}

// The stand-in on its own: its source thread's work (the generator and the
// messages planned for each transaction, as they would be queued for the
// writers) with no channel or reader after it, the best of three runs. Its
// budget for the small mix is three times the reader's bound (in
// transactions a second at the run's messages per transaction); for the other
// mixes it is the bound itself: the stand-in must not be what holds the
// window back.
void RunStandInAlone(const char* name, SizeMix sizes, uint64_t count, double budgetTimesBound) {
    if (count == 0) return;
    double best = 0;
    uint64_t messages = 0;
    uint64_t bytes = 0;
    for (int run = 0; run < 3; ++run) {
        GeneratorSettings settings;
        settings.Seed = 1;
        settings.Count = count;
        settings.Sizes = sizes;
        messages = 0;
        bytes = 0;
        const auto start = std::chrono::steady_clock::now();
        PlanTransactionMessages(settings, [&](uint64_t size) {
            ++messages;
            bytes += size;
        });
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        best = std::max(best, static_cast<double>(count) / seconds);
    }
    const double bound = HttpReader::kPassMaxMessages * 1000.0 / HttpReader::kRearmIntervalMs;
    const double boundTransactions = bound * static_cast<double>(count) / static_cast<double>(messages);
    const double budget = budgetTimesBound * boundTransactions;
    std::printf("stand-in alone (%s) %7llu transactions, %6.2f messages each, %8.1f MB: %9.0f transactions/s "
                "(%4.1fx the bound of %.0f; budget %.0fx: %.0f) %s\n",
                name, static_cast<unsigned long long>(count), static_cast<double>(messages) / static_cast<double>(count),
                static_cast<double>(bytes) / 1e6, best, best / boundTransactions, boundTransactions, budgetTimesBound,
                budget, best >= budget ? "pass" : "short");
}

}  // namespace

int main(int argc, char** argv) {
    bool link = true;
    bool standIn = true;
    LinkSettings linkSettings;
    std::vector<uint64_t> counts;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
        if (arg == "--only" && value != nullptr) {
            link = std::string(value) == "link";
            standIn = std::string(value) == "stand-in";
            ++i;
        } else if (arg == "--seed" && value != nullptr) {
            linkSettings.Seed = std::strtoull(value, nullptr, 10);
            ++i;
        } else if (arg == "--notify" && value != nullptr) {
            linkSettings.NotifyPercent = static_cast<uint32_t>(std::strtoul(value, nullptr, 10));
            ++i;
        } else {
            counts.push_back(std::strtoull(arg.c_str(), nullptr, 10));
        }
    }
    const auto count = [&counts](size_t index, uint64_t otherwise) {
        return index < counts.size() ? counts[index] : otherwise;
    };
    const uint64_t smallCount = count(0, 20000);
    const uint64_t largeCount = count(1, 200);
    const uint64_t mixedCount = count(2, 2000);
    const std::string folder = std::filesystem::temp_directory_path() / ("velmora-bench-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    setenv("VELMORA_IPC_NAMESPACE", ("bench" + std::to_string(getpid()) + "_").c_str(), 1);
    setenv("VELMORA_DATA_DIR", folder.c_str(), 1);
    if (link) {
        std::printf("generator -> channels -> engine reader (queued) -> counting sink\n");
        std::printf("(the reader's drain passes take at most %d messages every %u ms: %u messages/s at most)\n",
                    HttpReader::kPassMaxMessages, HttpReader::kRearmIntervalMs,
                    HttpReader::kPassMaxMessages * 1000 / HttpReader::kRearmIntervalMs);
        Run("small", SizeMix::Small, smallCount, linkSettings);
        Run("large", SizeMix::Large, largeCount, linkSettings);
        Run("mixed", SizeMix::Mixed, mixedCount, linkSettings);
    }
    if (standIn) {
        RunStandInAlone("small", SizeMix::Small, smallCount, 3.0);
        RunStandInAlone("mixed", SizeMix::Mixed, mixedCount, 1.0);
        RunStandInAlone("large", SizeMix::Large, largeCount, 1.0);
    }
    std::filesystem::remove_all(folder);
    return 0;
}

// Throughput of the engine reader in queued mode: transaction messages cross
// the bounded queue and are dispatched in drain passes on an event-loop
// window to a sink that only counts.
//
// Two feeds: producer threads calling the transaction observer directly, and
// the engine side writing through the transaction channel (the client's
// reader thread then feeds the observer). Each run floods the queue with
// small body-chunk messages and prints:
// - the rate inside passes: messages / time spent in drain passes (decoding
//   and dispatch alone);
// - the end-to-end rate, first message in to last one dispatched, beside its
//   bound: a pass takes at most 256 messages and the next one follows 10 ms
//   later, leaving the UI thread time for input and painting (25,600/s);
// - the p50, p99 and maximum pass duration.
//
// Usage: bench_engine_reader [messages per run, default 100000] [producers, default 2]
//                            [data bytes per message, default 64]
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "link/channel_host.h"
#include "link/engine_messages.h"
#include "link/http_reader.h"
#include "link/ipc_client.h"
#include "platform/event_loop.h"
#include "platform/kernel_objects.h"
#include "process_figures.h"

using namespace velmora::platform;
using namespace velmora::link;

using Clock = std::chrono::steady_clock;

namespace {

// Counts the calls; everything else is left to the defaults or ignored.
class CountingSink : public HttpReaderEvents {
public:
    uint64_t calls = 0;  // window thread only

    void OnTransactionFiltered(uint32_t, uint32_t) override { ++calls; }
    void OnTransactionModified(uint32_t) override { ++calls; }
    void OnConnectionInfo(const ConnectionInfoRecord&) override { ++calls; }
    void OnRequestHeaders(const RequestHeadersRecord&) override { ++calls; }
    bool OnRequestContent(const BodyChunkRecord&) override {
        ++calls;
        return true;
    }
    void OnResponseHeaders(const ResponseHeadersRecord&) override { ++calls; }
    bool OnResponseContent(const BodyChunkRecord&) override {
        ++calls;
        return true;
    }
    void OnGrpcMessage(const GrpcMessageChunkRecord&) override { ++calls; }
    void OnWebSocketFrame(const WebSocketFrameChunkRecord&) override { ++calls; }
    void OnSseEventChunk(const SseEventChunkRecord&) override { ++calls; }
    void OnSseSummary(const SseSummaryRecord&) override { ++calls; }
    void OnSseFinalResponseState(const SseFinalStateRecord&) override { ++calls; }
};

// Times every drain pass the window's handler runs.
struct PassTimes {
    std::mutex mutex;
    std::vector<double> microseconds;  // of passes that dispatched something
    uint64_t messagesInPasses = 0;
    double secondsInPasses = 0;
};

enum class Feed { Observer, Channel };

struct Result {
    uint64_t messages = 0;
    double endToEndSeconds = 0;
    double secondsInPasses = 0;
    std::vector<double> passMicroseconds;
};

// Removes the UI-alive mutex's name when a run ends, however it ends (the
// channel hosts remove their own objects).
struct MutexNameRemover {
    ~MutexNameRemover() { velmora::platform::UnlinkKernelObject(kUiAliveMutexName); }
};

std::optional<Result> RunOnce(Feed feed, uint64_t count, unsigned producers, uint32_t dataBytes) {
    // The engine's objects.
    const MutexNameRemover removeMutexName;
    auto mutex = velmora::platform::NamedMutex::Create(kUiAliveMutexName);
    if (!mutex) return std::nullopt;
    std::vector<std::unique_ptr<ChannelHost>> hosts;
    for (std::string_view name : {kSettingsChannelName, kEngineCommandChannelName, kNotificationChannelName,
                                  kConnectionInfoChannelName, kTransactionChannelName}) {
        hosts.push_back(std::make_unique<ChannelHost>());
        if (!hosts.back()->Create(name, {})) {
            std::fprintf(stderr, "cannot create channel %.*s\n", static_cast<int>(name.size()), name.data());
            return std::nullopt;
        }
    }
    ChannelHost& transactionHost = *hosts.back();

    IPCControllerClient client;
    EventLoopThread loop;
    CountingSink sink;
    PassTimes times;
    auto factory = [&](MessageWindow::Handler handler) {
        return loop.CreateMessageWindow([&, handler = std::move(handler)](uint32_t message, uintptr_t wParam,
                                                                          intptr_t lParam) {
            const bool pass = message == HttpReader::kTransactionMessage ||
                              (message == velmora::platform::kTimerMessage && wParam == HttpReader::kDrainTimerId);
            if (!pass) return handler(message, wParam, lParam);
            const uint64_t before = sink.calls;
            const auto start = Clock::now();
            const intptr_t result = handler(message, wParam, lParam);
            const std::chrono::duration<double> spent = Clock::now() - start;
            if (sink.calls != before) {
                std::lock_guard lock(times.mutex);
                times.microseconds.push_back(spent.count() * 1e6);
                times.messagesInPasses += sink.calls - before;
                times.secondsInPasses += spent.count();
            }
            return result;
        });
    };
    HttpReader reader(factory, client);
    bool started = false;
    loop.Invoke([&] { started = reader.Start(&sink, HttpReader::kQueuedMode); });
    if (!started) {
        std::fprintf(stderr, "the reader did not start\n");
        return std::nullopt;
    }

    BodyChunkRecord record;
    record.Head.TransactionId = 1;
    record.Length = dataBytes;
    record.Data.Allocate(dataBytes, true);
    const MessageBuffer message = BuildRequestContentMessage(record);

    std::atomic<bool> failed{false};
    const auto start = Clock::now();
    std::vector<std::thread> threads;
    for (unsigned p = 0; p < producers; ++p) {
        const uint64_t share = count / producers + (p < count % producers ? 1 : 0);
        threads.emplace_back([&, share] {
            MessageBuffer own = MessageBuffer::Wrap(message.Bytes());
            for (uint64_t i = 0; i < share; ++i) {
                if (feed == Feed::Observer) {
                    own.Rewind();
                    reader.TransactionObserver().OnData(own);
                } else if (!transactionHost.WriteMessage(message.Bytes(), 30000)) {
                    failed = true;
                    return;
                }
            }
        });
    }
    for (std::thread& t : threads) t.join();
    // Wait for the last dispatch, looking on the window's thread.
    uint64_t dispatched = 0;
    auto end = Clock::now();
    while (!failed) {
        loop.Invoke([&] { dispatched = sink.calls; });
        end = Clock::now();
        if (dispatched >= count) break;
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    loop.Invoke([&] {
        reader.Stop();
        client.Stop();
        reader.DestroyWindow();
    });
    if (failed || dispatched != count) {
        std::fprintf(stderr, "messages lost: %llu of %llu dispatched\n", static_cast<unsigned long long>(dispatched),
                     static_cast<unsigned long long>(count));
        return std::nullopt;
    }

    Result result;
    result.messages = count;
    result.endToEndSeconds = std::chrono::duration<double>(end - start).count();
    std::lock_guard lock(times.mutex);
    result.secondsInPasses = times.secondsInPasses;
    result.passMicroseconds = times.microseconds;
    return result;
}

}  // namespace

int main(int argc, char** argv) {
    const uint64_t count = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 100000;
    const unsigned producers = argc > 2 ? static_cast<unsigned>(std::atoi(argv[2])) : 2;
    const uint32_t dataBytes = argc > 3 ? static_cast<uint32_t>(std::atoi(argv[3])) : 64;
    if (count == 0 || producers == 0) return 2;
    const std::string ns = "benchreader" + std::to_string(getpid()) + "_";
    setenv("VELMORA_IPC_NAMESPACE", ns.c_str(), 1);

    const double bound = HttpReader::kPassMaxMessages * 1000.0 / HttpReader::kRearmIntervalMs;
    std::printf("engine reader, queued mode: %llu body-chunk messages with %u data bytes per run, %u producers\n",
                static_cast<unsigned long long>(count), dataBytes, producers);
    std::printf("%-22s %14s %14s %14s %8s %10s %10s %10s\n", "feed", "in pass msg/s", "end-to-end/s", "bound/s",
                "of bound", "p50 us", "p99 us", "max us");
    const std::pair<Feed, const char*> feeds[] = {{Feed::Observer, "transaction observer"},
                                                  {Feed::Channel, "transaction channel"}};
    int status = 0;
    for (const auto& [feed, name] : feeds) {
        const std::optional<Result> result = RunOnce(feed, count, producers, dataBytes);
        if (!result) {
            std::printf("%-22s failed\n", name);
            status = 1;
            continue;
        }
        const double inPass = result->secondsInPasses > 0 ? result->messages / result->secondsInPasses : 0;
        const double endToEnd = result->messages / result->endToEndSeconds;
        std::printf("%-22s %14.0f %14.0f %14.0f %7.1f%% %10.1f %10.1f %10.1f\n", name, inPass, endToEnd, bound,
                    100.0 * endToEnd / bound, bench::Percentile(result->passMicroseconds, 0.5),
                    bench::Percentile(result->passMicroseconds, 0.99),
                    result->passMicroseconds.empty()
                        ? 0.0
                        : *std::max_element(result->passMicroseconds.begin(), result->passMicroseconds.end()));
    }
    return status;
}

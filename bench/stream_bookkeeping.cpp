// Bookkeeping of one long stream, fed in order as the engine delivers it:
// Server-Sent Events (as chunks, and as completed events) and the gRPC
// messages of one call. The figure to watch is "per_event": the time per
// event or message, which should not grow with the stream's length.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "session/http_transaction.h"

using namespace velmora::session;
using namespace velmora::link;

namespace {

constexpr int64_t kCounts[] = {1000, 10000, 100000};

void SetPerEvent(benchmark::State& state, int64_t events) {
    state.counters["per_event"] =
        benchmark::Counter(static_cast<double>(events), benchmark::Counter::kIsIterationInvariantRate |
                                                            benchmark::Counter::kInvert);
}

SseEventChunkRecord MakeChunk(int32_t number, uint32_t offset, const std::string& bytes, bool final) {
    SseEventChunkRecord chunk;
    chunk.Number = number;
    chunk.Offset = offset;
    chunk.ChunkLength = static_cast<uint32_t>(bytes.size());
    chunk.FinalChunk = final ? 1 : 0;
    chunk.HasEventId = 1;
    chunk.EventId = std::to_string(number);
    chunk.Data.CopyFrom(bytes.data(), chunk.ChunkLength);
    return chunk;
}

// Each event arrives as two chunks of 40 and 24 bytes.
void BM_SseEventChunks(benchmark::State& state) {
    const int64_t events = state.range(0);
    std::vector<SseEventChunkRecord> chunks;
    chunks.reserve(static_cast<size_t>(2 * events));
    const std::string head(40, 'h');
    const std::string tail(24, 't');
    for (int32_t n = 1; n <= events; ++n) {
        chunks.push_back(MakeChunk(n, 0, head, false));
        chunks.push_back(MakeChunk(n, 40, tail, true));
    }
    for (auto _ : state) {
        HttpTransaction t;
        for (const SseEventChunkRecord& chunk : chunks) t.AddSseEventChunk(chunk);
        benchmark::DoNotOptimize(t.Sse().SseEvents.data());
        if (t.Sse().SseEvents.size() != static_cast<size_t>(events)) state.SkipWithError("events lost");
    }
    SetPerEvent(state, events);
}

void BM_SseAddEvent(benchmark::State& state) {
    const int64_t events = state.range(0);
    for (auto _ : state) {
        HttpTransaction t;
        for (int32_t n = 1; n <= events; ++n) {
            SseEventRecord e;
            e.Number = n;
            e.Data = "data: 64 bytes of event text, as short events usually are....";
            t.AddSseEvent(std::move(e));
        }
        benchmark::DoNotOptimize(t.Sse().SseEvents.data());
    }
    SetPerEvent(state, events);
}

// Each message arrives as two chunks of 100 bytes.
void BM_GrpcMessages(benchmark::State& state) {
    const int64_t messages = state.range(0);
    const std::string chunk(100, 'g');
    for (auto _ : state) {
        SessionItem call;
        for (uint32_t n = 1; n <= messages; ++n) {
            call.FindOrAddGrpcMessage(1, n)->WritePayload(0, chunk.data(), 100, 200);
            call.FindOrAddGrpcMessage(1, n)->WritePayload(100, chunk.data(), 100, 200);
        }
        benchmark::DoNotOptimize(call.Grpc().ResponseGrpcMessages.data());
    }
    SetPerEvent(state, messages);
}

void Counts(benchmark::internal::Benchmark* b) {
    for (int64_t n : kCounts) b->Arg(n);
    b->Unit(benchmark::kMillisecond);
}

}  // namespace

BENCHMARK(BM_SseEventChunks)->Apply(Counts);
BENCHMARK(BM_SseAddEvent)->Apply(Counts);
BENCHMARK(BM_GrpcMessages)->Apply(Counts);

BENCHMARK_MAIN();

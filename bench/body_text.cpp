// Costs of reading a transaction for the views: the header lookup the main
// window runs on every head, and the text and hex forms of a large body,
// which stop after their limits whatever the body size.
#include <benchmark/benchmark.h>

#include <string>

#include "session/body_text.h"
#include "session/head_text.h"

using namespace velmora::session;
using namespace velmora::link;

namespace {

std::string TypicalResponseHead() {
    std::string head = "HTTP/1.1 200 OK\r\n";
    for (int i = 0; i < 30; ++i) {
        head += "X-Header-" + std::to_string(i) + ": some value of the header number " + std::to_string(i) + "\r\n";
    }
    head += "Set-Cookie: session=abcdef0123456789; Path=/; Secure; HttpOnly\r\n";
    head += "Content-Type: Application/JSON; charset=UTF-8\r\n\r\n";
    return head;
}

void BM_GetHeaderValue(benchmark::State& state) {
    const std::string head = TypicalResponseHead();
    for (auto _ : state) benchmark::DoNotOptimize(GetHeaderValue(head, "content-type:"));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(head.size()));
}
BENCHMARK(BM_GetHeaderValue);

// A body of state.range(0) MiB in 64 KiB chunks.
MessagePart LargeBody(int64_t mebibytes) {
    MessagePart part;
    const std::string chunk(64 * 1024, 'x');
    for (int64_t i = 0; i < mebibytes * 16; ++i) {
        part.AppendChunk(1, chunk.data(), static_cast<uint32_t>(chunk.size()), 0);
    }
    return part;
}

void BM_ContentTextLimited(benchmark::State& state) {
    const MessagePart part = LargeBody(state.range(0));
    for (auto _ : state) benchmark::DoNotOptimize(GetContentTextLimited(part));
}
BENCHMARK(BM_ContentTextLimited)->Arg(1)->Arg(64)->Unit(benchmark::kMicrosecond);

void BM_ContentHexDump(benchmark::State& state) {
    const MessagePart part = LargeBody(state.range(0));
    for (auto _ : state) benchmark::DoNotOptimize(GetContentHexDump(part, true));
}
BENCHMARK(BM_ContentHexDump)->Arg(1)->Arg(64)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();

// Costs of a message window on the event loop: a send from another thread
// (a notification handed over by a reader thread), a post, and a timer-free
// direct send on the owning thread.
#include <benchmark/benchmark.h>

#include <atomic>
#include <thread>

#include "platform/event_loop.h"

using namespace velmora::platform;


namespace {

void BM_SendFromAnotherThread(benchmark::State& state) {
    EventLoopThread loop;
    auto window = loop.CreateMessageWindow([](uint32_t, uintptr_t w, intptr_t) -> intptr_t { return w + 1; });
    uintptr_t i = 0;
    for (auto _ : state) benchmark::DoNotOptimize(window->Send(2025, i++, 0));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SendFromAnotherThread)->UseRealTime();

void BM_PostUntilHandled(benchmark::State& state) {
    EventLoopThread loop;
    std::atomic<int64_t> handled{0};
    auto window = loop.CreateMessageWindow([&](uint32_t, uintptr_t, intptr_t) -> intptr_t {
        handled.fetch_add(1, std::memory_order_relaxed);
        return 0;
    });
    const int64_t batch = state.range(0);
    int64_t posted = 0;
    for (auto _ : state) {
        for (int64_t i = 0; i < batch; ++i) window->Post(2027, 0, 0);
        posted += batch;
        while (handled.load(std::memory_order_relaxed) < posted) std::this_thread::yield();
    }
    state.SetItemsProcessed(posted);
}
BENCHMARK(BM_PostUntilHandled)->Arg(256)->UseRealTime();

void BM_SendOnTheOwningThread(benchmark::State& state) {
    EventLoopThread loop;
    auto window = loop.CreateMessageWindow([](uint32_t, uintptr_t w, intptr_t) -> intptr_t { return w + 1; });
    loop.Invoke([&] {
        uintptr_t i = 0;
        for (auto _ : state) benchmark::DoNotOptimize(window->Send(2025, i++, 0));
    });
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SendOnTheOwningThread);

}  // namespace

BENCHMARK_MAIN();

// Round trips per second of an event ping-pong: between two processes over
// named events, and within one process between two threads (over the same
// named events, and over process-local ones) as the baseline.
//
// Usage: bench_event_pingpong [round trips per run, default 100000]
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform/kernel_objects.h"

using namespace velmora::platform;

using namespace velmora::platform;

namespace {

constexpr int kRuns = 5;
constexpr int64_t kWaitMs = 10000;
const char* const kPingName = "Local\\BenchPingPong_ping";
const char* const kPongName = "Local\\BenchPingPong_pong";

// The answering side: waits for a ping and answers with a pong, `rounds` times.
bool Answer(Event& ping, Event& pong, int rounds) {
    for (int i = 0; i < rounds; ++i) {
        if (!ping.Wait(kWaitMs)) return false;
        pong.Set();
    }
    return true;
}

// The timing side: `rounds` pings, each waiting for its pong; round trips per
// second, or 0 when a pong did not come.
double Ping(Event& ping, Event& pong, int rounds) {
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < rounds; ++i) {
        ping.Set();
        if (!pong.Wait(kWaitMs)) return 0;
    }
    const std::chrono::duration<double> seconds = std::chrono::steady_clock::now() - start;
    return rounds / seconds.count();
}

double BetweenProcesses(Event& ping, Event& pong, int rounds) {
    const pid_t child = fork();
    if (child == 0) {
        std::optional<Event> childPing = Event::CreateOrOpen(kPingName, EventReset::Auto);
        std::optional<Event> childPong = Event::CreateOrOpen(kPongName, EventReset::Auto);
        _exit(childPing && childPong && Answer(*childPing, *childPong, rounds) ? 0 : 1);
    }
    if (child < 0) return 0;
    const double rate = Ping(ping, pong, rounds);
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? rate : 0;
}

double BetweenThreads(Event& ping, Event& pong, int rounds) {
    std::thread partner([&] { Answer(ping, pong, rounds); });
    const double rate = Ping(ping, pong, rounds);
    partner.join();
    return rate;
}

void Report(const char* label, const std::function<double()>& run) {
    std::vector<double> rates;
    for (int i = 0; i < kRuns; ++i) rates.push_back(run());
    std::sort(rates.begin(), rates.end());
    const double median = rates[rates.size() / 2];
    std::printf("%-44s median %10.0f round trips/s  (best %10.0f, %.2f us per round trip)\n", label, median,
                rates.back(), median > 0 ? 1e6 / median : 0.0);
}

}  // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 100000;
    if (!std::getenv("VELMORA_IPC_NAMESPACE")) {
        const std::string ns = "bench" + std::to_string(getpid()) + "_";
        setenv("VELMORA_IPC_NAMESPACE", ns.c_str(), 1);
    }
    std::optional<Event> ping = Event::CreateOrOpen(kPingName, EventReset::Auto);
    std::optional<Event> pong = Event::CreateOrOpen(kPongName, EventReset::Auto);
    if (!ping || !pong) {
        std::fprintf(stderr, "cannot create the events\n");
        return 1;
    }
    Event localPing = Event::CreateLocal(EventReset::Auto);
    Event localPong = Event::CreateLocal(EventReset::Auto);

    std::printf("event ping-pong, %d round trips per run, median of %d runs, %u CPUs\n", rounds, kRuns,
                std::thread::hardware_concurrency());
    Report("two processes, named events", [&] { return BetweenProcesses(*ping, *pong, rounds); });
    Report("two threads, named events (baseline)", [&] { return BetweenThreads(*ping, *pong, rounds); });
    Report("two threads, process-local events", [&] { return BetweenThreads(localPing, localPong, rounds); });

    UnlinkKernelObject(kPingName);
    UnlinkKernelObject(kPongName);
    return 0;
}

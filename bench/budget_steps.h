#pragma once
// Steps timed against a budget: each step runs five times (after an untimed
// preparation) and the median of the wall times is printed beside the budget
// with "pass" or "short", the median of the process's CPU time (all its
// threads) beside it; and the machine's figures that the times depend on.
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace bench {

constexpr int kBudgetRepeats = 5;

inline std::string LoadAverageText() {
    std::ifstream file("/proc/loadavg");
    std::string one, five, fifteen;
    file >> one >> five >> fifteen;
    return one + " " + five + " " + fifteen;
}

inline double ProcessCpuMs() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

inline double MedianOf(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

// The processors this process gets at the moment: `threads` threads each
// spin for about 200 ms of wall time, and their processor time is divided by
// the wall time. On a machine shared with other sessions' work this can be
// far below the usable processors, and passes split across threads gain no
// more than it.
inline double MeasuredCores(int threads) {
    const double cpuStart = ProcessCpuMs();
    const auto start = std::chrono::steady_clock::now();
    const auto until = start + std::chrono::milliseconds(200);
    std::vector<std::thread> spinners;
    for (int i = 0; i < threads; ++i) {
        spinners.emplace_back([until] {
            volatile unsigned sink = 0;
            while (std::chrono::steady_clock::now() < until) {
                for (int k = 0; k < 10000; ++k) sink = sink + 1;
            }
        });
    }
    for (std::thread& spinner : spinners) spinner.join();
    const double wallMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    return (ProcessCpuMs() - cpuStart) / wallMs;
}

struct StepTimes {
    double wallMs = 0;  // medians
    double cpuMs = 0;
};

// The runs of a step, timed one at a time and kept for their medians.
// Steps whose figures are compared with each other alternate their runs
// this way, so that both see the same load of a shared machine.
struct StepRuns {
    std::vector<double> wall, cpu;

    void Run(const std::function<void()>& step) {
        const double cpuStart = ProcessCpuMs();
        const auto start = std::chrono::steady_clock::now();
        step();
        wall.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        cpu.push_back(ProcessCpuMs() - cpuStart);
    }
    StepTimes Medians() const { return {MedianOf(wall), MedianOf(cpu)}; }
};

// A step's medians beside its budget with "pass" or "short", and what it
// produced when `detail` is not empty.
inline void PrintStep(const char* name, double budgetMs, const StepTimes& times, const std::string& detail) {
    std::printf("  %-58s median %8.1f ms (cpu %8.1f), budget %6.1f ms: %s%s%s\n", name, times.wallMs, times.cpuMs,
                budgetMs, times.wallMs <= budgetMs ? "pass" : "short", detail.empty() ? "" : "; ", detail.c_str());
}

// Runs `step` kBudgetRepeats times, each after `prepare`, and prints the
// medians; `detail` (may be empty) is asked after the last run for what the
// step produced.
inline StepTimes BudgetStep(const char* name, double budgetMs, const std::function<void()>& prepare,
                            const std::function<void()>& step, const std::function<std::string()>& detail = {}) {
    StepRuns runs;
    for (int i = 0; i < kBudgetRepeats; ++i) {
        if (prepare) prepare();
        runs.Run(step);
    }
    const StepTimes times = runs.Medians();
    PrintStep(name, budgetMs, times, detail ? detail() : std::string());
    return times;
}

}  // namespace bench

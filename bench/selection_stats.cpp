// The statistics the headers tab shows for a large selection: 1,000,000
// selected sessions over 10,000 hosts, 50 content types and 20 methods (and
// 40 status lines). Prints the time of one fill of each view, the best and
// the median of several, and the rows it hands to the grid, which must be one
// per distinct key, never one per session. The median wall time is held
// against the budget of 150 ms ("pass" or "short"), the process's processor
// time (every thread's: a large selection is shared among threads) beside it,
// with the machine's load: on a busy machine the wall time also counts the
// time other programs had the processors.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "budget_steps.h"
#include "platform/process_info.h"
#include "views/core/selection_stats.h"

using namespace velmora::ui;
using velmora::session::HttpTransaction;

namespace {

int kSessions = 1000000;  // or the first argument
constexpr int kHosts = 10000;
constexpr int kContentTypes = 50;
constexpr int kMethods = 20;
constexpr int kStatusLines = 40;
constexpr int kRuns = 7;
constexpr double kBudgetMs = 150;

std::vector<std::unique_ptr<HttpTransaction>> MakeSessions() {
    std::vector<std::unique_ptr<HttpTransaction>> sessions;
    sessions.reserve(kSessions);
    for (int i = 0; i < kSessions; ++i) {
        auto t = std::make_unique<HttpTransaction>();
        // Spread the keys so that neighbouring sessions rarely share one.
        const int host = static_cast<int>((int64_t{i} * 7919) % kHosts);
        t->Method = "METHOD-" + std::to_string(i % kMethods);
        t->ServerName = "host-" + std::to_string(host) + ".example.com";
        if (host % 443 == 0) t->ServerName += ":8443";
        t->RequestContentType = "application/type-number-" + std::to_string((i / 3) % kContentTypes);
        t->ResponseContentType = "text/type-number-" + std::to_string((i / 7) % kContentTypes);
        t->StatusCode = "HTTP/1.1 " + std::to_string(200 + (i % kStatusLines)) + " Status";
        t->Request.Header.assign(200 + i % 300, 'q');
        t->Response.Header.assign(150 + i % 200, 'r');
        t->Request.ContentSizeRaw = static_cast<uint32_t>(i % 5000);
        t->Response.ContentSizeRaw = static_cast<uint32_t>((i * 31) % 2000000);
        sessions.push_back(std::move(t));
    }
    return sessions;
}


struct Fill {
    double milliseconds = 0;
    double cpuMilliseconds = 0;
    size_t gridRows = 0;
};

// One fill as the view pane runs it: every selected row added, then the
// sections and rows the grid receives.
Fill RunFill(const std::vector<const HttpTransaction*>& rows, ViewSide side) {
    const double cpuStart = bench::ProcessCpuMs();
    const auto start = std::chrono::steady_clock::now();
    SelectionStats stats(side);
    stats.AddAll(rows);
    const std::vector<SelectionStatSection> sections = stats.Sections();
    const auto end = std::chrono::steady_clock::now();
    Fill fill;
    fill.milliseconds = std::chrono::duration<double, std::milli>(end - start).count();
    fill.cpuMilliseconds = bench::ProcessCpuMs() - cpuStart;
    for (const SelectionStatSection& section : sections) fill.gridRows += 1 + section.Rows.size();
    return fill;
}

// The floor: reading what a fill reads of every row, without the maps.
double WalkOnly(const std::vector<const HttpTransaction*>& rows) {
    const auto start = std::chrono::steady_clock::now();
    size_t sum = 0;
    for (const HttpTransaction* row : rows) {
        sum += row->Request.Header.size() + row->Request.ContentSizeRaw + row->Method.size() +
               static_cast<unsigned char>(row->ServerName[0]) + static_cast<unsigned char>(row->RequestContentType[0]);
    }
    const auto end = std::chrono::steady_clock::now();
    if (sum == 0) std::printf("-");
    return std::chrono::duration<double, std::milli>(end - start).count();
}

void Report(const char* name, const std::vector<const HttpTransaction*>& rows, ViewSide side) {
    std::vector<double> times;
    std::vector<double> cpuTimes;
    size_t gridRows = 0;
    for (int run = 0; run < kRuns; ++run) {
        const Fill fill = RunFill(rows, side);
        times.push_back(fill.milliseconds);
        cpuTimes.push_back(fill.cpuMilliseconds);
        gridRows = fill.gridRows;
    }
    std::sort(times.begin(), times.end());
    std::sort(cpuTimes.begin(), cpuTimes.end());
    const double median = times[times.size() / 2];
    std::printf("%-14s %9zu selected rows  wall best %7.1f ms median %7.1f ms  processor best %7.1f ms median "
                "%7.1f ms  grid rows %zu; budget %.0f ms: %s\n",
                name, rows.size(), times.front(), median, cpuTimes.front(), cpuTimes[cpuTimes.size() / 2], gridRows,
                kBudgetMs, median <= kBudgetMs ? "pass" : "short");
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1) kSessions = std::atoi(argv[1]);
    const auto sessions = MakeSessions();
    std::vector<const HttpTransaction*> rows;
    rows.reserve(sessions.size());
    for (const auto& session : sessions) rows.push_back(session.get());

    std::printf("%d sessions, %d hosts, %d content types, %d methods, %d status lines; %d runs each\n", kSessions,
                kHosts, kContentTypes, kMethods, kStatusLines, kRuns);
    std::printf("%d usable processors, load %s\n", velmora::platform::UsableProcessorCount(),
                bench::LoadAverageText().c_str());
    std::printf("walk only: %.1f ms\n", WalkOnly(rows));
    Report("request view", rows, ViewSide::Request);
    Report("response view", rows, ViewSide::Response);
    return 0;
}

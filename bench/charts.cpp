// The charts over many sessions: the statistics pass that every rebuild
// starts with, the full rebuild of a chart of one bar per session (the
// records with their bars, the populate and the sort by the bar, the three
// summary rows) as the main window's timer asks for it during a capture, the
// domain and type charts' rebuilds (their grouping over 10,000 server names
// and 100 content types) and the timeline's over as many selected sessions.
// Prints the best and the median of several runs at 100,000 and 1,000,000
// synthetic sessions, each beside its budget.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <string>
#include <vector>

#include "grid/core/grid_row_entry.h"
#include "grid/core/report_model.h"
#include "session/http_transaction.h"
#include "tools/core/chart_report.h"
#include "tools/core/chart_rows.h"
#include "tools/core/chart_stats.h"

using namespace velmora::ui;
using velmora::session::HttpTransaction;

namespace {

constexpr int kRuns = 5;

struct Sessions {
    std::deque<HttpTransaction> transactions;
    std::vector<GridRowEntry> entries;
    std::vector<const GridRowEntry*> rows;

    explicit Sessions(int count) {
        entries.reserve(static_cast<size_t>(count));
        for (int i = 0; i < count; ++i) {
            HttpTransaction& t = transactions.emplace_back();
            t.Id = static_cast<uint32_t>(i + 1);
            t.Url = "http://host-" + std::to_string(i % 1000) + ".example.com/path/" + std::to_string(i);
            // Keys scattered over the sessions, each on finished ones too.
            t.ServerName = "host-" + std::to_string((int64_t{i} * 7 + i / 50) % 10000) + ".example.com";
            t.ResponseContentType = "application/x-type-" + std::to_string((i * 3 + i / 50) % 100) + "; charset=utf-8";
            t.Request.Header.assign(200 + i % 300, 'q');
            t.Response.Header.assign(150 + i % 200, 'r');
            t.Request.ContentSizeRaw = static_cast<uint32_t>(i % 5000);
            // Sizes spread widely, many equal.
            t.Response.ContentSizeRaw = static_cast<uint32_t>((int64_t{i} * 7919) % 2000000);
            const int64_t start = 1000 + int64_t{i} * 3;
            t.Timings = {start, start + 5, start + 10, start + 12, start + 20 + i % 700, i % 50 == 0 ? 0 : start + 800};
            entries.push_back({t.Id, &t, nullptr});
        }
        rows = EntryPointers(entries);
    }
    const HttpTransaction* Find(uint32_t id) const {
        return id >= 1 && id <= transactions.size() ? &transactions[id - 1] : nullptr;
    }
};

struct Figures {
    double best = 0;
    double median = 0;
};

template <class Fn>
Figures Time(Fn&& fn) {
    std::vector<double> times;
    for (int run = 0; run < kRuns; ++run) {
        const auto start = std::chrono::steady_clock::now();
        fn();
        times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    std::sort(times.begin(), times.end());
    return {times.front(), times[times.size() / 2]};
}

void Print(const char* what, int count, const Figures& f, double budgetMs) {
    std::printf("%-28s %9d sessions  best %8.1f ms  median %8.1f ms  (budget %6.0f ms) %s\n", what, count, f.best,
                f.median, budgetMs, f.median <= budgetMs ? "pass" : "short");
}

using BuildRowsFn = void (*)(ChartReport&, const std::vector<const GridRowEntry*>&);

void Run(int count, double statsBudgetMs, double rebuildBudgetMs, double groupBudgetMs) {
    const Sessions sessions(count);
    int64_t sink = 0;
    Print("statistics pass", count, Time([&] { sink += ComputeChartStats(sessions.rows).totalSize; }), statsBudgetMs);

    ReportModel model;
    ChartReport chart(model, [&](uint32_t id) { return sessions.Find(id); });
    const auto buildRows = [&](const std::vector<const GridRowEntry*>& rows) {
        chart.AddColumn("URL", 300);
        chart.AddColumn("Size", 200);
        const int64_t largest = chart.Stats().largestSize;
        for (const GridRowEntry* row : rows) {
            const HttpTransaction& t = *row->transaction;
            if (t.Timings.recvEnd == 0) continue;
            chart.AddSessionRow(row->transactionId,
                                CChartReportRecordItem(SessionSize(t), 0, 0, largest, BarLabelKind::Size, "%.1f kb"));
        }
    };
    Print("per-session chart rebuild", count, Time([&] { chart.Rebuild(sessions.rows, buildRows, false); }),
          rebuildBudgetMs);
    if (sink == 0 || model.GetRowCount() == 0) std::printf("(nothing was charted)\n");

    // The charts of the five panes: each one's own rows (the grouping of the
    // domain and type charts) timed alone, and its whole rebuild.
    const auto rebuild = [&](const char* rowsWhat, const char* what, BuildRowsFn build, bool ascending,
                             double rowsBudgetMs, double budgetMs) {
        std::vector<double> rowTimes;
        const auto rows = [&](const std::vector<const GridRowEntry*>& given) {
            const auto start = std::chrono::steady_clock::now();
            build(chart, given);
            rowTimes.push_back(
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        };
        const Figures whole = Time([&] { chart.Rebuild(sessions.rows, rows, ascending); });
        std::sort(rowTimes.begin(), rowTimes.end());
        if (rowsWhat != nullptr) Print(rowsWhat, count, {rowTimes.front(), rowTimes[rowTimes.size() / 2]}, rowsBudgetMs);
        Print(what, count, whole, budgetMs);
        std::printf("%-28s %9d rows\n", "", model.GetRowCount());
    };
    rebuild("domain grouping", "domain chart rebuild", BuildDomainRows, false, groupBudgetMs, rebuildBudgetMs);
    rebuild("type grouping", "type chart rebuild", BuildTypeRows, false, groupBudgetMs, rebuildBudgetMs);
    rebuild(nullptr, "timeline of the selection", BuildTimelineRows, true, 0, rebuildBudgetMs);
}

}  // namespace

int main() {
    Run(100000, 100, 200, 200);
    Run(1000000, 100, 1500, 200);
    return 0;
}

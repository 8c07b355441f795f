// The report model at the sizes of a long capture: 100,000 and 1,000,000
// records of a synthetic session-like cell source (16 columns, captions made
// from the record's number as a sessions grid reads them from a transaction;
// no transactions). Printed per size:
//   - adding the records, and populating them sorted by a number column and
//     by a text column (target under 1 s for adding and populating at 1,000,000);
//   - a populate with a two-word filter and one with a one-value filter
//     (target under 200 ms each at 1,000,000);
//   - removing 30 % of the records inside an update bracket (target under 1 s
//     for 300,000 of 1,000,000);
//   - the model's own bytes per record, counted from its allocations (target
//     under 200);
//   - a hit test of a view over the rows (scrolled to the middle), per call:
//     it must not grow with the number of records.
// Filter and sort passes run on the processors the process may use and, for
// comparison, on one thread. At 1,000,000 records the budgeted steps run five
// times on all those processors and five times on one thread, alternating,
// and print each median beside the budget with "pass" or "short"
// (bench/budget_steps.h) and the page faults of a run: adding and populating
// 600 ms, each filter 150 ms, the removal 300 ms; and then whether the step
// on all the threads is never slower than on one ("pass" or "short").
// `--budgeted` runs only these steps.
#include <sys/resource.h>

#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "grid/core/report_model.h"
#include "grid/core/report_view_hit_test.h"
#include "budget_steps.h"
#include "live_bytes.h"
#include "mix_hash.h"
#include "platform/process_info.h"
#include "widgets/core/cell_format.h"

using namespace velmora::ui;

namespace {

// ---- Synthetic sessions ----------------------------------------------------------------

enum Item {
    kIcon, kNumber, kOffset, kDuration, kMethod, kVersion, kUrl, kStatus, kType, kSize, kSpeed, kApplication,
    kDomain, kIpAddress, kUser, kTypeCategory, kItemCount
};

const char* const kHosts[] = {"api.example.com", "www.example.com", "cdn.static-files.net", "login.accounts.test",
                              "telemetry.vendor.io", "img.photos.example", "fonts.gstatic.test", "update.tools.dev"};
const char* const kPaths[] = {"/v1/items?id=", "/index.html?ref=", "/assets/app.js?v=", "/oauth/token?state=",
                              "/collect?seq=", "/thumbs/w320/", "/styles/site.css?b=", "/feed/events?since="};
const char* const kMethods[] = {"GET", "GET", "POST", "GET", "PUT", "GET", "GET", "DELETE"};
const char* const kStatuses[] = {"200 OK", "200 OK", "204 No Content", "304 Not Modified", "404 Not Found",
                                 "500 Internal Server Error"};
const char* const kTypes[] = {"application/json", "text/html; charset=utf-8", "application/javascript", "text/css",
                              "image/png", "text/plain", "application/octet-stream", "text/event-stream"};
const char* const kCategories[] = {"json", "html", "javascript", "css", "image", "text", "binary", "sse"};
const char* const kApps[] = {"chrome.exe", "firefox.exe", "curl.exe x86", "updater.exe *32", "code.exe",
                             "slack.exe", "teams.exe", "python.exe"};
const char* const kUsers[] = {"alice", "bob", "carol", "system"};

void AppendNumber(std::string& out, uint64_t value) {
    char buf[24];
    const auto result = std::to_chars(buf, buf + sizeof buf, value);
    out.append(buf, result.ptr);
}

// Cells made from the record's number, read without any state: safe on several threads.
class SessionLikeSource : public CellSource {
public:
    static uint32_t Index(const ReportRecord& record) {
        return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(record.GetKey()));
    }

    CellClass GetCellClass(const ReportRecord&, int item) const override {
        switch (item) {
            case kIcon: return CellClass::Plain;
            case kNumber: case kOffset: case kDuration: case kSize: case kSpeed: return CellClass::Number;
            default: return item < kItemCount ? CellClass::Text : CellClass::None;
        }
    }

    double GetNumber(const ReportRecord& record, int item) const override {
        const uint32_t i = Index(record);
        const uint32_t h = Mix(i);
        switch (item) {
            case kNumber: return i + 1;
            case kOffset: return i * 0.0137;
            case kDuration: return (h % 90'000) / 1000.0;
            case kSize: return (h % 5'000'000) / 1024.0;
            case kSpeed: return (Mix(h) % 900'000) / 1024.0;
            default: return 0;
        }
    }

    void GetCaption(const ReportRecord& record, int item, std::string& out) const override {
        const uint32_t i = Index(record);
        const uint32_t h = Mix(i);
        out.clear();
        switch (item) {
            case kNumber: out = FormatNumberValue("%.0f", GetNumber(record, item)); break;
            case kOffset: case kDuration: case kSize: case kSpeed:
                out = FormatNumberValue("%.3f", GetNumber(record, item));
                break;
            case kMethod: out = kMethods[h % 8]; break;
            case kVersion: out = (h >> 3) % 3 == 0 ? "HTTP/2" : "HTTP/1.1"; break;
            case kUrl:
                out = "https://";
                out += kHosts[(h >> 5) % 8];
                out += kPaths[(h >> 8) % 8];
                AppendNumber(out, Mix(h) % 100'000);
                break;
            case kStatus: out = kStatuses[(h >> 11) % 6]; break;
            case kType: out = kTypes[(h >> 14) % 8]; break;
            case kApplication: out = kApps[(h >> 17) % 8]; break;
            case kDomain: out = kHosts[(h >> 5) % 8]; break;
            case kIpAddress:
                out = "10.";
                AppendNumber(out, (h >> 20) % 256);
                out += ".";
                AppendNumber(out, (h >> 12) % 256);
                out += ".";
                AppendNumber(out, h % 256);
                break;
            case kUser: out = kUsers[(h >> 23) % 4]; break;
            case kTypeCategory: out = kCategories[(h >> 14) % 8]; break;
            default: break;
        }
    }

    bool AllowsConcurrentReads() const override { return true; }
};

void AddColumns(ReportModel& model) {
    struct Column {
        Item item;
        const char* caption;
        const char* numberFormat;
    };
    const Column columns[] = {
        {kIcon, "", ""}, {kNumber, "#", "%.0f"}, {kOffset, "Offset", "%.3f"}, {kDuration, "Duration", "%.3f"},
        {kMethod, "Method", ""}, {kVersion, "Version", ""}, {kUrl, "Url", ""}, {kStatus, "Status", ""},
        {kType, "Type", ""}, {kSize, "Size", "%.3f"}, {kSpeed, "Speed", "%.3f"}, {kApplication, "Application", ""},
        {kDomain, "Domain", ""}, {kIpAddress, "IP Address", ""}, {kUser, "User", ""},
        {kTypeCategory, "Type Category (Internal)", ""},
    };
    for (const Column& c : columns) {
        ReportColumn* column = model.AddColumn(c.item, c.caption, 80);
        column->SetNumberFormat(c.numberFormat);
    }
    model.FindColumn(kTypeCategory)->SetVisible(false);
    model.ExactMatchColumns.insert(kTypeCategory);
}

using Clock = std::chrono::steady_clock;

double ProcessCpuMilliseconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return now.tv_sec * 1e3 + now.tv_nsec / 1e6;
}

// Wall time, and the processor time of all the process's threads: on a
// shared machine the wall time includes waiting for a processor.
struct Timing {
    double wall = 0;
    double cpu = 0;
    std::string Text() const {
        char buf[64];
        std::snprintf(buf, sizeof buf, "%7.1f ms (cpu %7.1f)", wall, cpu);
        return buf;
    }
};

template <class Fn>
Timing Time(Fn&& fn) {
    const auto start = Clock::now();
    const double cpuStart = ProcessCpuMilliseconds();
    fn();
    return {std::chrono::duration<double, std::milli>(Clock::now() - start).count(), ProcessCpuMilliseconds() - cpuStart};
}

std::string LoadAverage() {
    std::ifstream file("/proc/loadavg");
    std::string one, five, fifteen;
    file >> one >> five >> fifteen;
    return one + " " + five + " " + fifteen;
}

void AddRecords(ReportModel& model, size_t count) {
    for (size_t i = 0; i < count; ++i) model.AddRecord(reinterpret_cast<void*>(static_cast<uintptr_t>(i)));
}

// The minor page faults the process has taken so far (a first touch of a page each).
long long PageFaults() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
}

// A budgeted step on `workers` threads and on one: the runs alternate, so
// both see the same load of a shared machine, and each is timed after
// `prepare(threads)`. Printed: each median beside the budget, the page
// faults a run takes (median), and whether the step on `workers` threads is
// at most as slow as on one.
void ThreadedStep(const char* name, double budgetMs, int workers, const std::function<void(int)>& prepare,
                  const std::function<void()>& step, const std::function<std::string()>& detail = {}) {
    const int threads[] = {workers, 1};
    bench::StepRuns runs[2];
    std::vector<double> faults[2];
    for (int i = 0; i < bench::kBudgetRepeats; ++i) {
        for (int t = 0; t < 2; ++t) {
            if (prepare) prepare(threads[t]);
            const long long before = PageFaults();
            runs[t].Run(step);
            faults[t].push_back(static_cast<double>(PageFaults() - before));
        }
    }
    for (int t = 0; t < 2; ++t) {
        char label[160];
        std::snprintf(label, sizeof label, "%s, %d thread%s", name, threads[t], threads[t] == 1 ? "" : "s");
        char faulted[48];
        std::snprintf(faulted, sizeof faulted, "%.0f page faults", bench::MedianOf(faults[t]));
        const std::string shown = detail ? detail() : std::string();
        bench::PrintStep(label, budgetMs, runs[t].Medians(), shown.empty() ? faulted : shown + ", " + faulted);
    }
    const double many = runs[0].Medians().wallMs, one = runs[1].Medians().wallMs;
    char label[160];
    std::snprintf(label, sizeof label, "%s, %d threads against 1", name, workers);
    std::printf("  %-58s %8.1f ms against %8.1f ms, never slower: %s\n", label, many, one,
                many <= one ? "pass" : "short");
}

// The budgeted steps at `count` records, each on `workers` threads and on one.
void RunBudgetedSteps(size_t count, int workers) {
    std::printf("\n%zu records, budgeted steps on %d threads and on 1 (load %s)\n", count, workers,
                LoadAverage().c_str());
    SessionLikeSource source;
    std::unique_ptr<ReportModel> model;
    const auto newModel = [&](int threads) {
        model.reset();
        model = std::make_unique<ReportModel>(&source);
        model->SetWorkerThreads(threads);
        AddColumns(*model);
    };
    for (const Item sortItem : {kDuration, kUrl}) {
        const std::string name = std::string("add + populate sorted by ") + (sortItem == kUrl ? "Url" : "Duration");
        ThreadedStep(
            name.c_str(), 600, workers,
            [&](int threads) {
                newModel(threads);
                model->SetSortColumn(sortItem, true);
            },
            [&] {
                AddRecords(*model, count);
                model->Populate();
            });
    }

    newModel(workers);
    AddRecords(*model, count);
    model->Populate();
    const auto rows = [&] { return std::to_string(model->GetRowCount()) + " rows"; };
    model->SetFilterText("example json");
    ThreadedStep("populate, two-word filter \"example json\"", 150, workers,
                 [&](int threads) { model->SetWorkerThreads(threads); }, [&] { model->Populate(); }, rows);
    model->SetFilterText("");
    model->ColumnValueFilters[kTypeCategory] = "json";
    ThreadedStep("populate, one-value filter json (exact column)", 150, workers,
                 [&](int threads) { model->SetWorkerThreads(threads); }, [&] { model->Populate(); }, rows);

    std::vector<ReportRecord*> marked;
    ThreadedStep(
        "remove 30 % inside an update bracket", 300, workers,
        [&](int threads) {
            newModel(threads);
            AddRecords(*model, count);
            model->Populate();
            marked.clear();
            for (ReportRecord* record : model->GetChildren(nullptr)) {
                if (SessionLikeSource::Index(*record) % 10 < 3) marked.push_back(record);
            }
        },
        [&] {
            model->BeginUpdate();
            for (ReportRecord* record : marked) model->RemoveRecord(record);
            model->EndUpdate();
        },
        [&] { return std::to_string(model->GetRowCount()) + " rows left"; });
}

void RunSize(size_t count, int workers) {
    std::printf("\n%zu records, filter and sort on %d thread%s\n", count, workers, workers == 1 ? "" : "s");
    SessionLikeSource source;

    // Adding and populating, sorted by a number and by a text column.
    for (const Item sortItem : {kDuration, kUrl}) {
        ReportModel model(&source);
        model.SetWorkerThreads(workers);
        AddColumns(model);
        model.SetSortColumn(sortItem, true);
        const long long before = bench::HeldBytes();
        const Timing add = Time([&] { AddRecords(model, count); });
        const Timing populate = Time([&] { model.Populate(); });
        const double bytesPerRecord = static_cast<double>(bench::HeldBytes() - before) / static_cast<double>(count);
        // Once more, as every later populate runs: the pass's scratch memory is no longer new.
        const Timing again = Time([&] { model.Populate(); });
        std::printf("  add %s + populate sorted by %-8s %s = %7.1f ms   model bytes/record %.1f\n",
                    add.Text().c_str(), sortItem == kUrl ? "Url" : "Duration", populate.Text().c_str(),
                    add.wall + populate.wall, bytesPerRecord);
        std::printf("  %-28s populate again %s\n", "", again.Text().c_str());
    }

    ReportModel model(&source);
    model.SetWorkerThreads(workers);
    AddColumns(model);
    AddRecords(model, count);
    model.Populate();

    // Hit tests over a 1200 x 800 view scrolled to the middle of the rows.
    {
        ReportViewGeometry geometry;
        geometry.SetRowHeight(20);
        geometry.SetHeaderHeight(24);
        std::vector<int> widths;
        for (const ReportColumn* column : model.GetVisibleColumns()) widths.push_back(column->GetWidth());
        geometry.SetColumnWidths(widths);
        geometry.SetRowCount(model.GetRowCount());
        geometry.SetClientSize(1200, 800);
        geometry.SetTopRow(model.GetRowCount() / 2);
        ItemButtonPlacements buttons;
        const ReportHitContext context{geometry, model, &buttons};
        constexpr int kHits = 1'000'000;
        long long found = 0;
        const Timing hits = Time([&] {
            for (int i = 0; i < kHits; ++i) {
                const ReportHitInfo hit = HitTestReport(context, (i * 37) % 1200, (i * 13) % 800);
                found += hit.record != nullptr;
            }
        });
        std::printf("  hit test                                     %7.1f ns per call (%lld of %d on a row)\n",
                    hits.wall * 1e6 / kHits, found, kHits);
    }

    model.SetFilterText("example json");
    const Timing words = Time([&] { model.Populate(); });
    std::printf("  populate, two-word filter \"example json\"    %s   rows %d\n", words.Text().c_str(),
                model.GetRowCount());
    model.SetFilterText("");
    model.ColumnValueFilters[kTypeCategory] = "json";
    const Timing values = Time([&] { model.Populate(); });
    std::printf("  populate, one-value filter json (exact column) %s   rows %d\n", values.Text().c_str(),
                model.GetRowCount());
    model.ColumnValueFilters.clear();
    model.Populate();

    // Removing 30 % spread over the list, inside one update bracket.
    std::vector<ReportRecord*> doomed;
    for (ReportRecord* record : model.GetChildren(nullptr)) {
        if (SessionLikeSource::Index(*record) % 10 < 3) doomed.push_back(record);
    }
    const Timing remove = Time([&] {
        model.BeginUpdate();
        for (ReportRecord* record : doomed) model.RemoveRecord(record);
        model.EndUpdate();
    });
    std::printf("  remove %zu inside an update bracket           %s   rows %d\n", doomed.size(),
                remove.Text().c_str(), model.GetRowCount());
}

}  // namespace

int main(int argc, char** argv) {
    const int processors = velmora::platform::UsableProcessorCount();
    std::printf("report model benchmark: %d usable processors, load average %s\n", processors, LoadAverage().c_str());
    std::printf("processors this process gets now: %.2f\n", bench::MeasuredCores(processors));
    // `--budgeted`: only the budgeted steps.
    const bool budgetedOnly = argc > 1 && std::string(argv[1]) == "--budgeted";
    for (const size_t count : {100'000, 1'000'000}) {
        if (budgetedOnly) continue;
        RunSize(count, processors);
        if (processors > 1) RunSize(count, 1);
    }
    RunBudgetedSteps(1'000'000, processors);
    std::printf("\nload average at the end %s\n", LoadAverage().c_str());
    return 0;
}

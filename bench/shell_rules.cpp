// Applying a saved HTTP filter rule to the captured transactions, as the main
// window does when the rule editor saves it: 1,000,000 synthetic records in
// the store, of which the rule matches every tenth; the time of
// RuleChanges::ApplyFilterRule (evaluating every record, removing the matches
// from the store and the grids, freeing them), once for a URL-pattern rule
// (Contains) and once for a regular-expression rule. Each runs five times on a
// store built afresh; the median is printed beside the budget of 400 ms with
// "pass" or "short", the time until the records taken out are freed too (a
// large batch is freed on a thread of its own after the step returns) and the
// processor time of all the process's threads until then beside it, with the
// machine's usable processors and load average. The set-up's
// freed row queue (a million small blocks) is given back to the allocator
// before the clock starts: otherwise the first large allocation of the step
// pays for sorting it, whatever the step does.
//
// Then the removal of three sessions of every ten (300,000 of a million, a
// selection spread over the whole list) through CaptureControl::
// RemoveTransactions over the same stand-in grids, five fresh stores, its
// median against the budget of 300 ms (scaled to the records asked for).
//
// Then a change of the highlighting rules over the same records held by two
// real sessions grid cores (the built-in rules and one pattern rule on the
// request head): RuleChanges::ReapplyHighlighting, which hands each grid
// the whole list, beside the same rows coloured one call a record in store
// order (as it was done before), each the median of five, with its cost a
// row against the budget of 1.5 us and whether both left the same colours.
//
// For the filter rule and the removal the grids are stand-ins that keep their rows as pointer
// lists (the removal rebuilds them, as it does for this many records); the
// panes do nothing.
// Usage: bench_shell_rules [records, default 1000000] [steps: any of "filter",
// "remove" and "highlight", joined by commas; default all three]
#include <malloc.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "budget_steps.h"
#include "grid/core/direction_sessions_grid.h"
#include "rules/default_rules.h"
#include "rules/rules_store.h"
#include "platform/process_info.h"
#include "platform/profile.h"
#include "process_figures.h"
#include "quiet_notices.h"
#include "rules/rule_records.h"
#include "shell/core/capture_control.h"
#include "shell/core/refresh_scheduler.h"
#include "shell/core/rule_changes.h"
#include "shell/core/transaction_store.h"
#include "shell/core/usage_counters.h"
#include "widgets/core/progress_seam.h"

using namespace velmora::link;
using namespace velmora::rules;
using namespace velmora::session;
using namespace velmora::ui;

using Clock = std::chrono::steady_clock;

namespace {

// A grid that keeps the records of its direction.
class ListGrid : public ICaptureGrid {
public:
    explicit ListGrid(int isClient) : isClient_(isClient) {}
    size_t Rows() const { return rows_.size(); }

    void SetEmptyText(const std::string&) override {}
    void ClearGrid() override { rows_.clear(); }
    void ClearAllRows() override { rows_.clear(); }
    void AddTransactions(const std::vector<HttpTransaction*>& records, const CaptureTotals&) override {
        for (HttpTransaction* t : records)
            if (t->IsClient == isClient_) rows_.push_back(t);
    }
    void RemoveTransaction(HttpTransaction* t) override { std::erase(rows_, t); }
    void SuspendRedraw() override {}
    void ResumeRedraw() override {}
    void CancelScheduledRefresh() override {}
    bool HasActiveFilter() const override { return false; }
    void RepopulateKeepSelection() override {}
    void RepopulateKeepTopRow() override {}
    void GetSelectedTransactions(std::vector<GridRowEntry>& out) const override { out.clear(); }
    bool GetFocusAfterRemoval(uint32_t&) const override { return false; }
    void FocusTransaction(uint32_t) override {}
    void UpdateIconCell(HttpTransaction*) override {}
    void ClearHighlightingCache() override {}
    void ApplyHighlighting(HttpTransaction*) override {}
    void ShowHighlightingTheme() override {}

private:
    int isClient_;
    std::vector<HttpTransaction*> rows_;
};

class QuietWindow : public ICaptureWindow, public ITimerHost, public IGridSet, public IRefreshWork {
public:
    ListGrid outbound{1};
    ListGrid inbound{0};

    // ICaptureWindow.
    ICaptureGrid* CaptureGrid(SessionGrid which) override {
        return which == SessionGrid::Outbound ? grids[0] : grids[1];
    }
    ICaptureGrid* grids[2] = {&outbound, &inbound};
    std::optional<SessionGrid> ActiveGrid() const override { return SessionGrid::Outbound; }
    ICaptureGrid* StructureGrid() override { return nullptr; }
    bool IsStructureVisible() const override { return false; }
    void SetTabStripVisible(bool) override {}
    void HandOverHitCounts(HitCountList) override {}
    void ReleasePanes() override {}
    void UpdateStatusBar() override {}
    void ShowStatusMessage(const std::string&) override {}
    void RefreshChartPanes() override {}
    void BeginWaitCursor() override {}
    void EndWaitCursor() override {}
    ModalAnswer RunModal(const ModalRequest&) override { return {}; }
    std::unique_ptr<ProgressDisplay> BeginProgress(const ProgressRequest& request) override {
        return progress_.Begin(request);
    }
    ILogFolderImport* LogFolderImporter() override { return nullptr; }
    // ITimerHost.
    void SetTimer(MainFrameTimer, int) override {}
    void KillTimer(MainFrameTimer) override {}
    // IGridSet: the refresh's row queue is not measured here.
    ISessionGridOps* Grid(SessionGrid) override { return nullptr; }
    bool IsTabStripVisible() const override { return false; }
    // IRefreshWork.
    void RefreshViewPanes() override {}
    IStructureGrid* VisibleStructureGrid() override { return nullptr; }
    void RelayoutAndRedraw() override {}
    void ShowFirstRunDialog() override {}
    bool HasMessageBars() const override { return true; }
    bool CreateMessageBars() override { return true; }
    void SetCaptureStopped(bool) override {}
    void RelayoutForStart() override {}
    void StartDailyUpdateCheck() override {}

private:
    ScriptedProgressPresenter progress_;  // never cancels
};

// A grid whose highlighting colours a real sessions grid core's rows.
class CoreGrid : public ListGrid {
public:
    explicit CoreGrid(int isClient) : ListGrid(isClient), core(isClient ? 1001 : 1002, isClient != 0) {
        core.CreateAllColumns();
    }
    void AddTransactions(const std::vector<HttpTransaction*>& records, const CaptureTotals& totals) override {
        core.AddTransactions(&records, nullptr, &totals);
    }
    void ClearHighlightingCache() override { core.ClearHighlightingCache(); }
    void ApplyHighlighting(HttpTransaction* t) override { core.ApplyHighlighting(t); }
    void ApplyHighlightingToList(std::span<HttpTransaction* const> list) override { core.ApplyHighlightingToList(list); }
    // Every row's cell styles folded into one number.
    uint64_t PaintSum() {
        ReportModel& model = core.Model();
        uint64_t sum = 0;
        for (int i = 0; i < model.GetRowCount(); ++i) {
            for (int c = 0; c < model.GetColumnCount(); ++c) {
                const int item = model.GetColumn(c)->GetItemIndex();
                const CellStyle style = model.GetCellStyle(*model.GetRowRecord(i), item);
                sum = sum * 1000003u + (uint64_t(item) << 40 | uint64_t(style.textColor) << 1 | style.bold);
            }
        }
        return sum;
    }
    DirectionSessionsGrid core;
};

struct Figures {
    double seconds = 0;       // until the step returns
    double freedSeconds = 0;  // until the records it took out are freed too
    double cpuSeconds = 0;    // all threads, until the records are freed
    size_t removed = 0;
    size_t rowsLeft = 0;
};

// Every tenth record's path holds "/tracking/"; the rest spread over a few
// hosts, applications and methods.
void FillStore(TransactionStore& store, size_t records) {
    const char* hosts[] = {"api.example.com", "www.example.com", "cdn.static-files.net", "img.photos.example"};
    const char* apps[] = {"chrome.exe", "firefox.exe", "curl.exe"};
    for (size_t i = 0; i < records; ++i) {
        RequestHeadersRecord r;
        r.Head.TransactionId = static_cast<uint32_t>(i + 1);
        r.Head.Timing.sendStart = r.Head.Timing.sendEnd = 1000 + static_cast<int64_t>(i);
        r.Head.Timing.recvEnd = r.Head.Timing.sendStart + 5;
        r.ProcessName = apps[i % std::size(apps)];
        r.Is64bit = 1;
        r.IsClient = i % 3 != 0 ? 1 : 0;
        r.IpAddr = "10.0.0." + std::to_string(i % 250);
        const std::string host = hosts[i % std::size(hosts)];
        const std::string path = (i % 10 == 0 ? "/tracking/" : "/items/") + std::to_string(i);
        r.Url = (i % 2 ? "https://" : "http://") + host + path;
        r.RequestHead = "GET " + path + " HTTP/1.1\r\nHost: " + host + "\r\nAccept: */*\r\n\r\n";
        store.OnRequestHeaders(r);
    }
}

// The store and the rule changes over `window`, capturing, with `records`
// records made by FillStore.
struct Shell {
    Shell(QuietWindow& window, size_t records)
        : usage(profile, [] { return false; }, flags),
          scheduler(window, window, window, nullptr),
          store(scheduler, notices, usage, profile,
                StoreProbes{[] { return uint32_t{0}; }, []() -> std::optional<uint64_t> { return {}; }}),
          control(store, scheduler, window),
          changes(store, scheduler, control, window) {
        store.SetCaptureStopped(false);
        FillStore(store, records);
        all.reserve(store.Count());
        for (const auto& t : store.Transactions()) all.push_back(t.get());
    }

    velmora::platform::Profile profile;  // not opened: usage notes stay in memory
    UsageOnceFlags flags;
    UsageCounters usage;
    bench::QuietNotices notices;
    RefreshScheduler scheduler;
    // No memory reading: a million records must not stop capture.
    TransactionStore store;
    CaptureControl control;
    RuleChanges changes;
    std::vector<HttpTransaction*> all;
};

// What a step needs made before the clock starts, given a fresh store; the
// callable it returns is the step that is timed.
using PreparedStep = std::function<std::function<void()>(Shell&)>;

// Times a step over a store of `records` records held by the stand-in grids.
Figures Run(size_t records, const PreparedStep& prepare) {
    QuietWindow window;
    Shell shell(window, records);
    TransactionStore& store = shell.store;
    RefreshScheduler& scheduler = shell.scheduler;
    const std::vector<HttpTransaction*>& all = shell.all;
    // As after the row timer's flushes: the rows are in the grids, the queue is empty.
    for (SessionGrid which : {SessionGrid::Outbound, SessionGrid::Inbound})
        window.CaptureGrid(which)->AddTransactions(all, store.Totals());
    scheduler.DropRowQueues();
    const std::function<void()> step = prepare(shell);
    malloc_trim(0);

    Figures figures;
    const size_t before = store.Count();
    const auto start = Clock::now();
    const double cpuStart = bench::ProcessCpuMs();
    step();
    figures.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    store.WaitForFreedRecords();
    figures.freedSeconds = std::chrono::duration<double>(Clock::now() - start).count();
    figures.cpuSeconds = (bench::ProcessCpuMs() - cpuStart) / 1e3;
    figures.removed = before - store.Count();
    figures.rowsLeft = window.outbound.Rows() + window.inbound.Rows();
    return figures;
}

// A change of the highlighting rules over `records` held by two grid cores:
// one call a record in store order against RuleChanges::ReapplyHighlighting.
void HighlightingFigures(size_t records) {
    QuietWindow window;
    CoreGrid outbound(1), inbound(0);
    window.grids[0] = &outbound;
    window.grids[1] = &inbound;
    Shell shell(window, records);
    TransactionStore& store = shell.store;
    RefreshScheduler& scheduler = shell.scheduler;
    RuleChanges& changes = shell.changes;
    const std::vector<HttpTransaction*>& all = shell.all;
    std::vector<HighlightRule>& stored = RulesStore::Instance().HighlightRules;
    stored.clear();  // the rows are added uncoloured
    for (CoreGrid* grid : {&outbound, &inbound}) grid->AddTransactions(all, store.Totals());
    scheduler.DropRowQueues();
    SeedDefaultRules(RulesStore::Instance());
    HighlightRule pattern;
    pattern.UseRegex = 1;
    pattern.Column = HighlightColumn::Url;
    pattern.Expression = static_cast<int32_t>(HeaderSide::Request);
    pattern.Val1 = "host:\\s*(cdn|img)\\.";
    stored.push_back(pattern);
    std::printf("highlighting change over %zu records in two grid cores (%zu rules, one a pattern)\n", all.size(),
                stored.size());
    const auto oneCallARecord = [&] {
        for (CoreGrid* grid : {&outbound, &inbound}) grid->ClearHighlightingCache();
        for (HttpTransaction* t : all)
            for (CoreGrid* grid : {&outbound, &inbound}) grid->ApplyHighlighting(t);
    };
    const double budgetMs = 1.5e-3 * double(all.size());
    const auto perRow = [&](const bench::StepTimes& t) { return t.wallMs * 1e3 / double(all.size()); };
    const bench::StepTimes before = bench::BudgetStep("one call a record and grid (before)", budgetMs, {}, oneCallARecord);
    const uint64_t paintedBefore = outbound.PaintSum() ^ inbound.PaintSum() * 31;
    const bench::StepTimes after =
        bench::BudgetStep("ReapplyHighlighting, one list a grid (now)", budgetMs, {}, [&] { changes.ReapplyHighlighting(); });
    const uint64_t paintedAfter = outbound.PaintSum() ^ inbound.PaintSum() * 31;
    std::printf("    %.2f -> %.2f us a record (budget 1.5 us); colours of every row %s (paint sums %016llx, %016llx)\n",
                perRow(before), perRow(after), paintedBefore == paintedAfter ? "the same" : "DIFFER",
                static_cast<unsigned long long>(paintedBefore), static_cast<unsigned long long>(paintedAfter));
    stored.clear();
}

// Runs `step` on five stores built afresh; prints the medians beside the budget.
void PrintMedians(const char* name, double budgetMs, size_t records, const PreparedStep& step) {
    std::vector<double> wall, freed, cpu;
    Figures f;
    for (int i = 0; i < bench::kBudgetRepeats; ++i) {
        f = Run(records, step);
        wall.push_back(f.seconds * 1e3);
        freed.push_back(f.freedSeconds * 1e3);
        cpu.push_back(f.cpuSeconds * 1e3);
    }
    const double median = bench::MedianOf(wall);
    std::printf("  %-40s median %8.1f ms (freed %8.1f, cpu %8.1f), budget %6.1f ms: %s; removed %zu, %zu rows left\n",
                name, median, bench::MedianOf(freed), bench::MedianOf(cpu), budgetMs,
                median <= budgetMs ? "pass" : "short", f.removed, f.rowsLeft);
}

UrlRule FilterRule(MatchMode mode, const char* url) {
    UrlRule rule;
    rule.Id = 1;
    rule.Enabled = 1;
    rule.UrlMatch = static_cast<int32_t>(mode);
    rule.Url = url;
    return rule;
}

}  // namespace

int main(int argc, char** argv) {
    const size_t records = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 1'000'000;
    const std::string steps = argc > 2 ? argv[2] : "filter,remove,highlight";
    const auto runs = [&](const char* step) { return steps.find(step) != std::string::npos; };
    const struct {
        const char* name;
        UrlRule rule;
    } rules[] = {
        {"URL pattern (contains \"/tracking/\")", FilterRule(MatchMode::Contains, "/tracking/")},
        {"regular expression", FilterRule(MatchMode::Regex, R"(^https?://[a-z.-]+\.(com|net|example)/tracking/\d+$)")},
    };
    constexpr double kBudgetMs = 400;
    constexpr double kRemoveBudgetMs = 300;  // for 300,000 of a million
    std::printf("ApplyFilterRule over %zu records, %d usable processors, load average %s\n", records,
                velmora::platform::UsableProcessorCount(), bench::LoadAverageText().c_str());
    std::printf("processors this process gets now: %.2f\n",
                bench::MeasuredCores(velmora::platform::UsableProcessorCount()));
    if (runs("filter"))
        for (const auto& each : rules)
            PrintMedians(each.name, kBudgetMs, records, [&](Shell& shell) {
                return [&] { shell.changes.ApplyFilterRule(each.rule); };
            });
    // The user removes three sessions of every ten (a selection spread over the whole list).
    const size_t removedShare = records * 3 / 10;
    if (runs("remove")) {
        std::printf("removing %zu of the %zu sessions (three of every ten)\n", removedShare, records);
        PrintMedians("RemoveTransactions", kRemoveBudgetMs * double(records) / 1e6, records, [](Shell& shell) {
            std::vector<uint32_t> ids;
            for (size_t i = 0; i < shell.all.size(); ++i)
                if (i % 10 < 3) ids.push_back(shell.all[i]->Id);
            return [&shell, ids = std::move(ids)] { shell.control.RemoveTransactions(ids); };
        });
    }
    if (runs("highlight")) HighlightingFigures(records);
    std::printf("load average at the end %s\n", bench::LoadAverageText().c_str());
    return 0;
}

// The sessions-grid host over synthetic transactions of the shared builder
// (the grid tests' small grid: eight columns read from the transaction).
// Steps with a budget run five times and print their median beside it with
// "pass" or "short" (bench/budget_steps.h); the machine's usable processors,
// the worker threads of the passes and the load average are printed first.
// Usage: bench_sessions_grid [transactions, 1,000,000] [worker threads, 0: all]
//                            [groups to run, comma-separated, all by default:
//                             filter,sort,selection,add,highlight,grouping,picker,memory,remove].
// Printed:
//   - the outbound grid's core (its real columns, all shown) over the
//     transactions: a two-word and a one-word filter, a one-value facet filter
//     on the type category (each a populate, budget 150 ms), sorting by every
//     column (budget 300 ms each), and the bytes per row beyond the
//     transactions (model, host and slot; target under 200);
//   - the outbound grid's core taking the same transactions with the add and
//     the update tails (chips, connection times), grouping off and on, in
//     transactions a second (target at least 50,000);
//   - the main window's reads and restores over the outbound grid's core:
//     the repopulate keeping 10,000 selected rows under a two-word filter
//     (budget 200 ms), the re-sort by Size keeping the selection and the top
//     row (budget 300 ms), all transactions in display order (target under
//     20 ms), the focus after a removal and the selection of 10,000 ids (each
//     target under 10 ms);
//   - the grouping switch (clear, re-add, populate) at 100,000 and 1,000,000
//     transactions, a fifth of them on HTTP/2 connections of ten.
//   - the value picker's CollectValues over 1,000,000 rows holding 100,000
//     distinct domains, each in two letter cases (target under 500 ms).
//   - highlighting on the outbound grid's core with the built-in rules and
//     one pattern rule on the response head: one call a row, then the pass
//     over every row (the rows searched on the worker threads) and its cost
//     per row (budget 1.5 us), the re-application to every row after the pattern cache was
//     cleared, and the add rate through AddTransactions with highlighting on
//     beside the same without rules (target at least 50,000 a second);
//   - AddTransactions into the small grid, its populate and its bytes per row
//     (entry, slot and id map, counted from the allocations against a bare
//     report model with as many records);
//   - 300,000 RemoveTransaction calls of the 1,000,000 rows inside one update
//     bracket, with the bracket's end (budget 300 ms).
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "../tests/grid_host/test_sessions_grid.h"
#include "grid/core/direction_sessions_grid.h"
#include "grid/core/grid_selection.h"
#include "grid/core/value_picker.h"
#include "rules/default_rules.h"
#include "rules/rules_store.h"
#include "budget_steps.h"
#include "live_bytes.h"
#include "platform/process_info.h"
#include "process_figures.h"
#include "synthetic_transactions.h"

using namespace velmora::ui;

namespace {

using Clock = std::chrono::steady_clock;

// Worker threads of the filter and sort passes (0: the usable processors).
int gWorkers = 0;

double SecondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Populates the model once and returns the seconds it took.
double TimedPopulate(ReportModel& model) {
    const auto start = Clock::now();
    model.Populate();
    return SecondsSince(start);
}

void OutboundGridFigures(const std::vector<velmora::session::HttpTransaction*>& pointers,
                         const velmora::session::CaptureTotals& totals, bool filters, bool sorts) {
    const long long before = bench::HeldBytes();
    DirectionSessionsGrid grid(1001, true);
    grid.CreateAllColumns();
    grid.Model().SetWorkerThreads(gWorkers);
    auto start = Clock::now();
    grid.AddTransactions(&pointers, nullptr, &totals);
    const double addSeconds = SecondsSince(start);
    ReportModel& model = grid.Model();
    const double firstPopulate = TimedPopulate(model);
    const size_t rows = grid.GetMappedRowCount();
    const long long bytes = bench::HeldBytes() - before;
    std::printf("outbound grid: %zu of %zu transactions taken in %.3f s, first populate %.3f s\n", rows,
                pointers.size(), addSeconds, firstPopulate);
    std::printf("outbound grid bytes per row beyond the transactions (model, host, slot): %.1f (target < 200)\n",
                double(bytes) / double(rows));
    // Every column shown, as the budgets count them.
    for (int i = 0; i < model.GetColumnCount(); ++i) model.GetColumn(i)->SetVisible(true);

    const auto rowCount = [&model] { return std::to_string(model.GetRowCount()) + " rows shown"; };
    if (filters) {
        for (const char* words : {"api json", "json"}) {
            const std::string name = std::string("text filter \"") + words + "\"";
            model.SetFilterText(words);
            bench::BudgetStep(name.c_str(), 150, {}, [&] { model.Populate(); }, rowCount);
        }
        model.SetFilterText("");
        const int category = grid.GetColumnByKind(ColumnKind::TypeCategory)->GetItemIndex();
        model.ColumnValueFilters[category] = "json";
        bench::BudgetStep("one-value facet filter (type category json)", 150, {}, [&] { model.Populate(); }, rowCount);
        model.ColumnValueFilters.clear();
    }
    for (int i = 0; sorts && i < model.GetColumnCount(); ++i) {
        const ReportColumn* column = model.GetColumn(i);
        const std::string name = "sort by " + (column->GetCaption().empty() ? std::string("state icon")
                                                                             : column->GetCaption());
        model.SetSortColumn(column->GetItemIndex(), true);
        bench::BudgetStep(name.c_str(), 300, {}, [&] { model.Populate(); });
    }
}

double Ms(Clock::time_point start) { return SecondsSince(start) * 1000.0; }

// What the main window reads and restores of the outbound grid while it
// streams: selection, repopulate, re-sort, all rows, focus after removal.
void SelectionFigures(const std::vector<velmora::session::HttpTransaction*>& pointers,
                      const velmora::session::CaptureTotals& totals) {
    DirectionSessionsGrid grid(1001, true);
    grid.CreateAllColumns();
    grid.Model().SetWorkerThreads(gWorkers);
    grid.AddTransactions(&pointers, nullptr, &totals);
    ReportModel& model = grid.Model();
    model.Populate();
    const int rows = model.GetRowCount();
    // 10,000 ids spread over the lower half of the rows: the focus after a
    // removal walks down to the first of them.
    std::vector<uint32_t> ids;
    for (int i = 0; i < 10000; ++i) {
        const int index = rows / 2 + static_cast<int>(int64_t(i) * (rows / 2) / 10000);
        ids.push_back(grid.GetRowEntry(model.GetRowRecord(index))->transactionId);
    }
    auto start = Clock::now();
    SelectTransactionRows(grid, ids);
    std::printf("SelectTransactions of %zu ids over %d rows: %.3f ms (target < 10 ms)\n", ids.size(), rows, Ms(start));

    uint32_t focus = 0;
    start = Clock::now();
    const bool found = FindFocusAfterRemoval(grid, focus);
    std::printf("GetFocusAfterRemoval with %zu selected rows: %.3f ms (target < 10 ms; %s)\n", model.GetSelectedCount(),
                Ms(start), found ? "a row found" : "none");

    std::vector<GridRowEntry> all;
    CollectAllEntries(grid, all);  // the charts call it every 250 ms: the vector is warm
    start = Clock::now();
    CollectAllEntries(grid, all);
    std::printf("GetAllTransactions: %zu entries in %.3f ms (target < 20 ms)\n", all.size(), Ms(start));

    model.SetTopRowIndex(rows / 2);
    model.SetSortColumn(grid.GetColumnByKind(ColumnKind::Size)->GetItemIndex(), false);
    const auto selectedCount = [&model] { return std::to_string(model.GetSelectedCount()) + " still selected"; };
    bench::BudgetStep("re-sort by Size keeping 10,000 selected rows and the top row", 300, {},
                      [&] { ResortKeepingSelection(model); }, selectedCount);

    model.SetFilterText("api json");
    bench::BudgetStep(
        "RepopulateKeepSelection, two-word filter, 10,000 selected", 200,
        [&] {
            model.SetFilterText("");
            model.Populate();
            SelectTransactionRows(grid, ids);
            model.SetFilterText("api json");
        },
        [&] { RepopulateKeepingSelection(grid, nullptr); },
        [&] { return std::to_string(model.GetRowCount()) + " rows, " + selectedCount(); });
}

// The outbound grid's add and update rates: every transaction added (with the
// add tail), then every one updated once (with the update tail: the chip and
// the connection times), grouping off and on.
void OutboundAddRates(const std::vector<velmora::session::HttpTransaction*>& pointers,
                      const velmora::session::CaptureTotals& totals) {
    for (int mode : {0, 1}) {
        DirectionSessionsGrid grid(1001, true);
        grid.CreateAllColumns();
        grid.ConnectionTreeMode = mode;
        auto start = Clock::now();
        for (velmora::session::HttpTransaction* transaction : pointers) grid.AddTransaction(transaction, &totals);
        const double addSeconds = SecondsSince(start);
        start = Clock::now();
        for (velmora::session::HttpTransaction* transaction : pointers) grid.UpdateTransaction(transaction, 0);
        const double updateSeconds = SecondsSince(start);
        // Counted by the rows taken (the inbound ones offered are skipped
        // within the same time).
        const double rows = double(grid.GetMappedRowCount());
        std::printf("outbound grid, grouping %s: %zu of %zu offered taken (%zu connection rows); add %.0f rows/s, "
                    "update %.0f rows/s, add and update %.0f rows/s (target >= 50,000)\n",
                    mode ? "on" : "off", grid.GetMappedRowCount(), pointers.size(), grid.GetConnectionRowCount(),
                    rows / addSeconds, rows / updateSeconds, rows / (addSeconds + updateSeconds));
    }
}

// Switches grouping on and off as the main window does: inside one update
// bracket the rows are cleared and every transaction added again, then the
// rows are populated.
void GroupingSwitchFigures(const std::vector<velmora::session::HttpTransaction*>& pointers,
                           const velmora::session::CaptureTotals& totals) {
    for (size_t count : {size_t{100000}, size_t{1000000}}) {
        if (count > pointers.size()) break;
        const std::vector<velmora::session::HttpTransaction*> list(pointers.begin(), pointers.begin() + count);
        gridhosttest::TestSessionsGrid grid(1001);
        grid.Model().SetWorkerThreads(0);
        grid.recordCalls = false;
        grid.AddTransactions(&list, nullptr, &totals);
        grid.Model().Populate();
        for (int mode : {1, 0}) {
            const auto start = Clock::now();
            grid.ConnectionTreeMode = mode;
            grid.Model().BeginUpdate();
            grid.ClearGrid();
            grid.AddTransactions(&list, nullptr, &totals);
            grid.Model().EndUpdate();
            grid.Model().Populate();
            std::printf("grouping switched %s over %zu transactions: %.3f s (%zu connection rows, %d rows)\n",
                        mode ? "on" : "off", count, SecondsSince(start), grid.GetConnectionRowCount(),
                        grid.Model().GetRowCount());
        }
    }
}

// A domain column whose cells are made from the record's key: 100,000
// distinct domains, the second 100,000 keys in capitals, some with a path
// after a ';' and blanks around.
class DomainCells : public CellSource {
public:
    CellClass GetCellClass(const ReportRecord&, int) const override { return CellClass::Text; }
    void GetCaption(const ReportRecord& record, int, std::string& out) const override {
        const auto key = reinterpret_cast<uintptr_t>(record.GetKey());
        char text[48];
        const unsigned domain = static_cast<unsigned>(key % 100000);
        const bool capitals = (key / 100000) % 2 == 1;
        const int length = std::snprintf(text, sizeof text, capitals ? " API%u.EXAMPLE.COM" : "api%u.example.com%s",
                                         domain, key % 7 == 0 ? "; x=1" : "");
        out.assign(text, static_cast<size_t>(length));
    }
};

void CollectValuesFigure(size_t count) {
    DomainCells cells;
    ReportModel model(&cells);
    model.AddColumn(0, "Domain", 100);
    for (size_t i = 0; i < count; ++i) model.AddRecord(reinterpret_cast<void*>(static_cast<uintptr_t>(i)));
    // The grid has placed its rows before a picker opens.
    model.Populate();
    model.ColumnValueFilters[0] = "api5.example.com";
    const auto start = Clock::now();
    const std::vector<PickerEntry> values = CollectValues(&model, 0);
    const double seconds = SecondsSince(start);
    std::printf("value picker CollectValues over %zu rows: %zu distinct values in %.3f s (target < 0.5 s)\n", count,
                values.size(), seconds);
}

// The built-in highlighting rules and one pattern rule on the response head.
std::vector<velmora::rules::HighlightRule> BenchHighlightRules() {
    velmora::rules::RulesStore store;
    velmora::rules::SeedDefaultRules(store);
    store.HighlightRules.push_back({.UseRegex = 1,
                                    .Column = static_cast<int32_t>(ColumnKind::Type),
                                    .Expression = static_cast<int32_t>(velmora::rules::HeaderSide::Response),
                                    .Val1 = "content-type:\\s*(image|font)/"});
    return store.HighlightRules;
}

void HighlightingFigures(const std::vector<velmora::session::HttpTransaction*>& pointers,
                         const velmora::session::CaptureTotals& totals) {
    const std::vector<velmora::rules::HighlightRule> rules = BenchHighlightRules();
    DirectionSessionsGrid grid(1001, true);
    grid.CreateAllColumns();
    grid.Model().SetWorkerThreads(gWorkers);
    for (velmora::session::HttpTransaction* transaction : pointers) grid.AddTransaction(transaction, &totals);
    const double rows = double(grid.GetMappedRowCount());
    // One call a row, as the streaming adds and updates highlight.
    auto start = Clock::now();
    for (velmora::session::HttpTransaction* transaction : pointers) {
        grid.ApplyHighlightRules(transaction, rules, ThemeId::Light);
    }
    std::printf("highlighting one row a call: %.2f us per row\n", SecondsSince(start) * 1e6 / rows);
    const auto applyAll = [&] { grid.ApplyHighlightRules(pointers, rules, ThemeId::Light); };
    const std::string name = "highlighting (" + std::to_string(rules.size()) + " rules, one a pattern), " +
                             std::to_string(static_cast<long>(rows)) + " rows";
    // The budget is 1.5 us a row.
    const bench::StepTimes times = bench::BudgetStep(name.c_str(), 1.5e-3 * rows, {}, applyAll);
    // What the rows were painted, summed over every row's cell styles.
    uint64_t painted = 0;
    for (int i = 0; i < grid.Model().GetRowCount(); ++i) {
        for (int c = 0; c < grid.Model().GetColumnCount(); ++c) {
            const int item = grid.Model().GetColumn(c)->GetItemIndex();
            const CellStyle style = grid.Model().GetCellStyle(*grid.Model().GetRowRecord(i), item);
            painted = painted * 1000003u + (uint64_t(item) << 40 | uint64_t(style.textColor) << 1 | style.bold);
        }
    }
    std::printf("    that is %.2f us per row (budget 1.5 us, cpu %.2f us); %zu style sets, paint sum %016llx\n",
                times.wallMs * 1e3 / rows, times.cpuMs * 1e3 / rows, grid.Model().GetStyleSetCount(),
                static_cast<unsigned long long>(painted));
    grid.ClearHighlightingCache();
    start = Clock::now();
    applyAll();
    std::printf("highlighting after the pattern cache was cleared: %.2f us per row\n", SecondsSince(start) * 1e6 / rows);

    // AddTransactions highlights through the process's store.
    std::vector<velmora::rules::HighlightRule>& stored = velmora::rules::RulesStore::Instance().HighlightRules;
    const std::vector<velmora::rules::HighlightRule> kept = stored;
    for (bool on : {false, true}) {
        stored = on ? rules : std::vector<velmora::rules::HighlightRule>{};
        DirectionSessionsGrid added(1001, true);
        added.CreateAllColumns();
        const auto start = Clock::now();
        added.AddTransactions(&pointers, nullptr, &totals);
        const double seconds = SecondsSince(start);
        std::printf("outbound grid AddTransactions, highlighting %s: %.0f rows/s (target >= 50,000)\n",
                    on ? "with the rules" : "without rules", double(added.GetMappedRowCount()) / seconds);
    }
    stored = kept;
}

}  // namespace

int main(int argc, char** argv) {
    const size_t count = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 1000000;
    gWorkers = argc > 2 ? std::atoi(argv[2]) : 0;
    const std::string groups = argc > 3 ? "," + std::string(argv[3]) + "," : std::string();
    const auto runs = [&groups](const char* group) {
        return groups.empty() || groups.find("," + std::string(group) + ",") != std::string::npos;
    };
    const size_t removals = count * 3 / 10;
    std::printf("sessions grid benchmark: %zu transactions, %d usable processors, passes on %d threads, load average "
                "%s\n",
                count, velmora::platform::UsableProcessorCount(),
                gWorkers > 0 ? gWorkers : velmora::platform::UsableProcessorCount(), bench::LoadAverageText().c_str());
    std::printf("processors this process gets now: %.2f\n",
                bench::MeasuredCores(velmora::platform::UsableProcessorCount()));

    auto start = Clock::now();
    const auto records = velmora::sim::MakeSyntheticTransactions(count);
    const auto pointers = velmora::sim::TransactionPointers(records);
    std::printf("built %zu synthetic transactions in %.2f s\n", records.size(), SecondsSince(start));
    velmora::session::CaptureTotals totals;
    totals.EarliestStart = 1000000;
    if (runs("filter") || runs("sort")) OutboundGridFigures(pointers, totals, runs("filter"), runs("sort"));
    if (runs("selection")) SelectionFigures(pointers, totals);
    // A fifth of the transactions on HTTP/2 connections, ten to a connection.
    for (size_t i = 0; i < pointers.size(); i += 5) {
        pointers[i]->ConnectionId = static_cast<uint32_t>(1 + i / 50);
        pointers[i]->ProtocolVersion = velmora::session::kProtocolHttp2;
    }
    if (runs("add")) OutboundAddRates(pointers, totals);
    if (runs("highlight")) HighlightingFigures(pointers, totals);
    if (runs("grouping")) GroupingSwitchFigures(pointers, totals);
    if (runs("picker")) CollectValuesFigure(count);

    if (runs("memory")) {
        // The model's own share: a bare model with as many records, read after
        // each add as the host's tails read theirs.
        long long modelBytes = 0;
        {
            const long long before = bench::HeldBytes();
            ReportModel bare;
            for (size_t i = 0; i < count; ++i) bare.GetIcon(*bare.AddRecord(nullptr), 0);
            bare.Populate();
            modelBytes = bench::HeldBytes() - before;
        }

        gridhosttest::TestSessionsGrid grid(1001);
        grid.Model().SetWorkerThreads(0);
        grid.recordCalls = false;
        const long long before = bench::HeldBytes();
        start = Clock::now();
        grid.AddTransactions(&pointers, nullptr, &totals);
        const double addSeconds = SecondsSince(start);
        const long long addedBytes = bench::HeldBytes() - before;
        start = Clock::now();
        grid.Model().Populate();
        const double populateSeconds = SecondsSince(start);
        const long long gridBytes = bench::HeldBytes() - before;
        std::printf("AddTransactions: %zu rows in %.3f s, %.0f transactions/s (target >= 50,000)\n", grid.GetMappedRowCount(),
                    addSeconds, count / addSeconds);
        std::printf("populate sorted by number: %.3f s (%.1f bytes per row added, %.1f after the populate)\n",
                    populateSeconds, double(addedBytes) / count, double(gridBytes) / count);
        std::printf("host bytes per row (entry, slot, id map): %.1f measured, %.1f counted from its containers; "
                    "whole grid %.1f, of which the model %.1f\n",
                    double(gridBytes - modelBytes) / count, double(grid.GetHostBytes()) / count, double(gridBytes) / count,
                    double(modelBytes) / count);

    }
    if (runs("remove")) {
        // Five removals, each from a grid of every transaction.
        std::unique_ptr<gridhosttest::TestSessionsGrid> removing;
        const std::string name = "RemoveTransaction x " + std::to_string(removals) + " of " + std::to_string(count) +
                                 " rows in one bracket";
        bench::BudgetStep(
            name.c_str(), 300,
            [&] {
                removing.reset();
                removing = std::make_unique<gridhosttest::TestSessionsGrid>(1001);
                removing->Model().SetWorkerThreads(0);
                removing->recordCalls = false;
                removing->AddTransactions(&pointers, nullptr, &totals);
                removing->Model().Populate();
            },
            [&] {
                removing->Model().BeginUpdate();
                for (size_t i = 0; i < removals; ++i) removing->RemoveTransaction(pointers[(i * 7919) % count]);
                removing->Model().EndUpdate();
            },
            [&] { return std::to_string(removing->GetMappedRowCount()) + " rows left"; });
        removing.reset();
    }
    std::printf("load average at the end %s\n", bench::LoadAverageText().c_str());
    std::printf("peak resident %ld kB, CPU %.2f s\n", bench::StatusKb("VmHWM"), bench::CpuSeconds());
    return 0;
}

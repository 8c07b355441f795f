// The structure grid's tree over synthetic transactions. Printed, each a
// median beside its budget with "pass" or "short":
//   - ShowDirection (clear, add, populate) over a full grid at 10,000 and
//     100,000 outbound transactions in three shapes: as many hosts; one host
//     with as many directories (arriving in shuffled order); 3,000 hosts with
//     paths one to six directories deep. Budget 500 ms, and growth from
//     10,000 to 100,000 at most 15 times. The rebuilds of 10,000 take a few
//     milliseconds: each shape's runs alternate in 21 rounds, five of 10,000
//     then one of 100,000 (each size after an untimed run of its own, as
//     when its runs follow each other). The load of a shared machine changes
//     from round to round more than within one, so the growth is the median
//     of the rounds' own ratios (the round's 100,000 over the median of its
//     10,000), printed with their quartiles;
//   - 100,000 UpdateTransaction calls on the third shape at 100,000 (budget
//     200 ms);
//   - RemoveTransaction of 10,000 leaves of it inside one update bracket,
//     with the bracket's end, as the main window removes (budget 200 ms).
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "budget_steps.h"
#include "process_figures.h"
#include "grid/core/structure_grid.h"
#include "session/http_transaction.h"

using namespace velmora::ui;
using velmora::session::HttpTransaction;

namespace {

constexpr double kRebuildBudgetMs = 500;
constexpr double kGrowthBudget = 15;

enum class Shape { ManyHosts, OneHostManyDirectories, DeepPaths };

const char* NameOf(Shape shape) {
    switch (shape) {
    case Shape::ManyHosts: return "as many hosts";
    case Shape::OneHostManyDirectories: return "one host, as many directories";
    case Shape::DeepPaths: return "3,000 hosts, paths 1-6 deep";
    }
    return "";
}

std::vector<std::unique_ptr<HttpTransaction>> MakeTransactions(Shape shape, size_t count) {
    std::mt19937 random(1234);
    std::vector<size_t> order(count);
    for (size_t i = 0; i < count; ++i) order[i] = i;
    std::shuffle(order.begin(), order.end(), random);
    std::vector<std::unique_ptr<HttpTransaction>> out;
    out.reserve(count);
    for (size_t i = 0; i < count; ++i) {
        auto t = std::make_unique<HttpTransaction>();
        t->Id = static_cast<uint32_t>(i + 1);
        t->IsClient = 1;
        t->Request.Header = "GET / HTTP/1.1\r\nHost: x\r\n\r\n";
        t->Response.ContentSizeRaw = random() % 50000;
        switch (shape) {
        case Shape::ManyHosts:
            t->ServerName = "host" + std::to_string(order[i]) + ".example";
            t->UrlPath = "/index.html";
            break;
        case Shape::OneHostManyDirectories:
            t->ServerName = "one.example";
            t->UrlPath = "/dir" + std::to_string(order[i]) + "/page.html";
            break;
        case Shape::DeepPaths: {
            t->ServerName = "h" + std::to_string(random() % 3000) + ".example";
            const int depth = 1 + static_cast<int>(random() % 6);
            std::string path;
            for (int d = 0; d < depth; ++d) path += "/d" + std::to_string(d) + "_" + std::to_string(random() % 8);
            t->UrlPath = path + "/item" + std::to_string(i);
            t->ExtraInfo = i % 3 == 0 ? "?page=" + std::to_string(i % 17) : "";
            break;
        }
        }
        out.push_back(std::move(t));
    }
    return out;
}

// Minor page faults of the process so far.
double PageFaults() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_minflt);
}

// A step's runs with the page faults each took.
struct FaultedRuns {
    bench::StepRuns times;
    std::vector<double> faults;

    void Run(const std::function<void()>& step) {
        const double before = PageFaults();
        times.Run(step);
        faults.push_back(PageFaults() - before);
    }
    std::string FaultsText() const {
        char text[48];
        std::snprintf(text, sizeof text, "%.0f page faults a run", bench::Percentile(faults, 0.5));
        return text;
    }
};

std::vector<HttpTransaction*> Pointers(const std::vector<std::unique_ptr<HttpTransaction>>& owned) {
    std::vector<HttpTransaction*> out;
    out.reserve(owned.size());
    for (const auto& t : owned) out.push_back(t.get());
    return out;
}

}  // namespace

// An argument 0, 1 or 2 runs only that shape's ShowDirection figures; a
// second, a count, only rebuilds of that many (for a profiler), a third as
// many times (41 by default).
int main(int argc, char** argv) {
    const int only = argc > 1 ? std::atoi(argv[1]) : -1;
    if (only >= 0 && argc > 2) {
        const auto owned = MakeTransactions(static_cast<Shape>(only), std::strtoul(argv[2], nullptr, 10));
        const std::vector<HttpTransaction*> transactions = Pointers(owned);
        StructureGrid grid;
        grid.CreateAllColumns();
        grid.ShowDirection(transactions, 1);
        const int count = argc > 3 ? std::max(1, std::atoi(argv[3])) : 41;
        FaultedRuns runs;
        for (int run = 0; run < count; ++run) runs.Run([&] { grid.ShowDirection(transactions, 1); });
        char name[96];
        std::snprintf(name, sizeof name, "%s, %zu transactions", NameOf(static_cast<Shape>(only)), owned.size());
        const double fastest = *std::min_element(runs.times.wall.begin(), runs.times.wall.end());
        char detail[64];
        std::snprintf(detail, sizeof detail, " nodes, fastest %.2f ms, ", fastest);
        bench::PrintStep(name, kRebuildBudgetMs, runs.times.Medians(),
                         std::to_string(grid.GetNodeCount()) + detail + runs.FaultsText());
        return 0;
    }
    std::printf("load %s; ShowDirection (clear, add, populate) over a full grid, nodes folded as they start:\n",
                bench::LoadAverageText().c_str());
    for (Shape shape : {Shape::ManyHosts, Shape::OneHostManyDirectories, Shape::DeepPaths}) {
        if (only >= 0 && static_cast<int>(shape) != only) continue;
        constexpr size_t kCounts[] = {10000, 100000};
        constexpr int kRunsOf[] = {5, 1};  // in each round: an odd count has a middle
        constexpr int kRounds = 21;
        std::vector<std::unique_ptr<HttpTransaction>> owned[2];
        std::vector<HttpTransaction*> transactions[2];
        StructureGrid grids[2];
        FaultedRuns runs[2];
        std::vector<double> growths;
        for (int size = 0; size < 2; ++size) {
            owned[size] = MakeTransactions(shape, kCounts[size]);
            transactions[size] = Pointers(owned[size]);
            grids[size].CreateAllColumns();
            // Once into the empty grid; each run rebuilds over the full one.
            grids[size].ShowDirection(transactions[size], 1);
        }
        for (int round = 0; round < kRounds; ++round) {
            for (int size = 0; size < 2; ++size) {
                const auto rebuild = [&] { grids[size].ShowDirection(transactions[size], 1); };
                rebuild();
                for (int run = 0; run < kRunsOf[size]; ++run) runs[size].Run(rebuild);
            }
            const std::vector<double>& small = runs[0].times.wall;
            const double smallMedian = bench::MedianOf({small.end() - kRunsOf[0], small.end()});
            growths.push_back(runs[1].times.wall.back() / smallMedian);
        }
        for (int size = 0; size < 2; ++size) {
            char name[96];
            std::snprintf(name, sizeof name, "%s, %zu transactions", NameOf(shape), kCounts[size]);
            bench::PrintStep(name, kRebuildBudgetMs, runs[size].times.Medians(),
                             std::to_string(grids[size].GetNodeCount()) + " nodes, " + runs[size].FaultsText());
        }
        const double growth = bench::MedianOf(growths);
        std::printf("  %-58s x%.1f (rounds' quartiles x%.1f-x%.1f), budget x%.0f: %s\n",
                    "  growth from 10,000 to 100,000", growth, bench::Percentile(growths, 0.25),
                    bench::Percentile(growths, 0.75), kGrowthBudget, growth <= kGrowthBudget ? "pass" : "short");
    }

    if (only >= 0) return 0;
    const auto owned = MakeTransactions(Shape::DeepPaths, 100000);
    const std::vector<HttpTransaction*> transactions = Pointers(owned);
    StructureGrid grid;
    grid.CreateAllColumns();
    grid.ShowDirection(transactions, 1);

    std::mt19937 random(99);
    std::vector<std::pair<HttpTransaction*, int32_t>> updates;
    updates.reserve(100000);
    for (size_t i = 0; i < 100000; ++i) {
        HttpTransaction* t = owned[random() % owned.size()].get();
        const auto grow = static_cast<int32_t>(random() % 4096);
        updates.emplace_back(t, grow);
    }
    bench::BudgetStep("100,000 UpdateTransaction calls", 200, {}, [&] {
        for (auto& [t, grow] : updates) {
            t->Response.ContentSizeRaw += static_cast<uint32_t>(grow);
            grid.UpdateTransaction(t, grow);
        }
    });

    std::vector<HttpTransaction*> removed = transactions;
    std::shuffle(removed.begin(), removed.end(), random);
    removed.resize(10000);
    bench::BudgetStep(
        "RemoveTransaction of 10,000 leaves in one update bracket", 200,
        [&] { grid.ShowDirection(transactions, 1); },
        [&] {
            grid.Model().BeginUpdate();
            for (HttpTransaction* t : removed) grid.RemoveTransaction(t);
            grid.Model().EndUpdate();
        },
        [&] { return std::to_string(grid.GetNodeCount()) + " nodes left"; });
    return 0;
}

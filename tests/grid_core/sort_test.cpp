#include <gtest/gtest.h>

#include <random>
#include <set>

#include "report_fixture.h"

namespace {

using namespace gridtest;

class SortFixture : public TestReport {
public:
    SortFixture() {
        model.AddColumn(0, "Name", 100);
        model.AddColumn(1, "Value", 60);
        model.AddColumn(2, "Text", 60);
    }
};

TEST(Sort, NumbersByValueTextByCaptionIgnoringCaseTiesInRecordOrder) {
    SortFixture report;
    report.Add({T("a"), N(10), T("beta")});
    report.Add({T("b"), N(9), T("Alpha")});
    report.Add({T("c"), N(10), T("alpha")});
    report.Add({T("d"), N(-1), T("BETA")});
    report.Add({T("e"), N(9), T("alpha2")});

    report.model.SetSortColumn(1, true);
    report.model.Populate();
    EXPECT_EQ(report.Rows(), (Captions{"d", "b", "e", "a", "c"}));
    report.model.SetSortColumn(1, false);
    report.model.Populate();
    EXPECT_EQ(report.Rows(), (Captions{"a", "c", "b", "e", "d"}));

    report.model.SetSortColumn(2, true);
    report.model.Populate();
    EXPECT_EQ(report.Rows(), (Captions{"b", "c", "e", "a", "d"}));
    report.model.SetSortColumn(2, false);
    report.model.Populate();
    EXPECT_EQ(report.Rows(), (Captions{"a", "d", "e", "b", "c"}));

    report.model.SetSortOrder({{2, true}, {1, false}});
    report.model.Populate();
    EXPECT_EQ(report.Rows(), (Captions{"c", "b", "e", "a", "d"}));

    // A sort entry naming no column is left out; no sort keeps record order.
    report.model.SetSortOrder({{42, true}});
    report.model.Populate();
    EXPECT_EQ(report.Rows(), (Captions{"a", "b", "c", "d", "e"}));
}

TEST(Sort, ChildrenSortWithinTheirLevel) {
    SortFixture report;
    ReportRecord* parent = report.Add({T("p"), N(2), T("")});
    report.Add({T("p-x"), N(3), T("")}, parent);
    report.Add({T("p-y"), N(1), T("")}, parent);
    report.Add({T("q"), N(1), T("")});
    report.model.SetExpanded(parent, true);
    report.model.SetSortColumn(1, true);
    report.model.Populate();
    EXPECT_EQ(report.Rows(), (Captions{"q", "p", "p-y", "p-x"}));
}

TEST(Sort, NumberCellsComeBeforeOtherCellsOfTheirColumn) {
    SortFixture report;
    report.Add({T("a"), N(10), T("")});
    report.Add({T("b"), T("9 items"), T("")});
    report.Add({T("c"), N(2), T("")});
    report.Add({T("d"), T("5"), T("")});
    report.model.SetSortColumn(1, true);
    report.model.Populate();
    // By caption alone "10" < "5" < "9 items", by value 2 < 10: one order for both.
    EXPECT_EQ(report.Rows(), (Captions{"c", "a", "d", "b"}));
    report.model.SetSortColumn(1, false);
    report.model.Populate();
    EXPECT_EQ(report.Rows(), (Captions{"b", "d", "a", "c"}));
}

// A custom cell whose comparison contradicts itself.
class ErraticCell : public StoredCell {
public:
    explicit ErraticCell(std::mt19937* random) : StoredCell("erratic"), random_(random) {}
    CellClass GetClass() const override { return CellClass::Custom; }
    std::optional<int> CompareWith(const StoredCell&) const override { return static_cast<int>((*random_)() % 3) - 1; }

private:
    std::mt19937* random_;
};

// A custom cell ordered by a value of its own.
class RankCell : public StoredCell {
public:
    explicit RankCell(int rank) : StoredCell("same caption"), rank_(rank) {}
    CellClass GetClass() const override { return CellClass::Custom; }
    std::optional<int> CompareWith(const StoredCell& other) const override {
        return rank_ - static_cast<const RankCell&>(other).rank_;
    }

private:
    int rank_;
};

TEST(Sort, CustomCellsCompareThemselvesAndAnErraticComparisonStaysSafe) {
    SortFixture report;
    for (int rank : {3, 1, 2}) {
        ReportRecord* record = report.Add({T("rank " + std::to_string(rank))});
        report.cells.SetCell(*record, 1, std::make_unique<RankCell>(rank));
    }
    report.model.SetSortColumn(1, true);
    report.model.Populate();
    EXPECT_EQ(report.Rows(), (Captions{"rank 1", "rank 2", "rank 3"}));

    SortFixture erratic;
    std::mt19937 random(7);
    for (int i = 0; i < 3000; ++i) {
        ReportRecord* record = erratic.Add({T(std::to_string(i))});
        erratic.cells.SetCell(*record, 1, std::make_unique<ErraticCell>(&random));
    }
    erratic.model.SetSortColumn(1, true);
    erratic.model.Populate();
    const Captions rows = erratic.Rows();
    EXPECT_EQ(rows.size(), 3000u);
    EXPECT_EQ(std::set<std::string>(rows.begin(), rows.end()).size(), 3000u);
}

TEST(Sort, WorkerThreadsGiveTheSequentialResult) {
    // Enough records for the pass to split over four threads.
    constexpr int kRecords = 70'000;
    auto build = [](SortFixture& report) {
        std::mt19937 random(42);
        for (int i = 0; i < kRecords; ++i) {
            const unsigned r = random();
            report.Add({T("n" + std::to_string(i)), N(r % 500), T((r & 1 ? "Host-" : "host-") + std::to_string(r % 977))});
        }
    };
    SortFixture sequential, parallel;
    build(sequential);
    build(parallel);
    sequential.model.SetWorkerThreads(1);
    parallel.model.SetWorkerThreads(4);
    for (auto* report : {&sequential, &parallel}) {
        report->model.SetSortOrder({{2, false}, {1, true}});
        report->model.Populate();
    }
    EXPECT_EQ(parallel.Rows(), sequential.Rows());
    for (auto* report : {&sequential, &parallel}) {
        report->model.SetFilterText("host-1");
        report->model.ColumnValueFilters[1] = "1\n2\n3";
        report->model.Populate();
    }
    EXPECT_GT(sequential.model.GetRowCount(), 100);
    EXPECT_LT(sequential.model.GetRowCount(), kRecords / 10);
    EXPECT_EQ(parallel.Rows(), sequential.Rows());
}

}  // namespace

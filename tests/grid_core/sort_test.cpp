/*
 * Checks that the report model orders rows as a plain stable sort would: numbers by value, texts
 * by caption ignoring case, number cells ahead of text cells, custom cells by their own
 * comparison, several sort columns in turn, ties in record order and children only among their
 * siblings. The small tests fill a SortFixture, set a sort column or order, call Populate and read
 * the captions Rows() lists; a new order shows only after Populate runs again. RandomSource feeds
 * tens of thousands of seeded records so the pass splits over four threads, and its Expected works
 * out the order with std::stable_sort to compare against one thread and against four.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <set>

#include "report_fixture.h"

namespace {

using namespace gridtest;

class SortFixture : public TestReport {
public:
    // Items 0, 1 and 2 become the Name, Value and Text columns; the tests pass these item numbers
    // to SetSortColumn and SetSortOrder.
    SortFixture() {
        model.AddColumn(0, "Name", 100);
        model.AddColumn(1, "Value", 60);
        model.AddColumn(2, "Text", 60);
    }
};

// Column 1 ascending: values 10, 9, 10, -1, 9 give d (-1), b and e (9), a and c (10), each tie in
// record order; descending flips the values but not the ties, giving a, c, b, e, d.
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

    // Column 2 folds case, so "Alpha" and "alpha" tie and keep record order (b before c) in both
    // directions, "alpha2" follows them and "beta" with "BETA" comes last.
    report.model.SetSortColumn(2, true);
    report.model.Populate();
    EXPECT_EQ(report.Rows(), (Captions{"b", "c", "e", "a", "d"}));
    report.model.SetSortColumn(2, false);
    report.model.Populate();
    EXPECT_EQ(report.Rows(), (Captions{"a", "d", "e", "b", "c"}));

    // b and c tie on "alpha"; the second column, value descending, puts c (10) before b (9).
    report.model.SetSortOrder({{2, true}, {1, false}});
    report.model.Populate();
    EXPECT_EQ(report.Rows(), (Captions{"c", "b", "e", "a", "d"}));

    // A sort entry naming no column is left out; no sort keeps record order.
    report.model.SetSortOrder({{42, true}});
    report.model.Populate();
    EXPECT_EQ(report.Rows(), (Captions{"a", "b", "c", "d", "e"}));
}

// Top-level rows sort among themselves, q (1) before p (2), and p's children follow p sorted among
// themselves, p-y (1) before p-x (3), rather than being merged with the top level by value.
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

// Ascending puts the number cells c (2) and a (10) first, then the text cells d ("5") and b ("9
// items") by caption; descending reverses the whole order, so the text cells come first.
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
    // Returns -1, 0 or 1 at random from the shared generator and ignores the other cell, so the
    // answers break antisymmetry and transitivity.
    std::optional<int> CompareWith(const StoredCell&) const override { return static_cast<int>((*random_)() % 3) - 1; }

private:
    std::mt19937* random_;
};

// A custom cell ordered by a value of its own.
class RankCell : public StoredCell {
public:
    // All RankCells share one caption, so only CompareWith can tell them apart.
    explicit RankCell(int rank) : StoredCell("same caption"), rank_(rank) {}
    CellClass GetClass() const override { return CellClass::Custom; }
    std::optional<int> CompareWith(const StoredCell& other) const override {
        // Every cell the test puts in column 1 is a RankCell, which this cast relies on; the
        // difference is negative, zero or positive as rank_ is below, equal to or above the
        // other's.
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
    // No order is expected from 3000 erratic cells, only that the sort finishes with each record
    // listed once, which the set of distinct captions checks.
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
            // One draw gives both the value (0 to 499) and a host name whose first letter's case
            // follows the low bit, so the text column holds many captions equal but for case whose
            // ties fall to column 1 and then record order.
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
        // A word filter and a value filter on column 1 listing 1, 2 and 3 one per line leave a
        // subset to sort, which the bounds below check is neither nearly empty nor nearly
        // everything.
        report->model.SetFilterText("host-1");
        report->model.ColumnValueFilters[1] = "1\n2\n3";
        report->model.Populate();
    }
    EXPECT_GT(sequential.model.GetRowCount(), 100);
    EXPECT_LT(sequential.model.GetRowCount(), kRecords / 10);
    EXPECT_EQ(parallel.Rows(), sequential.Rows());
}

}  // namespace

namespace {

// Cells drawn from a seeded generator: captions sharing long prefixes, in
// mixed letter case, some blank; a column mixing numbers and texts. With
// `distinctFrom` below `count`, the captions from that record on are nearly
// all different (host names under one long shared start).
class RandomSource : public CellSource {
public:
    // The fixed seed means two sources built with the same arguments hold the same records, and
    // Expected sees exactly what the model reads.
    explicit RandomSource(size_t count, size_t distinctFrom = SIZE_MAX) {
        std::mt19937 random(99);
        // The stems share long starts and two differ only in the case of one letter, so
        // comparisons must look far into the captions and fold case.
        const char* const stems[] = {"https://api.example.com/v1/items?id=", "https://api.example.com/v1/Items?id=",
                                     "https://cdn.example.com/", "https://", "http", ""};
        for (size_t i = 0; i < count; ++i) {
            std::string caption = stems[random() % 6];
            const size_t tail = random() % 4;
            const char alphabet[] = {'a', 'B', '9', '\0'};  // a zero byte against the padding
            for (size_t k = 0; k < tail; ++k) caption.push_back(alphabet[random() % 4]);
            // From distinctFrom on, the caption is rebuilt around a host number below 1,000,000
            // with an upper- or lower-case first letter, keeping only the first tail characters of
            // the stem-based caption.
            if (i >= distinctFrom) {
                const unsigned host = random() % 1'000'000;
                caption = std::string(host % 3 ? "https://h" : "https://H") + std::to_string(host) + ".site" +
                          std::to_string(host % 97) + ".test/" + caption.substr(0, tail);
            }
            captions_.push_back(caption);
            numbers_.push_back(static_cast<double>(random() % 7) - 3);
            mixedIsText_.push_back(random() % 5 == 0);
        }
    }
    CellClass GetCellClass(const ReportRecord& r, int item) const override {
        // Item 1 is always a number, item 2 a number unless the record's mixed cell is text, and
        // item 0 always text.
        if (item == 1 || (item == 2 && !mixedIsText_[Index(r)])) return CellClass::Number;
        return CellClass::Text;
    }
    void GetCaption(const ReportRecord& r, int item, std::string& out) const override {
        // Items other than 0 show the number through std::to_string, for example "-3.000000",
        // which is the caption the text cells of the mixed column sort by.
        out = item == 0 ? captions_[Index(r)] : std::to_string(numbers_[Index(r)]);
    }
    double GetNumber(const ReportRecord& r, int item) const override { return numbers_[Index(r)]; }
    bool AllowsConcurrentReads() const override { return true; }

    // The record key is the record's index cast to a pointer, as ExpectRowsOfEachOrder adds them,
    // so it turns straight back into an index.
    static size_t Index(const ReportRecord& r) { return reinterpret_cast<uintptr_t>(r.GetKey()); }

    // The order the model must give, worked out plainly.
    std::vector<size_t> Expected(const std::vector<SortColumn>& order) const {
        // Indices start in record order, so the stable sort keeps that order for records equal on
        // every sort column.
        std::vector<size_t> indices(captions_.size());
        for (size_t i = 0; i < indices.size(); ++i) indices[i] = i;
        // Rank 0 for number cells and 1 for text, mirroring GetCellClass; cells of different rank
        // compare by rank alone.
        auto rank = [&](size_t i, int item) { return item == 1 || (item == 2 && !mixedIsText_[i]) ? 0 : 1; };
        auto lower = [&](size_t i, int item) {
            std::string text = item == 0 ? captions_[i] : std::to_string(numbers_[i]);
            for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            return text;
        };
        std::vector<std::string> lowered;
        // Item 0 captions are folded once ahead of the sort since every comparison may need them;
        // other items are folded on demand.
        for (size_t i = 0; i < captions_.size(); ++i) lowered.push_back(lower(i, 0));
        std::stable_sort(indices.begin(), indices.end(), [&](size_t a, size_t b) {
            for (const SortColumn& column : order) {
                int c;
                if (rank(a, column.item) != rank(b, column.item)) {
                    // The rank is compared before the direction is applied at the end, so a
                    // descending column puts text cells ahead of numbers, as the model does.
                    c = rank(a, column.item) < rank(b, column.item) ? -1 : 1;
                } else if (rank(a, column.item) == 0) {
                    c = numbers_[a] < numbers_[b] ? -1 : numbers_[a] > numbers_[b] ? 1 : 0;
                } else {
                    std::string ta, tb;
                    const std::string& la = column.item == 0 ? lowered[a] : (ta = lower(a, column.item));
                    const std::string& lb = column.item == 0 ? lowered[b] : (tb = lower(b, column.item));
                    c = la < lb ? -1 : la > lb ? 1 : 0;
                }
                // The first column that tells the two apart decides; a tie on all of them returns
                // false and leaves the pair in index order.
                if (c != 0) return column.ascending ? c < 0 : c > 0;
            }
            return false;
        });
        return indices;
    }

private:
    std::vector<std::string> captions_;
    std::vector<double> numbers_;
    std::vector<bool> mixedIsText_;
};

// The rows a model over `source` with `workers` threads lists for each order,
// as the source's record indices; `trace` names the case in a failure.
void ExpectRowsOfEachOrder(RandomSource& source, size_t records, int workers,
                           const std::vector<std::vector<SortColumn>>& orders,
                           const std::vector<std::vector<size_t>>& expected, const std::string& trace) {
    // A fresh model each call, with keys 0 to records - 1 so that Index recovers each row's
    // record; every order reuses the same model and sorts again on Populate.
    ReportModel model(&source);
    model.SetWorkerThreads(workers);
    model.AddColumn(0, "Caption", 100);
    model.AddColumn(1, "Number", 100);
    model.AddColumn(2, "Mixed", 100);
    for (size_t i = 0; i < records; ++i) model.AddRecord(reinterpret_cast<void*>(static_cast<uintptr_t>(i)));
    for (size_t o = 0; o < orders.size(); ++o) {
        SCOPED_TRACE(::testing::Message() << trace << ", " << workers << " threads, order " << o);
        model.SetSortOrder(orders[o]);
        model.Populate();
        std::vector<size_t> rows;
        for (int i = 0; i < model.GetRowCount(); ++i) rows.push_back(RandomSource::Index(*model.GetRowRecord(i)));
        EXPECT_EQ(rows, expected[o]);
    }
}

// Seven orders cover each column in both directions and in combination; the expected orders are
// worked out once and checked on one thread and on four.
TEST(Sort, AgreesWithAPlainSortOnSharedPrefixesMixedCellsAndBothDirections) {
    constexpr size_t kRecords = 70'000;  // enough for four threads
    RandomSource source(kRecords);
    const std::vector<std::vector<SortColumn>> orders = {
        {{0, true}}, {{0, false}}, {{0, true}, {1, false}}, {{0, false}, {1, true}},
        {{2, true}}, {{2, false}, {0, true}}, {{1, true}, {0, false}},
    };
    std::vector<std::vector<size_t>> expected;
    for (const auto& order : orders) expected.push_back(source.Expected(order));
    for (const int workers : {1, 4}) ExpectRowsOfEachOrder(source, kRecords, workers, orders, expected, "shared prefixes");
}

TEST(Sort, AgreesWithAPlainSortWhereFewOrManyCaptionsDiffer) {
    // Few distinct captions in the first part and nearly all different ones
    // (sharing one long start) in the rest, on one or four threads: equal
    // captions in other letter cases stay equal, and a part with few
    // distinct captions orders as one with many.
    constexpr size_t kRecords = 100'000;  // a run of one start long enough for all threads
    const std::vector<std::vector<SortColumn>> orders = {
        {{0, false}}, {{0, true}, {1, false}}, {{1, true}, {0, false}}, {{2, false}, {0, true}}};
    // distinctFrom 0 makes every caption host-based, half makes two equal parts, and kRecords -
    // 1000 leaves only a short distinct tail.
    for (const size_t distinctFrom : {size_t{0}, kRecords / 2, kRecords - 1000}) {
        RandomSource source(kRecords, distinctFrom);
        std::vector<std::vector<size_t>> expected;
        for (const auto& order : orders) expected.push_back(source.Expected(order));
        for (const int workers : {1, 4}) {
            ExpectRowsOfEachOrder(source, kRecords, workers, orders, expected,
                                  "distinct from " + std::to_string(distinctFrom));
        }
    }
}

// Run under the thread sanitizer: one run of a shared start too large for one
// thread, split by all, and many smaller runs ordered side by side.
TEST(SortConcurrency, FourThreadsOrderLargeAndSmallRunsAsOneDoes) {
    // The first 20,000 records use the stems and the other 80,000 carry host names under one
    // shared start.
    constexpr size_t kRecords = 100'000;
    RandomSource source(kRecords, kRecords / 5);
    std::vector<std::vector<size_t>> results;
    for (const int workers : {1, 4}) {
        ReportModel model(&source);
        model.SetWorkerThreads(workers);
        model.AddColumn(0, "Caption", 100);
        model.AddColumn(1, "Number", 100);
        model.SetSortOrder({{0, false}, {1, true}});
        for (size_t i = 0; i < kRecords; ++i) model.AddRecord(reinterpret_cast<void*>(static_cast<uintptr_t>(i)));
        model.Populate();
        std::vector<size_t> rows;
        for (int i = 0; i < model.GetRowCount(); ++i) rows.push_back(RandomSource::Index(*model.GetRowRecord(i)));
        results.push_back(rows);
    }
    EXPECT_EQ(results[0].size(), kRecords);
    EXPECT_EQ(results[1], results[0]);
}

}  // namespace

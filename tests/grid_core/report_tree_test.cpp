/*
 * Checks ReportModel's tree handling through the TestReport fixture: which records get rows after
 * Populate under expansion, filter, sort, pins and visibility flags, and how removals, direct or
 * inside BeginUpdate/EndUpdate brackets, keep row lookups, selection, focus and the top row
 * consistent. TreeFixture builds the small three-level tree most tests start from, and AllRecords
 * walks GetChildren so a test can compare the records still held with the rows shown. The large
 * tests fill a bare model with records keyed by their number to check stable addresses, reuse of
 * removed records, return of bulk memory, and that four worker threads end where one thread does.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <functional>
#include <set>
#include <thread>
#include <utility>
#include <vector>

#include "platform/bulk_memory.h"
#include "report_fixture.h"

namespace {

using namespace gridtest;

// alpha (expanded)       beta (collapsed)     gamma
//   alpha-1                beta-1
//   alpha-2 (collapsed)
//     alpha-2x
class TreeFixture : public TestReport {
public:
    // Only alpha is expanded; alpha-2 and beta stay collapsed, so the Populate at the end yields
    // the five rows the first test lists, and records under collapsed parents get none.
    TreeFixture() {
        model.AddColumn(0, "Name", 100);
        model.SetTreeColumn(0);
        alpha = Add({T("alpha")});
        alpha1 = Add({T("alpha-1")}, alpha);
        alpha2 = Add({T("alpha-2")}, alpha);
        alpha2x = Add({T("alpha-2x")}, alpha2);
        beta = Add({T("beta")});
        beta1 = Add({T("beta-1")}, beta);
        gamma = Add({T("gamma")});
        // Expansion is set before Populate so the first row list already holds alpha's children.
        model.SetExpanded(alpha, true);
        model.Populate();
    }

    // Every record of the tree, depth first in record order.
    Captions AllRecords() const {
        // GetChildren ignores expansion, filter and rows, as the removal cases show, so only
        // removed records drop out of this list.
        Captions names;
        // std::function rather than auto because the lambda calls itself.
        std::function<void(const ReportRecord*)> walk = [&](const ReportRecord* parent) {
            for (const ReportRecord* child : model.GetChildren(parent)) {
                names.push_back(model.GetCaption(*child, 0));
                walk(child);
            }
        };
        walk(nullptr);
        return names;
    }

    ReportRecord *alpha, *alpha1, *alpha2, *alpha2x, *beta, *beta1, *gamma;
};

// alpha-2x has no row (-1) yet its depth is 2, top-level records being depth 0, and GetRecordTotal
// counts all seven records, not the five rows.
TEST(ReportTree, PopulateListsExpandedPartsInRecordOrder) {
    TreeFixture report;
    EXPECT_EQ(report.Rows(), (Captions{"alpha", "alpha-1", "alpha-2", "beta", "gamma"}));
    EXPECT_EQ(report.model.GetRowIndex(report.alpha2), 2);
    EXPECT_EQ(report.model.GetRowIndex(report.alpha2x), -1);
    EXPECT_EQ(report.alpha2x->GetDepth(), 2);
    EXPECT_EQ(report.model.GetRecordTotal(), 7u);
}

// One removal scenario: recordsAfter is matched against AllRecords right after the removal,
// rowsAfter only after the filter is cleared and rows are rebuilt, to show the removed record does
// not come back.
struct RemovalCase {
    const char* label;
    std::string filter;
    std::function<ReportRecord*(TreeFixture&)> target;
    Captions rowsAfter;  // with the filter cleared
    Captions recordsAfter;
};

// Each case runs twice, with RemoveRecord alone and inside a BeginUpdate/EndUpdate bracket, and
// both must leave the same state. Filter "alpha" leaves gamma without a row when it is removed;
// beta-1 has none because beta is collapsed; alpha takes alpha-1, alpha-2 and alpha-2x with it.
TEST(ReportTree, RemovalLeavesNoRowLookupSelectionOrFocus) {
    const RemovalCase cases[] = {
        {"hidden by the filter", "alpha", [](TreeFixture& r) { return r.gamma; },
         {"alpha", "alpha-1", "alpha-2", "beta"},
         {"alpha", "alpha-1", "alpha-2", "alpha-2x", "beta", "beta-1"}},
        {"inside a collapsed parent", "", [](TreeFixture& r) { return r.beta1; },
         {"alpha", "alpha-1", "alpha-2", "beta", "gamma"},
         {"alpha", "alpha-1", "alpha-2", "alpha-2x", "beta", "gamma"}},
        {"a parent with its subtree", "", [](TreeFixture& r) { return r.alpha; },
         {"beta", "gamma"},
         {"beta", "beta-1", "gamma"}},
    };
    for (const RemovalCase& c : cases) {
        for (const bool bracket : {false, true}) {
            SCOPED_TRACE(std::string(c.label) + (bracket ? " inside an update bracket" : ""));
            TreeFixture report;
            // Select and focus what can be, then apply the filter.
            report.model.SelectAll();
            report.model.SetFocusedRecord(report.model.GetRowRecord(0));
            report.model.SetFilterText(c.filter);
            report.model.Populate();
            ReportRecord* target = c.target(report);
            // Stored cells go with each removed record, so the drop in this count gives how many
            // records went: removing alpha drops 4, leaving 7 - 4 = 3 records.
            const size_t storedBefore = report.cells.GetStoredRecordCount();

            if (bracket) report.model.BeginUpdate();
            report.model.RemoveRecord(target);
            if (bracket) report.model.EndUpdate();

            const size_t removed = storedBefore - report.cells.GetStoredRecordCount();
            EXPECT_EQ(report.model.GetRecordTotal(), 7u - removed);
            EXPECT_EQ(report.AllRecords(), c.recordsAfter);
            for (ReportRecord* selected : report.model.GetSelectedRecords()) EXPECT_NE(selected, target);
            // The selected count the model keeps must agree with the listed selection after the
            // removal.
            EXPECT_EQ(report.model.GetSelectedCount(), report.model.GetSelectedRecords().size());
            EXPECT_NE(report.model.GetFocusedRecord(), target);
            // Clearing the filter and repopulating shows whether a removed record would regain a
            // row.
            report.model.SetFilterText("");
            report.model.Populate();
            EXPECT_EQ(report.Rows(), c.rowsAfter);
        }
    }
}

// Removes a grandchild, a child and then their parent in one bracket; the repeated removal of
// alpha must change nothing. Three stored records remain, beta, beta-1 and gamma, so the cells of
// every removed record went as well.
TEST(ReportTree, RemovingAChildThenItsParentInOneBracket) {
    TreeFixture report;
    report.model.BeginUpdate();
    report.model.RemoveRecord(report.alpha2x);
    report.model.RemoveRecord(report.alpha1);
    report.model.RemoveRecord(report.alpha);
    report.model.RemoveRecord(report.alpha);  // twice: nothing more
    report.model.EndUpdate();
    EXPECT_EQ(report.Rows(), (Captions{"beta", "gamma"}));
    EXPECT_EQ(report.AllRecords(), (Captions{"beta", "beta-1", "gamma"}));
    EXPECT_EQ(report.cells.GetStoredRecordCount(), 3u);
}

// Collapsing alpha takes away alpha-2x's row while IsShown stays true, so IsShown does not mean
// having a row. ExpandAncestors expands alpha and alpha-2, putting alpha-2x at row 3; CollapseAll
// and ExpandAll reach every parent, beta included.
TEST(ReportTree, RecordUnderCollapsedParentIsFoundAndShownByExpandingItsAncestors) {
    TreeFixture report;
    report.model.SetExpanded(report.alpha, false);
    ASSERT_EQ(report.Rows(), (Captions{"alpha", "beta", "gamma"}));
    EXPECT_TRUE(report.alpha2x->IsShown());
    EXPECT_EQ(report.model.GetRowIndex(report.alpha2x), -1);
    EXPECT_EQ(report.alpha2x->GetParent(), report.alpha2);

    report.model.ExpandAncestors(report.alpha2x);
    EXPECT_EQ(report.Rows(), (Captions{"alpha", "alpha-1", "alpha-2", "alpha-2x", "beta", "gamma"}));
    EXPECT_EQ(report.model.GetRowIndex(report.alpha2x), 3);

    report.model.CollapseAll();
    EXPECT_EQ(report.Rows(), (Captions{"alpha", "beta", "gamma"}));
    report.model.ExpandAll();
    EXPECT_EQ(report.Rows(), (Captions{"alpha", "alpha-1", "alpha-2", "alpha-2x", "beta", "beta-1", "gamma"}));
}

// With alpha-2 expanded, alpha-2x is row 3 and both focus and top row sit on it. Collapsing alpha
// takes alpha-2x's row away, so both move to alpha, row 0.
TEST(ReportTree, CollapseMovesFocusAndTopRowToTheCollapsedRecord) {
    TreeFixture report;
    report.model.SetExpanded(report.alpha2, true);  // alpha, alpha-1, alpha-2, alpha-2x, beta, gamma
    ASSERT_TRUE(report.model.SetFocusedRecord(report.alpha2x));
    report.model.SetTopRowIndex(3);
    report.model.SetExpanded(report.alpha, false);
    EXPECT_EQ(report.model.GetFocusedRecord(), report.alpha);
    EXPECT_EQ(report.model.GetTopRowIndex(), 0);
    EXPECT_EQ(report.Rows(), (Captions{"alpha", "beta", "gamma"}));

    // The top row is then put on gamma, row 2; after alpha is expanded it still points at gamma at
    // its new index, so the top row follows its record rather than keeping its number.
    report.model.SetTopRowIndex(2);  // gamma
    report.model.SetExpanded(report.alpha, true);
    EXPECT_EQ(report.model.GetRowRecord(report.model.GetTopRowIndex()), report.gamma);
}

// SetSortColumn(0, false) sorts descending within each level, as the rows show: gamma, beta,
// alpha, then alpha's children alpha-2 before alpha-1. Pinned records are not among the rows and
// are read back through GetPinnedRecords.
TEST(ReportTree, PinnedRecordsStayFirstAndLastThroughFilterAndSort) {
    TreeFixture report;
    ReportRecord* head = report.AddPinned({T("zz-head")}, RecordPin::Header);
    ReportRecord* foot = report.AddPinned({T("aa-foot")}, RecordPin::Footer);
    report.model.SetSortColumn(0, false);
    report.model.SetFilterText("a");
    report.model.Populate();
    EXPECT_EQ(report.Rows(), (Captions{"gamma", "beta", "alpha", "alpha-2", "alpha-1"}));
    EXPECT_EQ(report.model.GetPinnedRecords(RecordPin::Header), std::vector<ReportRecord*>{head});
    EXPECT_EQ(report.model.GetPinnedRecords(RecordPin::Footer), std::vector<ReportRecord*>{foot});

    // A filter matching nothing leaves zero rows even though the pinned records remain.
    report.model.SetFilterText("nothing matches");
    report.model.Populate();
    EXPECT_EQ(report.model.GetRowCount(), 0);
    report.model.SetFilterText("");
    report.model.Populate();
    // The selection lists the header first, every other record in sorted order with collapsed
    // descendants at their place, and the footer last.
    report.model.SelectAll();
    report.model.SetSelected(foot, true);
    report.model.SetSelected(head, true);
    EXPECT_EQ(report.Selected(), (Captions{"zz-head", "gamma", "beta", "beta-1", "alpha", "alpha-2", "alpha-2x",
                                           "alpha-1", "aa-foot"}));
    EXPECT_TRUE(report.model.SetFocusedRecord(foot));

    // Removing the focused footer leaves no focus rather than moving it to another row.
    report.model.RemoveRecord(foot);
    EXPECT_TRUE(report.model.GetPinnedRecords(RecordPin::Footer).empty());
    EXPECT_EQ(report.model.GetFocusedRecord(), nullptr);
    EXPECT_EQ(report.model.AddRecord(nullptr, head), nullptr);  // pinned records have no children
}

// switchedOff holds captions whose records are set not visible before filtering.
struct VisibilityCase {
    const char* label;
    std::string filter;
    bool parentVisible;
    std::vector<std::string> switchedOff;
    Captions rows;
};

// folder is expanded with children match-x and other, beside match-top. Without parent-visible
// mode a child is tested only when its parent passes: "match" fails folder so match-x goes, while
// "o" passes folder and other but not match-x. Parent-visible mode keeps folder for its matching
// child, but a switched-off record hides its subtree and counts as no match.
TEST(ReportTree, ParentVisibleModeAndVisibleFlag) {
    const VisibilityCase cases[] = {
        {"a failing parent hides its matching child", "match", false, {}, {"match-top"}},
        {"children of a passing parent are each tested", "o", false, {}, {"folder", "other", "match-top"}},
        {"parent-visible mode keeps the parent of a match", "match", true, {}, {"folder", "match-x", "match-top"}},
        {"a switched-off parent hides its matching children", "match", true, {"folder"}, {"match-top"}},
        {"switched off without a filter", "", false, {"other"}, {"folder", "match-x", "match-top"}},
        {"a switched-off child makes no parent visible", "match", true, {"match-x"}, {"match-top"}},
    };
    for (const VisibilityCase& c : cases) {
        SCOPED_TRACE(c.label);
        TestReport report;
        report.model.AddColumn(0, "Name", 100);
        ReportRecord* folder = report.Add({T("folder")});
        report.Add({T("match-x")}, folder);
        report.Add({T("other")}, folder);
        report.Add({T("match-top")});
        report.model.SetExpanded(folder, true);
        // Walks the whole tree through GetChildren, so records are switched off whether or not
        // they have rows.
        std::function<void(ReportRecord*)> switchOff = [&](ReportRecord* parent) {
            for (ReportRecord* child : report.model.GetChildren(parent)) {
                const std::string name = report.model.GetCaption(*child, 0);
                if (std::find(c.switchedOff.begin(), c.switchedOff.end(), name) != c.switchedOff.end()) {
                    report.model.SetRecordVisible(child, false);
                }
                switchOff(child);
            }
        };
        switchOff(nullptr);
        report.model.SetParentVisibleMode(c.parentVisible);
        report.model.SetFilterText(c.filter);
        report.model.Populate();
        EXPECT_EQ(report.Rows(), c.rows);
    }
}

// Ascending sort, alpha-2 expanded. Records added after a Populate get rows without re-sorting:
// aardvark goes after gamma and alpha-0 after alpha-2x, the last row under alpha, while beta-0
// waits because beta is collapsed.
TEST(ReportTree, RecordsAddedBetweenPopulatesGetRowsAtTheEndOfTheirLevel) {
    TreeFixture report;
    report.model.SetSortColumn(0, true);
    report.model.SetExpanded(report.alpha2, true);
    report.model.Populate();
    ASSERT_EQ(report.Rows(), (Captions{"alpha", "alpha-1", "alpha-2", "alpha-2x", "beta", "gamma"}));

    report.Add({T("aardvark")});
    report.Add({T("alpha-0")}, report.alpha);
    report.Add({T("beta-0")}, report.beta);  // collapsed parent: no row yet
    EXPECT_EQ(report.Rows(),
              (Captions{"alpha", "alpha-1", "alpha-2", "alpha-2x", "alpha-0", "beta", "gamma", "aardvark"}));

    // With a filter active, a new record must pass it to get its row.
    report.model.SetFilterText("a");
    report.model.Populate();
    // delta contains "a" and gets a row at the end of the top level; echo fails the filter and
    // gets none.
    ReportRecord* delta = report.Add({T("delta")});
    ReportRecord* echo = report.Add({T("echo")});
    EXPECT_GE(report.model.GetRowIndex(delta), 0);
    EXPECT_EQ(report.model.GetRowIndex(echo), -1);
    EXPECT_EQ(report.Rows().back(), "delta");

    // A full Populate re-sorts everything ascending, and expanding beta brings in beta-0 and
    // beta-1.
    report.model.SetFilterText("");
    report.model.Populate();
    report.model.SetExpanded(report.beta, true);
    EXPECT_EQ(report.Rows(), (Captions{"aardvark", "alpha", "alpha-0", "alpha-1", "alpha-2", "alpha-2x", "beta",
                                       "beta-0", "beta-1", "delta", "echo", "gamma"}));
}

// A child added under an expanded new parent gets its row right after that parent, ahead of
// alpha-3 added later. InsertRecord with a null parent at index 0 puts a top-level record first,
// making four with alpha, beta and gamma.
TEST(ReportTree, NewChildOfANewParentFollowsIt) {
    TreeFixture report;
    ReportRecord* parent = report.Add({T("new")}, report.alpha);
    report.model.SetExpanded(parent, true);
    report.Add({T("new-child")}, parent);
    report.Add({T("alpha-3")}, report.alpha);
    EXPECT_EQ(report.Rows(), (Captions{"alpha", "alpha-1", "alpha-2", "new", "new-child", "alpha-3", "beta", "gamma"}));
    report.model.InsertRecord(nullptr, nullptr, 0);
    EXPECT_EQ(report.model.GetChild(nullptr, 0)->GetParent(), nullptr);
    EXPECT_EQ(report.model.GetChildCount(nullptr), 4u);
}

// Past the first small record block and several large ones, and past the
// length from which the top-level list grows in large steps: records keep
// their addresses and places, removed ones are made again for new records,
// and dropping every record leaves a model that takes new ones.
TEST(ReportTree, ManyRecordsKeepTheirAddressesAndRemovedOnesAreMadeAgain) {
    constexpr uintptr_t kRecords = 300'000;
    ReportModel model;
    // Keys are the loop counter cast to a pointer, so a record's key tells which one it is.
    const auto key = [](uintptr_t i) { return reinterpret_cast<void*>(i); };
    std::vector<ReportRecord*> added;
    for (uintptr_t i = 0; i < kRecords; ++i) added.push_back(model.AddRecord(key(i)));
    // Inserting at place 5 shifts each later record one place on, so record i sits at place i for
    // i < 5 and at i + 1 after.
    model.InsertRecord(key(kRecords), nullptr, 5);
    ASSERT_EQ(model.GetChildCount(nullptr), kRecords + 1);
    EXPECT_EQ(model.GetChild(nullptr, 5)->GetKey(), key(kRecords));
    // Each record must still be the same pointer at its place, with its own key, after the list
    // has grown.
    for (uintptr_t i = 0; i < kRecords; ++i) {
        const size_t place = i < 5 ? i : i + 1;
        ASSERT_EQ(model.GetChild(nullptr, place), added[i]) << i;
        ASSERT_EQ(added[i]->GetKey(), key(i)) << i;
    }
    model.Populate();
    ASSERT_EQ(model.GetRowCount(), static_cast<int>(kRecords + 1));
    // The last of the 300,000 records is row 300,000, one past its index because of the record
    // inserted at row 5.
    EXPECT_EQ(model.GetRowIndex(added[kRecords - 1]), static_cast<int>(kRecords));

    // Removals in one bracket, the top row on a removed row: the rows close
    // up in order and the top row moves to the next surviving one.
    model.SetTopRowIndex(model.GetRowIndex(added[150'000]));
    std::set<const ReportRecord*> removed;
    model.BeginUpdate();
    // Every third record from 0 goes: 100,000 of them, leaving 300,001 - 100,000 = 200,001.
    for (uintptr_t i = 0; i < kRecords; i += 3) {
        model.RemoveRecord(added[i]);
        removed.insert(added[i]);
    }
    model.EndUpdate();
    const size_t left = kRecords + 1 - removed.size();
    EXPECT_EQ(model.GetRecordTotal(), left);
    ASSERT_EQ(model.GetRowCount(), static_cast<int>(left));
    // With no filter or sort the rows are the top-level children in order, and GetRowIndex must
    // invert GetRowRecord for each.
    for (int row = 0; row < model.GetRowCount(); ++row) {
        ASSERT_EQ(model.GetRowRecord(row), model.GetChild(nullptr, static_cast<size_t>(row))) << row;
        ASSERT_EQ(model.GetRowIndex(model.GetRowRecord(row)), row) << row;
    }
    EXPECT_EQ(model.GetRowRecord(model.GetTopRowIndex()), added[150'001]);
    // Each of the next 100,000 records must be one of the removed addresses, appended after the
    // 200,001 left.
    for (uintptr_t i = 0; i < removed.size(); ++i) {
        const ReportRecord* record = model.AddRecord(key(kRecords + 1 + i));
        ASSERT_EQ(removed.count(record), 1u) << i;
        ASSERT_EQ(model.GetChild(nullptr, left + i), record) << i;
    }
    EXPECT_NE(removed.count(model.AddRecord(key(0))), 1u);  // every removed one is taken: a new record
    model.Populate();
    // 200,001 left, 100,000 reused and one new record make 300,002 rows.
    EXPECT_EQ(model.GetRowCount(), static_cast<int>(kRecords + 2));

    // After RemoveAllRecords the model must still take new records and show them in order.
    model.RemoveAllRecords();
    for (uintptr_t i = 0; i < 5000; ++i) model.AddRecord(key(i));
    model.Populate();
    EXPECT_EQ(model.GetRowCount(), 5000);
    EXPECT_EQ(model.GetRowRecord(4999)->GetKey(), key(4999));
}

// Records past the first block live in huge pages, taken ready from a
// worker when one waits: each goes back the way it came, so with the model
// all of its mapped bulk memory goes.
TEST(ReportTree, RecordBlocksAreGivenBackWithTheModel) {
    using namespace velmora::platform;
    constexpr uintptr_t kRecords = 200'000;
    // One page made ready and handed back waits for the model's first block.
    void* page = nullptr;
    for (int tries = 0; page == nullptr && tries < 500; ++tries) {
        page = TakeReadyHugePage();
        if (page == nullptr) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_NE(page, nullptr);
    GiveBackReadyHugePage(page);
    // The model must bring mapped bulk bytes back to this baseline once it is destroyed.
    const size_t before = MappedBulkBytes();
    {
        ReportModel model;
        for (uintptr_t i = 0; i < kRecords; ++i) model.AddRecord(reinterpret_cast<void*>(i));
        model.Populate();
        ASSERT_EQ(model.GetRowCount(), static_cast<int>(kRecords));
        // While the model lives at least one huge page more is mapped.
        EXPECT_GE(MappedBulkBytes() - before, kHugePageBytes);
    }
    // Leaving the scope destroys the model.
    EXPECT_EQ(MappedBulkBytes(), before);
}

// Run under the thread sanitizer as well. Removals in one bracket, closed up
// on four threads (long lists and rows in chunks, removed leaves freed in
// chunks), leave what one thread leaves: the same rows, row numbers, top
// row and lists of children, and the freed records are made again in the
// same order. Where every removed record is a leaf that order is the exact
// reverse of the removals, and the rows are the records left, in order.
TEST(RemovalConcurrency, FourThreadsCloseUpRemovalsAsOneThreadDoes) {
    // These records are added after BeginUpdate, so they have no rows until EndUpdate.
    constexpr uintptr_t kPending = 3'000;   // added inside the bracket, no rows yet
    constexpr uintptr_t kParentEvery = 500;  // in the tree: three children each, expanded
    struct Case {
        const char* name;
        uintptr_t top;  // top-level records on first populate: 400,000 are closed up in chunks
        bool tree;
        bool removedHaveNoRows;  // remove only records switched off before the populate
    };
    const Case cases[] = {
        {"leaves with rows, pending ones among them", 400'000, false, false},
        {"children, and parents with their subtrees, on the caller's thread", 80'000, true, false},
        {"only records without rows, on the caller's thread", 80'000, false, true},
    };
    // What one run leaves; the two runs of a case are compared field by field.
    struct Outcome {
        std::vector<long> rows, topLevel, children, madeAgain, removed;
        int topRow = 0;
        size_t total = 0, selected = 0;
    };
    // Builds and edits the model the same way for any thread count, so only the thread count
    // differs between the runs compared.
    const auto run = [&](const Case& c, int threads) {
        ReportModel model;
        model.SetWorkerThreads(threads);
        // A record's key is its number.
        std::vector<ReportRecord*> records;
        // The key is the record's index in records, so number recovers that index while the record
        // still holds its key.
        const auto add = [&](ReportRecord* parent) {
            ReportRecord* r = model.AddRecord(reinterpret_cast<void*>(records.size()), parent);
            records.push_back(r);
            return r;
        };
        const auto number = [](const ReportRecord* r) {
            return static_cast<long>(reinterpret_cast<uintptr_t>(r->GetKey()));
        };
        std::vector<ReportRecord*> parents;
        // In the tree case every 500th top-level record gets three expanded children, numbered
        // right after it; in the no-rows case every even top-level record is switched off.
        for (uintptr_t i = 0; i < c.top; ++i) {
            ReportRecord* r = add(nullptr);
            if (c.removedHaveNoRows && i % 2 == 0) model.SetRecordVisible(r, false);
            if (!c.tree || i % kParentEvery != 0) continue;
            for (int child = 0; child < 3; ++child) add(r);
            model.SetExpanded(r, true);
            parents.push_back(r);
        }
        model.Populate();
        // Every seventh record is selected, children included, so the selected count shows whether
        // removed records leave the selection.
        for (size_t i = 0; i < records.size(); i += 7) model.SetSelected(records[i], true);
        // Record 30,000 is a multiple of 3 and removed in the first case, so the top row must move
        // to 30,001; in the no-rows case 30,000 is even and has no row, so 30,001 is used.
        model.SetTopRowIndex(model.GetRowIndex(records[c.removedHaveNoRows ? 30'001 : 30'000]));

        Outcome out;
        // Only a record's first removal is listed, so out.removed holds each once, in removal
        // order; records removed along with a parent are not listed.
        const auto remove = [&](ReportRecord* r) {
            if (!r->IsRemoved()) out.removed.push_back(number(r));
            model.RemoveRecord(r);
        };
        model.BeginUpdate();
        for (uintptr_t i = 0; i < kPending; ++i) add(nullptr);
        // Each parent loses its first child before any parent is removed.
        for (ReportRecord* parent : parents) remove(model.GetChild(parent, 0));
        for (size_t i = 0; i < records.size(); ++i) {
            // Pending records count too when their index is a multiple of 3, except in the no-rows
            // case, which takes only switched-off records among the first top ones; this loop
            // removes top-level records only.
            const bool goes = c.removedHaveNoRows ? i < c.top && !records[i]->IsVisible() : i % 3 == 0;
            if (goes && records[i]->GetParent() == nullptr) remove(records[i]);
        }
        // Freed records lose their keys: found again by address.
        std::vector<std::pair<const ReportRecord*, long>> byAddress;
        for (const ReportRecord* r : records) byAddress.emplace_back(r, number(r));
        std::sort(byAddress.begin(), byAddress.end());
        model.EndUpdate();

        size_t misnumbered = 0;
        // Row numbers must agree with positions after the threads close up the rows.
        for (int row = 0; row < model.GetRowCount(); ++row) {
            out.rows.push_back(number(model.GetRowRecord(row)));
            misnumbered += model.GetRowIndex(model.GetRowRecord(row)) != row;
        }
        EXPECT_EQ(misnumbered, 0u);
        out.topRow = model.GetTopRowIndex();
        for (ReportRecord* r : model.GetChildren(nullptr)) {
            out.topLevel.push_back(number(r));
            for (ReportRecord* child : model.GetChildren(r)) out.children.push_back(number(child));
        }
        out.total = model.GetRecordTotal();
        out.selected = model.GetSelectedCount();
        EXPECT_EQ(model.GetSelectedRecords().size(), out.selected);
        // One more than were freed: the last is a new record.
        for (size_t i = 0; i <= out.removed.size() + parents.size(); ++i) {
            const ReportRecord* made = model.AddRecord(nullptr);
            // Pairing with -1 gives the smallest pair for that address, numbers never being
            // negative, so lower_bound lands on the address if it was one of ours.
            const auto it = std::lower_bound(byAddress.begin(), byAddress.end(), std::make_pair(made, -1L));
            out.madeAgain.push_back(it != byAddress.end() && it->first == made ? it->second : -1);
        }
        while (!out.madeAgain.empty() && out.madeAgain.back() == -1) out.madeAgain.pop_back();
        return out;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Outcome one = run(c, 1);
        const Outcome four = run(c, 4);
        EXPECT_EQ(four.rows, one.rows);
        EXPECT_EQ(four.topRow, one.topRow);
        EXPECT_EQ(four.topLevel, one.topLevel);
        EXPECT_EQ(four.children, one.children);
        EXPECT_EQ(four.total, one.total);
        EXPECT_EQ(four.selected, one.selected);
        EXPECT_EQ(four.madeAgain, one.madeAgain);
        // In the tree case parents take their subtrees and numbers differ from top-level places,
        // so only the comparison with one thread applies.
        if (c.tree) continue;
        std::vector<long> left;
        const std::set<long> removed(one.removed.begin(), one.removed.end());
        // Without children a record's number is its top-level place, so the records left are 0 to
        // top + kPending - 1 minus the removed ones, and pending records must have rows after
        // EndUpdate.
        for (long i = 0; i < static_cast<long>(c.top + kPending); ++i) {
            if (!removed.count(i)) left.push_back(i);
        }
        EXPECT_EQ(four.topLevel, left);
        EXPECT_EQ(four.rows, left);
        EXPECT_EQ(four.rows[static_cast<size_t>(four.topRow)], 30'001);  // the first kept row at or below the top
        EXPECT_EQ(four.total, left.size());
        EXPECT_EQ(four.madeAgain, std::vector<long>(one.removed.rbegin(), one.removed.rend()));
    }
}

}  // namespace

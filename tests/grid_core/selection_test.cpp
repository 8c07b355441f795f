/*
 * Checks ReportModel's selection on FlatFixture, ten top-level records r0 to r9 whose second
 * column holds their number, so sorting on column 1 orders them numerically. The tests show that
 * SelectRows replaces the selection, that the selection is listed in display order with collapsed
 * descendants at their place, that records leaving the tree by filter, removal or RemoveAllRecords
 * leave the selection and focus, and that focus and top row follow their records through Populate.
 * The last test repeats the filter and removal checks with four worker threads over 70,000
 * records.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <vector>

#include "report_fixture.h"

namespace {

using namespace gridtest;

// Ten top-level records r0 .. r9 with their number in a second column.
class FlatFixture : public TestReport {
public:
    // After the Populate row i holds record ri, which tests rely on when they set the top row by
    // index.
    FlatFixture() {
        model.AddColumn(0, "Name", 100);
        model.AddColumn(1, "Number", 60);
        for (int i = 0; i < 10; ++i) records.push_back(Add({T("r" + std::to_string(i)), N(i)}));
        model.Populate();
    }
    std::vector<ReportRecord*> records;
};

// SelectRows replaces rather than adds, so only r4 remains; an empty list does not clear the
// selection.
TEST(Selection, SelectRowsReplacesTheSelectionAndAnEmptyListChangesNothing) {
    FlatFixture report;
    report.model.SelectRows({report.records[1], report.records[2]});
    report.model.SelectRows({report.records[4]});
    EXPECT_EQ(report.Selected(), Captions{"r4"});
    report.model.SelectRows({});
    EXPECT_EQ(report.Selected(), Captions{"r4"});

    // Records without a place in the tree are not selected.
    report.model.SetFilterText("r5");
    report.model.Populate();
    EXPECT_EQ(report.model.GetSelectedCount(), 0u);  // r4 left the tree
    // r3 is filtered out and nullptr is passed over, so only r5 gets selected.
    report.model.SelectRows({report.records[3], report.records[5], nullptr});
    EXPECT_EQ(report.Selected(), Captions{"r5"});
}

// Sorting column 1 descending orders the rows r9 down to r0, so the selection reads r5, r3, r1
// whatever order it was given in.
TEST(Selection, EnumeratedInDisplayOrder) {
    FlatFixture report;
    report.model.SetSortColumn(1, false);
    report.model.Populate();
    report.model.SelectRows({report.records[1], report.records[5], report.records[3]});
    EXPECT_EQ(report.Selected(), (Captions{"r5", "r3", "r1"}));
}

// Focus adds nothing to the selection; a filter drops a selected record and the focus together
// when their record loses its row.
TEST(Selection, TheFocusedRecordWithOrWithoutOthers) {
    struct Case {
        std::vector<int> selected;
        int focused;  // -1: none
        const char* filter;
        Captions expected;
    } const cases[] = {
        {{4}, 4, "", {"r4"}},
        {{4}, 6, "", {"r4"}},                // the focus elsewhere
        {{6, 4}, 6, "", {"r4", "r6"}},       // the focus among several, in display order
        {{4}, -1, "", {"r4"}},
        {{4, 6}, 6, "r4", {"r4"}},           // the focused one left the tree with its selection
        {{6, 4}, 4, "r6", {"r6"}},
    };
    for (const Case& c : cases) {
        FlatFixture report;
        std::vector<ReportRecord*> records;
        for (int i : c.selected) records.push_back(report.records[i]);
        report.model.SelectRows(records);
        // SetFocusedRecord returns false for a record without a row, as the top-row test shows.
        if (c.focused >= 0) {
            ASSERT_TRUE(report.model.SetFocusedRecord(report.records[c.focused]));
        }
        report.model.SetFilterText(c.filter);
        report.model.Populate();
        EXPECT_EQ(report.Selected(), c.expected) << c.selected.size() << " selected, focus " << c.focused;
        EXPECT_EQ(report.model.GetSelectedCount(), c.expected.size());
    }
}

// Child and grandchild stay under a collapsed r2, so there are still 10 rows, yet SelectAll takes
// all 12 records and lists them right after r2.
TEST(Selection, SelectAllTakesCollapsedChildrenAtTheirPlace) {
    FlatFixture report;
    ReportRecord* child = report.Add({T("r2-child"), N(0)}, report.records[2]);
    report.Add({T("r2-grandchild"), N(0)}, child);
    report.model.Populate();
    ASSERT_EQ(report.model.GetRowCount(), 10);
    report.model.SelectAll();
    EXPECT_EQ(report.model.GetSelectedCount(), 12u);
    EXPECT_EQ(report.Selected(), (Captions{"r0", "r1", "r2", "r2-child", "r2-grandchild", "r3", "r4", "r5", "r6",
                                           "r7", "r8", "r9"}));
    report.model.ClearSelection();
    EXPECT_TRUE(report.model.GetSelectedRecords().empty());
}

// A selection is listed, cleared and replaced the same whichever way it was
// made: a few rows, rows selected again after they were let go, a child
// hidden by collapsing its parent, a removed row, and more rows than the
// model keeps a list of (r0 .. r299, a child below r2).
TEST(Selection, FewOrManyRowsListAndClearAlike) {
    struct Case {
        const char* name;
        std::function<void(FlatFixture&, ReportRecord* child)> select;
        Captions expected;
    } const cases[] = {
        {"a few, out of order",
         [](FlatFixture& r, ReportRecord*) { r.model.SelectRows({r.records[7], r.records[2], r.records[5]}); },
         {"r2", "r5", "r7"}},
        {"let go and taken again",
         [](FlatFixture& r, ReportRecord*) {
             // Each pass selects a record and keeps it only if it is r3, so r4 is let go three
             // times before the last call takes it for good.
             for (int i : {4, 3, 4, 3, 4}) {
                 r.model.SetSelected(r.records[i], true);
                 r.model.SetSelected(r.records[i], i == 3);
             }
             r.model.SetSelected(r.records[4], true);
         },
         {"r3", "r4"}},
        {"a child its parent hides",
         [](FlatFixture& r, ReportRecord* child) {
             r.model.SelectRows({r.records[3], child, r.records[1]});
             // r2 was expanded at setup; collapsing it keeps r2-child selected and listed at its
             // place.
             r.model.SetExpanded(r.records[2], false);
         },
         {"r1", "r2-child", "r3"}},
        {"a removed row",
         [](FlatFixture& r, ReportRecord*) {
             r.model.SelectRows({r.records[6], r.records[8]});
             // The removed r6 leaves the selection while a row selected afterwards joins it.
             r.model.RemoveRecord(r.records[6]);
             r.model.SetSelected(r.records[9], true);
         },
         {"r8", "r9"}},
        {"more than are listed, then a few",
         [](FlatFixture& r, ReportRecord*) {
             // All 300 top-level records at once, then replaced by two.
             r.model.SelectRows(std::vector<ReportRecord*>(r.records.begin(), r.records.end()));
             r.model.SelectRows({r.records[299], r.records[0]});
         },
         {"r0", "r299"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FlatFixture report;
        // 290 more records come after the fixture's Populate and get rows from the Populate below,
        // giving 300 rows plus r2-child.
        for (int i = 10; i < 300; ++i) report.records.push_back(report.Add({T("r" + std::to_string(i)), N(i)}));
        ReportRecord* child = report.Add({T("r2-child"), N(0)}, report.records[2]);
        report.model.Populate();
        report.model.SetExpanded(report.records[2], true);
        c.select(report, child);
        EXPECT_EQ(report.Selected(), c.expected);
        EXPECT_EQ(report.model.GetSelectedCount(), c.expected.size());
        report.model.SelectRows({report.records[1]});
        EXPECT_EQ(report.Selected(), Captions{"r1"});
        report.model.SelectAll();
        // SelectAll takes every record: 301 rows with r2 expanded, and with it collapsed 300 rows
        // plus the hidden r2-child.
        EXPECT_EQ(report.model.GetSelectedCount(), report.model.GetRowCount() + (report.records[2]->IsExpanded() ? 0u : 1u));
        report.model.ClearSelection();
        // Listed in display order, r40 before r250, whatever order they are passed in.
        report.model.SelectRows({report.records[250], report.records[40]});
        EXPECT_EQ(report.Selected(), (Captions{"r40", "r250"}));
    }
}

// Descending on column 1 the rows run r9 to r0, so r4, at top row 4 before, is row 5 after, and
// the focus stays on r7.
TEST(Selection, FocusAndTopRowFollowTheirRecordsThroughAPopulate) {
    FlatFixture report;
    ASSERT_TRUE(report.model.SetFocusedRecord(report.records[7]));
    report.model.SetTopRowIndex(4);
    report.model.SetSortColumn(1, false);
    report.model.Populate();
    EXPECT_EQ(report.model.GetFocusedRecord(), report.records[7]);
    EXPECT_EQ(report.model.GetTopRowIndex(), report.model.GetRowIndex(report.records[4]));
    EXPECT_EQ(report.model.GetTopRowIndex(), 5);

    // Their records lose their rows: the focus goes, the top row stays within the list.
    report.model.SetFilterText("r1");
    report.model.Populate();
    EXPECT_EQ(report.model.GetFocusedRecord(), nullptr);
    EXPECT_EQ(report.model.GetTopRowIndex(), 0);
    EXPECT_FALSE(report.model.SetFocusedRecord(report.records[7]));
    EXPECT_EQ(report.model.GetFocusedRecord(), nullptr);
}

// Brackets nest here. Removing r0, r1, r7 and r9 leaves six rows; r7 was selected and focused, so
// it leaves the selection and focus goes to none, while the top row stays on r5, now row 3.
TEST(Selection, RemovalsInsideABracketLeaveRowsSelectionFocusAndTopRowRight) {
    FlatFixture report;
    report.model.SelectRows({report.records[2], report.records[7], report.records[8]});
    ASSERT_TRUE(report.model.SetFocusedRecord(report.records[7]));
    report.model.SetTopRowIndex(5);
    report.model.BeginUpdate();
    report.model.BeginUpdate();
    for (int i : {0, 1, 7, 9}) report.model.RemoveRecord(report.records[i]);
    report.model.EndUpdate();
    report.model.EndUpdate();
    EXPECT_EQ(report.Rows(), (Captions{"r2", "r3", "r4", "r5", "r6", "r8"}));
    EXPECT_EQ(report.Selected(), (Captions{"r2", "r8"}));
    EXPECT_EQ(report.model.GetFocusedRecord(), nullptr);
    EXPECT_EQ(report.model.GetRowRecord(report.model.GetTopRowIndex()), report.records[5]);
    for (int i = 0; i < report.model.GetRowCount(); ++i) {
        EXPECT_EQ(report.model.GetRowIndex(report.model.GetRowRecord(i)), i);
    }

    // The top row itself removed: the next surviving row takes its place.
    report.model.RemoveRecord(report.records[5]);
    // r5 was the top row; removing it outside a bracket moves the top row to r6.
    EXPECT_EQ(report.model.GetRowRecord(report.model.GetTopRowIndex()), report.records[6]);
}

// Pinned header, selection, focus and stored cells all go, and the model must still take a new
// record afterwards.
TEST(Selection, RemoveAllRecordsForgetsEverything) {
    FlatFixture report;
    report.AddPinned({T("head")}, RecordPin::Header);
    report.model.SelectAll();
    report.model.SetFocusedRecord(report.records[3]);
    report.model.RemoveAllRecords();
    EXPECT_EQ(report.model.GetRowCount(), 0);
    EXPECT_EQ(report.model.GetSelectedCount(), 0u);
    EXPECT_EQ(report.model.GetFocusedRecord(), nullptr);
    EXPECT_TRUE(report.model.GetPinnedRecords(RecordPin::Header).empty());
    EXPECT_EQ(report.cells.GetStoredRecordCount(), 0u);
    report.Add({T("again"), N(1)});
    report.model.Populate();
    EXPECT_EQ(report.Rows(), Captions{"again"});
}

}  // namespace

namespace {

using namespace gridtest;

TEST(Selection, ARecordJustAddedCanBeSelectedAndFocused) {
    FlatFixture report;
    // Added after the fixture's Populate, the record gets row 10 at once, so it can be selected
    // and focused without another Populate.
    ReportRecord* added = report.Add({T("new"), N(10)});
    report.model.SelectRows({added});
    EXPECT_EQ(report.Selected(), Captions{"new"});
    EXPECT_TRUE(report.model.SetFocusedRecord(added));
    EXPECT_EQ(report.model.GetRowIndex(added), 10);
}

// Run under the thread sanitizer: a flat list long enough for four threads to
// mark its records, some selected ones switched off, then to close up the
// rows of records removed in one bracket.
TEST(SelectionConcurrency, FourThreadsDeselectRecordsLeavingTheTreeAndCloseUpRemovedRows) {
    constexpr uintptr_t kRecords = 70'000;
    ReportModel model;
    model.SetWorkerThreads(4);
    std::vector<ReportRecord*> records;
    for (uintptr_t i = 0; i < kRecords; ++i) records.push_back(model.AddRecord(reinterpret_cast<void*>(i)));
    model.Populate();
    std::vector<ReportRecord*> kept;
    // Every fifth record is selected and every third switched off; kept holds the selected ones
    // that stay visible, in index order, which is display order here.
    for (uintptr_t i = 0; i < kRecords; ++i) {
        if (i % 5 == 0) model.SetSelected(records[i], true);
        if (i % 3 == 0) model.SetRecordVisible(records[i], false);
        if (i % 5 == 0 && i % 3 != 0) kept.push_back(records[i]);
    }
    model.Populate();
    // Multiples of 3 below 70,000 number (70,000 + 2) / 3 = 23,334, leaving 46,666 rows.
    EXPECT_EQ(model.GetRowCount(), static_cast<int>(kRecords - (kRecords + 2) / 3));
    EXPECT_EQ(model.GetSelectedCount(), kept.size());
    // Selected records that were switched off left the selection on Populate.
    EXPECT_EQ(model.GetSelectedRecords(), kept);

    model.BeginUpdate();
    // Removes every record whose index is 1 more than a multiple of 4, all in one bracket.
    for (uintptr_t i = 1; i < kRecords; i += 4) model.RemoveRecord(records[i]);
    model.EndUpdate();
    std::vector<ReportRecord*> rows, rowsLeft;
    for (uintptr_t i = 0; i < kRecords; ++i) {
        // The rows expected: records neither switched off nor removed, in index order.
        if (i % 3 != 0 && i % 4 != 1) rowsLeft.push_back(records[i]);
    }
    for (int row = 0; row < model.GetRowCount(); ++row) {
        rows.push_back(model.GetRowRecord(row));
        ASSERT_EQ(model.GetRowIndex(rows.back()), row);
    }
    EXPECT_EQ(rows, rowsLeft);
    // Selected records removed in the bracket must leave the selection as well.
    std::erase_if(kept, [&](const ReportRecord* r) { return r->IsRemoved(); });
    EXPECT_EQ(model.GetSelectedRecords(), kept);
}

}  // namespace

// What the main window reads and restores of a grid's rows: the collections
// under the selection and of every row, the focus after a removal, focusing
// and selecting by id, the populate that keeps the selection, and the
// refresh decisions.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "grid/core/grid_selection.h"
#include "test_sessions_grid.h"

namespace gridhosttest {
namespace {

// Keeps the entries' order, so the checks below compare display order as well as content.
std::vector<uint32_t> Ids(const std::vector<GridRowEntry>& entries) {
    std::vector<uint32_t> ids;
    for (const GridRowEntry& entry : entries) ids.push_back(entry.transactionId);
    return ids;
}

// Rows in display order: 1, connection 9 (children 2, 3, 4, HTTP/2), 5, 6.
struct GroupedRows {
    // Row calls are not recorded here. The cleared sort order makes display order follow insertion
    // order. Ids 2 to 4 share the second argument 9 and so sit under ConnectionRow(9).
    GroupedRows() {
        grid.recordCalls = false;
        grid.ConnectionTreeMode = 1;
        grid.Model().ClearSortOrder();
        for (uint32_t id = 1; id <= 6; ++id) {
            const bool child = id >= 2 && id <= 4;
            transactions.push_back(MakeTransaction(id, child ? 9 : 0, child ? 20 : 11));
            grid.AddTransaction(transactions.back().get(), nullptr);
        }
        // transactions[2] is id 3. The status value filter used below hides it, because its status
        // is not in the allowed list.
        transactions[2]->StatusCode = "404 Not Found";
        grid.Model().Populate();
    }
    ReportRecord* Row(uint32_t id) { return grid.FindRecord(id); }
    ReportRecord* Connection() { return grid.ConnectionRow(9); }
    // Clears the selection first, so only the given records end up selected.
    void Select(const std::vector<ReportRecord*>& records) {
        grid.Model().ClearSelection();
        for (ReportRecord* record : records) grid.Model().SetSelected(record, true);
    }
    TestSessionsGrid grid;
    std::vector<std::unique_ptr<HttpTransaction>> transactions;
};

// A selected connection row stands for all of its children. This holds when it is collapsed, and
// it includes a child hidden by the filter. Each id is reported once even if the child is also
// selected ({0, 3} gives 2, 3, 4), and entries follow display order. With nothing selected, the
// focused row is used, unless it is the connection row.
TEST(GridCollections, SelectedAndAllEntries) {
    enum Shape { kExpanded, kCollapsed, kFilteredChild };
    struct Case {
        const char* name;
        Shape shape;
        std::vector<uint32_t> selectedIds;  // 0: the connection row
        uint32_t focusedId;                 // 0: the connection row; none when selected
        std::vector<uint32_t> expected;
    };
    const Case cases[] = {
        {"connection row, then a row after it", kExpanded, {0, 5}, 1, {2, 3, 4, 5}},
        {"connection row and one of its children", kExpanded, {0, 3}, 1, {2, 3, 4}},
        {"rows before and inside a connection", kExpanded, {1, 3}, 5, {1, 3}},
        {"collapsed connection row", kCollapsed, {0, 6}, 1, {2, 3, 4, 6}},
        {"filter hides a child", kFilteredChild, {0}, 1, {2, 3, 4}},
        {"nothing selected: the focused row", kExpanded, {}, 5, {5}},
        {"nothing selected: a focused connection row gives nothing", kExpanded, {}, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GroupedRows rows;
        ReportModel& model = rows.grid.Model();
        if (c.shape == kCollapsed) model.SetExpanded(rows.Connection(), false);
        if (c.shape == kFilteredChild) {
            model.ColumnValueFilters[kStatusItem] = "HTTP/1.1 200 OK\n[Empty]";
            model.Populate();
            ASSERT_FALSE(rows.Row(3)->IsShown());
            ASSERT_TRUE(rows.Connection()->IsShown());
        }
        // Id 0 in the table stands for the connection row.
        const auto record = [&](uint32_t id) { return id == 0 ? rows.Connection() : rows.Row(id); };
        // The focus is set before the selection, so with both present the selected rows, not the
        // focused one, must decide the result.
        ASSERT_TRUE(model.SetFocusedRecord(record(c.focusedId)));
        std::vector<ReportRecord*> selected;
        for (uint32_t id : c.selectedIds) selected.push_back(record(id));
        rows.Select(selected);
        std::vector<GridRowEntry> out{GridRowEntry{77, nullptr, nullptr}};  // replaced, not appended to
        CollectSelectedEntries(rows.grid, out);
        EXPECT_EQ(Ids(out), c.expected);
        // Every row in display order, each once (collapsed and filtered-out
        // children too); the same again on a second call.
        for (int pass = 0; pass < 2; ++pass) {
            CollectAllEntries(rows.grid, out);
            EXPECT_EQ(Ids(out), (std::vector<uint32_t>{1, 2, 3, 4, 5, 6})) << pass;
        }
    }
}

// The number column sorted with false as the second argument puts the rows in the order 4, 3, 2,
// 1. Each entry also carries its transaction and its grid record.
TEST(GridCollections, AllEntriesFollowTheSortedDisplayOrder) {
    TestSessionsGrid grid;
    grid.recordCalls = false;
    std::vector<std::unique_ptr<HttpTransaction>> transactions;
    for (uint32_t id = 1; id <= 4; ++id) {
        transactions.push_back(MakeTransaction(id));
        grid.AddTransaction(transactions.back().get(), nullptr);
    }
    grid.Model().SetSortColumn(kNumberItem, false);
    grid.Model().Populate();
    std::vector<GridRowEntry> out;
    CollectAllEntries(grid, out);
    EXPECT_EQ(Ids(out), (std::vector<uint32_t>{4, 3, 2, 1}));
    EXPECT_EQ(out[0].transaction, transactions[3].get());
    EXPECT_EQ(out[0].row, grid.FindRecord(4));
}

TEST(GridCollections, DisplayedRowsMarkConnectionRowsAndGiveTheFocusedIndex) {
    GroupedRows rows;
    ReportModel& model = rows.grid.Model();
    std::vector<GridRowEntry> out{GridRowEntry{77, nullptr, nullptr}};  // replaced, not appended to
    // Starts at 5 so the check shows the function overwrites it with -1 when nothing is focused.
    int focused = 5;
    CollectDisplayedRows(rows.grid, out, focused);
    EXPECT_EQ(focused, -1) << "nothing focused";
    // The connection row gets its own entry, with kConnectionRowId and no transaction. Children
    // follow it only while it is expanded.
    EXPECT_EQ(Ids(out), (std::vector<uint32_t>{1, kConnectionRowId, 2, 3, 4, 5, 6}));
    EXPECT_EQ(out[1].transaction, nullptr);
    EXPECT_EQ(out[1].row, rows.Connection());
    EXPECT_EQ(out[3].transaction, rows.transactions[2].get());

    // Collapsed: the children have no rows; the index is the focused row's.
    model.SetExpanded(rows.Connection(), false);
    ASSERT_TRUE(model.SetFocusedRecord(rows.Row(5)));
    CollectDisplayedRows(rows.grid, out, focused);
    EXPECT_EQ(Ids(out), (std::vector<uint32_t>{1, kConnectionRowId, 5, 6}));
    // In {1, connection, 5, 6}, row 5 sits at index 2.
    EXPECT_EQ(focused, 2);
}

TEST(GridSelect, EveryRecordReplacesTheSelectionAndReachesChildrenOfCollapsedRows) {
    GroupedRows rows;
    ReportModel& model = rows.grid.Model();
    model.SetExpanded(rows.Connection(), false);
    rows.Select({rows.Row(6)});
    SelectEveryRecord(model);
    // The 6 transaction rows plus the connection row give 7. The children of the collapsed
    // connection are selected as well.
    EXPECT_EQ(model.GetSelectedCount(), 7u);
    std::vector<GridRowEntry> out;
    CollectSelectedEntries(rows.grid, out);
    // Collecting maps the 7 selected records back to 6 distinct transactions.
    EXPECT_EQ(Ids(out), (std::vector<uint32_t>{1, 2, 3, 4, 5, 6}));
}

TEST(GridFocus, AfterRemoval) {
    struct Case {
        const char* name;
        int rows;
        std::vector<uint32_t> selected;
        uint32_t focused;  // 0: none
        bool answers;
        uint32_t expected;
    };
    // The chosen row is the unremoved row just above the first removed one; when none is above, it
    // is the first unremoved row after that one. {2, 4, 6} gives 1, {1, 2} gives 3 and {5, 6}
    // gives 4. Without a selection, the focused row alone counts as removed. The function answers
    // false when nothing is left or nothing is chosen.
    const Case cases[] = {
        {"a block in the middle", 6, {3, 4}, 4, true, 2},
        {"a block at the top", 6, {1, 2}, 1, true, 3},
        {"a block at the end", 6, {5, 6}, 6, true, 4},
        {"scattered rows", 6, {2, 4, 6}, 2, true, 1},
        {"focus without selection", 6, {}, 4, true, 3},
        {"focus on the top row without selection", 6, {}, 1, true, 2},
        {"everything selected", 6, {1, 2, 3, 4, 5, 6}, 1, false, 0},
        {"nothing selected nor focused", 6, {}, 0, false, 0},
        {"an empty grid", 0, {}, 0, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestSessionsGrid grid;
        grid.recordCalls = false;
        std::vector<std::unique_ptr<HttpTransaction>> transactions;
        for (int id = 1; id <= c.rows; ++id) {
            transactions.push_back(MakeTransaction(static_cast<uint32_t>(id)));
            grid.AddTransaction(transactions.back().get(), nullptr);
        }
        grid.Model().Populate();
        if (c.focused != 0) grid.Model().SetFocusedRecord(grid.FindRecord(c.focused));
        for (uint32_t id : c.selected) grid.Model().SetSelected(grid.FindRecord(id), true);
        uint32_t id = 0;
        EXPECT_EQ(FindFocusAfterRemoval(grid, id), c.answers);
        if (c.answers) { EXPECT_EQ(id, c.expected); }
    }
}

TEST(GridFocus, FocusExpandsAncestorsSelectsOnlyTheRowAndLeavesFilteredRecordsAlone) {
    GroupedRows rows;
    ReportModel& model = rows.grid.Model();
    model.SelectRows({rows.Row(0), rows.Row(1)});
    model.SetExpanded(rows.Connection(), false);
    ASSERT_EQ(model.GetRowIndex(rows.Row(4)), -1);
    // Row 4 has index -1 while its parent is collapsed. Focusing it expands the parent, so it
    // shows at index 4, after 1, the connection row, 2 and 3.
    ASSERT_TRUE(FocusShownRecord(model, rows.Row(4)));
    EXPECT_TRUE(rows.Connection()->IsExpanded());
    EXPECT_EQ(model.GetFocusedRecord(), rows.Row(4));
    EXPECT_EQ(model.GetSelectedRecords(), std::vector<ReportRecord*>{rows.Row(4)});
    EXPECT_EQ(model.GetRowIndex(rows.Row(4)), 4);

    model.SetExpanded(rows.Connection(), false);
    model.ColumnValueFilters[kStatusItem] = "HTTP/1.1 200 OK\n[Empty]";
    model.Populate();
    const ReportRecord* focused = model.GetFocusedRecord();
    // Row 3 fails the status filter, so the call returns false. It leaves the connection
    // collapsed, and the focus and selection stay as they were.
    EXPECT_FALSE(FocusShownRecord(model, rows.Row(3)));
    EXPECT_FALSE(rows.Connection()->IsExpanded());
    EXPECT_EQ(model.GetFocusedRecord(), focused);
    EXPECT_EQ(model.GetSelectedRecords(), std::vector<ReportRecord*>{rows.Row(4)});
    EXPECT_FALSE(FocusShownRecord(model, nullptr));
}

TEST(GridFocus, TopRowThatShowsARow) {
    struct Case {
        int row, top, pageRows, expected;
    };
    // A row below the page becomes the page's last row: row - pageRows + 1, so 15 with 5 rows
    // gives 11 and 90 gives 86. A row above the page becomes the top. A row already on the page
    // keeps the top unchanged.
    const Case cases[] = {
        {12, 10, 5, 10},  // on the page
        {3, 10, 5, 3},    // above: it becomes the top row
        {15, 10, 5, 11},  // just below: it becomes the last row of the page
        {90, 10, 5, 86},
        {-1, 10, 5, 10},  // no row
        {20, 10, 0, 20},  // no room: the row itself on top
    };
    for (const Case& c : cases) EXPECT_EQ(TopRowShowing(c.row, c.top, c.pageRows), c.expected) << c.row;
}

TEST(GridSelect, SkipsUnknownAndHiddenIdsAndKeepsTheSelectionForNone) {
    GroupedRows rows;
    ReportModel& model = rows.grid.Model();
    model.ColumnValueFilters[kStatusItem] = "HTTP/1.1 200 OK\n[Empty]";
    model.Populate();
    // 99 has no row and 3 is filtered out, so only 2 and 5 are selected. They come back in display
    // order, not in the order the ids were given.
    EXPECT_TRUE(SelectTransactionRows(rows.grid, {99, 3, 5, 2}));
    EXPECT_EQ(model.GetSelectedRecords(), (std::vector<ReportRecord*>{rows.Row(2), rows.Row(5)}));
    for (const std::vector<uint32_t>& none : {std::vector<uint32_t>{}, std::vector<uint32_t>{99, 3}}) {
        // When no id can be selected, the call answers false and the two rows selected before stay
        // selected.
        EXPECT_FALSE(SelectTransactionRows(rows.grid, none));
        EXPECT_EQ(model.GetSelectedCount(), 2u);
    }
}

TEST(GridRepopulate, KeepsTheSelectedRowsThatStillPassAndTheTopRow) {
    TestSessionsGrid grid;
    grid.recordCalls = false;
    std::vector<std::unique_ptr<HttpTransaction>> transactions;
    for (uint32_t id = 1; id <= 200; ++id) {
        transactions.push_back(MakeTransaction(id));
        grid.AddTransaction(transactions.back().get(), nullptr);
    }
    ReportModel& model = grid.Model();
    model.Populate();
    std::vector<uint32_t> chosen{12, 15, 20, 150};
    ASSERT_TRUE(SelectTransactionRows(grid, chosen));
    model.SetTopRowIndex(90);
    // "host1" passes 1, 10 to 19 and 100 to 199.
    model.SetFilterText("host1");
    RepopulateKeepingSelection(grid, nullptr);
    // 1 + 10 (10 to 19) + 100 (100 to 199) = 111 rows pass.
    EXPECT_EQ(model.GetRowCount(), 111);
    std::vector<GridRowEntry> selected;
    CollectSelectedEntries(grid, selected);
    // Row 20 fails the filter and drops out of the selection. The others survive the repopulate,
    // and the top row index 90 is kept.
    EXPECT_EQ(Ids(selected), (std::vector<uint32_t>{12, 15, 150}));
    EXPECT_EQ(model.GetTopRowIndex(), 90);

    // With a list: exactly those (that have a row).
    const std::vector<GridRowEntry> list{*grid.GetRowEntry(grid.FindRecord(19)), GridRowEntry{999, nullptr, nullptr},
                                         *grid.GetRowEntry(grid.FindRecord(101))};
    model.SetFilterText("");
    // With a list, the selection becomes exactly the listed rows. Id 999 has no row and is
    // skipped, and the earlier 12, 15 and 150 are dropped.
    RepopulateKeepingSelection(grid, &list);
    CollectSelectedEntries(grid, selected);
    EXPECT_EQ(Ids(selected), (std::vector<uint32_t>{19, 101}));
    EXPECT_EQ(model.GetTopRowIndex(), 90);
}

TEST(GridRefresh, ResortKeepsTheSelectedRowsAndTheTopRow) {
    TestSessionsGrid grid;
    grid.recordCalls = false;
    std::vector<std::unique_ptr<HttpTransaction>> transactions;
    for (uint32_t id = 1; id <= 100; ++id) {
        transactions.push_back(MakeTransaction(id));
        transactions.back()->Response.ContentSizeRaw = id * 1024;
        grid.AddTransaction(transactions.back().get(), nullptr);
    }
    ReportModel& model = grid.Model();
    // The rows are sorted by size, with true as the second argument. Sizes are id × 1024, so id 1
    // comes first.
    model.SetSortColumn(kSizeItem, true);
    model.Populate();
    model.SetFocusedRecord(grid.FindRecord(50));
    SelectTransactionRows(grid, {3, 60});
    model.SetTopRowIndex(40);
    // Sizes turn round: the order reverses.
    for (auto& t : transactions) t->Response.ContentSizeRaw = (101 - t->Id) * 1024;
    ResortKeepingSelection(model);
    // Reversed sizes make id 100 the smallest, so it moves to row 0.
    EXPECT_EQ(grid.GetRowEntry(model.GetRowRecord(0))->transactionId, 100u);
    // The selection follows its records through the new order, so 60 now comes before 3, and the
    // top row index 40 is kept.
    EXPECT_EQ(model.GetSelectedRecords(), (std::vector<ReportRecord*>{grid.FindRecord(60), grid.FindRecord(3)}));
    EXPECT_EQ(model.GetTopRowIndex(), 40);
}

TEST(GridRefresh, Decisions) {
    struct Case {
        const char* name;
        const char* words;
        bool valueFilter;
        bool sorted;
        RefreshAction due;        // the timer's or the show's refresh
        RefreshAction afterAdds;  // the refresh after new rows
    };
    using enum RefreshAction;
    // A non-blank word filter or a non-empty value filter always repopulates. A sort alone resorts
    // only on a due refresh and relayouts after adds. A whitespace-only word filter counts as no
    // filter.
    const Case cases[] = {
        {"word filter", "api", false, true, Repopulate, Repopulate},
        {"blank word filter, sorted", "  \t", false, true, Resort, Relayout},
        {"value filter", "", true, false, Repopulate, Repopulate},
        {"sort only", "", false, true, Resort, Relayout},
        {"neither", "", false, false, Relayout, Relayout},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestSessionsGrid grid;
        ReportModel& model = grid.Model();
        model.SetFilterText(c.words);
        if (c.valueFilter) model.ColumnValueFilters[kMethodItem] = "get";
        if (!c.sorted) model.ClearSortOrder();
        EXPECT_EQ(ChooseRefresh(model, true), c.due);
        EXPECT_EQ(ChooseRefresh(model, false), c.afterAdds);
    }
    // A value filter whose value list is empty filters nothing.
    TestSessionsGrid grid;
    grid.Model().ClearSortOrder();
    grid.Model().ColumnValueFilters[kMethodItem] = "";
    EXPECT_EQ(ChooseRefresh(grid.Model(), true), Relayout);
}

TEST(GridRefresh, OneTimerAtATimeAndARefreshOwedWhileHidden) {
    ScheduledRefresh refresh;
    // Only the first Schedule arms the timer. Later calls return false while it is armed.
    EXPECT_TRUE(refresh.Schedule());
    for (int i = 0; i < 9; ++i) EXPECT_FALSE(refresh.Schedule());
    // A firing while shown returns true to run the refresh, and it disarms the timer.
    EXPECT_TRUE(refresh.TimerFired(true));
    EXPECT_FALSE(refresh.IsArmed());
    EXPECT_FALSE(refresh.Shown()) << "nothing owed";

    EXPECT_TRUE(refresh.Schedule());
    EXPECT_TRUE(refresh.Cancel());
    EXPECT_FALSE(refresh.Cancel());
    EXPECT_TRUE(refresh.Schedule()) << "a cancelled timer can be armed again";

    // A firing while hidden runs nothing and leaves a refresh owed.
    EXPECT_FALSE(refresh.TimerFired(false));
    EXPECT_TRUE(refresh.IsOwed());
    EXPECT_FALSE(refresh.RefreshNowOrOwe(false));
    // Two owed refreshes collapse into one: the first Shown returns true and clears the debt, and
    // the second returns false.
    EXPECT_TRUE(refresh.Shown()) << "owed twice, run once";
    EXPECT_FALSE(refresh.Shown());
    EXPECT_TRUE(refresh.RefreshNowOrOwe(true));
    EXPECT_FALSE(refresh.IsOwed());
}

}  // namespace
}  // namespace gridhosttest

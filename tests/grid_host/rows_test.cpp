// Adding, repeating, removing and clearing the rows of a sessions grid.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "test_sessions_grid.h"

namespace gridhosttest {
namespace {

using Transactions = std::vector<std::unique_ptr<HttpTransaction>>;

// Null entries in a list are skipped: first holds a nullptr between transactions 1 and 2, yet the
// calls show only ids 1 to 4.
TEST(SessionsGridRows, AddTransactionsWalksBothListsInOrderAndHighlightsAfterEachAdd) {
    Transactions owned;
    for (uint32_t id = 1; id <= 4; ++id) owned.push_back(MakeTransaction(id));
    std::vector<HttpTransaction*> first{owned[0].get(), nullptr, owned[1].get()};
    std::vector<HttpTransaction*> second{owned[2].get(), owned[3].get()};
    CaptureTotals totals;

    TestSessionsGrid grid;
    grid.AddTransactions(&first, &second, &totals);
    EXPECT_EQ(grid.calls, (std::vector<std::string>{"add 1", "highlight 1", "add 2", "highlight 2", "add 3",
                                                      "highlight 3", "add 4", "highlight 4"}));
    // The null entry gets no mapped row, so four transactions give four rows.
    EXPECT_EQ(grid.GetMappedRowCount(), 4u);

    TestSessionsGrid nullFirst;
    // Either list pointer may be null, and totals may be null too. The first call adds only 3 and
    // 4, the second adds 1 and 2 after them.
    nullFirst.AddTransactions(nullptr, &second, &totals);
    nullFirst.AddTransactions(&first, nullptr, nullptr);
    EXPECT_EQ(nullFirst.calls, (std::vector<std::string>{"add 3", "highlight 3", "add 4", "highlight 4", "add 1",
                                                           "highlight 1", "add 2", "highlight 2"}));

    // With false as the second argument the grid records no highlight calls, only the adds.
    TestSessionsGrid unhighlighted(1003, false);
    unhighlighted.AddTransactions(&first, &second, &totals);
    EXPECT_EQ(unhighlighted.calls, (std::vector<std::string>{"add 1", "add 2", "add 3", "add 4"}));
}

TEST(SessionsGridRows, EntriesAndOffsetsOfAddedRows) {
    auto transaction = MakeTransaction(7);
    // The offset is sendStart minus EarliestStart: 4500 − 1000 = 3500, which the cell shows as
    // "3.500".
    transaction->Timings.sendStart = 4500;
    CaptureTotals totals;
    totals.EarliestStart = 1000;
    TestSessionsGrid grid;
    grid.AddTransaction(transaction.get(), &totals);

    ReportRecord* record = grid.FindRecord(7);
    ASSERT_NE(record, nullptr);
    const GridRowEntry* entry = grid.GetRowEntry(record);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->transactionId, 7u);
    EXPECT_EQ(entry->transaction, transaction.get());
    EXPECT_EQ(entry->row, record);
    EXPECT_EQ(grid.GetCellText(record, ColumnKind::Offset), "3.500");
    // The offset stays what it was when the row was added.
    transaction->Timings.sendStart = 9000;
    EXPECT_EQ(grid.GetCellText(record, ColumnKind::Offset), "3.500");
    // A null record has no entry rather than failing.
    EXPECT_EQ(grid.GetRowEntry(nullptr), nullptr);
}

// MapRecord rebinds an existing record to another transaction. The old id is no longer found, the
// new id finds the same record, and the entry is reused in place.
TEST(SessionsGridRows, MapRecordOverwritesTheRecordsEntry) {
    auto first = MakeTransaction(1);
    auto second = MakeTransaction(2);
    TestSessionsGrid grid;
    grid.AddTransaction(first.get(), nullptr);
    ReportRecord* record = grid.FindRecord(1);
    SessionRow* row = grid.MapRecord(second.get(), record);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(grid.FindRecord(2), record);
    EXPECT_EQ(grid.FindRecord(1), nullptr);
    EXPECT_EQ(grid.GetRowEntry(record), &row->entry);
    EXPECT_EQ(row->entry.transaction, second.get());
    EXPECT_EQ(grid.GetCellText(record, ColumnKind::Url), second->Url);
    // Rebinding replaces the row, so the count stays at one.
    EXPECT_EQ(grid.GetMappedRowCount(), 1u);
    // Either argument null makes MapRecord return null.
    EXPECT_EQ(grid.MapRecord(nullptr, record), nullptr);
    EXPECT_EQ(grid.MapRecord(second.get(), nullptr), nullptr);
}

// The engine can repeat an id: the store then keeps two records of it.
TEST(SessionsGridRows, RepeatedIds) {
    // Both orders of removal must end with no record, row or connection row left.
    struct Case {
        const char* name;
        bool removeOlderFirst;  // the record with the row is the older one
    };
    for (const Case& c : {Case{"remove the record without a row, then the one with it", false},
                          Case{"remove the record with the row first", true}}) {
        SCOPED_TRACE(c.name);
        auto older = MakeTransaction(5);
        auto newer = MakeTransaction(5);
        newer->Url = "https://newer.test/";
        TestSessionsGrid grid;
        CaptureTotals totals;
        grid.AddTransaction(older.get(), &totals);
        // A second add with the same id makes no new row. Only one "add 5" is recorded, and the
        // row stays with the older transaction.
        grid.AddTransaction(newer.get(), &totals);
        grid.Model().Populate();
        EXPECT_EQ(grid.Model().GetRowCount(), 1);
        EXPECT_EQ(grid.calls, (std::vector<std::string>{"add 5"}));
        ASSERT_EQ(grid.GetRowEntry(grid.FindRecord(5))->transaction, older.get());

        // Removing the newer record, which has no row, must leave the older one's row alone.
        if (!c.removeOlderFirst) {
            grid.RemoveTransaction(newer.get());
            grid.Model().Populate();
            EXPECT_EQ(grid.Model().GetRowCount(), 1);
            EXPECT_EQ(grid.GetRowEntry(grid.FindRecord(5))->transaction, older.get());
        }
        grid.RemoveTransaction(older.get());
        grid.Model().Populate();
        // In the older-first case the newer record is still stored, but it is not found by id and
        // gets no row.
        EXPECT_EQ(grid.FindRecord(5), nullptr);
        EXPECT_EQ(grid.Model().GetRowCount(), 0);
        if (c.removeOlderFirst) grid.RemoveTransaction(newer.get());
        EXPECT_EQ(grid.GetMappedRowCount(), 0u);
        // Only after the newer record is also removed does the store's record total fall to zero.
        EXPECT_EQ(grid.Model().GetRecordTotal(), 0u);
        EXPECT_EQ(grid.GetConnectionRowCount(), 0u);
    }
}

// Null or unknown transactions must return false or null, or do nothing. The known row is
// unchanged afterwards.
TEST(SessionsGridRows, UnknownTransactionsGiveFalseOrNull) {
    auto known = MakeTransaction(1);
    auto unknown = MakeTransaction(2);
    TestSessionsGrid grid;
    grid.AddTransaction(known.get(), nullptr);
    ReportRecord* record = grid.FindRecord(1);

    EXPECT_EQ(grid.FindRecord(2), nullptr);
    EXPECT_FALSE(grid.SetCellIconAndTooltip(unknown.get(), 0, ColumnKind::Url, "x"));
    EXPECT_FALSE(grid.SetCellIconAndTooltip(nullptr, 0, ColumnKind::Url, "x"));
    grid.UpdateIconCell(unknown.get());
    grid.UpdateIconCell(nullptr);
    grid.UpdateTransaction(unknown.get(), 0);
    grid.RemoveTransaction(unknown.get());
    grid.RemoveTransaction(nullptr);
    EXPECT_EQ(grid.GetRowEntry(record)->transaction, known.get());
    EXPECT_EQ(grid.GetMappedRowCount(), 1u);
    grid.Model().Populate();
    EXPECT_EQ(grid.Model().GetRowCount(), 1);
}

// Rows that have no place in the row list must go all the same.
TEST(SessionsGridRows, RemovalOfRowsWithoutPlaceInTheList) {
    struct Case {
        const char* name;
        // setup 1 and 2 change the grid before any transaction is added; setup 0 sets the filter
        // after they are added.
        int setup;  // 0 hidden by the word filter, 1 inside a collapsed connection row, 2 a row with children
    };
    for (const Case& c : {Case{"hidden by the filter", 0}, Case{"inside a collapsed parent", 1},
                          Case{"with children", 2}}) {
        SCOPED_TRACE(c.name);
        Transactions owned;
        // All four share 9, the value ConnectionRow(9) later looks up to collapse their connection
        // row.
        for (uint32_t id = 1; id <= 4; ++id) owned.push_back(MakeTransaction(id, 9, 20));
        TestSessionsGrid grid;
        if (c.setup == 1) grid.ConnectionTreeMode = 1;
        // With 3 under 2 and 4 under 3, removing 2 must take the whole chain 3 and 4 with it.
        if (c.setup == 2) grid.parentIds = {{3, 2}, {4, 3}};
        for (auto& t : owned) grid.AddTransaction(t.get(), nullptr);
        // Only transaction 1's URL contains "host1.", so row 2 is filtered out of the list.
        if (c.setup == 0) grid.Model().SetFilterText("host1.");
        grid.Model().Populate();
        if (c.setup == 1) {
            grid.Model().SetExpanded(grid.ConnectionRow(9), false);
            grid.Model().Populate();
        }
        ReportRecord* target = grid.FindRecord(2);
        ASSERT_NE(target, nullptr);
        // With children, row 2 is still in the list, so the not-listed check only applies to the
        // other setups.
        if (c.setup != 2) {
            EXPECT_EQ(grid.Model().GetRowIndex(target), -1);
        }

        grid.RemoveTransaction(owned[1].get());
        EXPECT_EQ(grid.FindRecord(2), nullptr);
        if (c.setup == 2) {
            // The children went with their parent.
            EXPECT_EQ(grid.FindRecord(3), nullptr);
            EXPECT_EQ(grid.FindRecord(4), nullptr);
        }
        if (c.setup == 1) {
            // Removing a row from a collapsed connection records that connection, 9, as
            // maintained.
            EXPECT_EQ(grid.maintainedConnections, std::vector<uint32_t>{9});
        }
        // Clearing the filter and expanding everything lists every remaining row, so leftovers
        // would be seen.
        grid.Model().SetFilterText("");
        grid.Model().ExpandAll();
        grid.Model().Populate();
        std::vector<uint32_t> shown;
        for (int i = 0; i < grid.Model().GetRowCount(); ++i) {
            if (const GridRowEntry* entry = grid.GetRowEntry(grid.Model().GetRowRecord(i))) {
                shown.push_back(entry->transactionId);
            }
        }
        // The children case leaves only 1; the others leave 1, 3 and 4.
        const std::vector<uint32_t> expected = c.setup == 2 ? std::vector<uint32_t>{1} : std::vector<uint32_t>{1, 3, 4};
        EXPECT_EQ(shown, expected);
        EXPECT_EQ(grid.GetMappedRowCount(), expected.size());
    }
}

// The main window frees a transaction right after removing it; nothing may
// keep pointing at it, also when the removal happens in an update bracket
// and a new row takes the freed record.
TEST(SessionsGridRows, RemovalInsideAnUpdateBracketLeavesNothingBehind) {
    Transactions owned;
    for (uint32_t id = 1; id <= 6; ++id) owned.push_back(MakeTransaction(id));
    TestSessionsGrid grid;
    for (auto& t : owned) grid.AddTransaction(t.get(), nullptr);
    grid.Model().Populate();
    // Selection and focus point at records that are about to be removed.
    grid.Model().SelectRows({grid.FindRecord(2), grid.FindRecord(3)});
    grid.Model().SetFocusedRecord(grid.FindRecord(3));

    // Both removals and the new add happen between BeginUpdate and EndUpdate.
    grid.Model().BeginUpdate();
    grid.RemoveTransaction(owned[1].get());
    grid.RemoveTransaction(owned[2].get());
    owned[1].reset();
    owned[2].reset();
    auto added = MakeTransaction(7);
    grid.AddTransaction(added.get(), nullptr);
    grid.Model().EndUpdate();
    grid.Model().Populate();

    // Selection and focus are cleared rather than left pointing at removed records.
    EXPECT_EQ(grid.Model().GetSelectedCount(), 0u);
    EXPECT_EQ(grid.Model().GetFocusedRecord(), nullptr);
    EXPECT_EQ(grid.FindRecord(2), nullptr);
    EXPECT_EQ(grid.FindRecord(3), nullptr);
    std::vector<std::string> urls;
    for (int i = 0; i < grid.Model().GetRowCount(); ++i) {
        const ReportRecord* record = grid.Model().GetRowRecord(i);
        // Every listed record has an entry whose row points back to it, so a reused record carries
        // no stale entry.
        ASSERT_NE(grid.GetRowEntry(record), nullptr);
        EXPECT_EQ(grid.GetRowEntry(record)->row, record);
        urls.push_back(grid.GetCellText(record, ColumnKind::Url));
    }
    EXPECT_EQ(urls, (std::vector<std::string>{"https://host1.test/path", "https://host4.test/path",
                                              "https://host5.test/path", "https://host6.test/path",
                                              "https://host7.test/path"}));
}

// ClearAllRows drops every row, connection row and stored record. It keeps the grouping switch,
// the word filter, the column value filters and the pattern cache.
TEST(SessionsGridRows, ClearAllRowsKeepsTheSwitchFiltersAndPatternCache) {
    Transactions owned;
    for (uint32_t id = 1; id <= 3; ++id) owned.push_back(MakeTransaction(id, 4, 20));
    TestSessionsGrid grid;
    grid.ConnectionTreeMode = 1;
    for (auto& t : owned) grid.AddTransaction(t.get(), nullptr);
    grid.Model().SetFilterText("host");
    grid.Model().ColumnValueFilters[kMethodItem] = "GET";
    // An entry put straight into the pattern cache, so its survival shows the clear does not touch
    // the cache.
    grid.PatternCache()["a+"] = CachedPattern{true, nullptr};
    // All three transactions share the same second argument 4, so they make one connection row.
    ASSERT_EQ(grid.GetConnectionRowCount(), 1u);

    grid.ClearAllRows();
    EXPECT_EQ(grid.GetMappedRowCount(), 0u);
    EXPECT_EQ(grid.GetConnectionRowCount(), 0u);
    EXPECT_EQ(grid.Model().GetRecordTotal(), 0u);
    EXPECT_EQ(grid.ConnectionTreeMode, 1);
    EXPECT_EQ(grid.Model().GetFilterText(), "host");
    EXPECT_EQ(grid.Model().ColumnValueFilters.at(kMethodItem), "GET");
    EXPECT_EQ(grid.PatternCache().count("a+"), 1u);

    // The rows come back when the same records are added again.
    for (auto& t : owned) grid.AddTransaction(t.get(), nullptr);
    EXPECT_EQ(grid.GetMappedRowCount(), 3u);
    // ClearGrid also leaves no mapped rows.
    grid.ClearGrid();
    EXPECT_EQ(grid.GetMappedRowCount(), 0u);
}

}  // namespace
}  // namespace gridhosttest

/*
 * Checks how a sessions grid groups transactions under connection parent rows when
 * ConnectionTreeMode is set before they are added. The tests cover which transactions group, where
 * the parent sits and what its cells show, how its span in seconds comes from the children's send
 * starts and receive ends, and what removal, switching the mode and value filters do to the parent
 * and its group. Parents have no row entry. They are reached through ConnectionRow and
 * FindConnectionGroup by connection id, and the group keeps its first transaction, its earliest
 * start and its latest end.
 */
#include <gtest/gtest.h>

#include "grid/core/direction_sessions_grid.h"
#include "session/transaction_texts.h"
#include "test_sessions_grid.h"

using namespace gridhosttest;
using velmora::session::GetConnectionCaption;
using velmora::session::GetProtocolText;
using velmora::session::GetTransactionCaption;

namespace {

using Transactions = std::vector<std::unique_ptr<HttpTransaction>>;

// Raw pointers for AddTransactions; the unique_ptrs in owned keep the transactions alive for the
// whole test.
std::vector<HttpTransaction*> Pointers(const Transactions& owned) {
    std::vector<HttpTransaction*> list;
    for (const auto& t : owned) list.push_back(t.get());
    return list;
}

TEST(ConnectionGrouping, WhichTransactionsAreGrouped) {
    struct Case {
        int mode;
        uint32_t connection;
        int32_t version;
        bool grouped;
    } const cases[] = {
        {0, 7, 20, false}, {1, 7, 20, true}, {1, 7, 30, true}, {1, 0, 20, false},
        {1, 7, 0, false},  {1, 7, 10, false}, {1, 7, 11, false},
    };
    // In this table only mode 1 with a nonzero connection and version 20 or 30 groups; mode 0,
    // connection 0 and versions 0, 10 and 11 stay top-level.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.mode) + " " + std::to_string(c.connection) + " " + std::to_string(c.version));
        TestSessionsGrid grid;
        grid.ConnectionTreeMode = c.mode;
        auto t = MakeTransaction(1, c.connection, c.version);
        // The free function and the grid's own placement must agree on each case.
        EXPECT_EQ(IsGroupedTransaction(c.mode, *t), c.grouped);
        grid.AddTransaction(t.get(), nullptr);
        ReportRecord* record = grid.FindRecord(1);
        ASSERT_NE(record, nullptr);
        EXPECT_EQ(record->GetParent() != nullptr, c.grouped);
        EXPECT_EQ(grid.GetConnectionRowCount(), c.grouped ? 1u : 0u);
        EXPECT_EQ(grid.GetConnectionGroupCount(), c.grouped ? 1u : 0u);
        // The URL item becomes the tree column only while a group exists; otherwise the tree
        // column stays -1.
        EXPECT_EQ(grid.Model().GetTreeColumn(), c.grouped ? kUrlItem : -1);
    }
}

TEST(ConnectionGrouping, OneBoldExpandedParentWithItsChildrenInOrder) {
    Transactions owned;
    // Transactions 1 and 3 are not grouped (connection 0, version 11); 2 and 4 share connection 5
    // and go under one parent.
    owned.push_back(MakeTransaction(1, 0, 11));
    owned.push_back(MakeTransaction(2, 5, 20));
    owned.push_back(MakeTransaction(3, 0, 11));
    owned.push_back(MakeTransaction(4, 5, 20));
    owned[3]->StatusCode = "HTTP/2 404";
    TestSessionsGrid grid;
    grid.ConnectionTreeMode = 1;
    const auto list = Pointers(owned);
    grid.AddTransactions(&list, nullptr, nullptr);
    ReportModel& model = grid.Model();
    const auto& top = model.GetChildren(nullptr);
    ASSERT_EQ(top.size(), 3u);
    // The top level holds row 1, the parent and row 3, because the parent is placed when
    // transaction 2 arrives, before row 3 is added.
    ReportRecord* parent = top[1];  // made when its first child came, after row 1
    EXPECT_EQ(parent, grid.ConnectionRow(5));
    EXPECT_TRUE(parent->IsExpanded());
    EXPECT_TRUE(model.GetCellStyle(*parent, kUrlItem).bold);
    EXPECT_EQ(grid.GetRowEntry(parent), nullptr);
    ASSERT_EQ(model.GetChildren(parent).size(), 2u);
    EXPECT_EQ(model.GetChildren(parent)[0], grid.FindRecord(2));
    EXPECT_EQ(model.GetChildren(parent)[1], grid.FindRecord(4));
    // The parent's URL cell shows the connection caption of its first child, and a child's URL
    // cell shows its transaction caption.
    EXPECT_EQ(model.GetCaption(*parent, kUrlItem), GetConnectionCaption(owned[1].get()));
    EXPECT_EQ(model.GetCaption(*grid.FindRecord(4), kUrlItem), GetTransactionCaption(owned[3].get()));
    EXPECT_EQ(model.GetCaption(*grid.FindRecord(3), kUrlItem), owned[2]->Url) << "top-level rows keep the URL";
    EXPECT_EQ(grid.FindConnectionGroup(5)->firstTransaction, owned[1].get());
    model.Populate();
    // Populate lists the three top-level rows and, as the parent is expanded, its two children.
    EXPECT_EQ(model.GetRowCount(), 5);
}

// The connection row's cells by the column's kind, in a grid with the
// outbound kinds and in one with the inbound kinds.
TEST(ConnectionGrouping, ConnectionRowCellsFollowTheKindTable) {
    // A send start of 1000 and a receive end of 3500 give 2500 units, shown in Duration as 2.500
    // seconds at 1000 units per second, as the span cases below show.
    auto t = MakeTransaction(1, 9, 20);
    t->App = "svc.exe *32";
    t->ServerName = "api.test";
    t->IpAddr = "10.0.0.1";
    t->User = "alice";
    t->Timings.sendStart = 1000;
    t->Timings.recvEnd = 3500;
    for (bool outbound : {true, false}) {
        SCOPED_TRACE(outbound ? "outbound" : "inbound");
        t->IsClient = outbound ? 1 : 0;
        DirectionSessionsGrid grid(outbound ? 1001 : 1002, outbound);
        grid.CreateAllColumns();
        grid.ConnectionTreeMode = 1;
        // The connection row is made from the transaction alone, without the transaction being
        // added to the grid.
        ReportRecord* row = grid.GetConnectionRecord(t.get());
        ASSERT_NE(row, nullptr);
        grid.UpdateConnectionTimes(t.get(), false);
        const ReportModel& model = grid.Model();
        const auto cell = [&](ColumnKind kind) {
            const ReportColumn* column = grid.GetColumnByKind(kind);
            return std::pair{model.GetCellClass(*row, column->GetItemIndex()), model.GetCaption(*row, column->GetItemIndex())};
        };
        for (ColumnKind kind : {ColumnKind::Icon, ColumnKind::Number, ColumnKind::Method, ColumnKind::Type,
                                ColumnKind::Status, ColumnKind::Size}) {
            // Columns that have no value for a connection get an empty plain cell rather than a
            // text.
            EXPECT_EQ(cell(kind), (std::pair{CellClass::Plain, std::string()})) << static_cast<int>(kind);
        }
        EXPECT_EQ(cell(ColumnKind::Version), (std::pair{CellClass::Text, GetProtocolText(t.get())}));
        EXPECT_EQ(cell(ColumnKind::Url), (std::pair{CellClass::Text, GetConnectionCaption(t.get())}));
        // The cell shows only the application name, GetCellText returns the whole stored label,
        // and the suffix comes out as the badge.
        EXPECT_EQ(cell(ColumnKind::Application), (std::pair{CellClass::Text, std::string("svc.exe")}));
        EXPECT_EQ(grid.GetCellText(row, ColumnKind::Application), "svc.exe *32");
        std::string badge;
        model.GetBadgeText(*row, grid.GetColumnByKind(ColumnKind::Application)->GetItemIndex(), badge);
        EXPECT_EQ(badge, "x86");
        EXPECT_EQ(cell(ColumnKind::IpAddress), (std::pair{CellClass::Text, std::string("10.0.0.1")}));
        EXPECT_EQ(cell(ColumnKind::User), (std::pair{CellClass::Text, std::string("alice")}));
        EXPECT_EQ(cell(ColumnKind::TypeCategory).first, CellClass::Text);
        if (outbound) {
            EXPECT_EQ(cell(ColumnKind::Offset), (std::pair{CellClass::Plain, std::string()}));
            EXPECT_EQ(cell(ColumnKind::Speed), (std::pair{CellClass::Plain, std::string()}));
            EXPECT_EQ(cell(ColumnKind::Duration), (std::pair{CellClass::Number, std::string("2.500")}));
            EXPECT_EQ(cell(ColumnKind::Domain), (std::pair{CellClass::Text, std::string("api.test")}));
        } else {
            EXPECT_EQ(grid.GetColumnByKind(ColumnKind::Duration), nullptr) << "no span in the inbound grid";
        }
    }
}

TEST(ConnectionGrouping, SpanFromPositiveStartsAndLaterEnds) {
    struct Child {
        int64_t start, end;
    };
    struct Case {
        const char* name;
        std::vector<Child> children;
        int64_t earliest, latest;
        bool hasTimes;
        double span;
    } const cases[] = {
        {"two children", {{1000, 2000}, {1500, 4000}}, 1000, 4000, true, 3.0},
        {"a later child starts earlier", {{1500, 2000}, {1200, 1800}}, 1200, 2000, true, 0.8},
        {"no receive end yet", {{1000, 0}}, 1000, 0, true, 0},
        {"no times at all", {{0, 0}, {0, 0}}, 0, 0, false, 0},
        {"only an end: no span from time zero", {{0, 900}}, 0, 900, true, 0},
        {"an end-only child first, then a start", {{0, 900}, {400, 0}}, 400, 900, true, 0.5},
        {"a negative start is no start", {{-5, 800}, {500, 0}}, 500, 800, true, 0.3},
        {"the end not after the start", {{2000, 2000}}, 2000, 2000, true, 0},
    };
    // From the cases: only starts above zero count toward earliestStart, any positive end widens
    // latestEnd, hasTimes is set once a child brings a positive time, and the span stays zero
    // unless both are known and the end is after the start.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ConnectionGroup group;
        for (const Child& child : c.children) {
            HttpTransaction t;
            t.Timings.sendStart = child.start;
            t.Timings.recvEnd = child.end;
            WidenConnectionTimes(group, t);
        }
        EXPECT_EQ(group.earliestStart, c.earliest);
        EXPECT_EQ(group.latestEnd, c.latest);
        EXPECT_EQ(group.hasTimes, c.hasTimes);
        // The span is (latestEnd - earliestStart) / 1000 seconds: (4000 - 1000) / 1000 = 3.0, and
        // with the negative start ignored, (800 - 500) / 1000 = 0.3.
        EXPECT_DOUBLE_EQ(GetConnectionSpanSeconds(group), c.span);
    }

    // The update flavour widens the span when the response arrives.
    DirectionSessionsGrid grid(1001, true);
    grid.CreateAllColumns();
    grid.ConnectionTreeMode = 1;
    auto t = MakeTransaction(1, 3, 20);
    t->Timings.sendStart = 1000;
    ReportRecord* row = grid.GetConnectionRecord(t.get());
    // With only a start known the Duration cell holds 0; once the receive end is set, (1250 -
    // 1000) / 1000 gives 0.25.
    grid.UpdateConnectionTimes(t.get(), true);
    const int duration = grid.GetDurationColumn()->GetItemIndex();
    EXPECT_EQ(grid.Model().GetNumber(*row, duration), 0);
    t->Timings.recvEnd = 1250;
    grid.UpdateConnectionTimes(t.get(), false);
    EXPECT_DOUBLE_EQ(grid.Model().GetNumber(*row, duration), 0.25);
}

class GroupRemovalTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (uint32_t id = 1; id <= 3; ++id) owned_.push_back(MakeTransaction(id, 8, 20));
        // Clearing Timings first drops whatever timings MakeTransaction gave the first child.
        owned_[0]->Timings = {};
        owned_[0]->Timings.sendStart = 100;
        // The first child runs from 100 to 5000 and covers the other two, so removing it must
        // narrow the group to 300 through 1400.
        owned_[0]->Timings.recvEnd = 5000;
        owned_[1]->Timings.sendStart = 300;
        owned_[1]->Timings.recvEnd = 900;
        owned_[2]->Timings.sendStart = 400;
        owned_[2]->Timings.recvEnd = 1400;
        owned_[1]->ServerName = "second.test";
        grid_.ConnectionTreeMode = 1;
        const auto list = Pointers(owned_);
        grid_.AddTransactions(&list, nullptr, nullptr);
        grid_.Model().Populate();
        parent_ = grid_.ConnectionRow(8);
        ASSERT_NE(parent_, nullptr);
    }
    TestSessionsGrid grid_;
    Transactions owned_;
    ReportRecord* parent_ = nullptr;
};

TEST_F(GroupRemovalTest, AnotherChildGivesTheFirstRemainingTextsAndTheirSpan) {
    // Pass one removes the first child while the parent is listed. Pass two removes the third
    // child after a filter hides the parent and its children, leaving child 2 with its end of 900.
    for (bool hiddenByFilter : {false, true}) {
        SCOPED_TRACE(hiddenByFilter);
        if (hiddenByFilter) {
            grid_.Model().SetFilterText("host2.");  // the parent's own cells fail it: hidden with its children
            grid_.Model().Populate();
        }
        if (!hiddenByFilter) {
            grid_.RemoveTransaction(owned_[0].get());
            const ConnectionGroup* group = grid_.FindConnectionGroup(8);
            ASSERT_NE(group, nullptr);
            EXPECT_EQ(group->firstTransaction, owned_[1].get());
            EXPECT_EQ(group->earliestStart, 300);
            EXPECT_EQ(group->latestEnd, 1400);
            EXPECT_EQ(grid_.GetCellText(parent_, ColumnKind::Url), GetConnectionCaption(owned_[1].get()));
        } else {
            grid_.RemoveTransaction(owned_[2].get());
            EXPECT_EQ(grid_.FindConnectionGroup(8)->latestEnd, 900) << "the hidden remaining child counts the same";
        }
    }
    // One entry for connection 8 per removal, whether the parent was listed or hidden.
    EXPECT_EQ(grid_.maintainedConnections, (std::vector<uint32_t>{8, 8}));
}

TEST_F(GroupRemovalTest, TheLastChildTakesTheParentListedCollapsedOrHidden) {
    // how 0 leaves the parent expanded, 1 collapses it and 2 filters every row out; in each case,
    // removing all three children inside one update drops the parent, its group, every mapped row
    // and every record.
    for (int how = 0; how < 3; ++how) {
        SCOPED_TRACE(how);
        TestSessionsGrid grid;
        grid.ConnectionTreeMode = 1;
        const auto list = Pointers(owned_);
        grid.AddTransactions(&list, nullptr, nullptr);
        ReportRecord* parent = grid.ConnectionRow(8);
        if (how == 1) grid.Model().SetExpanded(parent, false);
        if (how == 2) grid.Model().SetFilterText("nothing-matches");
        grid.Model().Populate();
        grid.Model().BeginUpdate();
        for (const auto& t : owned_) grid.RemoveTransaction(t.get());
        grid.Model().EndUpdate();
        EXPECT_EQ(grid.GetConnectionRowCount(), 0u);
        EXPECT_EQ(grid.GetConnectionGroupCount(), 0u);
        EXPECT_EQ(grid.GetMappedRowCount(), 0u);
        EXPECT_EQ(grid.Model().GetRecordTotal(), 0u);
    }
}

// The mode is switched off without the rows being rebuilt; the removal must still move the group's
// first transaction on to the second child.
TEST_F(GroupRemovalTest, SwitchingOffBeforeTheRebuildStillKeepsTheGroupFreeOfRemovedTransactions) {
    grid_.ConnectionTreeMode = 0;
    grid_.RemoveTransaction(owned_[0].get());
    EXPECT_EQ(grid_.FindConnectionGroup(8)->firstTransaction, owned_[1].get());
}

TEST(ConnectionGrouping, SwitchRebuildsEveryRowAndClearingForgetsAll) {
    Transactions owned;
    // Odd ids share connection 4 with version 20 and are grouped; even ids have connection 0 and
    // version 11 and stay top-level, so mode 1 adds exactly one parent.
    for (uint32_t id = 1; id <= 6; ++id) owned.push_back(MakeTransaction(id, id % 2 ? 4 : 0, id % 2 ? 20 : 11));
    const auto list = Pointers(owned);
    TestSessionsGrid grid;
    grid.AddTransactions(&list, nullptr, nullptr);
    for (int mode : {1, 0, 1}) {
        SCOPED_TRACE(mode);
        grid.ConnectionTreeMode = mode;
        grid.Model().BeginUpdate();
        // ClearGrid inside one update resets the tree column to -1 before the rows are added again
        // under the new mode.
        grid.ClearGrid();
        EXPECT_EQ(grid.Model().GetTreeColumn(), -1);
        grid.AddTransactions(&list, nullptr, nullptr);
        grid.Model().EndUpdate();
        grid.Model().Populate();
        EXPECT_EQ(grid.GetMappedRowCount(), owned.size());
        EXPECT_EQ(grid.GetConnectionRowCount(), mode ? 1u : 0u);
        // Six transaction rows, plus the one parent when the mode is 1.
        EXPECT_EQ(grid.Model().GetRowCount(), static_cast<int>(owned.size()) + mode);
    }
    grid.ClearAllRows();
    EXPECT_EQ(grid.ConnectionTreeMode, 1) << "ClearAllRows keeps the switch";
    grid.AddTransactions(&list, nullptr, nullptr);
    // Removing every transaction one by one after ClearAllRows leaves no mapping, parent, group or
    // record behind.
    for (const auto& t : owned) grid.RemoveTransaction(t.get());
    EXPECT_EQ(grid.GetMappedRowCount(), 0u);
    EXPECT_EQ(grid.GetConnectionRowCount(), 0u);
    EXPECT_EQ(grid.GetConnectionGroupCount(), 0u);
    EXPECT_EQ(grid.Model().GetRecordTotal(), 0u);
}

TEST(ConnectionGrouping, ValueFilterTestsTheParentByItsFirstTransactionsCells) {
    Transactions owned;
    owned.push_back(MakeTransaction(1, 6, 20));
    owned.push_back(MakeTransaction(2, 6, 20));
    owned[0]->App = "alpha";
    owned[1]->App = "beta";
    const auto list = Pointers(owned);
    TestSessionsGrid grid(1001, true, true);
    grid.ConnectionTreeMode = 1;
    grid.AddTransactions(&list, nullptr, nullptr);
    ReportModel& model = grid.Model();
    // The filter text lists both names. The parent is tested through its first transaction, alpha,
    // so it is listed along with its two children.
    model.ColumnValueFilters[kApplicationItem] = "alpha\nbeta";
    model.Populate();
    EXPECT_EQ(model.GetRowCount(), 3) << "the parent and both children";
    model.ColumnValueFilters[kApplicationItem] = "beta";
    model.Populate();
    EXPECT_EQ(model.GetRowCount(), 0) << "the parent reads alpha: hidden with its matching child";
}

}  // namespace

// The cells of a sessions row: the state icon, the URL's tooltip, reading and
// setting single cells.
#include <gtest/gtest.h>

#include <memory>

#include "test_sessions_grid.h"
#include "widgets/core/tooltip_text.h"

namespace gridhosttest {
namespace {

// A grid with one populated row.
struct OneRow {
    explicit OneRow(uint32_t id) : transaction(MakeTransaction(id)) {
        grid.AddTransaction(transaction.get(), nullptr);
        record = grid.FindRecord(id);
        grid.Model().Populate();
    }
    std::unique_ptr<HttpTransaction> transaction;
    TestSessionsGrid grid;
    ReportRecord* record = nullptr;
};

TEST(SessionsGridCells, StateIconAndTooltip) {
    struct Case {
        const char* name;
        int bookmarked;
        int modified;
        int icon;
        std::string tooltip;
    };
    const Case cases[] = {
        {"bookmarked", 1, 0, kBookmarkIcon, "my comment"},
        {"modified", 0, 1, kModifiedIcon, std::string(kModifiedTooltip)},
        {"both", 1, 1, kBookmarkIcon, "my comment"},
        {"neither", 0, 0, kNoIcon, std::string(kOutboundConnectionTooltip)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto transaction = MakeTransaction(3);
        transaction->IsBookmarked = c.bookmarked;
        transaction->IsModified = c.modified;
        transaction->Comment = "my comment";
        TestSessionsGrid grid;
        // Right as the row exists, without an update.
        grid.AddTransaction(transaction.get(), nullptr);
        const ReportRecord* record = grid.FindRecord(3);
        ASSERT_NE(record, nullptr);
        EXPECT_EQ(grid.Model().GetIcon(*record, 0), c.icon);
        EXPECT_EQ(grid.Model().GetTooltip(*record, 0), c.tooltip);
        // The Url cell carries no icon and the URL as tooltip.
        EXPECT_EQ(grid.Model().GetIcon(*record, kUrlItem), kNoIcon);
        EXPECT_EQ(grid.Model().GetTooltip(*record, kUrlItem), transaction->Url);
        // No row carries overrides just for being added.
        EXPECT_FALSE(grid.Model().HasCellOverrides(*record));
    }
}

TEST(SessionsGridCells, IconFollowsUpdateIconCellAndCommentIsReadWhenShown) {
    auto transaction = MakeTransaction(3);
    TestSessionsGrid grid;
    grid.AddTransaction(transaction.get(), nullptr);
    ReportRecord* record = grid.FindRecord(3);

    transaction->IsBookmarked = 1;
    EXPECT_EQ(grid.Model().GetIcon(*record, 0), kNoIcon);  // fixed until the next UpdateIconCell
    grid.UpdateIconCell(transaction.get());
    transaction->Comment = "later comment";
    EXPECT_EQ(grid.Model().GetIcon(*record, 0), kBookmarkIcon);
    EXPECT_EQ(grid.Model().GetTooltip(*record, 0), "later comment");

    // An icon set by hand on the Url cell is cleared by the update tail.
    ASSERT_TRUE(grid.SetCellIconAndTooltip(transaction.get(), 5, ColumnKind::Url, "hand"));
    EXPECT_EQ(grid.Model().GetIcon(*record, kUrlItem), 5);
    EXPECT_EQ(grid.Model().GetTooltip(*record, kUrlItem), "hand");
    grid.UpdateTransaction(transaction.get(), 0);
    EXPECT_EQ(grid.Model().GetIcon(*record, kUrlItem), kNoIcon);
    EXPECT_EQ(grid.Model().GetTooltip(*record, kUrlItem), transaction->Url);
    EXPECT_FALSE(grid.Model().HasCellOverrides(*record));

    // A text set on the Url cell outlives the tails.
    ASSERT_TRUE(grid.SetCellText(record, ColumnKind::Url, "caption"));
    ASSERT_TRUE(grid.SetCellIconAndTooltip(transaction.get(), 5, ColumnKind::Url, "hand"));
    grid.UpdateTransaction(transaction.get(), 0);
    EXPECT_EQ(grid.GetCellText(record, ColumnKind::Url), "caption");
    EXPECT_EQ(grid.Model().GetIcon(*record, kUrlItem), kNoIcon);
    EXPECT_EQ(grid.Model().GetTooltip(*record, kUrlItem), transaction->Url);
}

TEST(SessionsGridCells, LongUrlTooltipIsBounded) {
    OneRow one(5);
    auto& [transaction, grid, record] = one;
    transaction->Url = "https://host.test/" + std::string(3000, 'a');
    const std::string tooltip = grid.Model().GetTooltip(*record, kUrlItem);
    EXPECT_EQ(tooltip, WrapToolTipText(transaction->Url));
    EXPECT_LT(tooltip.size(), 1100u);
    EXPECT_TRUE(tooltip.ends_with("..."));
    ASSERT_TRUE(grid.SetCellIconAndTooltip(transaction.get(), kNoIcon, ColumnKind::Status, transaction->Url.c_str()));
    EXPECT_EQ(grid.Model().GetTooltip(*record, kStatusItem), tooltip);
}

TEST(SessionsGridCells, GetCellText) {
    OneRow one(42);
    auto& [transaction, grid, record] = one;

    EXPECT_EQ(grid.GetCellText(record, ColumnKind::Url), "https://host42.test/path");
    EXPECT_EQ(grid.GetCellText(record, ColumnKind::Status), "HTTP/1.1 200 OK");
    // A number cell in a right-aligned column: its caption without the blank.
    EXPECT_EQ(grid.GetCellText(record, ColumnKind::Number), "42");
    EXPECT_EQ(grid.GetCellText(record, ColumnKind::TypeCategory), "plain");
    // No column of that kind, no record, the icon cell that has no caption.
    EXPECT_EQ(grid.GetCellText(record, ColumnKind::Domain), "");
    EXPECT_EQ(grid.GetCellText(nullptr, ColumnKind::Url), "");
    EXPECT_EQ(grid.GetCellText(record, ColumnKind::Icon), "");
    // A text cell's stored text follows its transaction until it is set.
    transaction->Method = "POST";
    EXPECT_EQ(grid.GetCellText(record, ColumnKind::Method), "POST");
}

TEST(SessionsGridCells, SetCellTextAndNumber) {
    OneRow one(8);
    auto& [transaction, grid, record] = one;
    const uint64_t generation = grid.Model().GetRowsGeneration();

    EXPECT_TRUE(grid.SetCellText(record, ColumnKind::Status, "HTTP/1.1 404 Not Found"));
    EXPECT_EQ(grid.GetCellText(record, ColumnKind::Status), "HTTP/1.1 404 Not Found");
    EXPECT_TRUE(grid.SetCellNumber(2.5, record, ColumnKind::Size));
    EXPECT_EQ(grid.GetCellText(record, ColumnKind::Size), "2.500");
    EXPECT_EQ(grid.Model().GetNumber(*record, kSizeItem), 2.5);

    struct Refused {
        const char* name;
        bool number;
        ColumnKind kind;
    };
    for (const Refused& c : {Refused{"text into a number cell", false, ColumnKind::Size},
                             Refused{"text into a plain cell", false, ColumnKind::TypeCategory},
                             Refused{"text into a missing column", false, ColumnKind::Domain},
                             Refused{"number into a text cell", true, ColumnKind::Url},
                             Refused{"number into the icon cell", true, ColumnKind::Icon},
                             Refused{"number into a missing column", true, ColumnKind::Speed}}) {
        SCOPED_TRACE(c.name);
        const std::string before = grid.GetCellText(record, c.kind);
        EXPECT_FALSE(c.number ? grid.SetCellNumber(1, record, c.kind) : grid.SetCellText(record, c.kind, "x"));
        EXPECT_EQ(grid.GetCellText(record, c.kind), before);
    }
    EXPECT_FALSE(grid.SetCellText(nullptr, ColumnKind::Url, "x"));
    EXPECT_FALSE(grid.SetCellNumber(1, nullptr, ColumnKind::Size));
    // Nothing was laid out again: the caller's refresh does that.
    EXPECT_EQ(grid.Model().GetRowsGeneration(), generation);
}

TEST(SessionsGridCells, RecordsWithoutEntry) {
    auto transaction = MakeTransaction(1, 30, 20);
    TestSessionsGrid grid;
    grid.ConnectionTreeMode = 1;
    grid.AddTransaction(transaction.get(), nullptr);
    ReportRecord* connection = grid.ConnectionRow(30);
    ASSERT_NE(connection, nullptr);
    EXPECT_EQ(grid.FindRecord(1)->GetParent(), connection);
    EXPECT_EQ(grid.GetRowEntry(connection), nullptr);
    // Its cells are read from its group.
    EXPECT_EQ(grid.GetCellText(connection, ColumnKind::Url), velmora::session::GetConnectionCaption(transaction.get()));
    EXPECT_FALSE(grid.SetCellNumber(1, connection, ColumnKind::Url));
}

}  // namespace
}  // namespace gridhosttest

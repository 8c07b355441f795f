/*
 * Checks the cell types of a sessions grid. URL cells carry a message or event count chip with a
 * hint that depends on the stream kind. Application cells split a process label into a shown name
 * and an architecture badge. Stored cells report their caption, value text and badge through a
 * ReportModel. The fixture then puts these cells into a real grid to test word and column filters,
 * item buttons, chip tooltips, and updates that pass the current chip text to a sink.
 */
#include <gtest/gtest.h>

#include <functional>

#include "grid/core/session_report_cells.h"
#include "grid/core/stored_cells.h"
#include "test_sessions_grid.h"

using namespace gridhosttest;

namespace {

using Fill = std::function<void(HttpTransaction&)>;

// Appends empty blocks to each side. A WebSocket counts them together, so 2 sent and 1 received
// make "3 msg".
void Frames(HttpTransaction& t, int sent, int received) {
    for (int i = 0; i < sent; ++i) t.Request.Blocks.emplace_back();
    for (int i = 0; i < received; ++i) t.Response.Blocks.emplace_back();
}

// Sizes the stored gRPC message lists, which count alongside the declared counts.
void GrpcRecords(HttpTransaction& t, int requests, int responses) {
    t.EditGrpc().RequestGrpcMessages.resize(static_cast<size_t>(requests));
    t.EditGrpc().ResponseGrpcMessages.resize(static_cast<size_t>(responses));
}

TEST(SessionReportCellsTest, ChipTextAndHintFollowTheKindOfStream) {
    const std::string messages(kMessagesChipHint);
    const std::string events(kEventsChipHint);
    struct Case {
        const char* name;
        // A null setup makes every call below receive a null transaction, which gives no chip and
        // no hint.
        Fill setup;  // null: no transaction
        std::string badge;
        std::string hint;
    } const cases[] = {
        {"no transaction", nullptr, "", ""},
        {"plain session", [](HttpTransaction&) {}, "", ""},
        {"WebSocket, frames both ways", [](HttpTransaction& t) { t.IsWebsocket = 1; Frames(t, 2, 1); }, "3 msg", messages},
        {"WebSocket, no frames: no chip", [](HttpTransaction& t) { t.IsWebsocket = 1; }, "", messages},
        {"SSE, more events stored than declared",
         [](HttpTransaction& t) { t.IsSse = 1; t.EditSse().SseTotalEvents = 10; t.EditSse().SseEvents.resize(12); }, "12 evt", events},
        {"SSE, declared total larger",
         [](HttpTransaction& t) { t.IsSse = 1; t.EditSse().SseTotalEvents = 15; t.EditSse().SseEvents.resize(2); }, "15 evt", events},
        {"SSE without events", [](HttpTransaction& t) { t.IsSse = 1; }, "", events},
        {"WebSocket wins over the other kinds",
         [](HttpTransaction& t) { t.IsWebsocket = 1; t.IsSse = 1; t.IsGrpc = 1; Frames(t, 1, 0); }, "1 msg", messages},
        {"gRPC by its service with IsGrpc 0",
         [](HttpTransaction& t) { t.EditGrpc().GrpcService = "svc.Echo"; t.EditGrpc().RequestGrpcMessageCount = 2; GrpcRecords(t, 0, 3); },
         "5 msg", messages},
        {"gRPC: per side the larger of declared and stored",
         [](HttpTransaction& t) { t.IsGrpc = 1; t.EditGrpc().RequestGrpcMessageCount = 1; GrpcRecords(t, 4, 2);
                                   // Per side the larger of declared and stored counts: request
                                   // max(1, 4) = 4, response max(5, 2) = 5, giving 9.
                                   t.EditGrpc().ResponseGrpcMessageCount = 5; }, "9 msg", messages},
        {"gRPC by a declared count alone", [](HttpTransaction& t) { t.EditGrpc().ResponseGrpcMessageCount = 2; }, "2 msg", messages},
        {"gRPC by stored records alone", [](HttpTransaction& t) { GrpcRecords(t, 1, 0); }, "1 msg", messages},
        {"gRPC by its status text", [](HttpTransaction& t) { t.EditGrpc().GrpcStatus = "0"; GrpcRecords(t, 0, 1); }, "1 msg", messages},
        {"gRPC flag but no message: no chip nor hint", [](HttpTransaction& t) { t.IsGrpc = 1; t.EditGrpc().GrpcMethod = "Ping"; }, "", ""},
        {"negative declared counts count as none",
         [](HttpTransaction& t) { t.IsGrpc = 1; t.EditGrpc().RequestGrpcMessageCount = -4; GrpcRecords(t, 1, 0); }, "1 msg", messages},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HttpTransaction transaction;
        if (c.setup) c.setup(transaction);
        // Only a case with a setup passes a transaction; the others pass null.
        const HttpTransaction* t = c.setup ? &transaction : nullptr;
        EXPECT_EQ(FormatMessageBadge(t), c.badge);
        EXPECT_EQ(FormatChipHint(t), c.hint);
        // The cell keeps the URL as its value. The chip button always has the stream button id,
        // even when its caption is empty.
        const CXTPReportRecordItemTrafficChipQel cell = CreateUrlCell(t, "https://x.test/");
        EXPECT_EQ(cell.GetValue(), "https://x.test/");
        EXPECT_EQ(cell.GetChipText(), c.badge);
        EXPECT_EQ(cell.GetChipButton().caption, c.badge);
        EXPECT_EQ(cell.GetChipButton().id, kStreamMessagesButtonId);
        EXPECT_TRUE(IsTrafficChipButton(cell.GetChipButton()));
        EXPECT_EQ(cell.GetHint(), c.hint);
    }
}

// Counts of zero or less give no text. The largest int prints in full.
TEST(SessionReportCellsTest, CountsBelowOneGiveNoText) {
    EXPECT_EQ(FormatCount(0, CountFormat::Messages), "");
    EXPECT_EQ(FormatCount(-3, CountFormat::Events), "");
    EXPECT_EQ(FormatCount(1, CountFormat::Messages), "1 msg");
    EXPECT_EQ(FormatCount(2147483647, CountFormat::Events), "2147483647 evt");
    HttpTransaction huge;
    huge.EditGrpc().RequestGrpcMessageCount = 2147483647;
    huge.EditGrpc().ResponseGrpcMessageCount = 2147483647;
    // Two maximal declared counts would overflow an int when added; the sum is capped at
    // 2147483647.
    EXPECT_EQ(GetGrpcMessageCount(huge), 2147483647) << "the sum stops at the largest count";
}

TEST(SessionReportCellsTest, ApplicationLabelsSplitIntoNameAndBadge) {
    struct Case {
        const char* label;
        const char* name;
        const char* badge;
    } const cases[] = {
        {"chrome.exe *32", "chrome.exe", "x86"},
        {"chrome.exe x86", "chrome.exe", "x86"},
        {"chrome.exe X86", "chrome.exe", "x86"},   // any case
        {"curl x64", "curl", ""},                  // stripped, no badge
        {"curl *64", "curl", ""},
        {"curl x64 *32", "curl", "x86"},           // repeated suffixes all go; the last decides the badge
        {"curl *32 x64", "curl", ""},
        {"app x86 x86", "app", "x86"},
        {" x86", " x86", "x86"},                    // only a suffix: the name stays the label
        {" x64", " x64", ""},
        {"firefox", "firefox", ""},
        {"", "", ""},
        {"pid:42", "pid:42", ""},
        {"tool-x86", "tool-x86", ""},              // no blank before it: no suffix
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const ApplicationLabel split = SplitApplicationLabel(c.label);
        // Splitting never alters the label itself.
        EXPECT_EQ(split.label, c.label);
        EXPECT_EQ(split.name, c.name);
        EXPECT_EQ(split.badge, c.badge);
        EXPECT_EQ(GetApplicationName(c.label), c.name);

        // The cell shows the name but keeps the full label as its value.
        CXTPReportRecordItemApplicationQel cell(c.label);
        EXPECT_EQ(cell.GetValue(), c.label) << "the value stays the full label";
        EXPECT_EQ(cell.GetDisplayText(CellAlignment::Left), c.name);
        EXPECT_EQ(cell.GetBadgeText(), c.badge);
    }
    // SetValue splits the new label again, and a null value becomes the empty string.
    CXTPReportRecordItemApplicationQel cell("old *32");
    cell.SetValue("new x64");
    EXPECT_EQ(cell.GetValue(), "new x64");
    EXPECT_EQ(cell.GetName(), "new");
    EXPECT_EQ(cell.GetBadgeText(), "") << "a new label drops the old badge";
    cell.SetValue(nullptr);
    EXPECT_EQ(cell.GetValue(), "");
}

// The chip rect is x 100, y 10, width 40, height 14.
TEST(SessionReportCellsTest, ChipHintCoversOnlyTheDrawnChip) {
    HttpTransaction t;
    t.IsWebsocket = 1;
    Frames(t, 1, 1);
    const CXTPReportRecordItemTrafficChipQel cell = CreateUrlCell(&t, "wss://x.test/");
    const ViewRect chip{100, 10, 40, 14};
    const std::vector<PlacedItemButton> drawn{{nullptr, 4, kStreamMessagesButtonId, chip, true, "2 msg"}};
    std::string text;
    ViewRect rect;
    ASSERT_TRUE(cell.GetToolTipAt(100, 10, drawn, text, rect));
    EXPECT_EQ(text, kMessagesChipHint);
    EXPECT_EQ(rect, chip);
    // x 99 and y 9 lie just outside the chip. The right and bottom edges at 140 and 24 also fall
    // outside.
    for (auto [x, y] : {std::pair{99, 12}, {140, 12}, {120, 24}, {120, 9}}) {
        EXPECT_FALSE(cell.GetToolTipAt(x, y, drawn, text, rect)) << x << "," << y;
    }
    // An empty rect means the chip was not placed, so no hint is given.
    const std::vector<PlacedItemButton> notDrawn{{nullptr, 4, kStreamMessagesButtonId, {}, true, "2 msg"}};
    EXPECT_FALSE(cell.GetToolTipAt(0, 0, notDrawn, text, rect)) << "a chip too wide for its cell has no hint";
    // Button id 7 is not the stream chip, so no hint is given.
    const std::vector<PlacedItemButton> otherButton{{nullptr, 4, 7, chip, true, "x"}};
    EXPECT_FALSE(cell.GetToolTipAt(110, 12, otherButton, text, rect));

    HttpTransaction silent;
    silent.IsWebsocket = 1;  // a hint, but no chip text
    // No frames means an empty chip text, so no tooltip even though a hint exists.
    EXPECT_FALSE(CreateUrlCell(&silent, "wss://x.test/").GetToolTipAt(110, 12, drawn, text, rect));
}

// The ReportModel reads cells through a StoredCellSource. Each stored cell answers caption, value
// text and badge from its own type.
TEST(SessionReportCellsTest, StoredBadgeAndApplicationCellsAnswerTheirParts) {
    StoredCellSource source;
    ReportModel model(&source);
    model.AddColumn(0, "App", 100);
    model.AddColumn(1, "Name", 100);
    ReportRecord* record = model.AddRecord(nullptr);
    std::vector<std::unique_ptr<StoredCell>> cells;
    cells.push_back(std::make_unique<StoredCell>(std::make_unique<CXTPReportRecordItemApplicationQel>("svc.exe *32")));
    auto badge = std::make_unique<CXTPReportRecordItemBadgeQel>("Accept");
    badge->SetBadgeText("3");
    cells.push_back(std::make_unique<StoredCell>(std::move(badge)));
    source.SetCells(*record, std::move(cells));
    std::string out;
    EXPECT_EQ(model.GetCaption(*record, 0), "svc.exe");
    source.GetValueText(*record, 0, out);
    EXPECT_EQ(out, "svc.exe *32");
    // out is reused throughout, so the later empty results show GetBadgeText clears it rather than
    // leaving the old text.
    model.GetBadgeText(*record, 0, out);
    EXPECT_EQ(out, "x86");
    EXPECT_EQ(model.GetCaption(*record, 1), "Accept");
    model.GetBadgeText(*record, 1, out);
    EXPECT_EQ(out, "3");
    source.SetCell(*record, 1, MakeTextCell("plain"));
    model.GetBadgeText(*record, 1, out);
    EXPECT_EQ(out, "") << "a plain text cell has none";
    // Column 5 has no cell and gives an empty badge.
    model.GetBadgeText(*record, 5, out);
    EXPECT_EQ(out, "");
}

// ---- In a sessions grid ------------------------------------------------------------

class SessionCellsInGridTest : public ::testing::Test {
protected:
    // plain_ has a 32-bit label and no stream. socket_ is a WebSocket with one frame each way,
    // which gives "2 msg".
    void SetUp() override {
        plain_ = MakeTransaction(1);
        plain_->App = "firefox.exe *32";
        socket_ = MakeTransaction(2);
        socket_->App = "node x64";
        socket_->IsWebsocket = 1;
        Frames(*socket_, 1, 1);
        const std::vector<HttpTransaction*> list{plain_.get(), socket_.get()};
        // Only the first list is given, and no totals.
        grid_.AddTransactions(&list, nullptr, nullptr);
        ASSERT_EQ(grid_.GetMappedRowCount(), 2u);
        grid_.Model().Populate();
    }
    // Looks up the grid's record by the transaction's id.
    ReportRecord* Record(const std::unique_ptr<HttpTransaction>& t) const { return grid_.FindRecord(t->Id); }

    TestSessionsGrid grid_{1001, true, true};
    std::unique_ptr<HttpTransaction> plain_, socket_;
};

// Builds its own grid, apart from the fixture's, with a single transaction.
TEST_F(SessionCellsInGridTest, ApplicationCellShowsTheNameAndKeepsTheLabelForTextAndExports) {
    TestSessionsGrid grid(1001, true, true);
    auto t = MakeTransaction(5);
    t->App = "firefox.exe *32";
    grid.AddTransaction(t.get(), nullptr);
    ReportRecord* record = grid.FindRecord(5);
    const ReportModel& model = grid.Model();
    // The application cell still counts as a plain text cell even though it has a badge.
    EXPECT_EQ(model.GetCellClass(*record, kApplicationItem), CellClass::Text);
    EXPECT_EQ(model.GetCaption(*record, kApplicationItem), "firefox.exe");
    std::string out;
    model.GetBadgeText(*record, kApplicationItem, out);
    EXPECT_EQ(out, "x86");
    grid.GetValueText(*record, kApplicationItem, out);
    EXPECT_EQ(out, "firefox.exe *32");
    // GetCellText gives the full label, not the shown name.
    EXPECT_EQ(grid.GetCellText(record, ColumnKind::Application), "firefox.exe *32");
    grid.GetValueText(*record, kUrlItem, out);
    EXPECT_EQ(out, t->Url) << "the URL cell's value is its URL, without the chip";
    model.GetBadgeText(*record, kMethodItem, out);
    EXPECT_EQ(out, "") << "other cells have no badge";
}

// The word filter and the column value filter both match the shown name, not the stored label.
TEST_F(SessionCellsInGridTest, FiltersReadTheShownName) {
    ReportModel& model = grid_.Model();
    model.SetFilterText("*32");
    model.Populate();
    EXPECT_EQ(model.GetRowCount(), 0) << "the suffix is not shown, so the word filter does not find it";
    model.SetFilterText("firefox.exe");
    model.Populate();
    ASSERT_EQ(model.GetRowCount(), 1);
    EXPECT_EQ(model.GetRowRecord(0), Record(plain_));
    model.SetFilterText("");
    // "node" matches socket_'s name, which is "node" once " x64" is stripped.
    model.ColumnValueFilters[kApplicationItem] = "node";
    model.Populate();
    ASSERT_EQ(model.GetRowCount(), 1);
    EXPECT_EQ(model.GetRowRecord(0), Record(socket_));
}

TEST_F(SessionCellsInGridTest, UrlCellsCarryTheChipButtonAndItsHint) {
    const ReportModel& model = grid_.Model();
    std::vector<ItemButton> buttons;
    // The URL cell has one chip button whose caption is the chip text.
    model.GetItemButtons(*Record(socket_), kUrlItem, buttons);
    ASSERT_EQ(buttons.size(), 1u);
    EXPECT_EQ(buttons[0].id, kStreamMessagesButtonId);
    EXPECT_EQ(buttons[0].caption, "2 msg");
    EXPECT_TRUE(IsTrafficChipButton(buttons[0]));
    model.GetItemButtons(*Record(plain_), kUrlItem, buttons);
    ASSERT_EQ(buttons.size(), 1u) << "the button stays, without a caption, while there is no chip";
    EXPECT_EQ(buttons[0].caption, "");
    model.GetItemButtons(*Record(socket_), kMethodItem, buttons);
    EXPECT_TRUE(buttons.empty());

    const ViewRect chip{200, 0, 40, 14};
    // This placement ties the chip to socket_'s URL cell.
    const std::vector<PlacedItemButton> placed{{Record(socket_), kUrlItem, kStreamMessagesButtonId, chip, true, "2 msg"}};
    std::string text;
    ViewRect rect;
    // x 210 and y 5 fall inside the chip, which spans x 200 to 240 and y 0 to 14.
    EXPECT_TRUE(grid_.GetToolTipAt(*Record(socket_), kUrlItem, 210, 5, placed, text, rect));
    EXPECT_EQ(text, kMessagesChipHint);
    EXPECT_FALSE(grid_.GetToolTipAt(*Record(socket_), kUrlItem, 20, 5, placed, text, rect))
        << "elsewhere the cell's own tooltip (the URL) shows";
    EXPECT_EQ(model.GetTooltip(*Record(socket_), kUrlItem), socket_->Url);
    // plain_ has no chip text, so the same point gives no hint.
    EXPECT_FALSE(grid_.GetToolTipAt(*Record(plain_), kUrlItem, 210, 5, placed, text, rect));
}

TEST_F(SessionCellsInGridTest, UpdatesHandTheCurrentChipTextToTheWindow) {
    std::vector<std::pair<const ReportRecord*, std::string>> told;
    // The sink receives the record, the item and the current chip text for each update the grid
    // applies.
    grid_.SetChipTextSink([&](const ReportRecord& record, int item, const std::string& chip) {
        EXPECT_EQ(item, kUrlItem);
        told.emplace_back(&record, chip);
    });
    // Two more received frames bring socket_ to 1 + 1 + 2 = 4 messages.
    Frames(*socket_, 0, 2);
    grid_.UpdateTransaction(socket_.get(), 0);
    grid_.UpdateTransaction(plain_.get(), 0);
    HttpTransaction stranger;
    stranger.Id = socket_->Id;  // same id, another record: not this grid's row
    // Updates go by transaction pointer, so an object that only shares an id reaches no row and is
    // not reported.
    grid_.UpdateTransaction(&stranger, 0);
    const std::vector<std::pair<const ReportRecord*, std::string>> expected{{Record(socket_), "4 msg"},
                                                                            {Record(plain_), ""}};
    EXPECT_EQ(told, expected);
}

}  // namespace

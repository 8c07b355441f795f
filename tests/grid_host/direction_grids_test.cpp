// The outbound and inbound grids' cores: their column sets, directions, cell
// values at add and after an update, the default column layout, and the
// order of a sort by each column.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "grid/core/direction_sessions_grid.h"
#include "grid/core/session_grid_columns.h"
#include "grid/core/session_report_cells.h"
#include "session/http_transaction.h"
#include "session/transaction_texts.h"
#include "synthetic_transactions.h"

namespace gridhosttest {
namespace {

using namespace velmora::ui;
using velmora::session::CaptureTotals;
using velmora::session::HttpTransaction;

// Fixture holding one grid of each direction around a shared preset and auto-size flag. Members
// are built in declaration order, so preset and autoSize exist before either grid; they are
// destroyed in reverse order, so the grids go first. Both callbacks capture this, so they read and
// write this object's fields.
struct Grids {
    Grids() {
        for (DirectionSessionsGrid* grid : {&outbound, &inbound}) {
            grid->Model().SetWorkerThreads(0);
            // The source reads preset at each call, not once, so a test that sets grids.preset
            // after construction still changes what the next ApplyDefaultColumns sees.
            grid->SetLayoutPresetSource([this] { return preset; });
            // The tests set autoSize to true and then expect false after CreateAllColumns or
            // ApplyDefaultColumns, which shows that each of these calls reports through this sink.
            grid->SetAutoSizeSink([this](bool on) { autoSize = on; });
            grid->CreateAllColumns();
        }
    }
    int preset = 0;
    bool autoSize = true;
    // The bool is the direction that IsOutbound() later returns; the sort test builds its grids
    // with the same number-and-flag pairs.
    DirectionSessionsGrid outbound{1001, true};
    DirectionSessionsGrid inbound{1002, false};
};

// Despite its name, this builds a transaction of either direction. Outbound: IsClient 1 and
// ClientId id+100, so id 1 shows "101" in the Number column. Inbound: IsClient 0 and ServerId
// id+200, so id 2 shows "202". ProtocolVersion 11 shows as "HTTP/1.1". sendStart 11500 against an
// EarliestStart of 10000 gives an Offset of 1.500, so times are in milliseconds and cells show
// seconds.
std::unique_ptr<HttpTransaction> MakeOutbound(uint32_t id, bool outbound = true) {
    auto t = std::make_unique<HttpTransaction>();
    t->Id = id;
    t->IsClient = outbound ? 1 : 0;
    t->ClientId = outbound ? id + 100 : 0;
    t->ServerId = outbound ? 0 : id + 200;
    t->Method = "POST";
    t->Url = "https://api.example.test/v1";
    t->ServerName = "api.example.test";
    t->IpAddr = "10.0.0.7";
    t->User = "ada";
    t->App = "curl x64";
    t->ProtocolVersion = 11;
    t->Timings.sendStart = 11500;
    return t;
}

// Walks columns by display position, not by item index, so the result changes once MoveColumn
// reorders the grid.
std::vector<std::string> Captions(const DirectionSessionsGrid& grid) {
    std::vector<std::string> out;
    for (int i = 0; i < grid.Model().GetColumnCount(); ++i) out.push_back(grid.Model().GetColumn(i)->GetCaption());
    return out;
}

// One expected row of a column table. unitTooltip is true exactly where the column has a non-empty
// tooltip, which in both tables means the "%.3f" number columns.
struct Expected {
    ColumnKind kind;
    const char* caption;
    int width;
    CellAlignment alignment;
    bool visible;
    CellClass cellClass;
    const char* format;
    bool unitTooltip;
};

// The count is asserted first, so a short or long table stops the check before table[item] is read
// out of range. Each row also checks that position equals item index, which means creation never
// reorders columns. It checks that the kind lookup returns the same object as the index lookup,
// and that every header is centred whatever the cell alignment. SCOPED_TRACE tags each failure
// with its row.
void CheckColumns(const DirectionSessionsGrid& grid, const std::vector<Expected>& table) {
    ASSERT_EQ(grid.Model().GetColumnCount(), static_cast<int>(table.size()));
    for (size_t item = 0; item < table.size(); ++item) {
        SCOPED_TRACE(item);
        const Expected& e = table[item];
        const ReportColumn* column = grid.Model().FindColumn(static_cast<int>(item));
        ASSERT_NE(column, nullptr);
        EXPECT_EQ(grid.Model().GetColumnPosition(static_cast<int>(item)), static_cast<int>(item));
        EXPECT_EQ(grid.GetColumnByKind(e.kind), column);
        EXPECT_EQ(grid.Columns()[item].kind, e.kind);
        EXPECT_EQ(column->GetCaption(), e.caption);
        EXPECT_EQ(column->GetWidth(), e.width);
        EXPECT_EQ(column->GetAlignment(), e.alignment);
        EXPECT_EQ(column->GetHeaderAlignment(), CellAlignment::Center);
        EXPECT_EQ(column->IsVisible(), e.visible);
        EXPECT_EQ(grid.Columns()[item].cellClass, e.cellClass);
        EXPECT_EQ(column->GetNumberFormat(), e.format);
        EXPECT_EQ(!column->GetTooltip().empty(), e.unitTooltip);
    }
}

using enum ColumnKind;
// One-letter aliases keep each column of the tables below on a single line.
constexpr auto L = CellAlignment::Left;
constexpr auto C = CellAlignment::Center;
constexpr auto R = CellAlignment::Right;
constexpr auto P = CellClass::Plain;
constexpr auto T = CellClass::Text;
constexpr auto N = CellClass::Number;

TEST(DirectionGridColumns, BothTablesFieldByField) {
    Grids grids;
    CheckColumns(grids.outbound, {
                                     {Icon, "", 15, L, true, P, "", false},
                                     {Number, "#", 50, C, true, N, "%.0f", false},
                                     {Offset, "Offset", 60, R, true, N, "%.3f", true},
                                     {Duration, "Duration", 60, R, true, N, "%.3f", true},
                                     {Method, "Method", 80, C, true, T, "", false},
                                     {Version, "Version", 90, C, true, T, "", false},
                                     {Url, "Url", 360, L, true, T, "", false},
                                     {Status, "Status", 110, C, true, T, "", false},
                                     {Type, "Type", 160, L, true, T, "", false},
                                     {Size, "Size", 60, R, true, N, "%.3f", true},
                                     {Speed, "Speed", 60, R, true, N, "%.3f", true},
                                     {Application, "Application", 120, L, true, T, "", false},
                                     {Domain, "Domain", 160, L, true, T, "", false},
                                     {IpAddress, "IP Address", 120, L, true, T, "", false},
                                     {User, "User", 60, C, true, T, "", false},
                                     {TypeCategory, "Type Category (Internal)", 120, L, false, T, "", false},
                                 });
    // Inbound has fewer columns and a different order than outbound, and differs in alignment too:
    // Status is right-aligned and User left-aligned here, against centred in outbound.
    CheckColumns(grids.inbound, {
                                    {Icon, "", 15, L, true, P, "", false},
                                    {Number, "#", 50, C, true, N, "%.0f", false},
                                    {Method, "Method", 80, C, true, T, "", false},
                                    {Version, "Version", 90, C, true, T, "", false},
                                    {Url, "Url", 360, L, true, T, "", false},
                                    {Type, "Type", 160, L, true, T, "", false},
                                    {Status, "Status", 110, R, true, T, "", false},
                                    {Size, "Size", 60, R, true, N, "%.3f", true},
                                    {User, "User", 60, L, true, T, "", false},
                                    {Application, "Application", 120, L, true, T, "", false},
                                    {IpAddress, "IP Address", 120, L, true, T, "", false},
                                    {TypeCategory, "Type Category (Internal)", 120, L, false, T, "", false},
                                });
    // Each set holds the item index of the last column, TypeCategory: 15 in the sixteen-column
    // outbound table and 11 in the twelve-column inbound table.
    EXPECT_EQ(grids.outbound.Model().ExactMatchColumns, (ExactMatchColumnSet{15}));
    EXPECT_EQ(grids.inbound.Model().ExactMatchColumns, (ExactMatchColumnSet{11}));
    // CreateAllColumns turned auto-size off through the sink on both grids.
    EXPECT_FALSE(grids.autoSize);
}

TEST(DirectionGridColumns, KindsOutsideEachTableAndDuration) {
    Grids grids;
    // Offset, Duration, Domain and Speed exist only in the outbound table. Count is in neither
    // table.
    for (ColumnKind kind : {Offset, Duration, Domain, Speed, Count}) {
        EXPECT_EQ(grids.inbound.GetColumnByKind(kind), nullptr) << int(kind);
    }
    EXPECT_EQ(grids.outbound.GetColumnByKind(Count), nullptr);
    // None of these raw values maps to a column in either grid, so a lookup with an out-of-range
    // kind yields nullptr.
    for (int32_t raw : {0, -1, 18, 1000}) {
        EXPECT_EQ(grids.outbound.GetColumnByKind(static_cast<ColumnKind>(raw)), nullptr) << raw;
        EXPECT_EQ(grids.inbound.GetColumnByKind(static_cast<ColumnKind>(raw)), nullptr) << raw;
    }
    EXPECT_EQ(grids.outbound.GetColumnByKind(Icon), grids.outbound.GetIconColumn());
    ASSERT_NE(grids.outbound.GetDurationColumn(), nullptr);
    EXPECT_EQ(grids.outbound.GetDurationColumn()->GetCaption(), "Duration");
    // Inbound has no Duration column, so its shortcut returns nullptr rather than some other
    // column.
    EXPECT_EQ(grids.inbound.GetDurationColumn(), nullptr);
}

TEST(DirectionGridRows, EachGridKeepsItsDirection) {
    Grids grids;
    auto out = MakeOutbound(1, true);
    auto in = MakeOutbound(2, false);
    CaptureTotals totals;
    // Both transactions go to both grids. Each grid keeps only the one matching its own direction,
    // leaving exactly one mapped row apiece.
    for (DirectionSessionsGrid* grid : {&grids.outbound, &grids.inbound}) {
        grid->AddTransaction(out.get(), &totals);
        grid->AddTransaction(in.get(), &totals);
    }
    EXPECT_NE(grids.outbound.FindRecord(1), nullptr);
    EXPECT_EQ(grids.outbound.FindRecord(2), nullptr);
    EXPECT_NE(grids.inbound.FindRecord(2), nullptr);
    EXPECT_EQ(grids.inbound.FindRecord(1), nullptr);
    EXPECT_EQ(grids.outbound.GetMappedRowCount(), 1u);
    EXPECT_EQ(grids.inbound.GetMappedRowCount(), 1u);

    // An update of the other direction's transaction reaches nothing, even
    // when its id is taken by a row of this grid.
    auto impostor = MakeOutbound(1, false);
    // The bookmark gives the impostor a visible difference. Because row 1 still points at out and
    // shows kNoIcon afterwards, the update did not land on it.
    impostor->IsBookmarked = 1;
    grids.outbound.UpdateTransaction(impostor.get(), 0);
    // out is outbound, so the inbound grid must neither update anything nor add a row for id 1.
    grids.inbound.UpdateTransaction(out.get(), 0);
    const ReportRecord* row = grids.outbound.FindRecord(1);
    EXPECT_EQ(grids.outbound.GetRowEntry(row)->transaction, out.get());
    EXPECT_EQ(grids.outbound.Model().GetIcon(*row, 0), kNoIcon);
    EXPECT_EQ(grids.inbound.FindRecord(1), nullptr);
    EXPECT_EQ(grids.inbound.GetCellText(grids.inbound.FindRecord(2), Number), "202");
}

// FindRecord yields nullptr for an unknown id. Callers pass only ids of rows they have added.
std::string Cell(const DirectionSessionsGrid& grid, uint32_t id, ColumnKind kind) {
    return grid.GetCellText(grid.FindRecord(id), kind);
}

TEST(DirectionGridRows, CellValuesAtAddAndAfterUpdate) {
    Grids grids;
    CaptureTotals totals;
    totals.EarliestStart = 10000;
    auto t = MakeOutbound(1);
    // An empty status leaves the Status cell empty at add.
    t->StatusCode = "";
    // 1024 request body bytes give Size 1.000, so Size is in KiB.
    t->Request.ContentSizeRaw = 1024;
    t->Request.Header = std::string(4096, 'h');  // heads do not count
    grids.outbound.AddTransaction(t.get(), &totals);
    auto in = MakeOutbound(2, false);
    grids.inbound.AddTransaction(in.get(), &totals);

    struct Case {
        ColumnKind kind;
        const char* atAdd;
    };
    // At add, recvEnd is unset, so Duration and Speed read 0.000. An empty content type gives the
    // "no_type" category.
    const Case atAdd[] = {
        {Number, "101"}, {Offset, "1.500"}, {Duration, "0.000"}, {Method, "POST"},   {Version, "HTTP/1.1"},
        {Url, "https://api.example.test/v1"}, {Status, ""},      {Type, ""},          {Size, "1.000"},
        {Speed, "0.000"}, {Application, "curl x64"}, {Domain, "api.example.test"}, {IpAddress, "10.0.0.7"},
        {User, "ada"},   {TypeCategory, "no_type"},
    };
    for (const Case& c : atAdd) EXPECT_EQ(Cell(grids.outbound, 1, c.kind), c.atAdd) << int(c.kind);
    EXPECT_EQ(Cell(grids.inbound, 2, Number), "202");
    // Inbound has no Offset column, so a read by that kind gives an empty string.
    EXPECT_EQ(Cell(grids.inbound, 2, Offset), "");

    // The response completes; the capture's earliest start moves before it.
    totals.EarliestStart = 5000;
    t->Timings.recvEnd = 13500;  // 2 s after the send start
    // Size becomes (1024 + 3072) / 1024 = 4.000. The 19-byte response head is left out, as the
    // request head was.
    t->Response.ContentSizeRaw = 3072;
    t->Response.Header = "HTTP/1.1 200 OK\r\n\r\n";
    t->StatusCode = "200 OK";
    // With a gRPC status of 5, the Status cell appends the gRPC code name and number. The category
    // turns to "grpc" even though the content type alone would give "json".
    t->EditGrpc().GrpcStatus = "5";
    t->Version = "HTTP/2";
    t->NegotiatedAlpn = "h2";
    t->ResponseContentType = "application/json";
    grids.outbound.UpdateTransaction(t.get(), 4096);
    const Case afterUpdate[] = {
        {Number, "101"},
        {Offset, "1.500"},
        {Duration, "2.000"},
        {Status, "200 OK / gRPC NOT_FOUND (5)"},
        {Version, "HTTP/2"},
        {Type, "application/json"},
        {TypeCategory, "grpc"},
        {Size, "4.000"},
    };
    for (const Case& c : afterUpdate) EXPECT_EQ(Cell(grids.outbound, 1, c.kind), c.atAdd) << int(c.kind);
    // Speed: every byte of both sides (heads too) over the duration.
    const double speed = grids.outbound.Model().GetNumber(*grids.outbound.FindRecord(1), 10);
    EXPECT_DOUBLE_EQ(speed, t->GetTotalSize() / 2.0 / 1024.0);

    t->NegotiatedAlpn = "http/1.1";
    // No UpdateTransaction runs between the change and the read. The Version cell is therefore
    // built from the transaction when it is read: with ALPN h2 it was the bare version, with
    // http/1.1 the ALPN is appended in parentheses.
    EXPECT_EQ(Cell(grids.outbound, 1, Version), "HTTP/2 (http/1.1)");
}

// The Status cell is the transaction's status text, whether or not a gRPC
// status joins the status line, with blanks around either.
TEST(DirectionGrids, TheStatusCellIsTheStatusText) {
    // Cases mix blank and whitespace-only fields, a non-numeric gRPC status and a status line that
    // is not valid UTF-8.
    const struct {
        const char* statusCode;
        const char* grpcStatus;
    } cases[] = {{"HTTP/1.1 200 OK", ""},  {"  404 Not Found \t", "  "}, {"", ""},     {" ", "\t"},
                 {"HTTP/2 200", "5"},      {"", "0"},                   {"200", " 14 "}, {"\xC3\x28 bad", ""},
                 {"HTTP/1.1 500", "UNKNOWN"}};
    for (const auto& c : cases) {
        // A fresh fixture per case, so id 1 is always a new row.
        Grids grids;
        auto t = MakeOutbound(1);
        t->StatusCode = c.statusCode;
        t->EditGrpc().GrpcStatus = c.grpcStatus;
        const CaptureTotals totals;
        std::vector<HttpTransaction*> list{t.get()};
        // Goes through the batch add path with a const totals object. The expectation ties the
        // cell to the shared status-text function passed through TrafficText, instead of fixing
        // strings here.
        grids.outbound.AddTransactions(&list, nullptr, &totals);
        EXPECT_EQ(Cell(grids.outbound, 1, ColumnKind::Status), TrafficText(velmora::session::GetStatusText(t.get())))
            << '"' << c.statusCode << "\" \"" << c.grpcStatus << '"';
    }
}

TEST(DirectionGridRows, OffsetsAndSizesOutOfTheOrdinary) {
    Grids grids;
    CaptureTotals totals;
    totals.EarliestStart = 20000;
    auto early = MakeOutbound(1);  // sent 8.5 s before the earliest start given
    // Both sides carry 2^31 - 1 WebSocket bytes, so the sum only fits past 32 signed bits.
    early->Request.WebSocketBytesOnWire = 2147483647u;
    early->Response.WebSocketBytesOnWire = 2147483647u;
    early->Response.ContentSizeRaw = 4096;
    grids.outbound.AddTransaction(early.get(), &totals);
    // (11500 - 20000) ms is -8.500 s, and the sign is kept.
    EXPECT_EQ(Cell(grids.outbound, 1, Offset), "-8.500");
    // 2 * (2^31 - 1) + 4096 bytes: past 2 GiB, never negative.
    EXPECT_EQ(Cell(grids.outbound, 1, Size), "4194307.998");
    // Item 9 is Size. 4194304 KiB is 2^32 bytes, so the raw number did not wrap at 32 bits.
    EXPECT_GT(grids.outbound.Model().GetNumber(*grids.outbound.FindRecord(1), 9), 4194304.0);
}

TEST(DirectionGridRows, CategoryKeys) {
    // Parameters after a semicolon do not change the key: "text/html; charset=utf-8" still maps to
    // "html".
    const std::pair<const char*, const char*> cases[] = {
        {"application/json", "json"}, {"text/html; charset=utf-8", "html"}, {"image/png", "image"},
        {"text/css", "css"},          {"application/xml", "xml"},           {"", "no_type"},
    };
    Grids grids;
    uint32_t id = 1;
    for (const auto& [type, key] : cases) {
        auto t = MakeOutbound(id);
        t->ResponseContentType = type;
        // A null totals pointer is accepted when adding.
        grids.outbound.AddTransaction(t.get(), nullptr);
        EXPECT_EQ(Cell(grids.outbound, id, TypeCategory), key) << type;
        // Each row is removed before the next is added, so the grid never holds more than one row.
        grids.outbound.RemoveTransaction(t.get());
        ++id;
    }
}

// One layout preset and whether the outbound grid gets its table order back after
// ApplyDefaultColumns.
struct PresetCase {
    int preset;
    bool outboundReordered;
};

TEST(DirectionGridLayout, DefaultColumnsAfterUserChanges) {
    // Presets 0 and 1 restore the outbound order, while 9 and 4 keep the user's order. The inbound
    // grid is restored under every preset, as the check at reordered shows.
    for (const PresetCase c : {PresetCase{0, true}, PresetCase{1, true}, PresetCase{9, false}, PresetCase{4, false}}) {
        SCOPED_TRACE(c.preset);
        Grids grids;
        // Set after construction. The preset source reads it at call time.
        grids.preset = c.preset;
        for (DirectionSessionsGrid* grid : {&grids.outbound, &grids.inbound}) {
            const std::vector<std::string> tableOrder = Captions(*grid);
            // Each of these user changes is undone by ApplyDefaultColumns: a moved column, a
            // widened one, one hidden and realigned, and the last one (TypeCategory, hidden by
            // default) shown.
            grid->Model().MoveColumn(4, 1);
            grid->Model().FindColumn(2)->SetWidth(333);
            grid->Model().FindColumn(3)->SetVisible(false);
            grid->Model().FindColumn(3)->SetAlignment(CellAlignment::Right);
            const int lastItem = grid->Model().GetColumnCount() - 1;
            grid->Model().FindColumn(lastItem)->SetVisible(true);
            const std::vector<std::string> moved = Captions(*grid);
            // Reset so the check after ApplyDefaultColumns proves the call itself turned auto-size
            // off.
            grids.autoSize = true;

            grid->ApplyDefaultColumns();
            const bool reordered = !grid->IsOutbound() || c.outboundReordered;
            EXPECT_EQ(Captions(*grid), reordered ? tableOrder : moved);
            // Width, visibility and alignment come back from the Columns() table whatever the
            // preset, even when the order does not.
            EXPECT_EQ(grid->Model().FindColumn(2)->GetWidth(), grid->Columns()[2].width);
            EXPECT_TRUE(grid->Model().FindColumn(3)->IsVisible());
            EXPECT_EQ(grid->Model().FindColumn(3)->GetAlignment(), grid->Columns()[3].alignment);
            EXPECT_FALSE(grid->Model().FindColumn(lastItem)->IsVisible());
            EXPECT_FALSE(grids.autoSize);
        }
    }
}

TEST(DirectionGridLayout, TypeCategoryServesTheValueFilterOnly) {
    Grids grids;
    DirectionSessionsGrid& grid = grids.outbound;
    std::vector<std::unique_ptr<HttpTransaction>> rows;
    const char* types[] = {"text/html", "multipart/form-data", "image/png"};
    for (uint32_t id = 1; id <= 3; ++id) {
        rows.push_back(MakeOutbound(id));
        rows.back()->ResponseContentType = types[id - 1];
        rows.back()->Url = "https://h.test/" + std::to_string(id);
        grid.AddTransaction(rows.back().get(), nullptr);
    }
    // Rows are listed only after Populate, so filters and row counts are read after each call.
    grid.Model().Populate();
    // "multipart/form-data" maps to the key "form_data".
    ASSERT_EQ(Cell(grid, 2, TypeCategory), "form_data");
    // The word filter does not look at the hidden category column.
    grid.Model().SetFilterText("form_data");
    grid.Model().Populate();
    EXPECT_EQ(grid.Model().GetRowCount(), 0);
    // Cleared first, since the word filter would otherwise still hide every row under the value
    // filter.
    grid.Model().SetFilterText("");
    // The value filter does, and "web" stands for html and images.
    grid.Model().ColumnValueFilters[15] = "web";
    grid.Model().Populate();
    ASSERT_EQ(grid.Model().GetRowCount(), 2);
    // Filtered rows keep their add order: 1 (html) then 3 (image), with 2 (form data) left out.
    EXPECT_EQ(grid.GetRowEntry(grid.Model().GetRowRecord(0))->transactionId, 1u);
    EXPECT_EQ(grid.GetRowEntry(grid.Model().GetRowRecord(1))->transactionId, 3u);
}

}  // namespace
}  // namespace gridhosttest

namespace gridhosttest {
namespace {

// Reads the item buttons of a row's Url cell. It returns a caption only for exactly one chip
// button; any other count gives a marker that no expected chip equals. The "plain" case expects
// "", so a plain row also has one chip button, with an empty caption.
std::string ChipText(const DirectionSessionsGrid& grid, uint32_t id) {
    std::vector<ItemButton> buttons;
    const ReportRecord* record = grid.FindRecord(id);
    grid.GetItemButtons(*record, grid.GetColumnByKind(Url)->GetItemIndex(), buttons);
    return buttons.size() == 1 && IsTrafficChipButton(buttons[0]) ? buttons[0].caption : "<no chip button>";
}

TEST(DirectionGridCells, ChipsAndApplicationBadgesInBothGrids) {
    struct Case {
        const char* name;
        void (*shape)(HttpTransaction&);
        const char* chip;
    };
    const Case cases[] = {
        {"WebSocket", [](HttpTransaction& t) { t.IsWebsocket = 1; t.Response.Blocks.resize(3); }, "3 msg"},
        {"Server-Sent Events", [](HttpTransaction& t) { t.IsSse = 1; t.EditSse().SseEvents.resize(4); }, "4 evt"},
        {"gRPC", [](HttpTransaction& t) { t.IsGrpc = 1; t.EditGrpc().ResponseGrpcMessages.resize(2); }, "2 msg"},
        {"plain", [](HttpTransaction&) {}, ""},
    };
    for (bool outbound : {true, false}) {
        SCOPED_TRACE(outbound ? "outbound" : "inbound");
        Grids grids;
        DirectionSessionsGrid& grid = outbound ? grids.outbound : grids.inbound;
        std::vector<std::unique_ptr<HttpTransaction>> rows;
        uint32_t id = 1;
        for (const Case& c : cases) {
            rows.push_back(MakeOutbound(id, outbound));
            c.shape(*rows.back());
            // Only row 1 gets the "*32" suffix, so only it should carry a badge.
            rows.back()->App = id == 1 ? "chrome.exe *32" : "curl";
            grid.AddTransaction(rows.back().get(), nullptr);
            EXPECT_EQ(ChipText(grid, id), c.chip) << c.name;
            ++id;
        }
        // The chip follows the messages as they arrive.
        rows[0]->Request.Blocks.resize(2);
        grid.UpdateTransaction(rows[0].get(), 0);
        EXPECT_EQ(ChipText(grid, 1), "5 msg");

        // The application cell shows the name with the badge; the cell text
        // is the full label, the filters read the name.
        const ReportRecord* badged = grid.FindRecord(1);
        const int app = grid.GetColumnByKind(Application)->GetItemIndex();
        // The caption drops the "*32" suffix, which reappears as the "x86" badge. GetCellText
        // still returns the whole label.
        EXPECT_EQ(grid.Model().GetCaption(*badged, app), "chrome.exe");
        std::string badge;
        grid.GetBadgeText(*badged, app, badge);
        EXPECT_EQ(badge, "x86");
        EXPECT_EQ(Cell(grid, 1, Application), "chrome.exe *32");
        // The value filter matches on the name alone, with no suffix.
        grid.Model().ColumnValueFilters[app] = "chrome.exe";
        grid.Model().Populate();
        ASSERT_EQ(grid.Model().GetRowCount(), 1);
        EXPECT_EQ(grid.Model().GetRowRecord(0), badged);
        grid.Model().ColumnValueFilters.clear();
        // No other cell of these rows holds "32": ids 1 to 4, one URL, one IP address, "curl". So
        // an empty result shows the filter did not read the full label.
        grid.Model().SetFilterText("32");
        grid.Model().Populate();
        EXPECT_EQ(grid.Model().GetRowCount(), 0) << "the badge's suffix is no word of the cell";
    }
}

TEST(DirectionGridCells, BytesThatAreNotUtf8StillShow) {
    Grids grids;
    auto t = MakeOutbound(1);
    // Bytes at 0x80 and above come out in the cells as two-byte sequences: 0xE9 becomes C3 A9,
    // 0xFF becomes C3 BF, 0x80 becomes C2 80, and a trailing lone 0xC3 becomes C3 83.
    t->Url = "https://h.test/caf\xE9?q=\xFF";
    t->App = "tool\x80.exe";
    t->ResponseContentType = "text/plain; name=\xC3";
    grids.outbound.AddTransaction(t.get(), nullptr);
    EXPECT_EQ(Cell(grids.outbound, 1, Url), "https://h.test/caf\xC3\xA9?q=\xC3\xBF");
    EXPECT_EQ(Cell(grids.outbound, 1, Application), "tool\xC2\x80.exe");
    EXPECT_EQ(Cell(grids.outbound, 1, Type), "text/plain; name=\xC3\x83");
    // The converted text must not trip the filter pass, so the row still lists.
    grids.outbound.Model().Populate();
    EXPECT_EQ(grids.outbound.Model().GetRowCount(), 1);
}

// Declared here because the next test uses it before its definition below.
std::unique_ptr<HttpTransaction> MakeHttp2(uint32_t id, uint32_t connectionId, bool outbound);

// Filters and sorts read captions as views of the transaction where they can;
// what they read is the caption the grid shows, for every column and every
// kind of row: text that needs converting, an application label, a grouped
// child's caption, a connection row, cells set one by one.
TEST(DirectionGridCells, CaptionsReadAsViewsAreTheCaptionsShown) {
    Grids grids;
    DirectionSessionsGrid& grid = grids.outbound;
    // Set before any add, so the HTTP/2 row with a connection id is grouped under a connection
    // row.
    grid.ConnectionTreeMode = 1;
    auto converted = MakeOutbound(1);
    converted->Url = "https://h.test/caf\xE9?q=\xFF";
    converted->App = "tool\x80.exe *32";
    auto plain = MakeOutbound(2);
    plain->App = "curl.exe x86";
    auto child = MakeHttp2(3, 7, true);
    auto overridden = MakeOutbound(4);
    for (HttpTransaction* t : {converted.get(), plain.get(), child.get(), overridden.get()}) grid.AddTransaction(t, nullptr);
    ReportModel& model = grid.Model();
    ReportRecord* record = grid.FindRecord(4);
    // Cells set one by one override what the transaction would give. 12.25 shows as "12.250".
    grid.SetCellText(record, Method, "overridden");
    grid.SetCellNumber(12.25, record, Size);
    // The HTTP/2 child's parent is its connection row, which has a group but no transaction.
    const ReportRecord* connectionRow = grid.FindRecord(3)->GetParent();
    ASSERT_NE(grid.GetConnectionGroupOf(connectionRow), nullptr);

    std::vector<const ReportRecord*> rows{connectionRow};
    for (uint32_t id = 1; id <= 4; ++id) rows.push_back(grid.FindRecord(id));
    for (const ReportRecord* row : rows) {
        // Iterates display positions and converts each to its item index, because the model reads
        // cells by item.
        for (int position = 0; position < model.GetColumnCount(); ++position) {
            const int item = model.GetColumn(position)->GetItemIndex();
            // Filled beforehand so the view must not depend on the buffer's earlier content.
            std::string buffer = "left over";
            EXPECT_EQ(model.GetCaptionView(*row, item, buffer), model.GetCaption(*row, item))
                << "column " << model.GetColumn(position)->GetCaption();
        }
    }
    EXPECT_EQ(Cell(grid, 1, Application), "tool\xC2\x80.exe *32");

    // The word filter finds the converted text, the application's name and the set cells.
    const struct {
        const char* words;
        size_t rows;  // transaction rows shown
    } cases[] = {{"CAF\xC3\xA9", 1}, {"caf\xE9", 0}, {"overridden 12.250", 1}, {"tool\xC2\x80", 1}};
    for (const auto& c : cases) {
        model.SetFilterText(c.words);
        model.Populate();
        size_t shown = 0;
        // Counts only rows with a transaction entry, so the connection row never adds to the
        // count.
        for (int i = 0; i < model.GetRowCount(); ++i) shown += grid.GetRowEntry(model.GetRowRecord(i)) != nullptr;
        EXPECT_EQ(shown, c.rows) << c.words;
    }
}

// HTTP/2 transaction on a given connection. The grouped caption is method, path and ExtraInfo,
// e.g. "POST /item/2?page=2".
std::unique_ptr<HttpTransaction> MakeHttp2(uint32_t id, uint32_t connectionId, bool outbound) {
    auto t = MakeOutbound(id, outbound);
    t->ConnectionId = connectionId;
    t->ProtocolVersion = 20;
    t->Url = "https://api.example.test/item/" + std::to_string(id);
    t->UrlPath = "/item/" + std::to_string(id);
    t->ExtraInfo = "?page=" + std::to_string(id);  // in the caption, not in the URL
    return t;
}

TEST(DirectionGridGrouping, GroupedChildrenShowTheirCaptionAndEarlierRowsTheirUrl) {
    for (bool outbound : {true, false}) {
        SCOPED_TRACE(outbound ? "outbound" : "inbound");
        Grids grids;
        DirectionSessionsGrid& grid = outbound ? grids.outbound : grids.inbound;
        const int url = grid.GetColumnByKind(Url)->GetItemIndex();
        auto early = MakeHttp2(1, 7, outbound);
        grid.AddTransaction(early.get(), nullptr);
        // Before the switch, no column is the tree column.
        EXPECT_EQ(grid.Model().GetTreeColumn(), -1);

        // Switched on after row 1 was added, so that row stays flat with its full URL.
        grid.ConnectionTreeMode = 1;
        auto child = MakeHttp2(2, 7, outbound);
        auto http1 = MakeOutbound(3, outbound);
        http1->ConnectionId = 7;
        auto noConnection = MakeHttp2(4, 0, outbound);
        // Row 3 shares connection 7 but is HTTP/1.1, and row 4 has connection id 0; both stay
        // flat, as the loop below checks.
        for (HttpTransaction* t : {child.get(), http1.get(), noConnection.get()}) grid.AddTransaction(t, nullptr);

        const ReportRecord* childRow = grid.FindRecord(2);
        ASSERT_NE(childRow->GetParent(), nullptr);
        EXPECT_NE(grid.GetConnectionGroupOf(childRow->GetParent()), nullptr);
        EXPECT_EQ(grid.Model().GetTreeColumn(), url);
        EXPECT_EQ(Cell(grid, 2, Url), "POST /item/2?page=2");
        for (uint32_t flat : {1u, 3u, 4u}) {
            EXPECT_EQ(grid.FindRecord(flat)->GetParent(), nullptr) << flat;
        }

        // Through updates: the child's caption follows its status, the row
        // added before the switch keeps its URL.
        for (HttpTransaction* t : {early.get(), child.get()}) {
            t->StatusCode = "200 OK";
            grid.UpdateTransaction(t, 0);
        }
        // The status joins the child's caption after "  ->  ", and the update refreshes it.
        EXPECT_EQ(Cell(grid, 2, Url), "POST /item/2?page=2  ->  200 OK");
        EXPECT_EQ(Cell(grid, 1, Url), "https://api.example.test/item/1");
        // The connection row reads its own caption; the filters and the
        // sort read the child's caption.
        EXPECT_EQ(grid.GetCellText(childRow->GetParent(), Url), "Connection #7  [HTTP/2]  api.example.test");
        EXPECT_EQ(grid.Model().GetCaption(*childRow, url), "POST /item/2?page=2  ->  200 OK");

        // Clearing undoes the tree column; a rebuild with the switch on groups
        // the early row too.
        grid.ClearGrid();
        EXPECT_EQ(grid.Model().GetTreeColumn(), -1);
        for (HttpTransaction* t : {early.get(), child.get()}) grid.AddTransaction(t, nullptr);
        EXPECT_EQ(grid.FindRecord(1)->GetParent(), grid.FindRecord(2)->GetParent());
        EXPECT_EQ(Cell(grid, 1, Url), "POST /item/1?page=1  ->  200 OK");
        // ClearAllRows also drops the tree column and every connection row.
        grid.ClearAllRows();
        EXPECT_EQ(grid.Model().GetTreeColumn(), -1);
        EXPECT_EQ(grid.GetConnectionRowCount(), 0u);
    }
}

// What a plain sort compares of one cell: number cells by value first, then
// the other cells by caption ignoring ASCII case.
struct PlainKey {
    int rank;
    double number;
    std::string lowered;
};

// Returns -1, 0 or 1, comparing rank first, so every number cell sorts before any text cell
// ascending. Among numbers, NaN comes after every value and two NaNs tie: with a NaN and b 3.0 the
// result is 1 - 0 = 1. Captions compare bytewise after lowering.
int ComparePlain(const PlainKey& a, const PlainKey& b) {
    if (a.rank != b.rank) return a.rank < b.rank ? -1 : 1;
    if (a.rank == 0) {
        if (std::isnan(a.number) || std::isnan(b.number)) return std::isnan(a.number) - std::isnan(b.number);
        return a.number < b.number ? -1 : a.number > b.number ? 1 : 0;
    }
    const int c = a.lowered.compare(b.lowered);
    return c < 0 ? -1 : c > 0 ? 1 : 0;
}

// A sort by any column of either grid, either way, on one thread or four,
// lists the rows as a plain stable sort of the record order by the cells'
// keys: numbers by value, captions ignoring case, ties in record order.
// Some URLs are in capitals and some repeat the one before.
TEST(DirectionGridSort, EveryColumnSortsAsAPlainComparisonOfItsCells) {
    const auto records = velmora::sim::MakeSyntheticTransactions(80000);
    const std::vector<HttpTransaction*> pointers = velmora::sim::TransactionPointers(records);
    for (size_t i = 1; i < pointers.size(); ++i) {
        // Starts at 1 so pointers[i - 1] always exists. The uppercase runs before the copy, so i =
        // 11 copies URL 10 already in capitals, an exact tie. At i = 55 the uppercase is
        // overwritten by URL 54.
        if (i % 5 == 0) std::transform(pointers[i]->Url.begin(), pointers[i]->Url.end(), pointers[i]->Url.begin(), ::toupper);
        if (i % 11 == 0) pointers[i]->Url = pointers[i - 1]->Url;
    }
    CaptureTotals totals;
    totals.EarliestStart = 1000000;
    for (const bool outbound : {true, false}) {
        // Built without the fixture, so no preset source or auto-size sink is attached. Worker
        // threads are set for each run below.
        DirectionSessionsGrid grid(outbound ? 1001 : 1002, outbound);
        grid.CreateAllColumns();
        grid.AddTransactions(&pointers, nullptr, &totals);
        ReportModel& model = grid.Model();
        model.Populate();
        // The order after a Populate with no sort column is the baseline that ties must keep.
        std::vector<const ReportRecord*> recordOrder;
        for (int i = 0; i < model.GetRowCount(); ++i) recordOrder.push_back(model.GetRowRecord(i));
        // Only needs more than 70000 outbound and more than 1000 inbound rows, so that a sort over
        // many rows is checked in each grid.
        ASSERT_GT(recordOrder.size(), outbound ? 70000u : 1000u);
        for (int c = 0; c < model.GetColumnCount(); ++c) {
            const int item = model.GetColumn(c)->GetItemIndex();
            std::vector<PlainKey> keys;
            for (const ReportRecord* record : recordOrder) {
                const CellClass cls = model.GetCellClass(*record, item);
                std::string caption = model.GetCaption(*record, item);
                // Lowers A to Z only, leaving every other byte unchanged, to match ASCII-only case
                // folding.
                std::transform(caption.begin(), caption.end(), caption.begin(), [](char ch) {
                    return ch >= 'A' && ch <= 'Z' ? static_cast<char>(ch - 'A' + 'a') : ch;
                });
                keys.push_back({cls == CellClass::Number ? 0 : cls >= CellClass::Custom ? 2 : 1,
                                cls == CellClass::Number ? model.GetNumber(*record, item) : 0, caption});
            }
            for (const bool ascending : {true, false}) {
                std::vector<size_t> expected(recordOrder.size());
                for (size_t i = 0; i < expected.size(); ++i) expected[i] = i;
                // stable_sort keeps equal keys in record order in both directions. For equal keys
                // at indices 3 and 9, 3 comes first whether ascending or descending, so descending
                // is not the reverse of ascending.
                std::stable_sort(expected.begin(), expected.end(), [&](size_t a, size_t b) {
                    const int order = ComparePlain(keys[a], keys[b]);
                    return ascending ? order < 0 : order > 0;
                });
                for (const int workers : {1, 4}) {
                    SCOPED_TRACE(model.GetColumn(c)->GetCaption() + (outbound ? ", outbound" : ", inbound") +
                                 (ascending ? ", ascending, " : ", descending, ") + std::to_string(workers) + " threads");
                    model.SetWorkerThreads(workers);
                    // Sort column and thread count take effect at the next Populate. The result
                    // must match for 1 and for 4 workers.
                    model.SetSortColumn(item, ascending);
                    model.Populate();
                    ASSERT_EQ(static_cast<size_t>(model.GetRowCount()), expected.size());
                    size_t differing = 0;
                    for (size_t i = 0; i < expected.size(); ++i) {
                        // Counts mismatched rows so one failure reports the total instead of up to
                        // 80000 lines.
                        differing += model.GetRowRecord(static_cast<int>(i)) != recordOrder[expected[i]];
                    }
                    EXPECT_EQ(differing, 0u);
                }
            }
        }
    }
}

}  // namespace
}  // namespace gridhosttest

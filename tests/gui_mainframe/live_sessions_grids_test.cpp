// The real main window's two sessions grids fed live by velmora-engine's
// generator: one row per stored transaction in the grid of its direction,
// cells that read their records once the responses arrived, the traffic
// chips and their click, the grouping switch while traffic streams in, and
// the rows' highlighting in both themes.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "frame_fixture.h"
#include "grid/c_grid.h"
#include "grid/core/session_grid_columns.h"
#include "grid/direction_grids.h"
#include "platform/ascii_case.h"
#include "rules/default_rules.h"
#include "rules/rules_store.h"
#include "session/http_transaction.h"
#include "session/transaction_texts.h"
#include "shell/tab_group_layer.h"
#include <wx/aui/auibook.h>
#include "support/engine_process.h"

using std::chrono::seconds;
using velmora::session::HttpTransaction;

namespace {

// Percent weights per protocol for the generator. Every kind appears, so chips of each sort and
// failed exchanges are generated.
constexpr const char* kEveryProtocol = "http1=20,http2=30,websocket=15,grpc=15,sse=15,failed=5";

class LiveSessionsGrids : public MainFrameWithStandInProcess {
protected:
    // Pumps until the stand-in sent everything and the window took it all in.
    bool PumpUntilAllArrived(size_t count) {
        return testsupport::PumpEventsUntil(
            [&] {
                // Grid row counts are not part of this wait; tests that need them wait for them
                // separately.
                return !standIn_->Lines("source done").empty() && frame_->Store().Count() == count &&
                       frame_->Reader().QueuedMessageCount() == 0 && frame_->Scheduler().QueuedNewCount() == 0;
            },
            seconds(90));
    }
    // The outbound or inbound grid's core. The cast throws if the grid is not a CDirectionGrid.
    DirectionSessionsGrid& Core(bool outbound) {
        CGridControl* grid = outbound ? frame_->OutboundGrid() : frame_->InboundGrid();
        return dynamic_cast<CDirectionGrid&>(*grid).GetCore();
    }
    // Raw pointers; the store keeps ownership of the transactions.
    std::vector<HttpTransaction*> StoredTransactions() const {
        std::vector<HttpTransaction*> out;
        for (const auto& record : frame_->Store().Transactions()) out.push_back(record.get());
        return out;
    }
    // The grouping command's rebuild: the store's transactions only.
    void Rebuild(CGridControl& grid, bool grouping) {
        // The mode is set before the clear, so AddTransactions builds the rows in the new mode.
        // Only transactions already in the store are added here; later ones arrive through the
        // frame's normal path.
        grid.SetConnectionTreeMode(grouping);
        grid.BeginUpdate();
        grid.ClearGrid();
        const std::vector<HttpTransaction*> stored = StoredTransactions();
        grid.AddTransactions(&stored, nullptr, frame_->Store().Totals());
        grid.EndUpdate();
        grid.Populate();
    }
};

// The chip is the first item button of the Url cell; the result is empty when that cell has no
// buttons.
std::string ChipOf(const DirectionSessionsGrid& core, const ReportRecord* record) {
    std::vector<ItemButton> buttons;
    core.GetItemButtons(*record, core.GetColumnByKind(ColumnKind::Url)->GetItemIndex(), buttons);
    return buttons.empty() ? std::string() : buttons.front().caption;
}

std::string SizeText(const HttpTransaction& t) {
    char text[64];
    // The size in KiB with three decimals. For example, 1536 bytes gives 1536 / 1024 = 1.5,
    // printed as "1.500".
    std::snprintf(text, sizeof text, "%.3f", double(GetGridSizeBytes(t)) / 1024.0);
    return text;
}

TEST_F(LiveSessionsGrids, EveryTransactionIsOneRowOfItsDirectionWithItsCellsAndChips) {
    constexpr size_t kCount = 240;
    Start({"--count", std::to_string(kCount), "--seed", "37", "--rate", "0", "--sizes", "small", "--inbound", "30",
           "--protocols", kEveryProtocol});
    ASSERT_TRUE(PumpUntilAllArrived(kCount)) << frame_->Store().Count();

    // Keyed by direction: true for outbound, false for inbound.
    std::map<bool, size_t> perDirection;
    size_t answered = 0;
    enum Kind { kWebSocket, kGrpc, kEvents };
    std::map<bool, std::set<int>> chipKinds;
    for (HttpTransaction* t : StoredTransactions()) {
        SCOPED_TRACE(t->Id);
        // A nonzero IsClient means the transaction belongs in the outbound grid.
        const bool outbound = t->IsClient != 0;
        ++perDirection[outbound];
        DirectionSessionsGrid& own = Core(outbound);
        const ReportRecord* row = own.FindRecord(t->Id);
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(own.GetRowEntry(row)->transaction, t);
        // The same transaction must not also appear in the other direction's grid.
        EXPECT_EQ(Core(!outbound).FindRecord(t->Id), nullptr);
        EXPECT_EQ(own.GetCellText(row, ColumnKind::Url), t->Url);
        EXPECT_EQ(own.GetCellText(row, ColumnKind::Status), GetStatusText(t));
        // Counts transactions that have a status, to show below that the cells were read after
        // responses had arrived.
        answered += !t->StatusCode.empty();
        EXPECT_EQ(own.GetCellText(row, ColumnKind::Size), SizeText(*t));
        EXPECT_EQ(own.GetCellText(row, ColumnKind::Version), GetProtocolText(t));
        const std::string chip = ChipOf(own, row);
        EXPECT_EQ(chip, FormatMessageBadge(t));
        if (!chip.empty()) {
            // A chip is classed as WebSocket if IsWebsocket is set, as events if IsSse is set, and
            // otherwise as gRPC.
            chipKinds[outbound].insert(t->IsWebsocket != 0 ? kWebSocket : t->IsSse != 0 ? kEvents : kGrpc);
        }
    }
    for (bool outbound : {true, false}) {
        // Each grid maps exactly as many rows as the store holds for its direction, so no row is
        // missing or doubled.
        EXPECT_EQ(Core(outbound).GetMappedRowCount(), perDirection[outbound]) << outbound;
    }
    ASSERT_GT(perDirection[false], 0u) << "the seed gives inbound traffic";
    EXPECT_GT(answered, kCount / 2) << "the cells were compared after the responses";
    // Only the outbound grid must show all three chip kinds.
    EXPECT_EQ(chipKinds[true], (std::set<int>{kWebSocket, kGrpc, kEvents}));
    // The visible grid shows every row of its own.
    EXPECT_TRUE(testsupport::PumpEventsUntil(
        [&] { return frame_->OutboundGrid()->GetRowCount() == static_cast<int>(perDirection[true]); }, seconds(30)));
}

TEST_F(LiveSessionsGrids, AClickOnAChipReachesTheFrameAndOpensTheMessagesPane) {
    constexpr size_t kCount = 60;
    // Mostly WebSocket traffic, so some row carries a chip; the ASSERT below checks that one was
    // found.
    Start({"--count", std::to_string(kCount), "--seed", "38", "--rate", "0", "--sizes", "small", "--inbound", "0",
           "--protocols", "http1=10,websocket=90"});
    ASSERT_TRUE(PumpUntilAllArrived(kCount));
    DirectionSessionsGrid& core = Core(true);
    CGrid* report = frame_->OutboundGrid()->GetReport();
    ASSERT_TRUE(testsupport::PumpEventsUntil(
        [&] { return frame_->OutboundGrid()->GetRowCount() == static_cast<int>(kCount); }, seconds(30)));
    const ReportRecord* chipped = nullptr;
    // Takes the first row with a chip, in display order.
    for (int i = 0; i < frame_->OutboundGrid()->GetRowCount() && chipped == nullptr; ++i) {
        const ReportRecord* record = core.Model().GetRowRecord(i);
        if (!ChipOf(core, record).empty()) chipped = record;
    }
    ASSERT_NE(chipped, nullptr);
    report->ScrollToRow(core.Model().GetRowIndex(chipped));
    const wxSize size = report->GetClientSize();
    // The image is discarded; the paint fills in the item button placements that are read next.
    testsupport::RenderToImage(size, 0, [&](wxDC& dc) { report->PaintTo(dc, wxRect(size)); });
    const auto placed =
        report->GetItemButtonPlacements().CellButtons(chipped, core.GetColumnByKind(ColumnKind::Url)->GetItemIndex());
    ASSERT_EQ(placed.size(), 1u);

    std::vector<std::pair<int, int>> clicks;  // control id, item control id
    // Bound on the frame and skipped, so the frame's own handling still runs and can open the
    // messages pane.
    frame_->Bind(wxEVT_GRID_NOTIFY, [&](GridNotifyEvent& event) {
        if (event.code == GridNotifyCode::ItemControlClick) clicks.emplace_back(event.GetId(), event.itemControlId);
        event.Skip();
    });
    const int x = placed[0].rect.x + placed[0].rect.width / 2;
    const int y = placed[0].rect.y + placed[0].rect.height / 2;
    // A down and an up at the chip's centre, sent straight to the report's handler rather than
    // through the system mouse.
    for (wxEventType type : {wxEVT_LEFT_DOWN, wxEVT_LEFT_UP}) {
        wxMouseEvent event(type);
        event.SetPosition({x, y});
        event.SetEventObject(report);
        report->GetEventHandler()->ProcessEvent(event);
    }
    testsupport::PumpPendingEvents();
    EXPECT_EQ(clicks, (std::vector<std::pair<int, int>>{{kOutboundGridId, kStreamMessagesButtonId}}));
    // Pins the ids that the expected click uses: 1001 for the grid and 1032 for the pane.
    EXPECT_EQ(kOutboundGridId, 1001);
    EXPECT_EQ(ToInt(PaneId::MessagesEvents), 1032);
    EXPECT_TRUE(testsupport::PumpEventsUntil(
        [&] {
            wxWindow* pane = frame_->DockLayer()->ContentWindow(PaneId::MessagesEvents);
            return pane != nullptr && pane->IsShownOnScreen();
        },
        seconds(30)));
}

TEST_F(LiveSessionsGrids, GroupingSwitchedWhileTrafficStreamsLosesAndDoublesNoRow) {
    constexpr size_t kCount = 400;
    // A limited rate keeps traffic arriving while grouping is switched on.
    Start({"--count", std::to_string(kCount), "--seed", "39", "--rate", "200", "--sizes", "small", "--inbound", "10",
           "--protocols", kEveryProtocol});
    ASSERT_TRUE(testsupport::PumpEventsUntil([&] { return frame_->Store().Count() >= 60; }, seconds(60)));
    CGridControl& grid = *frame_->OutboundGrid();
    DirectionSessionsGrid& core = Core(true);
    Rebuild(grid, true);
    // The store must still be short of kCount after the rebuild, which shows the switch happened
    // mid-stream.
    ASSERT_LT(frame_->Store().Count(), kCount) << "switched while the stand-in still sends";
    ASSERT_TRUE(PumpUntilAllArrived(kCount));

    const int urlItem = core.GetColumnByKind(ColumnKind::Url)->GetItemIndex();
    // With grouping on, the Url column is the tree column.
    EXPECT_EQ(core.Model().GetTreeColumn(), urlItem);
    size_t outbound = 0;
    size_t grouped = 0;
    for (HttpTransaction* t : StoredTransactions()) {
        if (t->IsClient == 0) continue;
        ++outbound;
        SCOPED_TRACE(t->Id);
        const ReportRecord* row = core.FindRecord(t->Id);
        ASSERT_NE(row, nullptr);
        const ConnectionGroup* group = core.GetConnectionGroupOf(row->GetParent());
        // A grouped row must sit under a group with the transaction's connection id and show the
        // transaction's caption. An ungrouped row stays at top level and shows its URL.
        if (IsGroupedTransaction(1, *t)) {
            ++grouped;
            ASSERT_NE(group, nullptr);
            EXPECT_EQ(group->connectionId, t->ConnectionId);
            EXPECT_EQ(core.GetCellText(row, ColumnKind::Url), GetTransactionCaption(t));
        } else {
            EXPECT_EQ(row->GetParent(), nullptr);
            EXPECT_EQ(core.GetCellText(row, ColumnKind::Url), t->Url);
        }
    }
    EXPECT_GT(grouped, 0u);
    EXPECT_EQ(core.GetMappedRowCount(), outbound);
    std::vector<GridRowEntry> all;
    // The list's size and its number of distinct ids must both equal the outbound count: nothing
    // lost, nothing doubled.
    grid.GetAllTransactions(all);
    std::set<uint32_t> ids;
    for (const GridRowEntry& entry : all) ids.insert(entry.transactionId);
    EXPECT_EQ(all.size(), outbound);
    EXPECT_EQ(ids.size(), outbound);

    // Off again: flat rows, the Url column no tree column.
    Rebuild(grid, false);
    // -1 means no tree column once grouping is off.
    EXPECT_EQ(core.Model().GetTreeColumn(), -1);
    EXPECT_EQ(core.GetConnectionRowCount(), 0u);
    EXPECT_EQ(core.GetMappedRowCount(), outbound);
    EXPECT_EQ(grid.GetRowCount(), static_cast<int>(outbound));
    for (HttpTransaction* t : StoredTransactions()) {
        if (t->IsClient != 0) {
            EXPECT_EQ(core.FindRecord(t->Id)->GetParent(), nullptr) << t->Id;
        }
    }
}

TEST_F(LiveSessionsGrids, SelectionAndScrollStayThroughFlushesAndTheHiddenGridCatchesUpWhenShown) {
    constexpr size_t kCount = 700;
    Start({"--count", std::to_string(kCount), "--seed", "40", "--rate", "250", "--sizes", "small", "--inbound", "30",
           "--protocols", kEveryProtocol});
    CGridControl& outbound = *frame_->OutboundGrid();
    DirectionSessionsGrid& core = Core(true);
    ReportModel& model = core.Model();
    // Sorted by Size descending before most rows arrive, so later rows must be sorted in by the
    // timed refreshes.
    model.SetSortColumn(core.GetColumnByKind(ColumnKind::Size)->GetItemIndex(), false);
    outbound.Populate();
    ASSERT_TRUE(testsupport::PumpEventsUntil([&] { return outbound.GetRowCount() >= 120; }, seconds(60)));
    // Chosen while the store is still short of kCount, so the selection must survive the flushes
    // that follow.
    ASSERT_LT(frame_->Store().Count(), kCount) << "chosen while the stand-in still sends";
    // The grid's first row was selected as it arrived, so it is drawn selected
    // while the grid does not have the focus.
    ASSERT_NE(model.GetFocusedRecord(), nullptr);
    EXPECT_EQ(model.GetSelectedRecords(), std::vector<ReportRecord*>{model.GetFocusedRecord()});
    CGrid* report = outbound.GetReport();
    report->ScrollToRow(10);
    ASSERT_EQ(report->GetTopRow(), 10);
    std::set<uint32_t> chosen;
    // Rows 12, 30, 31 and 90 in the current display order. The set keeps their ids unique and
    // sorted.
    for (int index : {12, 30, 31, 90}) chosen.insert(core.GetRowEntry(model.GetRowRecord(index))->transactionId);
    frame_->SelectTransactions(SessionGrid::Outbound, std::vector<uint32_t>(chosen.begin(), chosen.end()));

    ASSERT_TRUE(PumpUntilAllArrived(kCount));
    // The timed refreshes have re-sorted the new rows in (and are done).
    ASSERT_TRUE(testsupport::PumpEventsUntil([&] { return !outbound.IsRefreshScheduled(); }, seconds(30)));
    // A forced final refresh must leave the top row at 10.
    outbound.RefreshNow();
    EXPECT_EQ(report->GetTopRow(), 10);
    std::vector<uint32_t> inDisplayOrder;
    // Starts above any possible size, so the first row always passes the descending check.
    double previousSize = 1e300;
    for (int i = 0; i < model.GetRowCount(); ++i) {
        const ReportRecord* record = model.GetRowRecord(i);
        const double size = model.GetNumber(*record, core.GetColumnByKind(ColumnKind::Size)->GetItemIndex());
        EXPECT_LE(size, previousSize) << "sorted by Size at row " << i;
        previousSize = size;
        // The chosen ids are collected in display order after re-sorting, and SelectedRowIds must
        // return that same order. So the selection follows the transactions, not their old
        // positions.
        if (chosen.count(core.GetRowEntry(record)->transactionId) != 0) {
            inDisplayOrder.push_back(core.GetRowEntry(record)->transactionId);
        }
    }
    ASSERT_EQ(inDisplayOrder.size(), chosen.size());
    EXPECT_EQ(frame_->SelectedRowIds(SessionGrid::Outbound), inDisplayOrder);

    // The inbound grid got its rows while hidden: its refresh waits for the tab.
    CGridControl& inbound = *frame_->InboundGrid();
    const int inboundRows = static_cast<int>(Core(false).GetMappedRowCount());
    ASSERT_GT(inboundRows, 0);
    EXPECT_FALSE(inbound.GetWindow()->IsShownOnScreen());
    EXPECT_TRUE(inbound.IsRefreshOwed());
    // While hidden, the report's layout holds a different row count from the mapped rows.
    EXPECT_NE(inbound.GetReport()->GetGeometry().GetRowCount(), inboundRows) << "not laid out while hidden";
    // Tab 1 shows the inbound grid; its owed refresh must then lay out every mapped row.
    frame_->SessionTabs()->SetSelection(1);
    ASSERT_TRUE(testsupport::PumpEventsUntil(
        [&] { return inbound.GetReport()->GetGeometry().GetRowCount() == inboundRows; }, seconds(30)));
    EXPECT_FALSE(inbound.IsRefreshOwed());
}

// The process's highlighting rules for one test, put back when it ends.
class StoredHighlightRules {
public:
    // Moves the current rules into kept_ and installs the given ones; the destructor moves the
    // kept rules back. Copying is deleted so the restore runs only once.
    explicit StoredHighlightRules(std::vector<velmora::rules::HighlightRule> rules) : kept_(std::move(Stored())) {
        Stored() = std::move(rules);
    }
    ~StoredHighlightRules() { Stored() = std::move(kept_); }
    StoredHighlightRules(const StoredHighlightRules&) = delete;
    StoredHighlightRules& operator=(const StoredHighlightRules&) = delete;

private:
    static std::vector<velmora::rules::HighlightRule>& Stored() {
        return velmora::rules::RulesStore::Instance().HighlightRules;
    }
    std::vector<velmora::rules::HighlightRule> kept_;
};

// The theme cache registered for one test.
class CurrentThemeCacheScope {
public:
    // Registers the cache globally for the object's lifetime; the destructor clears the
    // registration to nullptr.
    explicit CurrentThemeCacheScope(ThemeCache& cache) { SetCurrentThemeCache(&cache); }
    ~CurrentThemeCacheScope() { SetCurrentThemeCache(nullptr); }
    CurrentThemeCacheScope(const CurrentThemeCacheScope&) = delete;
    CurrentThemeCacheScope& operator=(const CurrentThemeCacheScope&) = delete;
};

struct ThemeColour {
    COLORREF light;
    COLORREF dark;
};

// The built-in rules' colours of the status codes the generator answers with.
std::optional<ThemeColour> StatusColour(int code) {
    // Codes outside these ranges, including 0, give no colour, and the test then expects the
    // default cell style.
    if (code >= 100 && code <= 122) return ThemeColour{0x105B7C, 0x58B2CF};
    if (code >= 200 && code <= 226) return ThemeColour{0x44773A, 0x93C28F};
    if (code >= 300 && code <= 308) return ThemeColour{0x76762E, 0xC2C27B};
    if (code >= 400 && code <= 599) return ThemeColour{0x32389F, 0x6A70D9};
    return std::nullopt;
}

// "HTTP/1.1 404 Not Found" and "HTTP/2 404": 404; 0 without a status line.
int StatusCodeOf(const HttpTransaction& t) {
    const size_t space = t.StatusCode.find(' ');
    // atoi reads the digits after the first space and stops at the next space. For example,
    // "HTTP/2 404" gives 404.
    return space == std::string::npos ? 0 : std::atoi(t.StatusCode.c_str() + space + 1);
}

constexpr ThemeColour kJsonColour{0x00A000, 0x40E040};

TEST_F(LiveSessionsGrids, RowsArriveColouredByTheRulesAndTakeTheDarkColoursAfterAThemeSwitch) {
    ASSERT_TRUE(themeCache_.StoreTheme(ThemeId::Light));
    const CurrentThemeCacheScope themeScope(themeCache_);
    // A local store is seeded with the built-in rules and the JSON rule is appended. The whole
    // list is then installed in the process store for this test only.
    velmora::rules::RulesStore defaults;
    velmora::rules::SeedDefaultRules(defaults);
    const velmora::rules::HighlightRule json{.UseRegex = 1,
                                             .DarkThemeColor = kJsonColour.dark,
                                             .WhiteThemeColor = kJsonColour.light,
                                             .Column = static_cast<int32_t>(ColumnKind::Type),
                                             .Expression = static_cast<int32_t>(velmora::rules::HeaderSide::Response),
                                             .Val1 = "\ncontent-type:\\s*APPLICATION/JSON"};
    defaults.HighlightRules.push_back(json);
    const StoredHighlightRules rules(defaults.HighlightRules);

    constexpr size_t kCount = 200;
    Start({"--count", std::to_string(kCount), "--seed", "41", "--rate", "0", "--sizes", "small", "--inbound", "0",
           "--protocols", "http1=45,http2=45,failed=10"});
    ASSERT_TRUE(PumpUntilAllArrived(kCount)) << frame_->Store().Count();
    DirectionSessionsGrid& core = Core(true);
    const int statusItem = core.GetColumnByKind(ColumnKind::Status)->GetItemIndex();
    const int typeItem = core.GetColumnByKind(ColumnKind::Type)->GetItemIndex();

    // Every row's status and type cells as the rules select them; a row of
    // each code, for sampling the painted grid.
    std::map<int, const ReportRecord*> rowOfCode;
    // The status cell expects the code's colour with true as the style's second field, and the
    // type cell expects the JSON colour with false. Cells no rule applies to expect the default
    // CellStyle. rowOfCode keeps the first row seen for each code.
    const auto expectStyles = [&](bool dark) {
        size_t jsonRows = 0;
        for (HttpTransaction* t : StoredTransactions()) {
            SCOPED_TRACE(t->Id);
            const ReportRecord* row = core.FindRecord(t->Id);
            ASSERT_NE(row, nullptr);
            // No row may be an error, even though failed exchanges are generated.
            ASSERT_EQ(t->IsError, 0);
            const int code = StatusCodeOf(*t);
            const std::optional<ThemeColour> colour = StatusColour(code);
            const CellStyle status = colour ? CellStyle{dark ? colour->dark : colour->light, true} : CellStyle{};
            EXPECT_EQ(core.Model().GetCellStyle(*row, statusItem), status) << t->StatusCode;
            const bool isJson = velmora::platform::ContainsNoCase(t->Response.Header, "content-type: application/json");
            jsonRows += isJson;
            const CellStyle type = isJson ? CellStyle{dark ? kJsonColour.dark : kJsonColour.light, false} : CellStyle{};
            EXPECT_EQ(core.Model().GetCellStyle(*row, typeItem), type) << t->Response.Header;
            rowOfCode.emplace(code, row);
        }
        EXPECT_GT(jsonRows, 0u);
    };
    // The painted status cell of the row holds the colour.
    CGrid* report = frame_->OutboundGrid()->GetReport();
    const std::vector<const ReportColumn*> shown = core.Model().GetVisibleColumns();
    const int statusPosition = static_cast<int>(
        std::find_if(shown.begin(), shown.end(), [&](const ReportColumn* c) { return c->GetItemIndex() == statusItem; }) -
        shown.begin());
    // The status column must be visible for the painted cell to be sampled.
    ASSERT_LT(statusPosition, static_cast<int>(shown.size()));
    const auto paintedStatusHas = [&](const ReportRecord* row, COLORREF colour) {
        const int index = core.Model().GetRowIndex(row);
        report->ScrollToRow(index);
        const wxSize size = report->GetClientSize();
        const wxImage image = testsupport::RenderToImage(size, 0, [&](wxDC& dc) { report->PaintTo(dc, wxRect(size)); });
        const ReportViewGeometry& geometry = report->GetGeometry();
        const ViewRect cell = geometry.CellRect(geometry.RowRect(index), statusPosition);
        const wxRect area = wxRect(cell.x, cell.y, cell.width, cell.height).Intersect(wxRect(size));
        return !area.IsEmpty() && testsupport::AreaHasColor(image, area, colour);
    };

    ASSERT_TRUE(testsupport::PumpEventsUntil(
        [&] { return frame_->OutboundGrid()->GetRowCount() == static_cast<int>(kCount); }, seconds(30)));
    // Selection is cleared so the sampled rows are painted unselected.
    frame_->OutboundGrid()->ClearSelection();
    expectStyles(false);
    // The seed must produce a 404, a 500 and a 200, so the painted checks cover three colour
    // ranges.
    ASSERT_EQ(rowOfCode.count(404), 1u) << "the seed gives a 404";
    ASSERT_EQ(rowOfCode.count(500), 1u) << "the seed gives a 500";
    ASSERT_EQ(rowOfCode.count(200), 1u);
    for (int code : {404, 500, 200}) {
        // Light colour present and dark colour absent.
        EXPECT_TRUE(paintedStatusHas(rowOfCode[code], StatusColour(code)->light)) << code;
        EXPECT_FALSE(paintedStatusHas(rowOfCode[code], StatusColour(code)->dark)) << code;
    }

    // The switch empties the grids' pattern caches and applies the rules again.
    frame_->SetTheme(ThemeId::Dark);
    // at() throws if the entry is missing, so the JSON pattern must be back in the cache and valid
    // right after the switch.
    EXPECT_TRUE(core.PatternCache().at(json.Val1).valid);
    expectStyles(true);
    for (int code : {404, 500, 200}) EXPECT_TRUE(paintedStatusHas(rowOfCode[code], StatusColour(code)->dark)) << code;
    // And back: the light colours again.
    frame_->SetTheme(ThemeId::Light);
    // Switching back gives the light styles again.
    expectStyles(false);
}

}  // namespace

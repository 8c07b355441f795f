// The real main window's pane commands, its answers to the panes' private
// messages (showing a transaction in its grid, the hex-view switch, the HTTP
// views going out of sight), the command states it reads from its grids and
// store, and the dispatch of the command list.
#include <gtest/gtest.h>

#include <array>

#include <algorithm>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <wx/aui/auibook.h>

#include "frame_fixture.h"
#include "grid/core/grid_commands.h"
#include "recording_grid.h"
#include "rules/rule_matching.h"
#include "rules/rules_store.h"
#include "session/http_transaction.h"
#include "shell/core/left_action_pane.h"
#include "shell/core/pane_table.h"
#include "shell/core/ribbon_layout.h"
#include "shell/core/selection_feed.h"
#include "shell/core/usage_counters.h"
#include "shell/main_ribbon.h"
#include "shell/tab_group_layer.h"
#include "support/engine_process.h"
#include "views/http_view_pane.h"
#include "widgets/core/popup_menu_seam.h"
#include "widgets/themed_button.h"

using std::chrono::seconds;
using velmora::rules::FilterRuleResult;
using velmora::rules::PreparedFilterRule;
using velmora::rules::RulesStore;
using velmora::rules::UrlRule;
using velmora::session::HttpTransaction;

namespace {

constexpr size_t kRecords = 16;

// The window over recording grids, fed by velmora-engine's generator with
// outbound and inbound sessions.
class PaneCommandsWindow : public MainFrameWithThemeCache {
protected:
    void SetUp() override {
        MainFrameWithThemeCache::SetUp();
        SetGridFactory([this](GridKind kind) -> std::unique_ptr<CGridControl> {
            auto grid = std::make_unique<RecordingGrid>(kind == GridKind::Stream ? 1 : 0);
            (kind == GridKind::Stream ? outbound_ : inbound_) = grid.get();
            return grid;
        });
        engine_ = std::make_unique<EngineProcess>(
            env_, std::vector<std::string>{"--count", std::to_string(kRecords), "--rate", "0", "--inbound", "50",
                                           "--seed", "67", "--sizes", "small"});
        ASSERT_TRUE(engine_->WaitReady()) << engine_->Stderr();
        frame_ = CreateShownFrame(false, profile_, client_);
        ASSERT_NE(frame_, nullptr);
        frame_->SetSize(wxRect(20, 20, 1200, 800));
        ASSERT_TRUE(testsupport::PumpEventsUntil(
            [&] {
                return frame_->Store().Count() == kRecords && frame_->Reader().QueuedMessageCount() == 0 &&
                       frame_->Scheduler().QueuedNewCount() == 0;
            },
            seconds(60)))
            << frame_->Store().Count();
        ASSERT_FALSE(outbound_->rows.empty());
        ASSERT_FALSE(inbound_->rows.empty());
    }
    void TearDown() override {
        MainFrameWithThemeCache::TearDown();
        frame_ = nullptr;
        SetGridFactory({});
    }

    CTabGroupLayer& Layer() { return *frame_->DockLayer(); }
    bool IsOnScreen(PaneId id) {
        wxWindow* window = Layer().ContentWindow(id);
        return window != nullptr && window->IsShownOnScreen();
    }
    int ActiveTab() const { return frame_->SessionTabs()->GetSelection(); }
    intptr_t SelectById(uint32_t id) { return frame_->SendVMsg(WM_SELECT_TRANSACTION, id); }
    // The ids of the focused rows of a grid.
    static std::vector<uint32_t> Focused(const RecordingGrid& grid) {
        std::vector<uint32_t> ids;
        for (size_t i : grid.selected) ids.push_back(grid.rows[i].transactionId);
        return ids;
    }

    std::unique_ptr<EngineProcess> engine_;
    RecordingGrid* outbound_ = nullptr;
    RecordingGrid* inbound_ = nullptr;
};

TEST_F(PaneCommandsWindow, EachPaneCommandShowsItsPaneAndTheFirstAdvancedListNotesItsUseOnce) {
    GetUsageOnceFlags()->bytes[static_cast<size_t>(UsageFeature::Advanced)] = 0;
    const char* advanced = UsageFeatureValueName(UsageFeature::Advanced);
    ASSERT_STREQ(advanced, "TmAdv");
    profile_.DeleteValue("", advanced);
    bool firstAdvanced = true;
    for (const PaneCommand& entry : PaneCommandTable()) {
        SCOPED_TRACE(entry.command);
        if (IsOnScreen(entry.pane)) {
            Layer().Close(entry.pane);
            ASSERT_TRUE(testsupport::PumpEventsUntil([&] { return !IsOnScreen(entry.pane); }, seconds(30)));
        }
        const std::string statBefore = profile_.GetString("", "Stat");
        RunCommand(frame_, entry.command);
        EXPECT_TRUE(testsupport::PumpEventsUntil([&] { return IsOnScreen(entry.pane); }, seconds(30)));
        if (!entry.marksAdvancedUse) {
            EXPECT_EQ(profile_.GetInt("", advanced, 0), 0);
        } else if (firstAdvanced) {
            firstAdvanced = false;
            EXPECT_EQ(profile_.GetInt("", advanced, 0), 1);
            EXPECT_NE(profile_.GetString("", "Stat"), statBefore);
            // Once a run: the later lists write nothing, not even a removed value.
            profile_.DeleteValue("", advanced);
        } else {
            EXPECT_EQ(profile_.GetInt("", advanced, 0), 0);
            EXPECT_EQ(profile_.GetString("", "Stat"), statBefore);
        }
    }
    EXPECT_FALSE(firstAdvanced);
}

TEST_F(PaneCommandsWindow, SelectTransactionShowsTheRecordInItsGridByIdAndIgnoresAGoneOne) {
    const uint32_t outboundId = outbound_->rows.back().transactionId;
    const uint32_t inboundId = inbound_->rows.back().transactionId;
    // An inbound record whose row the grid no longer shows.
    const GridRowEntry rowless = inbound_->rows.front();
    inbound_->rows.erase(inbound_->rows.begin());

    struct Case {
        const char* name;
        bool stripBefore;
        int tabBefore;
        uint32_t id;
        int tabAfter;
        std::vector<uint32_t> outboundFocus;
        std::vector<uint32_t> inboundFocus;
    };
    const Case cases[] = {
        {"outbound id, inbound tab active", true, 1, outboundId, 0, {outboundId}, {}},
        {"inbound id, strip hidden", false, 0, inboundId, 1, {}, {inboundId}},
        {"stored record without a row", false, 0, rowless.transactionId, 1, {}, {}},
        {"id never stored", true, 1, 0xFFFFFFF0u, 1, {}, {}},
        {"id 0", true, 0, 0, 0, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        frame_->SetTabStripVisible(c.stripBefore);
        frame_->SessionTabs()->SetSelection(c.tabBefore);
        outbound_->selected.clear();
        inbound_->selected.clear();
        EXPECT_EQ(SelectById(c.id), 1);
        EXPECT_EQ(ActiveTab(), c.tabAfter);
        EXPECT_EQ(frame_->IsTabStripVisible(), c.stripBefore || c.tabAfter == 1);
        EXPECT_EQ(Focused(*outbound_), c.outboundFocus);
        EXPECT_EQ(Focused(*inbound_), c.inboundFocus);
    }

    // A record removed from the store (the clear frees it) is gone for the
    // message too: nothing changes and nothing freed is touched.
    frame_->ClearSessions();
    ASSERT_EQ(frame_->Store().Count(), 0u);
    frame_->SetTabStripVisible(true);
    frame_->SessionTabs()->SetSelection(1);
    EXPECT_EQ(SelectById(outboundId), 1);
    EXPECT_EQ(ActiveTab(), 1);
    EXPECT_TRUE(outbound_->selected.empty());
}

TEST_F(PaneCommandsWindow, HexViewChangeReachesBothViewsAndAHiddenPaneOnlyItsOwnView) {
    for (PaneId id : {PaneId::RequestView, PaneId::ResponseView}) {
        frame_->ShowToolPane(ToInt(id));
        ASSERT_TRUE(testsupport::PumpEventsUntil(
            [&] { return frame_->ViewPane(id) != nullptr && frame_->ViewPane(id)->TabStrip() != nullptr; },
            seconds(30)));
    }
    CPaneHttpView* request = frame_->ViewPane(PaneId::RequestView);
    CPaneHttpView* response = frame_->ViewPane(PaneId::ResponseView);
    // One row shown to the views, then everything quiet.
    outbound_->selected = {0};
    frame_->SessionTabs()->SetSelection(0);
    frame_->RefreshViewPanes();
    frame_->Scheduler().StopTimer(MainFrameTimer::RefreshPanes);
    frame_->Scheduler().StopTimer(MainFrameTimer::RefreshCharts);
    ASSERT_TRUE(testsupport::PumpEventsUntil(
        [&] { return !request->IsTabTimerRunning() && !response->IsTabTimerRunning(); }, seconds(30)));
    ASSERT_EQ(frame_->Scheduler().LastShown().Id(), outbound_->rows[0].transactionId);
    ASSERT_FALSE(frame_->Scheduler().IsTimerArmed(MainFrameTimer::RefreshPanes));

    // Each view reads its editors again and fills its tab on its own timer;
    // the window forgets the shown row and arms its refresh.
    EXPECT_EQ(frame_->SendVMsg(WM_HEXVIEW_CHANGED), 1);
    EXPECT_TRUE(request->IsTabTimerRunning());
    EXPECT_TRUE(response->IsTabTimerRunning());
    EXPECT_EQ(frame_->Scheduler().LastShown().Id(), 0u);
    EXPECT_TRUE(frame_->Scheduler().IsTimerArmed(MainFrameTimer::RefreshPanes));
    EXPECT_TRUE(frame_->Scheduler().IsTimerArmed(MainFrameTimer::RefreshCharts));

    // Another pane going out of sight leaves the views alone; each view hears
    // only of its own pane.
    frame_->OnViewPaneHidden(PaneId::Summary);
    EXPECT_TRUE(request->IsTabTimerRunning() && response->IsTabTimerRunning());
    frame_->OnViewPaneHidden(PaneId::RequestView);
    EXPECT_FALSE(request->IsTabTimerRunning());
    EXPECT_TRUE(response->IsTabTimerRunning());
    frame_->OnViewPaneHidden(PaneId::ResponseView);
    EXPECT_FALSE(response->IsTabTimerRunning());
}

TEST_F(PaneCommandsWindow, MessagesAnswerWithTheirResultsAndAFilterRuleIsAppliedOnlyWhenEnabled) {
    struct Case {
        uint32_t message;
        uintptr_t wParam;
        intptr_t result;
    };
    const Case cases[] = {
        {WM_RULES_CHANGED, kRulesChangedFilterRule, 1},  // no rule: nothing applied
        {WM_RULES_CHANGED, kRulesChangedHighlighting, 1},
        {WM_RULES_CHANGED, 3, 1},
        {WM_SELECT_TRANSACTION, 0, 1},
        {WM_HEXVIEW_CHANGED, 0, 1},
        {WM_REFRESH_CHART_PANE, ToInt(PaneId::Timeline), 0},
        {WM_REFRESH_CHART_PANE, ToInt(PaneId::Highlighting), 0},
        {WM_FILTER_RULES_CHANGED, 0, 0},
        {WM_AUTORESPONDER_RULES_CHANGED, 0, 0},
        {WM_MODIFIER_RULES_CHANGED, 0, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(frame_->SendVMsg(c.message, c.wParam), c.result) << std::hex << c.message << " " << c.wParam;
    EXPECT_EQ(frame_->Store().Count(), kRecords);

    // A changed HTTP filter rule removes what it matches only while enabled,
    // and only as the filter rule's notice.
    UrlRule rule;
    rule.Name = "first application";
    rule.Id = 1;
    rule.App = velmora::rules::StripArchSuffix(outbound_->rows.front().transaction->App);
    const PreparedFilterRule prepared(rule);
    const size_t matching = std::count_if(
        frame_->Store().Transactions().begin(), frame_->Store().Transactions().end(), [&](const auto& t) {
            return prepared.Evaluate(t->Request.Header, t->App, t->Url.starts_with("https://"), t->IpAddr) ==
                   FilterRuleResult::Match;
        });
    ASSERT_GT(matching, 0u);
    ASSERT_LT(matching, kRecords);
    const auto lParam = reinterpret_cast<intptr_t>(&rule);
    rule.Enabled = 0;
    EXPECT_EQ(frame_->SendVMsg(WM_RULES_CHANGED, kRulesChangedFilterRule, lParam), 1);
    EXPECT_EQ(frame_->Store().Count(), kRecords);
    rule.Enabled = 1;
    EXPECT_EQ(frame_->SendVMsg(WM_RULES_CHANGED, kRulesChangedHighlighting, lParam), 1);
    EXPECT_EQ(frame_->SendVMsg(WM_RULES_CHANGED, 3, lParam), 1);
    EXPECT_EQ(frame_->Store().Count(), kRecords);
    EXPECT_EQ(frame_->SendVMsg(WM_RULES_CHANGED, kRulesChangedFilterRule, lParam), 1);
    EXPECT_EQ(frame_->Store().Count(), kRecords - matching);
    EXPECT_EQ(outbound_->rows.size() + inbound_->rows.size(), kRecords - matching);
}

TEST_F(PaneCommandsWindow, CommandStateFollowsTheSelectionTheStoreAndTheClickedCell) {
    frame_->SessionTabs()->SetSelection(0);
    const auto state = [&] {
        wxIdleEvent idle;
        frame_->ProcessWindowEvent(idle);  // a new idle pass takes the state again
        return frame_->CurrentCommandState();
    };
    // A session the store does not hold, and a connection row.
    HttpTransaction foreign;
    foreign.Id = 0xFFFFFF00u;
    foreign.IsClient = 1;
    outbound_->rows.push_back({foreign.Id, &foreign, &foreign});
    const size_t foreignRow = outbound_->rows.size() - 1;
    static int connectionRecord = 0;
    outbound_->rows.push_back({kConnectionRowId, nullptr, &connectionRecord});
    const size_t connectionRow = outbound_->rows.size() - 1;

    struct Case {
        const char* name;
        std::vector<size_t> selection;
        SelectedRowKind row;
        bool stored;
        bool copyUrls;
        bool remove;
    };
    const Case cases[] = {
        {"nothing selected", {}, SelectedRowKind::None, false, false, false},
        {"a stored session", {0}, SelectedRowKind::Session, true, true, true},
        {"two rows", {1, 0}, SelectedRowKind::Session, true, true, true},
        {"a row not stored", {foreignRow}, SelectedRowKind::Session, false, false, true},
        {"a connection row", {connectionRow}, SelectedRowKind::Connection, false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        outbound_->selected = c.selection;
        const CommandState current = state();
        EXPECT_EQ(current.row, c.row);
        EXPECT_EQ(current.stored, c.stored);
        EXPECT_EQ(current.selectedRows, c.selection.size());
        EXPECT_TRUE(current.anyRecords);
        EXPECT_EQ(frame_->IsCommandEnabledNow(cmd::CopyUrls), c.copyUrls);
        EXPECT_EQ(frame_->IsCommandEnabledNow(cmd::SendToComposer), c.row == SelectedRowKind::Session);
        EXPECT_EQ(frame_->IsCommandEnabledNow(cmd::RemoveSelected), c.remove);
    }
    // The stored session's sides as the store holds them.
    outbound_->selected = {0};
    const HttpTransaction& first = *frame_->Store().FindTransaction(outbound_->rows[0].transactionId);
    const CommandState stored = state();
    EXPECT_EQ(stored.request.contentBytes, first.Request.ContentBytes);
    EXPECT_EQ(stored.response.contentBytes, first.Response.ContentBytes);
    EXPECT_EQ(stored.response.text, first.Response.IsText());
    EXPECT_EQ(frame_->IsCommandEnabledNow(cmd::SaveResponseBody), first.Response.ContentBytes > 0);

    // Cleared, the store holds nothing; a command without a rule follows its handler.
    outbound_->rows.resize(foreignRow);
    frame_->ClearSessions();
    EXPECT_FALSE(state().anyRecords);
    EXPECT_FALSE(frame_->IsCommandEnabledNow(cmd::Find));
    EXPECT_TRUE(frame_->IsCommandEnabledNow(cmd::ShowTimeline));
    EXPECT_TRUE(frame_->IsCommandEnabledNow(cmd::InstallRootCertificateBar));
    constexpr int kUnusedCommand = 32999;
    EXPECT_FALSE(frame_->IsCommandEnabledNow(kUnusedCommand));
    frame_->AddCommandHandler(kUnusedCommand, [] {});
    EXPECT_TRUE(frame_->IsCommandEnabledNow(kUnusedCommand));
}

// The main window's command list, each id with the feature whose handler it
// runs. A feature is built or still waiting; a waiting one is named as its
// own work names it.
enum class Feature {
    GroupButton,          // a ribbon group button that only carries an enable state: no command of its own
    HelpLinksAndPrompts,  // web site, help documents, support, feedback, prompts, certificate install
    LogSharing,           // share logs, open shared logs
    RulesFile,            // export, import and reset the rules
    Compare,              // compare two sessions in the comparison tool
    JavaHelp,             // the help page on Java programs
    UpdateCheck,
    About,
    Capture,
    SessionCommands,
    TableExports,
    ThemeAndLayout,
    QuickRules,
    Panes,
};
struct WaitingFeature {
    Feature feature;
    const char* name;
};
// None is waiting now; a feature still to come is added here with its name.
constexpr std::array<WaitingFeature, 0> kWaitingFeatures{};
struct ListedCommand {
    int first;
    int last;
    Feature feature;
};
constexpr ListedCommand kCommandList[] = {
    {32836, 32836, Feature::GroupButton}, {33429, 33429, Feature::GroupButton}, {57634, 57634, Feature::GroupButton},
    {33357, 33357, Feature::GroupButton}, {32854, 32854, Feature::GroupButton}, {32894, 32894, Feature::GroupButton},
    // Help, web links and prompts.
    {166, 166, Feature::HelpLinksAndPrompts}, {32855, 32858, Feature::HelpLinksAndPrompts},
    {32892, 32892, Feature::HelpLinksAndPrompts}, {33371, 33374, Feature::HelpLinksAndPrompts},
    {33322, 33325, Feature::HelpLinksAndPrompts}, {33376, 33376, Feature::HelpLinksAndPrompts},
    {33434, 33434, Feature::HelpLinksAndPrompts},
    {33380, 33380, Feature::UpdateCheck}, {57664, 57664, Feature::About},
    // Log sharing.
    {33425, 33426, Feature::LogSharing},
    // The rules file.
    {32895, 32897, Feature::RulesFile},
    {33364, 33365, Feature::Compare}, {33433, 33433, Feature::JavaHelp},
    // Capture, session files and removing rows.
    {32833, 32833, Feature::Capture}, {32837, 32838, Feature::Capture}, {32869, 32869, Feature::Capture},
    {33366, 33366, Feature::Capture},
    // Session commands.
    {32893, 32893, Feature::SessionCommands}, {32829, 32829, Feature::SessionCommands},
    {32926, 32930, Feature::SessionCommands}, {32934, 32936, Feature::SessionCommands},
    {32940, 32940, Feature::SessionCommands}, {33427, 33428, Feature::SessionCommands},
    {33358, 33360, Feature::SessionCommands}, {32810, 32810, Feature::SessionCommands},
    {32795, 32795, Feature::SessionCommands}, {32809, 32809, Feature::SessionCommands},
    {32783, 32783, Feature::SessionCommands}, {32785, 32786, Feature::SessionCommands},
    {32790, 32791, Feature::SessionCommands},
    // The spreadsheet and tab-separated exports.
    {32784, 32784, Feature::TableExports}, {32787, 32787, Feature::TableExports},
    // Theme and layout.
    {32806, 32808, Feature::ThemeAndLayout}, {32792, 32793, Feature::ThemeAndLayout},
    {32840, 32840, Feature::ThemeAndLayout},
    // Rules made from the selected session.
    {33461, 33467, Feature::QuickRules}, {33390, 33401, Feature::QuickRules}, {33550, 33557, Feature::QuickRules},
    {33430, 33432, Feature::QuickRules}, {33444, 33451, Feature::QuickRules},
    // The pane commands and the connection tree.
    {59395, 59396, Feature::Panes}, {32804, 32805, Feature::Panes}, {32851, 32851, Feature::Panes},
    {32900, 32901, Feature::Panes}, {32906, 32907, Feature::Panes}, {23370, 23370, Feature::Panes},
    {33460, 33460, Feature::Panes}, {33375, 33375, Feature::Panes}, {33354, 33354, Feature::Panes},
    {32845, 32845, Feature::Panes}, {32830, 32830, Feature::Panes}, {32841, 32841, Feature::Panes},
    {33480, 33480, Feature::Panes},
};

const ListedCommand* FindListedCommand(int id) {
    for (const ListedCommand& entry : kCommandList)
        if (id >= entry.first && id <= entry.last) return &entry;
    return nullptr;
}

const char* WaitingFeatureName(Feature feature) {
    for (const WaitingFeature& waiting : kWaitingFeatures)
        if (waiting.feature == feature) return waiting.name;
    return nullptr;
}

// Every command of a built feature reaches a handler; the ribbon raises only
// listed commands (or opens a menu of them); the commands still waiting are
// listed under their feature's name.
TEST_F(PaneCommandsWindow, EveryListedCommandOfABuiltFeatureReachesAHandler) {
    std::map<std::string, std::vector<int>> waiting;
    for (const ListedCommand& entry : kCommandList) {
        if (entry.feature == Feature::GroupButton) continue;
        const char* waitingFor = WaitingFeatureName(entry.feature);
        for (int id = entry.first; id <= entry.last; ++id) {
            if (waitingFor == nullptr) EXPECT_TRUE(frame_->HasCommandHandler(id)) << id;
            else if (!frame_->HasCommandHandler(id)) waiting[waitingFor].push_back(id);
        }
    }
    for (int id : RibbonCommandIds()) {
        if (!RibbonMenuOf(id).empty()) continue;  // a menu button: its items are listed
        EXPECT_NE(FindListedCommand(id), nullptr) << "the ribbon raises " << id << ", which no feature lists";
    }
    // So do the left bar's buttons and popups.
    std::vector<int> leftBar;
    std::function<void(const std::vector<PopupMenuItem>&)> collect = [&](const std::vector<PopupMenuItem>& items) {
        for (const PopupMenuItem& item : items) {
            if (item.kind == PopupMenuItem::Kind::Command) leftBar.push_back(item.id);
            collect(item.children);
        }
    };
    for (const LeftPaneButton& button : kLeftPaneButtons) {
        if (button.command != 0) leftBar.push_back(button.command);
        collect(LeftPanePopupItems(button.popup, ThemeId::Light));
    }
    for (int id : leftBar) EXPECT_NE(FindListedCommand(id), nullptr) << "the left bar raises " << id << ", which no feature lists";
    // Every pane command of the pane table is in the list.
    for (const PaneCommand& pane : PaneCommandTable()) {
        const ListedCommand* entry = FindListedCommand(pane.command);
        EXPECT_TRUE(entry != nullptr && entry->feature == Feature::Panes) << pane.command;
    }
    for (const auto& [feature, ids] : waiting) {
        std::string list;
        for (int id : ids) list += (list.empty() ? "" : " ") + std::to_string(id);
        RecordProperty("WaitingFor " + feature, list);
    }
}

}  // namespace

namespace {

// The whole window: real grids and ribbon, velmora-engine's generator held
// back until the window publishes its rules.
class CommandStatesWholeWindow : public MainFrameWithThemeCache {
protected:
    void SetUp() override {
        MainFrameWithThemeCache::SetUp();
        engine_ = std::make_unique<EngineProcess>(
            env_, std::vector<std::string>{"--await-rules", "--rate", "50", "--count", "40", "--seed", "7"});
        ASSERT_TRUE(engine_->WaitReady()) << engine_->Stderr();
        frame_ = CreateShownFrame(false, profile_, client_);
        ASSERT_NE(frame_, nullptr);
        frame_->SetSize(wxRect(20, 20, 1200, 800));
        ribbon_ = frame_->Ribbon();
        ASSERT_NE(ribbon_, nullptr);
    }
    bool FindEnabled() const { return ribbon_->ButtonBarOf(cmd::Find)->IsButtonEnabled(cmd::Find); }
    bool ClearEnabled() const { return ribbon_->ClearButton()->IsEnabled(); }

    std::unique_ptr<EngineProcess> engine_;
    CMainRibbon* ribbon_ = nullptr;
};

TEST_F(CommandStatesWholeWindow, TrafficEnablesFindAndClearAStoredRowItsCopiesAndTheRibbonShowsAPane) {
    ASSERT_NE(ribbon_->ButtonBarOf(cmd::Find), nullptr);
    ASSERT_TRUE(testsupport::PumpEventsUntil([&] { return !FindEnabled() && !ClearEnabled(); }, seconds(30)));
    ASSERT_EQ(frame_->Store().Count(), 0u);

    RulesStore::Instance().SendToEngine(0, client_);
    ASSERT_TRUE(testsupport::PumpEventsUntil([&] { return frame_->Store().Count() > 0; }, seconds(30)));
    EXPECT_TRUE(testsupport::PumpEventsUntil([&] { return FindEnabled() && ClearEnabled(); }, seconds(30)));

    // The row menu on a stored row of the real grid.
    CGridControl* grid = frame_->OutboundGrid();
    ASSERT_TRUE(testsupport::PumpEventsUntil([&] { return grid->GetRowCount() > 0; }, seconds(30)));
    std::vector<GridRowEntry> rows;
    grid->GetAllTransactions(rows);
    ASSERT_FALSE(rows.empty());
    grid->FocusRecord(rows.front().row, true);
    ScriptedPopupMenuPresenter menus;
    ScopedPopupMenuOverride scope(menus);
    menus.Dismiss();
    GridNotifyEvent notice(wxEVT_GRID_NOTIFY, kOutboundGridId);
    notice.code = GridNotifyCode::RightClick;
    notice.row = rows.front().row;
    frame_->ProcessWindowEvent(notice);
    ASSERT_EQ(menus.Requests().size(), 1u);
    for (int id : {cmd::CopyRows, cmd::CopyUrls, cmd::CopyDomains, cmd::CopyHeads, cmd::SendToComposer, cmd::Find}) {
        const PopupMenuItem* item = FindPopupMenuItem(menus.Requests()[0].items, id);
        ASSERT_NE(item, nullptr) << id;
        EXPECT_TRUE(item->enabled) << id;
    }

    // The grouping switch rebuilds the active grid's rows and is checked while on.
    const auto grouping = [&] {
        wxUpdateUIEvent state(cmd::GroupByConnection);
        EXPECT_TRUE(frame_->ProcessWindowEvent(state));
        EXPECT_TRUE(state.GetEnabled());
        return state.GetChecked();
    };
    ASSERT_FALSE(grouping());
    for (bool on : {true, false}) {
        RunCommand(frame_, cmd::GroupByConnection);
        EXPECT_EQ(grid->GetConnectionTreeMode(), on);
        EXPECT_EQ(grouping(), on);
        std::vector<GridRowEntry> after;
        grid->GetAllTransactions(after);
        std::vector<uint32_t> ids;
        for (const GridRowEntry& row : after)
            if (!IsConnectionRow(row)) ids.push_back(row.transactionId);
        size_t outboundRecords = 0;
        for (const auto& record : frame_->Store().Transactions()) outboundRecords += record->IsClient != 0;
        EXPECT_EQ(ids.size(), outboundRecords);
    }

    // A pane command from the ribbon's button.
    const auto timelineShown = [&] {
        wxWindow* window = frame_->DockLayer()->ContentWindow(PaneId::Timeline);
        return window != nullptr && window->IsShownOnScreen();
    };
    if (timelineShown()) {
        frame_->DockLayer()->Close(PaneId::Timeline);
        ASSERT_TRUE(testsupport::PumpEventsUntil([&] { return !timelineShown(); }, seconds(30)));
    }
    CRibbonButtonBar* bar = ribbon_->ButtonBarOf(cmd::ShowTimeline);
    ASSERT_NE(bar, nullptr);
    wxRibbonButtonBarEvent click(wxEVT_RIBBONBUTTONBAR_CLICKED, cmd::ShowTimeline, bar);
    click.SetEventObject(bar);
    bar->HandleWindowEvent(click);
    EXPECT_TRUE(testsupport::PumpEventsUntil(timelineShown, seconds(30)));
}

}  // namespace

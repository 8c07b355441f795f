// The filter and highlighting lists in the whole window, fed live by
// velmora-engine's generator over the process's link: a tick in the filter
// list reaches the stand-in as a stored publish and the user name, removes
// the captured traffic it matches, and its count climbs as the stand-in hides
// the rest until the reset button; a tick in the highlighting list colours
// its rows and sends no user name; the hot row's tint in both themes.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "frame_fixture.h"
#include "grid/c_grid.h"
#include "grid/direction_grids.h"
#include "link/engine_command.h"
#include "panes/core/pane_ids.h"
#include "rules/rule_matching.h"
#include "rules/rules_store.h"
#include "tools/core/rule_list_pane.h"
#include "tools/core/rules_grid_state.h"
#include "tools/rule_lists_dlg.h"
#include "tools/rules_grid.h"
#include "widgets/themed_button.h"
#include "support/scoped_rules_store.h"

using std::chrono::seconds;
using velmora::rules::HighlightRule;
using velmora::rules::RulesStore;
using velmora::rules::UrlRule;

namespace {

constexpr int32_t kChromiumRuleId = 83;
constexpr COLORREF kFirefoxLight = 0x2040C0;
constexpr COLORREF kFirefoxDark = 0x80C0FF;
// A command code the stand-in only logs: sent after a click, it arrives after
// any command the click sent.
constexpr int32_t kMarkerCommand = 77;

class RuleListsLive : public testing::Test {
protected:
    testsupport::ScopedRulesStore rulesStore_{testsupport::ScopedRulesStore::Start::Empty};
    void SetUp() override {
        ASSERT_TRUE(profile_.Open(Profile::UserProfilePath()));
        SetCurrentThemeCache(&themeCache_);
        RulesStore& store = RulesStore::Instance();
        UrlRule chromium;
        chromium.Name = "chromium";
        chromium.Id = kChromiumRuleId;
        chromium.App = "chromium";
        chromium.Enabled = 0;
        store.HttpFilterRules.push_back(chromium);
        store.HighlightRules.push_back(HighlightRule{.Name = "firefox",
                                                     .Enabled = 0,
                                                     .DarkThemeColor = kFirefoxDark,
                                                     .WhiteThemeColor = kFirefoxLight,
                                                     .Column = velmora::rules::HighlightColumn::Application,
                                                     .Val1 = "firefox",
                                                     .Val2 = {}});
        // Outbound traffic for as long as the test runs, once the window published its rules.
        standIn_ = std::make_unique<EngineProcess>(
            env_, std::vector<std::string>{"--await-rules", "--count", "0", "--rate", "40", "--seed", "83",
                                           "--inbound", "0", "--sizes", "small", "--protocols", "http1=1"});
        ASSERT_TRUE(standIn_->WaitReady()) << standIn_->Stderr();
        // The lists publish through the process's link, as in the program.
        frame_ = CreateShownFrame(false, profile_, IPCControllerClient::Instance());
        ASSERT_NE(frame_, nullptr);
        frame_->SetSize(wxRect(10, 10, 1400, 900));
        // The rules the program publishes at start; the traffic follows them.
        ASSERT_TRUE(RulesStore::Instance().SendToEngine(0, IPCControllerClient::Instance()));
        ASSERT_TRUE(testsupport::PumpEventsUntil([&] { return !standIn_->Lines("settings applied").empty(); },
                                                 seconds(60)))
            << standIn_->Stdout();
    }
    void TearDown() override {
        if (frame_ != nullptr) CloseFrame(frame_);
        SetCurrentThemeCache(nullptr);
        IPCControllerClient::Instance().Stop();
    }

    template <class Dlg>
    Dlg& ShowList(PaneId id) {
        frame_->ShowToolPane(ToInt(id));
        Dlg* list = nullptr;
        EXPECT_TRUE(testsupport::PumpEventsUntil(
            [&] {
                list = frame_->ToolDialog<Dlg>();
                return list != nullptr && list->Grid() != nullptr && list->IsShownOnScreen() &&
                       list->Grid()->GetClientSize().y > 60;
            },
            seconds(60)))
            << ToInt(id);
        return *list;
    }
    // The centre of rule row `index`'s check box as the grid last painted it.
    static wxPoint CheckBoxOf(CPaneBaseGridDlg& list, int index) {
        Paint(list);
        const std::vector<PlacedItemButton> buttons =
            list.Grid()->GetItemButtonPlacements().CellButtons(list.Cells().RecordAt(index), 0);
        EXPECT_EQ(buttons.size(), 1u);
        if (buttons.empty()) return {-100, -100};
        return {buttons[0].rect.x + buttons[0].rect.width / 2, buttons[0].rect.y + buttons[0].rect.height / 2};
    }
    static wxImage Paint(CPaneBaseGridDlg& list) {
        CRulesGrid& grid = *list.Grid();
        const wxSize size = grid.GetClientSize();
        return testsupport::RenderToImage(size, 0, [&](wxDC& dc) { grid.PaintTo(dc, wxRect(wxPoint(0, 0), size)); });
    }
    static void Mouse(CPaneBaseGridDlg& list, const std::vector<wxEventType>& types, wxPoint at) {
        for (wxEventType type : types) {
            wxMouseEvent event(type);
            event.SetPosition(at);
            event.SetEventObject(list.Grid());
            list.Grid()->GetEventHandler()->ProcessEvent(event);
        }
    }
    static void Click(CPaneBaseGridDlg& list, wxPoint at) {
        Mouse(list, {wxEVT_MOTION, wxEVT_LEFT_DOWN, wxEVT_LEFT_UP}, at);
    }
    static int RowMiddle(CPaneBaseGridDlg& list, int index) {
        const int row = list.Grid()->GetModel().GetRowIndex(list.Cells().RecordAt(index));
        const ViewRect rect = list.Grid()->GetGeometry().RowRect(row);
        return rect.y + rect.height / 2;
    }

    DirectionSessionsGrid& Outbound() { return dynamic_cast<CDirectionGrid&>(*frame_->OutboundGrid()).GetCore(); }
    // The stored transactions the chromium rule matches once enabled.
    size_t ChromiumInStore() const {
        UrlRule rule = RulesStore::Instance().HttpFilterRules.at(0);
        rule.Enabled = 1;
        const velmora::rules::PreparedFilterRule prepared(rule);
        return std::count_if(frame_->Store().Transactions().begin(), frame_->Store().Transactions().end(),
                             [&](const auto& t) {
                                 return prepared.Evaluate(t->Request.Header, t->App, t->Url.starts_with("https://"),
                                                          t->IpAddr) == velmora::rules::FilterRuleResult::Match;
                             });
    }
    // The ids of the outbound grid's rows of application `app` (named with " x64" or " x86").
    std::vector<uint32_t> RowsOf(const std::string& app) {
        std::vector<uint32_t> ids;
        for (const auto& t : frame_->Store().Transactions())
            if (t->App.starts_with(app + " ") && Outbound().FindRecord(t->Id) != nullptr) ids.push_back(t->Id);
        return ids;
    }
    // The styles of the application cells of the shown firefox rows, and of the others.
    std::pair<std::vector<CellStyle>, std::vector<CellStyle>> ApplicationStyles() {
        DirectionSessionsGrid& grid = Outbound();
        const int item = grid.GetColumnByKind(ColumnKind::Application)->GetItemIndex();
        std::pair<std::vector<CellStyle>, std::vector<CellStyle>> styles;
        for (const auto& t : frame_->Store().Transactions()) {
            const ReportRecord* row = grid.FindRecord(t->Id);
            if (row == nullptr) continue;
            (t->App.starts_with("firefox ") ? styles.first : styles.second).push_back(grid.Model().GetCellStyle(*row, item));
        }
        return styles;
    }
    // Sends the marker and pumps until the stand-in logged it: every command
    // sent before has been logged then. The codes logged since `before`.
    std::vector<int> CommandsUpToMarker(size_t before) {
        EXPECT_TRUE(velmora::link::EngineCommand::SendCode(kMarkerCommand));
        EXPECT_TRUE(testsupport::PumpEventsUntil(
            [&] {
                const std::vector<int> codes = standIn_->LoggedCommandCodes();
                return std::find(codes.begin() + std::min(before, codes.size()), codes.end(), kMarkerCommand) !=
                       codes.end();
            },
            seconds(30)))
            << standIn_->Stdout();
        const std::vector<int> codes = standIn_->LoggedCommandCodes();
        return std::vector<int>(codes.begin() + std::min(before, codes.size()), codes.end() - 1);
    }
    // Pumps until a publish with the save flag, applied by the stand-in after
    // the `before` it had, stored rules that are `wanted`.
    bool PumpUntilStored(size_t before, const std::function<bool(const RulesStore&)>& wanted) {
        const std::string stored = "; stored in ";
        return testsupport::PumpEventsUntil(
            [&] {
                const std::vector<std::string> lines = standIn_->Lines("settings applied");
                for (size_t i = before; i < lines.size(); ++i) {
                    const size_t at = lines[i].find(stored);
                    if (lines[i].find("save=1") == std::string::npos || at == std::string::npos) continue;
                    RulesStore read;
                    if (read.LoadFromFile(lines[i].substr(at + stored.size()), 0) == 1 && wanted(read)) return true;
                }
                return false;
            },
            seconds(30));
    }

    testsupport::TestEnvironment env_;
    Profile profile_;
    ThemeCache themeCache_{profile_};
    std::unique_ptr<EngineProcess> standIn_;
    CMainFrame* frame_ = nullptr;
};

TEST_F(RuleListsLive, FilterAndHighlightingTicksReachTheStandInTheGridsAndTheCounts) {
    RulesStore& store = RulesStore::Instance();
    CHttpFilterDlg& filter = ShowList<CHttpFilterDlg>(PaneId::Filter);
    ASSERT_EQ(filter.Cells().RuleRowCount(), 1);
    EXPECT_EQ(filter.Grid()->GetModel().GetCaption(*filter.Cells().RecordAt(0), 1), "chromium");
    EXPECT_FALSE(filter.Cells().IsChecked(0));

    // What the window sent at start (its user name last) has arrived.
    ASSERT_TRUE(testsupport::PumpEventsUntil(
        [&] {
            const std::vector<int> codes = standIn_->LoggedCommandCodes();
            return std::count(codes.begin(), codes.end(), velmora::link::kEngineCommandUserName) >= 1;
        },
        seconds(60)))
        << standIn_->Stdout() << standIn_->Stderr();
    // Some chromium traffic is captured and shown.
    ASSERT_TRUE(testsupport::PumpEventsUntil([&] { return RowsOf("chromium").size() >= 3; }, seconds(90)))
        << frame_->Store().Count() << " records; " << standIn_->Stdout();
    const std::vector<uint32_t> chromiumRows = RowsOf("chromium");
    const size_t settingsBefore = standIn_->Lines("settings applied").size();
    const size_t codesBefore = standIn_->LoggedCommandCodes().size();

    // The tick: stored, the captured chromium traffic leaves the store and the grids.
    Click(filter, CheckBoxOf(filter, 0));
    EXPECT_EQ(store.HttpFilterRules[0].Enabled, 1);
    EXPECT_TRUE(filter.Cells().IsChecked(0));
    EXPECT_EQ(ChromiumInStore(), 0u);
    for (uint32_t id : chromiumRows) EXPECT_EQ(Outbound().FindRecord(id), nullptr) << id;
    const double removed = filter.Cells().HitsAt(0).value_or(-1);
    EXPECT_GE(removed, 3);

    // The stand-in stored the rule as ticked, then learnt the user name.
    EXPECT_TRUE(PumpUntilStored(settingsBefore, [](const RulesStore& read) {
        return read.HttpFilterRules.size() == 1 && read.HttpFilterRules[0].Enabled == 1;
    })) << standIn_->Stdout();
    EXPECT_EQ(CommandsUpToMarker(codesBefore), std::vector<int>{velmora::link::kEngineCommandUserName});

    // The stand-in hides the rest of the chromium traffic (what it sent
    // before it read the rule still arrives): the count climbs.
    ASSERT_TRUE(testsupport::PumpEventsUntil([&] { return filter.Cells().HitsAt(0).value_or(0) > removed; },
                                             seconds(60)))
        << standIn_->Stdout();
    EXPECT_EQ(filter.Cells().HitsAt(0),
              static_cast<double>(frame_->Store().HitCounts(HitCountList::HttpFilter).at(kChromiumRuleId)));

    // The reset button: the count reads 0.
    ASSERT_NE(filter.ResetButton(), nullptr);
    wxCommandEvent reset(wxEVT_BUTTON, CPaneBaseGridDlg::kResetButtonId);
    filter.ResetButton()->GetEventHandler()->ProcessEvent(reset);
    EXPECT_EQ(filter.Cells().HitsAt(0), 0.0);
    EXPECT_EQ(filter.Grid()->GetModel().GetCaption(*filter.Cells().RecordAt(0), filter.Cells().HitItem()), "0");

    // The highlighting rule: its firefox rows take its colour, the others none.
    CHighlightingDlg& highlighting = ShowList<CHighlightingDlg>(PaneId::Highlighting);
    ASSERT_EQ(highlighting.Cells().RuleRowCount(), 1);
    ASSERT_TRUE(testsupport::PumpEventsUntil([&] { return RowsOf("firefox").size() >= 2; }, seconds(60)));
    auto [firefox, others] = ApplicationStyles();
    ASSERT_FALSE(firefox.empty());
    for (const CellStyle& style : firefox) EXPECT_EQ(style, CellStyle{});
    const size_t settingsBeforeHighlight = standIn_->Lines("settings applied").size();
    const size_t codesBeforeHighlight = standIn_->LoggedCommandCodes().size();
    Click(highlighting, CheckBoxOf(highlighting, 0));
    EXPECT_EQ(store.HighlightRules[0].Enabled, 1);
    const bool darkNow = highlighting.PaneTheme() == ThemeId::Dark;
    std::tie(firefox, others) = ApplicationStyles();
    ASSERT_FALSE(firefox.empty());
    for (const CellStyle& style : firefox) EXPECT_EQ(style, (CellStyle{darkNow ? kFirefoxDark : kFirefoxLight, false}));
    for (const CellStyle& style : others) EXPECT_EQ(style, CellStyle{});
    // Published after the click as every list does; no user name.
    EXPECT_TRUE(PumpUntilStored(settingsBeforeHighlight, [](const RulesStore& read) {
        return read.HighlightRules.size() == 1 && read.HighlightRules[0].Enabled == 1;
    })) << standIn_->Stdout();
    EXPECT_TRUE(CommandsUpToMarker(codesBeforeHighlight).empty());

    // Both themes: the colour the theme names, and the tint of the row under the pointer.
    for (ThemeId theme : {ThemeId::Dark, ThemeId::Light}) {
        SCOPED_TRACE(theme == ThemeId::Dark ? "dark" : "light");
        frame_->SetTheme(theme);
        ASSERT_TRUE(testsupport::PumpEventsUntil([&] { return highlighting.PaneTheme() == theme; }, seconds(30)));
        std::tie(firefox, others) = ApplicationStyles();
        ASSERT_FALSE(firefox.empty());
        const COLORREF colour = theme == ThemeId::Dark ? kFirefoxDark : kFirefoxLight;
        for (const CellStyle& style : firefox) EXPECT_EQ(style, (CellStyle{colour, false}));

        const int x = highlighting.Grid()->GetClientSize().x - 2;  // right of the row buttons
        Mouse(highlighting, {wxEVT_MOTION}, {60, RowMiddle(highlighting, 0)});
        const wxImage image = Paint(highlighting);
        const ReportViewColors& colors = highlighting.Grid()->GetPaintManager().Colors();
        EXPECT_EQ(testsupport::PixelAt(image, x, RowMiddle(highlighting, 0)),
                  Blend(colors.Back(), colors.Text(), theme == ThemeId::Dark ? 18 : 12));
        const ViewRect addRow = highlighting.Grid()->GetGeometry().PinnedHeaderRowRect(0);
        EXPECT_EQ(testsupport::PixelAt(image, x, addRow.y + addRow.height / 2), colors.Back());
    }
}

}  // namespace

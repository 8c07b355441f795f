// The five charts in the real main window fed by velmora-engine: the four
// charts of every row list the generated sessions in both themes, the
// timeline follows the selection, a domain row's menu makes a highlighting
// rule for that domain, and clearing the sessions empties every chart.
#include <gtest/gtest.h>

#include <optional>

#include <chrono>
#include <set>
#include <string>
#include <vector>

#include "chart_panes_window.h"
#include "frame_fixture.h"
#include "grid/grid_control.h"
#include "session/http_transaction.h"
#include "shell/core/quick_rules.h"
#include "shell/tab_group_layer.h"
#include "tools/charts_dlg.h"
#include "tools/core/chart_row_menu.h"
#include "tools/core/highlighting_rule_form.h"
#include "tools/tool_pane_dialogs.h"
#include "widgets/core/popup_menu_seam.h"
#include "widgets/wx_color.h"

using std::chrono::milliseconds;
using std::chrono::seconds;
using velmora::session::HttpTransaction;

namespace {

// Each test compares the charts with this count: it is the --count given to the generator, and
// setup waits until both the grid and the finished sessions reach it.
constexpr int kSessions = 40;

// Starts the generator for every test and returns only once all sessions are finished, so the
// charts are built from complete timings.
class ChartsWindow : public ChartPanesWindow {
protected:
    void SetUp() override {
        ChartPanesWindow::SetUp();
        Start({"--rate", "200", "--count", std::to_string(kSessions), "--protocols", "http1=60,http2=40",
               "--inbound", "0"});
        grid_ = frame_->OutboundGrid();
        // Both counts must reach kSessions: a row can show before its session has a recvEnd, and
        // Finished() skips such sessions, so waiting on the grid alone could leave the expected
        // numbers short.
        ASSERT_TRUE(testsupport::PumpEventsUntil(
            [&] { return grid_->GetRowCount() == kSessions && Finished().size() == kSessions; }, seconds(60)));
    }

    // Finished sessions are those with a nonzero recvEnd, in store order; the pointers belong to
    // the store and stay valid only until sessions are removed or cleared.
    std::vector<const HttpTransaction*> Finished() const {
        std::vector<const HttpTransaction*> finished;
        for (const auto& t : frame_->Store().Transactions())
            if (t->Timings.recvEnd != 0) finished.push_back(t.get());
        return finished;
    }
    // Adds up the bar counts of all rows; for a chart that groups sessions this is the number of
    // sessions placed in any group. Every row is assumed to have a bar.
    static int SumOfCounts(const CChartsBaseDlg* chart) {
        int sum = 0;
        for (int i = 0; i < Model(chart).GetRowCount(); ++i)
            sum += chart->Chart().BarOf(*Model(chart).GetRowRecord(i))->Count();
        return sum;
    }
    // Builds the notice the report sends for a right click on a row and hands it to the report's
    // notify owner, the same route a real click takes to the chart.
    static void RightClick(CChartsBaseDlg* chart, const ReportRecord* record) {
        CGrid* report = chart->View()->Report();
        GridNotifyEvent notice(wxEVT_GRID_NOTIFY, kChartViewId);
        notice.code = GridNotifyCode::RightClick;
        notice.row = record;
        notice.SetEventObject(report);
        report->GetNotifyOwner()->ProcessEvent(notice);
    }
    // The rule the highlighting rule editor shows, as its OK would store it.
    std::optional<velmora::rules::HighlightRule> LoadedHighlightRule() const {
        // A null editor means no rule editor has opened yet, so pollers see nullopt and keep
        // waiting.
        const CHighlightingRuleDlg* editor = frame_->ToolDialog<CHighlightingRuleDlg>();
        if (editor == nullptr) return std::nullopt;
        velmora::rules::HighlightRule rule;
        TakeFormValues(editor->ReadForm(), rule);
        return rule;
    }

    CGridControl* grid_ = nullptr;
};

TEST_F(ChartsWindow, TheFourChartsOfEveryRowListTheSessionsInBothThemes) {
    const size_t finished = Finished().size();
    // The expected row counts are worked out from the store: durations list only client sessions,
    // types and domains one row per distinct name.
    size_t clients = 0;
    std::set<std::string> domains, types;
    for (const HttpTransaction* t : Finished()) {
        clients += t->IsClient != 0;
        // Empty names go under one key, so all sessions without a name count as a single group.
        domains.insert(t->ServerName.empty() ? "[empty]" : t->ServerName);
        types.insert(t->ResponseContentType.empty() ? "[empty]" : t->ResponseContentType);
    }
    // With one domain or one type the group checks below would pass trivially, so the generated
    // sessions must spread over several.
    ASSERT_GT(domains.size(), 1u);
    ASSERT_GT(types.size(), 1u);
    for (ThemeId theme : {ThemeId::Dark, ThemeId::Light}) {
        SCOPED_TRACE(static_cast<int>(theme));
        // The theme is set before the panes are shown, so each chart's background is compared with
        // the theme it was built under.
        frame_->SetTheme(theme);
        // The charts share a tab group: each is fed while it is in front.
        struct Shown {
            CChartsBaseDlg* chart;
            size_t rows;
            bool groups;
        };
        // A null chart still yields an entry, so the loop below reports it with an ASSERT. Every
        // chart's summary must count all kSessions, even where its rows are fewer, as in the
        // durations chart.
        const auto show = [&](CChartsBaseDlg* chart, size_t rows, bool groups) -> Shown {
            EXPECT_NE(chart, nullptr);
            if (chart == nullptr) return {nullptr, rows, groups};
            EXPECT_TRUE(testsupport::PumpEventsUntil([&] { return CountSummary(chart) == kSessions; }, seconds(30)))
                << chart->GetSettingsSection();
            return {chart, rows, groups};
        };
        // Each show() finishes its wait before the next ShowChart brings another pane in front, so
        // each chart is still in front while it is fed.
        const Shown charts[] = {
            show(ShowChart<CChartSizesDlg>(PaneId::LargestRequests), finished, false),
            show(ShowChart<CChartDurationsDlg>(PaneId::LongestRequests), clients, false),
            show(ShowChart<CChartTypesDlg>(PaneId::TopContentTypes), types.size(), true),
            show(ShowChart<CChartDomainsDlg>(PaneId::TopDomains), domains.size(), true),
        };
        for (const Shown& shown : charts) {
            ASSERT_NE(shown.chart, nullptr);
            SCOPED_TRACE(shown.chart->GetSettingsSection());
            EXPECT_EQ(static_cast<size_t>(Model(shown.chart).GetRowCount()), shown.rows);
            // Each finished session falls into exactly one group, so the bar counts must sum to
            // the finished count.
            if (shown.groups) EXPECT_EQ(static_cast<size_t>(SumOfCounts(shown.chart)), finished);
            EXPECT_EQ(shown.chart->GetBackgroundColour(), ToWxColour(ThemedDialogBackColor(theme)));
        }
        // charts[3] is the domains chart, the last one shown.
        EXPECT_TRUE(DrawnImage(charts[3].chart->View()).IsOk());
    }
}

TEST_F(ChartsWindow, TheTimelineFollowsTheSelection) {
    CChartsBaseDlg* timeline = ShowChart<CChartTimelineDlg>(PaneId::Timeline);
    ASSERT_NE(timeline, nullptr);
    std::vector<uint32_t> clients;
    for (const HttpTransaction* t : Finished())
        if (t->IsClient != 0) clients.push_back(t->Id);
    // Three client sessions are needed: one for the phase view and three for the multi-session
    // view.
    ASSERT_GE(clients.size(), 3u);

    const HttpTransaction* one = frame_->Store().FindTransaction(clients[0]);
    // Example: a session whose conStart equals conEnd, as on a reused connection, gives 3 phase
    // rows; otherwise 5.
    const int phases = one->Timings.conEnd != one->Timings.conStart ? 5 : 3;
    grid_->SelectTransactions({clients[0]});
    // The timers are armed after each selection, so the timeline is fed the new selection.
    frame_->ArmRefreshTimers(true);
    ASSERT_TRUE(testsupport::PumpEventsUntil(
        [&] { return CountSummary(timeline) == 1 && Model(timeline).GetRowCount() == phases; }, seconds(30)));
    // With one session the rows are its phases, which carry no session id.
    EXPECT_EQ(timeline->Chart().TransactionIdOf(*Model(timeline).GetRowRecord(0)), 0u);  // phase rows

    // With three selected the rows switch to one per session, so the set of ids must match
    // exactly.
    grid_->SelectTransactions({clients[0], clients[1], clients[2]});
    frame_->ArmRefreshTimers(true);
    ASSERT_TRUE(testsupport::PumpEventsUntil([&] { return CountSummary(timeline) == 3; }, seconds(30)));
    std::set<uint32_t> shown;
    for (int i = 0; i < Model(timeline).GetRowCount(); ++i)
        shown.insert(timeline->Chart().TransactionIdOf(*Model(timeline).GetRowRecord(i)));
    EXPECT_EQ(shown, (std::set<uint32_t>{clients[0], clients[1], clients[2]}));
}

TEST_F(ChartsWindow, ADomainRowsMenuMakesAHighlightingRuleForThatDomainAndThenClearsTheValues) {
    CChartsBaseDlg* domains = ShowChart<CChartDomainsDlg>(PaneId::TopDomains);
    ASSERT_NE(domains, nullptr);
    ASSERT_TRUE(testsupport::PumpEventsUntil([&] { return CountSummary(domains) == kSessions; }, seconds(30)));
    // A domain other than the selected session's, which the command takes once the values are gone.
    const HttpTransaction* selected = frame_->GetSelectedTransaction();
    const std::string sessionDomain = selected != nullptr ? selected->ServerName.Get() : std::string();
    const ReportRecord* row = nullptr;
    std::string domain;
    for (int i = 0; i < Model(domains).GetRowCount() && row == nullptr; ++i) {
        domain = Model(domains).GetCaption(*Model(domains).GetRowRecord(i), 0);
        if (IsUsableChartValue(domain) && domain != sessionDomain) row = Model(domains).GetRowRecord(i);
    }
    ASSERT_NE(row, nullptr);

    // The scripted presenter answers the popup with HighlightDomain; the override holds until the
    // end of the test.
    ScriptedPopupMenuPresenter menus;
    ScopedPopupMenuOverride scope(menus);
    menus.Choose(quick::HighlightDomain);
    RightClick(domains, row);
    // Exactly one popup must be asked for, or the right click was not routed to the chart.
    ASSERT_EQ(menus.Requests().size(), 1u);
    ASSERT_TRUE(testsupport::PumpEventsUntil(
        [&] { return LoadedHighlightRule().has_value() && LoadedHighlightRule()->Val1 == domain; }, seconds(30)));
    EXPECT_EQ(LoadedHighlightRule()->Val1, domain);
    EXPECT_EQ(LoadedHighlightRule()->Column, 10);
    // Once the rule is made the chart's value is cleared, which is what sends the next command to
    // the selection.
    EXPECT_EQ(frame_->GetChartRuleValue(quick::HighlightDomain), "");
    // The values are no longer valid: the same command takes the selected session's domain.
    ASSERT_EQ(frame_->GetSelectedTransaction(), selected);
    wxCommandEvent command(wxEVT_MENU, quick::HighlightDomain);
    frame_->ProcessWindowEvent(command);
    EXPECT_EQ(LoadedHighlightRule()->Val1, sessionDomain);
}

TEST_F(ChartsWindow, ClearingTheSessionsEmptiesEveryShownChart) {
    // Each fed while it is in front of its tab group.
    std::vector<CChartsBaseDlg*> charts;
    // An ASSERT inside this lambda only leaves the lambda, skipping the push_back, so the size
    // check after the four calls catches any failure.
    const auto shown = [&](CChartsBaseDlg* chart) {
        ASSERT_NE(chart, nullptr);
        ASSERT_TRUE(testsupport::PumpEventsUntil([&] { return CountSummary(chart) == kSessions; }, seconds(30)));
        charts.push_back(chart);
    };
    shown(ShowChart<CChartSizesDlg>(PaneId::LargestRequests));
    shown(ShowChart<CChartDurationsDlg>(PaneId::LongestRequests));
    shown(ShowChart<CChartTypesDlg>(PaneId::TopContentTypes));
    shown(ShowChart<CChartDomainsDlg>(PaneId::TopDomains));
    ASSERT_EQ(charts.size(), 4u);
    CChartsBaseDlg* timeline = ShowChart<CChartTimelineDlg>(PaneId::Timeline);
    ASSERT_NE(timeline, nullptr);
    std::vector<uint32_t> ids;
    for (const HttpTransaction* t : Finished()) ids.push_back(t->Id);
    // The timeline shows only selected sessions, so all finished ones are selected and the timers
    // armed before it can have rows to clear.
    grid_->SelectTransactions(ids);
    frame_->ArmRefreshTimers(true);
    ASSERT_TRUE(testsupport::PumpEventsUntil([&] { return Model(timeline).GetRowCount() > 1; }, seconds(30)));
    charts.push_back(timeline);

    frame_->ClearSessions();
    for (CChartsBaseDlg* chart : charts) {
        SCOPED_TRACE(chart->GetSettingsSection());
        ASSERT_TRUE(testsupport::PumpEventsUntil([&] { return Model(chart).GetRowCount() == 0; }, seconds(30)));
        // -1 means the chart has no summary rows left at all, not just a zero count.
        EXPECT_EQ(CountSummary(chart), -1);
    }
    // Drawing afterwards reads nothing freed.
    testsupport::PumpEventsUntil([] { return false; }, milliseconds(400));
    int drawn = 0;
    for (CChartsBaseDlg* chart : charts) {
        // Charts behind another tab in their group are not on screen and are skipped; at least one
        // must still be drawn.
        if (!chart->View()->IsShownOnScreen()) continue;
        EXPECT_TRUE(DrawnImage(chart->View()).IsOk());
        ++drawn;
    }
    EXPECT_GE(drawn, 1);
}

}  // namespace

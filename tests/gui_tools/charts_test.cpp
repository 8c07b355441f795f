// The five chart panes in panes of their own: what each pane is, the bars'
// tooltips as the report asks for them, and the row menu with a recording
// main window (the values it holds while the chosen command runs, and after),
// and the label column's width in a narrow and a wide pane.
#include <gtest/gtest.h>
#include <wx/frame.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "grid/core/report_view_geometry.h"  // ReportCellPadding
#include "grid/grid_control.h"  // GridNotifyEvent
#include "panes/core/pane_ids.h"
#include "panes/tool_pane_host.h"
#include "platform/profile.h"
#include "support/gui/gui_test.h"
#include "support/recording_pane_application.h"
#include "support/test_env.h"
#include "tools/charts_dlg.h"
#include "tools/core/chart_row_menu.h"
#include "tools_core/chart_fixture.h"
#include "widgets/core/popup_menu_seam.h"

using namespace velmora::ui;
using charttest::ChartSessions;
using charttest::Phases;
using velmora::platform::Profile;

namespace {

// A main window that takes the chart values and records, for every command
// it gets, the values it held then.
class RecordingMainWindow final : public wxFrame, public IChartRuleValuesHost {
public:
    struct Command {
        int id;
        bool valid;
        ChartRuleValues values;
        bool operator==(const Command&) const = default;
    };
    // Binds one handler per highlight command id. Each handler records a snapshot of `valid` and
    // `values` as they are when the event is handled, so a case can tell whether the values were
    // set before the command was sent and not only afterwards.
    RecordingMainWindow() : wxFrame(nullptr, wxID_ANY, "main", wxDefaultPosition, wxSize(700, 500)) {
        for (int id : {kChartHighlightUrlCommand, kChartHighlightDomainCommand, kChartHighlightTypeCommand,
                       kChartHighlightNewRuleCommand, kChartHighlightListCommand})
            Bind(wxEVT_MENU, [this, id](wxCommandEvent&) { commands.push_back({id, valid, values}); }, id);
    }
    // Setting the values also marks them valid; the recorded command then carries `true` along
    // with the values.
    void SetChartRuleValues(const ChartRuleValues& v) override {
        values = v;
        valid = true;
    }
    // Resets both the values and the flag. The row menu test expects this state after every right
    // click, whether or not a command ran.
    void ClearChartRuleValues() override {
        values = {};
        valid = false;
    }

    ChartRuleValues values;
    bool valid = false;
    std::vector<Command> commands;
};

// Each test gets a profile opened in the test environment, a shown recording main window, and two
// sessions built from the chart fixture.
class ChartPanes : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(profile_.Open(env_.Path("profile")));
        frame_ = new RecordingMainWindow;
        frame_->Show();
        auto& a = sessions_.Add({Phases(1000), 3000, 9000});
        a.ServerName = "a.example";
        a.Url = "https://a.example/x";
        a.ResponseContentType = "text/html";
        auto& b = sessions_.Add({Phases(500), 100, 200});
        b.ServerName = "";  // grouped as "[empty]"
        b.ResponseContentType = "image/png";
    }
    // Destroys the main window made in SetUp, together with the pane windows shown into it.
    void TearDown() override { testsupport::DestroyTopLevel(frame_); }

    // A shown pane of chart class Dlg, fed every session.
    template <class Dlg>
    Dlg* Show(PaneId id) {
        // The pane host is parented to the main window and fed the sessions' lookup. Show never
        // deletes it.
        auto* host = new CPaneToolsBase<Dlg>(frame_, &application_, sessions_.Lookup());
        EXPECT_TRUE(host->CreatePane(frame_, "chart", ToInt(id)));
        // Waits until the host has its dialog and that dialog is really on screen; feeding records
        // earlier would go to a pane that is not yet there.
        EXPECT_TRUE(testsupport::PumpEventsUntil([&] { return host->HasDialogWindow() && host->IsShownOnScreen(); }));
        Dlg* chart = host->Dialog();
        chart->ShowRecords(sessions_.Rows(), true);
        return chart;
    }
    // The report model behind the chart's grid. Captions and tooltips are read from it, not from
    // the painted rows.
    static const ReportModel& Model(CChartsBaseDlg* chart) { return chart->View()->Report()->GetModel(); }
    // Linear scan of the model's rows by the caption of column 0. It returns the first match, or
    // nullptr when no row has that label; the row menu cases assert on nullptr before using the
    // row.
    static const ReportRecord* RowLabelled(CChartsBaseDlg* chart, const std::string& label) {
        const ReportModel& model = Model(chart);
        for (int i = 0; i < model.GetRowCount(); ++i)
            if (model.GetCaption(*model.GetRowRecord(i), 0) == label) return model.GetRowRecord(i);
        return nullptr;
    }
    // Builds the grid's own right-click notification for `record` and hands it straight to the
    // report's notify owner, as the grid would after a real click. No mouse input is involved.
    static void RightClick(CChartsBaseDlg* chart, const ReportRecord* record) {
        CGrid* report = chart->View()->Report();
        GridNotifyEvent notice(wxEVT_GRID_NOTIFY, kChartViewId);
        notice.code = GridNotifyCode::RightClick;
        notice.row = record;
        notice.SetEventObject(report);
        report->GetNotifyOwner()->ProcessEvent(notice);
    }

    testsupport::TestEnvironment env_;
    Profile profile_;
    // Members are built in declaration order, so `profile_` exists before `application_` is built
    // from it.
    testsupport::RecordingPaneApplication application_{profile_};
    ChartSessions sessions_;
    RecordingMainWindow* frame_ = nullptr;
};

TEST_F(ChartPanes, EachPaneDrawsItsChartWithItsTooltips) {
    // One pane per case: its settings section, its row captions, and the tooltip of its first bar.
    struct Case {
        CChartsBaseDlg* chart;
        const char* section;
        std::vector<std::string> labels;  // in the order shown
        std::string tooltip;              // of the first row's bar
    };
    // The first session is the larger one in the sizes and durations charts, so their first row
    // and tooltip are its.
    const auto& a = sessions_.At(0);
    // Every Show call runs while the array is built, so all five panes are shown on the same main
    // window at once.
    const Case cases[] = {
        {Show<CChartSizesDlg>(PaneId::LargestRequests), "Settings\\ChartSizes",
         {"https://a.example/x", "http://host/2"}, FormatSizeTooltip(a)},
        {Show<CChartDurationsDlg>(PaneId::LongestRequests), "Settings\\ChartDurations",
         {"https://a.example/x", "http://host/2"}, FormatDurationTooltip(a)},
        {Show<CChartTypesDlg>(PaneId::TopContentTypes), "Settings\\ChartTypes", {"text/html", "image/png"}, ""},
        {Show<CChartDomainsDlg>(PaneId::TopDomains), "Settings\\ChartDomains", {"a.example", "[empty]"}, ""},
        // Ascending by send start: the second session was sent first; its offset is 0.
        {Show<CChartTimelineDlg>(PaneId::Timeline), "Settings\\ChartTimeline", {"http://host/2", "https://a.example/x"},
         FormatTimelineTooltip(sessions_.At(1), 520)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.section);
        EXPECT_EQ(c.chart->GetSettingsSection(), c.section);
        const ReportModel& model = Model(c.chart);
        std::vector<std::string> labels;
        for (int i = 0; i < model.GetRowCount(); ++i) labels.push_back(model.GetCaption(*model.GetRowRecord(i), 0));
        EXPECT_EQ(labels, c.labels);
        // Column 1 holds the bar. The types and domains cases expect an empty tooltip there.
        EXPECT_EQ(model.GetTooltip(*model.GetRowRecord(0), 1), c.tooltip);
    }
    // The timeline's first row is the earlier-sent session, so its tooltip must report an offset
    // of zero.
    EXPECT_NE(cases[4].tooltip.find("Offset: 0 ms"), std::string::npos);
    // One session on the timeline: its five phases.
    cases[4].chart->ShowRecord(sessions_.Rows()[0], true);
    // A single record switches the timeline from one row per session to one row per phase of that
    // session.
    EXPECT_EQ(Model(cases[4].chart).GetRowCount(), 5);
}

TEST_F(ChartPanes, RowMenuHoldsTheValuesWhileItsCommandRunsAndClearsThemAfter) {
    // Three panes open side by side; each case right-clicks a row of one of them.
    auto* domains = Show<CChartDomainsDlg>(PaneId::TopDomains);
    auto* sizes = Show<CChartSizesDlg>(PaneId::LargestRequests);
    auto* timeline = Show<CChartTimelineDlg>(PaneId::Timeline);
    using Command = RecordingMainWindow::Command;
    struct Case {
        CChartsBaseDlg* chart;
        const ReportRecord* row;
        std::optional<int> choice;            // nothing: the menu is dismissed
        std::optional<std::string> menu;      // the commands shown; nothing: no menu
        std::optional<Command> command;       // what the main window got
    };
    const ChartRuleValues domain{"", "a.example", ""};
    const ChartRuleValues session{"https://a.example", "a.example", ""};
    // Cases in order: a domain with a command chosen, the same row dismissed, a session row in the
    // sizes chart, the "[empty]" domain group, the domains footer row, and a timeline row. The
    // last three are expected to open no menu at all.
    const Case cases[] = {
        {domains, RowLabelled(domains, "a.example"), kChartHighlightDomainCommand, "33394 33401 33375",
         Command{kChartHighlightDomainCommand, true, domain}},
        {domains, RowLabelled(domains, "a.example"), std::nullopt, "33394 33401 33375", std::nullopt},
        {sizes, RowLabelled(sizes, "https://a.example/x"), kChartHighlightListCommand, "33393 33394 33401 33375",
         Command{kChartHighlightListCommand, true, session}},
        {domains, RowLabelled(domains, "[empty]"), kChartHighlightNewRuleCommand, std::nullopt, std::nullopt},
        {domains, Model(domains).GetPinnedRecords(RecordPin::Footer).front(), kChartHighlightNewRuleCommand,
         std::nullopt, std::nullopt},
        {timeline, RowLabelled(timeline, "https://a.example/x"), kChartHighlightUrlCommand, std::nullopt,
         std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.menu.value_or("no menu"));
        ASSERT_NE(c.row, nullptr);
        // The scripted presenter stands in for the popup menu only while `scope` lives, that is,
        // for this one case. Its answer is queued before the right click asks for a menu.
        ScriptedPopupMenuPresenter menus;
        ScopedPopupMenuOverride scope(menus);
        if (c.choice) {
            menus.Choose(*c.choice);
        } else {
            menus.Dismiss();
        }
        // Cleared so each case sees only the commands its own click produced.
        frame_->commands.clear();
        RightClick(c.chart, c.row);
        // Exactly one menu request when a menu is expected, none otherwise. A case with a choice
        // but no menu must therefore also record no command.
        ASSERT_EQ(menus.Requests().size(), c.menu ? 1u : 0u);
        if (c.menu) {
            const PopupMenuRequest& request = menus.Requests().front();
            EXPECT_EQ(request.owner, c.chart->View()->Report());
            ASSERT_EQ(request.items.size(), 1u);
            EXPECT_EQ(request.items[0].caption, "Highlight");
            std::string ids;
            // Only command items count; any other kind of item, such as a separator, is skipped.
            // Ids are joined with single spaces to match the expected string.
            for (const PopupMenuItem& item : request.items[0].children)
                if (item.kind == PopupMenuItem::Kind::Command) ids += (ids.empty() ? "" : " ") + std::to_string(item.id);
            EXPECT_EQ(ids, *c.menu);
        }
        // A recorded command with `valid` true shows the values were in place while the command
        // ran.
        EXPECT_EQ(frame_->commands, c.command ? std::vector<Command>{*c.command} : std::vector<Command>{});
        // Cleared afterwards, whether a command ran or not.
        EXPECT_FALSE(frame_->valid);
        EXPECT_EQ(frame_->values, ChartRuleValues{});
    }
}

TEST_F(ChartPanes, TheSummaryCaptionsShowWholeInANarrowPaneAndTheColumnsKeepTheirRatioInAWideOne) {
    auto* domains = Show<CChartDomainsDlg>(PaneId::TopDomains);
    CGrid* report = domains->View()->Report();
    const ReportModel& model = Model(domains);
    // The footer captions are measured in the bold variant of the grid's text font, the font the
    // test takes them to be drawn in.
    const wxFont bold = report->GetPaintManager().GetTextFont().Bold();
    int widest = 0;
    for (const ReportRecord* summary : model.GetPinnedRecords(RecordPin::Footer)) {
        int width = 0, height = 0;
        report->GetTextExtent(wxString::FromUTF8(model.GetCaption(*summary, 0)), &width, &height, nullptr, nullptr, &bold);
        widest = std::max(widest, width);
    }
    // Width the label column needs: the widest footer caption plus the cell padding on both sides
    // at 96 DPI.
    const int needed = widest + 2 * ReportCellPadding(96);
    // Narrow, wide by a resize alone, narrow again and rebuilt there.
    for (const int paneWidth : {330, 900, 330}) {
        SCOPED_TRACE(paneWidth);
        frame_->SetClientSize(paneWidth, 400);
        // Only the narrow widths feed the records again: the first pass builds the pane narrow,
        // the wide pass checks a plain resize, and the last pass checks a rebuild at the narrow
        // width.
        if (paneWidth == 330) domains->ShowRecords(sessions_.Rows(), true);
        // Settled once the grid is at most 40 pixels narrower than the pane and the two columns
        // fill its client width exactly.
        const auto settled = [&] {
            const int view = report->GetClientSize().x;
            return view > paneWidth - 40 && view <= paneWidth &&
                   model.FindColumn(0)->GetWidth() + model.FindColumn(1)->GetWidth() == view;
        };
        ASSERT_TRUE(testsupport::PumpEventsUntil(settled));
        const int view = report->GetClientSize().x;
        const int label = model.FindColumn(0)->GetWidth();
        if (paneWidth == 330) {
            // The label column's share is 50/130 of the view: a 320 pixel view gives 16000 / 130 =
            // 123 in integer division. Asserting this is below `needed` makes the next check
            // meaningful.
            ASSERT_LT(view * 50 / 130, needed);  // the share alone would cut the captions
            EXPECT_GE(label, needed);
        } else {
            // In the wide pane the share wins. The tolerance of 1 allows for rounding, for example
            // 890 * 50 / 130 = 342.3.
            EXPECT_NEAR(label, view * 50 / 130, 1);
        }
    }
}

}  // namespace

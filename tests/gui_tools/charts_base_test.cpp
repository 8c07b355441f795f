// The chart base in a pane of its own: its view, button and layout, the empty
// chart, the feed rule, the refresh button's message and pressed look, the
// double click, and the bar cells as drawn.
#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/settings.h>

#include <chrono>
#include <map>
#include <string>
#include <cstdlib>
#include <memory>
#include <vector>

#include "grid/grid_control.h"  // GridNotifyEvent
#include "panes/core/main_ids.h"
#include "panes/core/pane_ids.h"
#include "panes/tool_pane_host.h"
#include "platform/profile.h"
#include "support/gui/gui_test.h"
#include "support/recording_pane_application.h"
#include "support/test_env.h"
#include "tools/charts_base_dlg.h"
#include "tools/core/chart_pane_layout.h"
#include "tools_core/chart_fixture.h"
#include "gui_tools/test_chart.h"
#include "widgets/themed_button.h"

using namespace velmora::ui;
using charttest::ChartSessions;
using charttest::Phases;
using charttest::TestChart;
using std::chrono::milliseconds;
using std::chrono::steady_clock;
using velmora::link::TimingBlock;
using velmora::platform::Profile;

namespace {

// Each test gets a fresh profile in its own environment, a 600 by 400 frame and a chart pane whose
// sessions come from sessions_.
class ChartPane : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(profile_.Open(env_.Path("profile")));
        frame_ = new wxFrame(nullptr, wxID_ANY, "chart", wxDefaultPosition, wxSize(600, 400));
        // The host looks sessions up through sessions_, so adding or forgetting sessions there
        // changes what the chart can find.
        host_ = new CPaneToolsBase<TestChart>(frame_, &application_, sessions_.Lookup());
        ASSERT_TRUE(host_->CreatePane(frame_, "LargestRequests", ToInt(PaneId::LargestRequests)));
        frame_->Show();
        // The chart exists only once the dialog window is made and the pane is on screen.
        ASSERT_TRUE(testsupport::PumpEventsUntil([&] { return host_->HasDialogWindow() && host_->IsShownOnScreen(); }));
        chart_ = host_->Dialog();
    }
    void TearDown() override { testsupport::DestroyTopLevel(frame_); }

    CGrid* Report() const { return chart_->View()->Report(); }
    const ReportModel& Model() const { return Report()->GetModel(); }
    // Sends a button event with the refresh id through the button's own event handling, as a real
    // click does.
    void Click() {
        wxCommandEvent click(wxEVT_BUTTON, kChartRefreshButtonId);
        click.SetEventObject(chart_->RefreshButton());
        chart_->RefreshButton()->ProcessWindowEvent(click);
    }
    // Builds the grid's double-click notice for record and hands it to the report's notify owner,
    // as the grid does on a double click.
    void DoubleClick(const ReportRecord* record) {
        GridNotifyEvent notice(wxEVT_GRID_NOTIFY, kChartViewId);
        notice.code = GridNotifyCode::DoubleClick;
        notice.row = record;
        notice.SetEventObject(Report());
        Report()->GetNotifyOwner()->ProcessEvent(notice);
    }
    // Counts the messages of that number that the recording application has received.
    size_t Sent(uint32_t number) const {
        size_t n = 0;
        for (const auto& message : application_.sent) n += std::get<0>(message) == number;
        return n;
    }

    testsupport::TestEnvironment env_;
    Profile profile_;
    // Declared after profile_, which it is built on.
    testsupport::RecordingPaneApplication application_{profile_};
    ChartSessions sessions_;
    wxFrame* frame_ = nullptr;
    CPaneToolsBase<TestChart>* host_ = nullptr;
    TestChart* chart_ = nullptr;
};

TEST_F(ChartPane, ViewAndButtonTakeTheirPlacesAndAnEmptyChartSaysSo) {
    ASSERT_NE(chart_->View(), nullptr);
    ASSERT_NE(chart_->RefreshButton(), nullptr);
    EXPECT_EQ(chart_->View()->GetId(), kChartViewId);
    EXPECT_EQ(Report()->GetId(), kChartViewId);
    EXPECT_EQ(chart_->RefreshButton()->GetId(), kChartRefreshButtonId);
    EXPECT_EQ(chart_->RefreshButton()->GetToolTipText(), kChartRefreshTooltip);
    EXPECT_EQ(chart_->GetSettingsSection(), "Settings\\ChartTest");
    const wxSize client = chart_->GetClientSize();
    // The button and the view must sit exactly where LayoutChartPane places them for the pane's
    // client area.
    const ChartPaneLayout layout = LayoutChartPane({0, 0, client.x, client.y}, 96, 96);
    EXPECT_EQ(chart_->RefreshButton()->GetRect(),
              wxRect(layout.button.x, layout.button.y, layout.button.width, layout.button.height));
    EXPECT_EQ(chart_->View()->GetRect(), wxRect(layout.view.x, layout.view.y, layout.view.width, layout.view.height));
    // The report fills the view's client area.
    EXPECT_EQ(Report()->GetSize(), chart_->View()->GetClientSize());

    // Rows first, then an entry without a transaction: the chart empties.
    sessions_.Add({Phases(100), 4096});
    chart_->ShowRecords(sessions_.Rows(), true);
    EXPECT_EQ(Model().GetRowCount(), 1);
    // Two empty cases: an entry with an id but no transaction, and a null entry.
    const GridRowEntry noTransaction{9, nullptr, nullptr};
    for (const GridRowEntry* entry : {&noTransaction, static_cast<const GridRowEntry*>(nullptr)}) {
        chart_->ShowRecords(sessions_.Rows(), true);
        chart_->ShowRecord(entry, false);
        // The direction passed with the empty entry is still kept: false after a chart shown with
        // true.
        EXPECT_FALSE(chart_->outbound);
        EXPECT_EQ(Model().GetColumnCount(), 0);
        EXPECT_EQ(Model().GetRowCount(), 0);
        EXPECT_TRUE(Model().GetPinnedRecords(RecordPin::Footer).empty());
        EXPECT_EQ(Report()->GetEmptyText(), kChartEmptyText);
        EXPECT_EQ(chart_->Stats(), ChartStats{});
    }
    // One entry with a transaction is a chart of one row.
    const std::vector<const GridRowEntry*> rows = sessions_.Rows();
    // A single entry with a transaction builds one row, the test chart records one build with that
    // session's id, and three summary rows are pinned to the footer.
    chart_->ShowRecord(rows.front(), true);
    EXPECT_EQ(Model().GetRowCount(), 1);
    EXPECT_EQ(chart_->built.back(), std::vector<uint32_t>{1});
    EXPECT_EQ(Model().GetPinnedRecords(RecordPin::Footer).size(), 3u);
}

TEST_F(ChartPane, WantsRowsOnlyWhenTheirCountOrDirectionChanged) {
    for (int i = 0; i < 3; ++i) sessions_.Add({Phases(i * 100), 10});
    std::vector<const GridRowEntry*> rows = sessions_.Rows();
    // A first call wants rows; after ShowRecords with the same rows and direction it does not. A
    // new direction or a row fewer makes it want them again.
    EXPECT_TRUE(chart_->WantsRecords(rows, true));
    chart_->ShowRecords(rows, true);
    EXPECT_FALSE(chart_->WantsRecords(rows, true));
    EXPECT_TRUE(chart_->WantsRecords(rows, false));
    // WantsRecords only asks: the stored direction is still the one given to ShowRecords.
    EXPECT_TRUE(chart_->outbound);  // asking changes nothing
    rows.pop_back();
    EXPECT_TRUE(chart_->WantsRecords(rows, true));
    chart_->ShowRecords(rows, false);
    EXPECT_FALSE(chart_->WantsRecords(rows, false));
    // Two builds, one for each ShowRecords call.
    EXPECT_EQ(chart_->built.size(), 2u);
}

TEST_F(ChartPane, RefreshAsksTheMainWindowAndLooksPressedUntilItsTimer) {
    // A short pressed time keeps the first wait brief.
    chart_->SetRefreshPressedMs(60);
    Click();
    ASSERT_EQ(application_.sent.size(), 1u);
    // The message carries the pane's id as its first parameter.
    EXPECT_EQ(application_.sent[0],
              testsupport::RecordingPaneApplication::Message(WM_REFRESH_CHART_PANE, ToInt(PaneId::LargestRequests), 0));
    EXPECT_TRUE(chart_->RefreshButton()->IsChecked());
    EXPECT_TRUE(testsupport::PumpEventsUntil([&] { return !chart_->RefreshButton()->IsChecked(); },
                                             std::chrono::seconds(30)));

    // Two quick clicks: two messages, released a full period after the second.
    constexpr int kPressed = 400;
    chart_->SetRefreshPressedMs(kPressed);
    Click();
    // The predicate never holds, so this just keeps the event loop running for half the pressed
    // time, and the timer could fire if it were due.
    testsupport::PumpEventsUntil([] { return false; }, milliseconds(kPressed / 2));
    ASSERT_TRUE(chart_->RefreshButton()->IsChecked());
    Click();
    const auto second = steady_clock::now();
    // Three messages in all: the first click and both quick ones.
    EXPECT_EQ(Sent(WM_REFRESH_CHART_PANE), 3u);
    ASSERT_TRUE(testsupport::PumpEventsUntil([&] { return !chart_->RefreshButton()->IsChecked(); },
                                             std::chrono::seconds(30)));
    // The release comes at least a full period after the second click, so that click restarted the
    // timer.
    EXPECT_GE(steady_clock::now() - second, milliseconds(kPressed));
}

TEST_F(ChartPane, DoubleClickSelectsASessionStillThere) {
    // Two sessions whose sizes are 100 and 200; the chart sorts descending, so row 0 is session 2.
    sessions_.Add({Phases(0), 100});
    sessions_.Add({Phases(0), 200});
    chart_->ShowRecords(sessions_.Rows(), true);
    ASSERT_EQ(Model().GetRowCount(), 2);
    const ReportRecord* largest = Model().GetRowRecord(0);
    ASSERT_EQ(chart_->Chart().TransactionIdOf(*largest), 2u);  // sorted descending
    DoubleClick(largest);
    ASSERT_EQ(Sent(WM_SELECT_TRANSACTION), 1u);
    EXPECT_EQ(application_.sent.back(), testsupport::RecordingPaneApplication::Message(WM_SELECT_TRANSACTION, 2, 0));
    // Summary rows and sessions gone from the store do nothing.
    for (const ReportRecord* footer : Model().GetPinnedRecords(RecordPin::Footer)) DoubleClick(footer);
    // Once session 2 has gone from the store, its row sends nothing, while row 1 (session 1) still
    // selects.
    sessions_.Forget(2);
    DoubleClick(largest);
    EXPECT_EQ(Sent(WM_SELECT_TRANSACTION), 1u);
    DoubleClick(Model().GetRowRecord(1));
    EXPECT_EQ(application_.sent.back(), testsupport::RecordingPaneApplication::Message(WM_SELECT_TRANSACTION, 1, 0));
}

// ---- Drawing -------------------------------------------------------------------

// Some pixel of `area` is within `tolerance` of `color` on each channel.
bool AreaHasNearColor(const wxImage& image, const wxRect& area, COLORREF color, int tolerance) {
    // Bounds are inclusive: wxRect's GetBottom and GetRight are the last row and column inside the
    // rect, hence the +1. Each channel may differ by at most tolerance.
    for (int y = area.y; y < area.GetBottom() + 1; ++y)
        for (int x = area.x; x < area.GetRight() + 1; ++x) {
            const COLORREF p = testsupport::PixelAt(image, x, y);
            if (std::abs(int(ColorRefRed(p)) - int(ColorRefRed(color))) <= tolerance &&
                std::abs(int(ColorRefGreen(p)) - int(ColorRefGreen(color))) <= tolerance &&
                std::abs(int(ColorRefBlue(p)) - int(ColorRefBlue(color))) <= tolerance)
                return true;
        }
    return false;
}

class ChartCellDrawing : public testing::TestWithParam<ThemeId> {
protected:
    static constexpr COLORREF kBack = 0x7F6A50;  // far from either theme's label colour nor a bar's
    // The cell 282 x 20 at the left of an image 340 pixels wide: the bar area
    // is 2..202 (a timeline's 2..222), 2..16 down.
    wxImage Draw(const ReportRecord& record) {
        // Each drawing uses a new paint manager with the default GUI font and the label colour of
        // the theme under test.
        CChartsPaintManager manager(report_);
        manager.SetTextFont(wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT));
        manager.SetLabelTheme(GetParam());
        // The image is wider than the cell, so anything drawn past the cell's right edge at 281
        // would show in columns 282 to 339.
        return testsupport::RenderToImage(wxSize(340, 20), kBack, [&](wxDC& dc) {
            ReportCellPaint cell;
            cell.record = &record;
            // Item 1 is the "value" column, the one that holds the bar.
            cell.item = 1;
            cell.rect = wxRect(0, 0, 282, 20);
            manager.DrawCell(dc, cell);
        });
    }
    COLORREF Label() const { return GetParam() == ThemeId::Dark ? kChartLabelColorDark : kChartLabelColorLight; }
    bool HasLabel(const wxImage& image, int from, int to) {
        // The label is looked for across the full height between from and to. The tolerance of
        // 0x30 lets anti-aliased text pixels count.
        return AreaHasNearColor(image, wxRect(from, 0, to - from, 20), Label(), 0x30);
    }
    // The records made by `add`, by their labels.
    std::map<std::string, const ReportRecord*> Build(const std::function<void()>& add) {
        ChartSessions sessions;
        sessions.Add({Phases(0), 1});
        report_.Rebuild(
            sessions.Rows(),
            [&](const auto&) {
                report_.AddColumn("label", 100);
                report_.AddColumn("value", 282);
                add();
            },
            false);
        std::map<std::string, const ReportRecord*> records;
        for (const ReportRecord* record : model_.GetChildren(nullptr)) records[model_.GetCaption(*record, 0)] = record;
        return records;
    }

    ReportModel model_;
    ChartReport report_{model_, nullptr};
};

TEST_P(ChartCellDrawing, BarWithItsLabelClippedToTheCell) {
    const auto records = Build([&] {
        // "half" is 50 on a 0 to 100 scale and "beyond" is 300, past the end of it.
        report_.AddLabelRow("half", CChartReportRecordItem(50, 0, 0, 100, BarLabelKind::Plain, "%I64d"));
        report_.AddLabelRow("beyond", CChartReportRecordItem(300, 0, 0, 100, BarLabelKind::Plain, "%I64d"));
    });
    const wxImage half = Draw(*records.at("half"));
    // The bar area is 200 pixels wide from x = 2, so half fills 2 to 101 and rows 2 to 15; x 102
    // and rows 1 and 16 stay the background.
    EXPECT_EQ(testsupport::PixelAt(half, 2, 2), kChartBarColor);
    EXPECT_EQ(testsupport::PixelAt(half, 101, 15), kChartBarColor);
    EXPECT_EQ(testsupport::PixelAt(half, 102, 9), kBack);
    EXPECT_EQ(testsupport::PixelAt(half, 50, 1), kBack);
    EXPECT_EQ(testsupport::PixelAt(half, 50, 16), kBack);
    // The label starts 5 pixels after the bar's end and never appears over or before the bar.
    EXPECT_TRUE(HasLabel(half, 107, 187));
    EXPECT_FALSE(HasLabel(half, 0, 106));
    // A value beyond the scale fills the cell and stops at its edge.
    const wxImage beyond = Draw(*records.at("beyond"));
    // A bar past the scale runs to 281, the cell's last column, and nothing is drawn after it.
    EXPECT_EQ(testsupport::PixelAt(beyond, 281, 9), kChartBarColor);
    EXPECT_EQ(testsupport::InkBounds(beyond, kBack).GetRight(), 281);
    // Summary cells are the report's own: no bar.
    const ReportRecord& footer = *model_.GetPinnedRecords(RecordPin::Footer).front();
    // Footer cells are drawn without any bar colour.
    EXPECT_FALSE(testsupport::AreaHasColor(Draw(footer), wxRect(0, 0, 340, 20), kChartBarColor));
}

TEST_P(ChartCellDrawing, TimelinePhases) {
    // The span is 1000 to 1200 ms over the 220-pixel timeline area, 1.1 pixels per ms. Connect 20
    // ms gives 2 to 24, wait 24 to 46, send 46 to 68, a 40 ms wait 68 to 112, and a 100 ms receive
    // 112 to 222.
    const TimingBlock t{1000, 1020, 1040, 1060, 1100, 1200, 0, 0};  // 220 pixels for 200 ms
    const auto records = Build([&] {
        report_.AddLabelRow("all", CChartTimelineReportRecordItem(t, TimelinePhase::All));
        for (int phase = 1; phase <= 5; ++phase)
            report_.AddLabelRow("phase " + std::to_string(phase),
                                CChartTimelineReportRecordItem(t, static_cast<TimelinePhase>(phase)));
        // The zero-length case has connect start and end at the same time; the odd cases end a
        // phase before it starts (wait 1060 to 1050, connect 1000 to 990).
        report_.AddLabelRow("zero",
                            CChartTimelineReportRecordItem({1000, 1000, 1040, 1060, 1100, 1200, 0, 0}, TimelinePhase::Connect));
        report_.AddLabelRow("odd wait",
                            CChartTimelineReportRecordItem({1000, 1020, 1040, 1060, 1050, 1200, 0, 0}, TimelinePhase::ServerWait));
        report_.AddLabelRow("odd connect",
                            CChartTimelineReportRecordItem({1000, 990, 1040, 1060, 1100, 1200, 0, 0}, TimelinePhase::Connect));
    });
    // All phases over the span: connect, wait, send, wait, receive, then the total.
    const wxImage all = Draw(*records.at("all"));
    const COLORREF order[] = {kTimelineConnectColor, kTimelineSpanColor, kTimelineSendColor, kTimelineSpanColor,
                              kTimelineReceiveColor};
    // One sample point inside each phase's stretch: 2 to 24, 24 to 46, 46 to 68, 68 to 112 and 112
    // to 222.
    const int at[] = {12, 35, 57, 90, 160};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(testsupport::PixelAt(all, at[i], 9), order[i]) << i;
    // The total's label starts 5 pixels after the span's end at 222.
    EXPECT_TRUE(HasLabel(all, 227, 282));
    // Each phase alone: its colour over its stretch only, its length after it.
    const int from[] = {2, 24, 46, 68, 112}, to[] = {24, 46, 68, 112, 222};
    for (int phase = 1; phase <= 5; ++phase) {
        SCOPED_TRACE(phase);
        const wxImage image = Draw(*records.at("phase " + std::to_string(phase)));
        // The phase's colour covers its first and last pixel; the pixel before it (for every phase
        // after connect) and the one at its end are background.
        EXPECT_EQ(testsupport::PixelAt(image, from[phase - 1], 9), order[phase - 1]);
        EXPECT_EQ(testsupport::PixelAt(image, to[phase - 1] - 1, 9), order[phase - 1]);
        if (phase > 1) EXPECT_EQ(testsupport::PixelAt(image, from[phase - 1] - 1, 9), kBack);
        EXPECT_EQ(testsupport::PixelAt(image, to[phase - 1], 9), kBack);
        // Its label starts 5 pixels after the phase and ends within 80 pixels or at the cell's
        // edge at 282, whichever comes first.
        EXPECT_TRUE(HasLabel(image, to[phase - 1] + 5, std::min(to[phase - 1] + 85, 282)));
    }
    // A zero-length phase: one pixel and "0 ms".
    const wxImage zero = Draw(*records.at("zero"));
    // A zero-length phase still draws one pixel, at x = 2.
    EXPECT_EQ(testsupport::PixelAt(zero, 2, 9), kTimelineConnectColor);
    EXPECT_EQ(testsupport::PixelAt(zero, 3, 9), kBack);
    EXPECT_TRUE(HasLabel(zero, 7, 87));
    // A wait ending before it starts: the label, no bar. A connect doing so: nothing.
    const wxImage oddWait = Draw(*records.at("odd wait"));
    EXPECT_FALSE(testsupport::AreaHasColor(oddWait, wxRect(0, 0, 340, 20), kTimelineSpanColor));
    // The label is placed from the mapped end: 1050 is 50 ms in, 55 pixels, so x = 57, plus 5
    // gives 62.
    EXPECT_TRUE(HasLabel(oddWait, 62, 142));
    // A connect that ends before it starts draws nothing at all, not even a label.
    EXPECT_TRUE(testsupport::InkBounds(Draw(*records.at("odd connect")), kBack).IsEmpty());
}

// Every drawing test runs once for each theme, with that theme's label colour.
INSTANTIATE_TEST_SUITE_P(BothThemes, ChartCellDrawing, testing::Values(ThemeId::Light, ThemeId::Dark));

}  // namespace

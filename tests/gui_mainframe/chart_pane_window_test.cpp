// A chart in the real main window: a test chart made for the pane of the
// largest sessions asks for its rows with its refresh button and gets them,
// selects a session with a double click, and holds no record that a removal
// freed.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <set>
#include <vector>

#include "frame_fixture.h"
#include "grid/core/grid_commands.h"
#include "grid/grid_control.h"
#include "gui_tools/test_chart.h"
#include "panes/tool_pane_host.h"
#include "session/http_transaction.h"
#include "shell/main_frame_capture.h"
#include "shell/tab_group_layer.h"
#include "widgets/themed_button.h"

using charttest::TestChart;
using std::chrono::milliseconds;
using std::chrono::seconds;
using std::chrono::steady_clock;

namespace {

class ChartPaneWindow : public MainFrameWithTestEngine {
protected:
    void SetUp() override {
        MainFrameWithTestEngine::SetUp();
        frame_ = CreateShownFrame(false, profile_, client_);
        ASSERT_NE(frame_, nullptr);
        CTabGroupLayer& layer = *frame_->DockLayer();
        ASSERT_EQ(layer.ContentWindow(PaneId::LargestRequests), nullptr);
        // No application: the chart's messages reach the window as the shell's own do.
        const auto make = [this] {
            auto host = std::make_unique<CPaneToolsBase<TestChart>>(
                frame_, nullptr, [this](uint32_t id) { return frame_->Store().FindTransaction(id); });
            host_ = host.get();
            return host;
        };
        layer.RegisterPaneContent(PaneId::LargestRequests, {make, {}});
        for (uint32_t id = 1; id <= 12; ++id) Feed(id, 1000 + id);
        grid_ = frame_->OutboundGrid();
        ASSERT_TRUE(testsupport::PumpEventsUntil([&] { return grid_->GetRowCount() == 12; }, seconds(30)));
        frame_->ShowToolPane(ToInt(PaneId::LargestRequests));
        ASSERT_TRUE(testsupport::PumpEventsUntil(
            [&] {
                const wxWindow* window = layer.ContentWindow(PaneId::LargestRequests);
                return host_ != nullptr && window != nullptr && window->IsShownOnScreen() && host_->HasDialogWindow();
            },
            seconds(30)));
        chart_ = host_->Dialog();
        // The main window's timer feeds the shown chart every row.
        frame_->ArmRefreshTimers(true);
        ASSERT_TRUE(testsupport::PumpEventsUntil(
            [&] { return !chart_->built.empty() && chart_->built.back().size() == 12; }, seconds(30)));
    }
    void TearDown() override {
        if (frame_ != nullptr) CloseFrame(frame_);
    }
    void Feed(uint32_t id, int64_t sendStart) {
        RequestHeadersRecord r;
        r.Head.TransactionId = id;
        r.Head.Timing.sendStart = sendStart;
        r.Head.Timing.recvEnd = sendStart + 10 * id;
        r.ProcessName = "browser";
        r.IsClient = 1;
        r.Url = "http://www.example.com/" + std::to_string(id);
        r.RequestHead = "GET /" + std::to_string(id) + " HTTP/1.1\r\nHost: www.example.com\r\n" + std::string(id, 'x') +
                        "\r\n\r\n";
        frame_->OnRequestHeaders(r);
    }
    void Click() {
        wxCommandEvent click(wxEVT_BUTTON, kChartRefreshButtonId);
        click.SetEventObject(chart_->RefreshButton());
        chart_->RefreshButton()->ProcessWindowEvent(click);
    }
    void DoubleClick(const ReportRecord* record) {
        CGrid* report = chart_->View()->Report();
        GridNotifyEvent notice(wxEVT_GRID_NOTIFY, kChartViewId);
        notice.code = GridNotifyCode::DoubleClick;
        notice.row = record;
        notice.SetEventObject(report);
        report->GetNotifyOwner()->ProcessEvent(notice);
    }
    const ReportModel& ChartModel() const { return chart_->View()->Report()->GetModel(); }
    // The ids of the chart's rows, and every row's texts read as a draw reads them.
    std::set<uint32_t> ChartIds() const {
        std::set<uint32_t> ids;
        for (int i = 0; i < ChartModel().GetRowCount(); ++i) {
            const ReportRecord& record = *ChartModel().GetRowRecord(i);
            ids.insert(chart_->Chart().TransactionIdOf(record));
            EXPECT_FALSE(ChartModel().GetCaption(record, 0).empty());
        }
        return ids;
    }

    CMainFrame* frame_ = nullptr;
    CGridControl* grid_ = nullptr;
    CPaneToolsBase<TestChart>* host_ = nullptr;
    TestChart* chart_ = nullptr;
};

TEST_F(ChartPaneWindow, RefreshGetsTheRowsAgainAndTheButtonIsReleasedAfterItsTimer) {
    constexpr int kPressed = 300;
    chart_->SetRefreshPressedMs(kPressed);
    // The frame answers at once: a rebuild with every row, even though their count is unchanged.
    size_t builds = chart_->built.size();
    Click();
    ASSERT_EQ(chart_->built.size(), builds + 1);
    EXPECT_EQ(chart_->built.back().size(), 12u);
    EXPECT_EQ(ChartModel().GetRowCount(), 12);
    EXPECT_TRUE(chart_->RefreshButton()->IsChecked());
    ASSERT_TRUE(testsupport::PumpEventsUntil([&] { return !chart_->RefreshButton()->IsChecked(); }, seconds(30)));

    // Two quick clicks: two answers, released a full period after the second.
    builds = chart_->built.size();
    Click();
    testsupport::PumpEventsUntil([] { return false; }, milliseconds(kPressed / 3));
    ASSERT_TRUE(chart_->RefreshButton()->IsChecked());
    // The period starts when the second click is taken, before its rebuild.
    const auto second = steady_clock::now();
    Click();
    EXPECT_EQ(chart_->built.size(), builds + 2);
    ASSERT_TRUE(testsupport::PumpEventsUntil([&] { return !chart_->RefreshButton()->IsChecked(); }, seconds(30)));
    EXPECT_GE(steady_clock::now() - second, milliseconds(kPressed));
}

TEST_F(ChartPaneWindow, DoubleClickOnASessionSelectsItAndOnASummaryNothing) {
    // Sorted by size, descending: session 12 (the longest head) first.
    ASSERT_EQ(ChartModel().GetRowCount(), 12);
    const ReportRecord* top = ChartModel().GetRowRecord(0);
    ASSERT_EQ(chart_->Chart().TransactionIdOf(*top), 12u);
    const ReportRecord* fifth = ChartModel().GetRowRecord(7);
    ASSERT_EQ(chart_->Chart().TransactionIdOf(*fifth), 5u);
    DoubleClick(fifth);
    ASSERT_TRUE(testsupport::PumpEventsUntil(
        [&] { return frame_->GetSelectedTransaction() != nullptr && frame_->GetSelectedTransaction()->Id == 5; },
        seconds(30)));
    for (const ReportRecord* footer : ChartModel().GetPinnedRecords(RecordPin::Footer)) DoubleClick(footer);
    testsupport::PumpPendingEvents();
    ASSERT_NE(frame_->GetSelectedTransaction(), nullptr);
    EXPECT_EQ(frame_->GetSelectedTransaction()->Id, 5u);
    DoubleClick(top);
    EXPECT_TRUE(testsupport::PumpEventsUntil(
        [&] { return frame_->GetSelectedTransaction() != nullptr && frame_->GetSelectedTransaction()->Id == 12; },
        seconds(30)));
}

TEST_F(ChartPaneWindow, RemovedSessionsLeaveTheChartHoldingNoFreedRecord) {
    grid_->SelectTransactions({4, 5, 6});
    wxCommandEvent remove(wxEVT_MENU, cmd::RemoveSelected);
    frame_->ProcessWindowEvent(remove);
    ASSERT_EQ(frame_->Store().Count(), 9u);
    // The chart was handed the rows left; its texts and its drawing read only those.
    EXPECT_EQ(ChartIds(), (std::set<uint32_t>{1, 2, 3, 7, 8, 9, 10, 11, 12}));
    EXPECT_TRUE(DrawnImage(chart_->View()).IsOk());

    // Removed through the capture's control, then all cleared: the chart follows.
    EXPECT_EQ(frame_->Capture().Control().RemoveTransactions({3, 12}), 2);
    EXPECT_EQ(ChartIds(), (std::set<uint32_t>{1, 2, 7, 8, 9, 10, 11}));
    EXPECT_TRUE(DrawnImage(chart_->View()).IsOk());
    frame_->ClearSessions();
    EXPECT_EQ(ChartModel().GetRowCount(), 0);
    // Pumping afterwards draws and feeds nothing freed either.
    testsupport::PumpEventsUntil([] { return false; }, milliseconds(400));
    EXPECT_TRUE(DrawnImage(chart_->View()).IsOk());
}

}  // namespace

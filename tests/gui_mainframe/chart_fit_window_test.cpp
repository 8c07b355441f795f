// The charts in the real main window fed by velmora-engine, at the window's
// and the panes' default sizes: the largest bar's label and the summary
// captions are drawn whole, and the timeline shows a selection made while it
// was out of sight even when it holds as many sessions as the one before.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "chart_panes_window.h"
#include "frame_fixture.h"
#include "grid/core/report_view_geometry.h"
#include "session/http_transaction.h"
#include "shell/tab_group_layer.h"
#include "support/gui/gui_test.h"
#include "tools/charts_dlg.h"
#include "widgets/wx_color.h"

using std::chrono::milliseconds;
using std::chrono::seconds;
using velmora::session::HttpTransaction;

// A namespace of its own: the folder's files are compiled in batches.
namespace chart_fit {

constexpr int kSessions = 60;
constexpr COLORREF kWhite = 0xFFFFFF;

// The columns from the leftmost to the rightmost pixel of `area` dark on
// every channel (text in the light theme's label colour, not a bar); 0 when
// there is none.
int DarkInkWidth(const wxImage& image, const wxRect& area) {
    int left = -1, right = -1;
    for (int x = area.x; x < area.GetRight() + 1; ++x)
        for (int y = area.y; y < area.GetBottom() + 1; ++y) {
            const COLORREF p = testsupport::PixelAt(image, x, y);
            if (ColorRefRed(p) < 0x60 && ColorRefGreen(p) < 0x60 && ColorRefBlue(p) < 0x60) {
                if (left < 0) left = x;
                right = x;
                break;
            }
        }
    return left < 0 ? 0 : right - left + 1;
}

// The dark ink width of `text` drawn alone in `font` on white.
int TextInkWidth(const std::string& text, const wxFont& font) {
    const wxImage alone = testsupport::RenderToImage(wxSize(600, 40), kWhite, [&](wxDC& dc) {
        dc.SetFont(font);
        dc.SetTextForeground(ToWxColour(kChartLabelColorLight));
        dc.DrawText(wxString::FromUTF8(text), 4, 4);
    });
    return DarkInkWidth(alone, wxRect(0, 0, 600, 40));
}

class ChartFitWindow : public ChartPanesWindow {
protected:
    void SetUp() override {
        ChartPanesWindow::SetUp();
        // Large bodies from few domains: the domain and type bars carry long labels.
        Start({"--rate", "200", "--count", std::to_string(kSessions), "--sizes", "large", "--protocols", "http1=100",
               "--inbound", "0", "--seed", "7"});
        frame_->SetTheme(ThemeId::Light);
        grid_ = frame_->OutboundGrid();
        ASSERT_TRUE(testsupport::PumpEventsUntil(
            [&] { return grid_->GetRowCount() == kSessions && Finished().size() == kSessions; }, seconds(90)));
    }

    std::vector<uint32_t> Finished() const {
        std::vector<uint32_t> finished;
        for (const auto& t : frame_->Store().Transactions())
            if (t->Timings.recvEnd != 0) finished.push_back(t->Id);
        return finished;
    }
    std::set<uint32_t> TimelineIds(const CChartsBaseDlg* timeline) const {
        std::set<uint32_t> ids;
        for (int i = 0; i < Model(timeline).GetRowCount(); ++i)
            ids.insert(timeline->Chart().TransactionIdOf(*Model(timeline).GetRowRecord(i)));
        return ids;
    }
    void Select(const std::vector<uint32_t>& ids) {
        grid_->SelectTransactions(ids);
        frame_->ArmRefreshTimers(true);
    }

    void ExpectTextsWhole();

    CGridControl* grid_ = nullptr;
};

// In the domain, type and size charts: the largest bar's label, and the
// summary rows' captions and values, drawn whole in the view.
void ChartFitWindow::ExpectTextsWhole() {
    for (PaneId id : {PaneId::TopDomains, PaneId::TopContentTypes, PaneId::LargestRequests}) {
        SCOPED_TRACE(ToInt(id));
        CChartsBaseDlg* chart = nullptr;
        if (id == PaneId::TopDomains) chart = ShowChart<CChartDomainsDlg>(id);
        if (id == PaneId::TopContentTypes) chart = ShowChart<CChartTypesDlg>(id);
        if (id == PaneId::LargestRequests) chart = ShowChart<CChartSizesDlg>(id);
        ASSERT_NE(chart, nullptr);
        ASSERT_TRUE(testsupport::PumpEventsUntil([&] { return CountSummary(chart) == kSessions; }, seconds(30)));
        testsupport::PumpEventsUntil([] { return false; }, milliseconds(200));
        CGrid& report = *chart->View()->Report();
        const ReportModel& model = Model(chart);
        ASSERT_GT(model.GetRowCount(), 0);
        const wxImage drawn = DrawnImage(&report);
        ASSERT_TRUE(drawn.IsOk());
        const ReportViewGeometry& geometry = report.GetGeometry();
        // What shows: a scroll bar may cover the cells' right end.
        const wxRect visible(report.GetClientSize());
        const wxFont font = chart->View()->PaintManager()->GetTextFont();

        // The largest bar comes first; its label sits at the cell's right end.
        const ReportRecord& largest = *model.GetRowRecord(0);
        const std::string label = chart->Chart().BarOf(largest)->LabelText();
        const ViewRect cell =
            geometry.CellRect(geometry.RowRect(0), model.GetColumnPosition(chart->Chart().ValueColumn()));
        ASSERT_GT(cell.width, 0);
        EXPECT_LE(std::abs(DarkInkWidth(drawn, wxRect(cell.x, cell.y, cell.width, cell.height).Intersect(visible)) -
                           TextInkWidth(label, font)),
                  1)
            << "label \"" << label << "\" in a cell " << cell.width << " wide";

        // Each summary row's caption and value, in bold, whole.
        const auto& footers = model.GetPinnedRecords(RecordPin::Footer);
        ASSERT_FALSE(footers.empty());
        for (size_t i = 0; i < footers.size(); ++i)
            for (int item : {0, chart->Chart().ValueColumn()}) {
                const std::string text = model.GetCaption(*footers[i], item);
                const ViewRect row = geometry.FooterRowRect(static_cast<int>(i));
                const ViewRect at = geometry.CellRect(row, model.GetColumnPosition(item));
                const wxRect shown = wxRect(at.x, at.y, at.width, at.height).Intersect(visible);
                EXPECT_LE(std::abs(DarkInkWidth(drawn, shown) - TextInkWidth(text, font.Bold())), 1)
                    << "summary \"" << text << "\" in a cell " << at.width << " wide";
            }
    }
}

TEST_F(ChartFitWindow, TheLargestBarsLabelAndTheSummaryCaptionsAreDrawnWhole) {
    ExpectTextsWhole();
}

// A smaller window makes the docked charts narrower.
TEST_F(ChartFitWindow, TheSummariesStayWholeInASmallerWindow) {
    frame_->SetSize(wxRect(10, 10, 1000, 700));
    testsupport::PumpEventsUntil([] { return false; }, milliseconds(300));
    ExpectTextsWhole();
}

// Two selections of two sessions each; the second is made while another
// chart of the timeline's group is in front.
TEST_F(ChartFitWindow, TheTimelineShowsASelectionOfAsManySessionsMadeWhileItWasHidden) {
    const std::vector<uint32_t> ids = Finished();
    ASSERT_GE(ids.size(), 10u);
    CChartsBaseDlg* timeline = ShowChart<CChartTimelineDlg>(PaneId::Timeline);
    ASSERT_NE(timeline, nullptr);
    Select({ids[8], ids[9]});
    ASSERT_TRUE(testsupport::PumpEventsUntil(
        [&] { return TimelineIds(timeline) == std::set<uint32_t>{ids[8], ids[9]}; }, seconds(30)));

    ASSERT_NE(ShowChart<CChartDomainsDlg>(PaneId::TopDomains), nullptr);
    ASSERT_FALSE(IsOnScreen(PaneId::Timeline)) << "the domains chart shares the timeline's group";
    Select({ids[2], ids[3]});
    testsupport::PumpEventsUntil([] { return false; }, milliseconds(300));

    ASSERT_EQ(ShowChart<CChartTimelineDlg>(PaneId::Timeline), timeline);
    EXPECT_TRUE(testsupport::PumpEventsUntil(
        [&] { return TimelineIds(timeline) == std::set<uint32_t>{ids[2], ids[3]}; }, seconds(20)))
        << "the timeline kept sessions " << *TimelineIds(timeline).begin();
}

}  // namespace chart_fit

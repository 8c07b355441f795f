// A sessions grid's own refresh timer (id 5), its show handler, the column
// reset and the header's auto-sizing on the real window, under a display.
#include <gtest/gtest.h>
#include <wx/timer.h>

#include <chrono>
#include <memory>
#include <numeric>
#include <vector>

#include "grid/c_grid.h"
#include "grid/core/report_model.h"
#include "grid/direction_grids.h"
#include "gui_theme/theme_fixture.h"
#include "session/http_transaction.h"
#include "support/gui/gui_test.h"

namespace {

using namespace velmora::ui;
using std::chrono::milliseconds;
using std::chrono::seconds;

// The outbound grid, counting the repopulates its refreshes end in (a word
// filter is set, so every refresh repopulates).
class CountingGrid : public CGridStream {
public:
    int repopulates = 0;
    // Counts each call and still runs the base, so the grid's rows and selection behave as in the
    // real window.
    void RepopulateKeepSelection(const std::vector<GridRowEntry>* entries) override {
        ++repopulates;
        CGridStream::RepopulateKeepSelection(entries);
    }
};

class GridRefreshWindowTest : public ThemeFixture {
protected:
    void SetUp() override {
        ThemeFixture::SetUp();
        grid_ = std::make_unique<CountingGrid>();
        ASSERT_TRUE(grid_->CreateGridWindow(panel_, frame_, 1001));
        grid_->GetWindow()->SetSize(0, 0, 600, 300);
        // The word filter is set before any test runs. The pump then lets events from creating and
        // sizing the window settle, so later counts start from a quiet grid.
        Model().SetFilterText("example");
        testsupport::PumpPendingEvents();
    }
    void TearDown() override {
        grid_.reset();
        ThemeFixture::TearDown();
    }
    // The grid hands out the model as const, and the tests need to move, resize and sort its
    // columns.
    ReportModel& Model() { return const_cast<ReportModel&>(*grid_->GetReportModel()); }
    bool PumpUntilFired() {
        // The refresh counts as fired once it is no longer scheduled. The 30 second cap keeps a
        // stuck timer from hanging the test.
        return testsupport::PumpEventsUntil([&] { return !grid_->IsRefreshScheduled(); }, seconds(30));
    }

    std::unique_ptr<CountingGrid> grid_;
};

TEST_F(GridRefreshWindowTest, ABurstGivesOneRefreshAndACancelledTimerNone) {
    // Ten 30 ms schedules in a row collapse into one timer, so a single repopulate follows.
    for (int i = 0; i < 10; ++i) grid_->ScheduleRefresh(30);
    ASSERT_TRUE(grid_->IsRefreshScheduled());
    ASSERT_TRUE(PumpUntilFired());
    EXPECT_EQ(grid_->repopulates, 1);

    // Cancelled: nothing comes, also while a later timer runs its course.
    grid_->ScheduleRefresh(1);
    grid_->CancelScheduledRefresh();
    EXPECT_FALSE(grid_->IsRefreshScheduled());
    // The predicate is never true, so this just lets 200 ms pass, well past the cancelled 1 ms
    // timer.
    testsupport::PumpEventsUntil([] { return false; }, milliseconds(200));
    EXPECT_EQ(grid_->repopulates, 1);
    // A schedule after a cancel still fires, which takes the count from 1 to 2.
    grid_->ScheduleRefresh(50);
    ASSERT_TRUE(PumpUntilFired());
    EXPECT_EQ(grid_->repopulates, 2);
}

TEST_F(GridRefreshWindowTest, OnlyTheRefreshTimersIdRefreshes) {
    wxWindow* window = grid_->GetWindow();
    // Timer events with ids 1, 4, 6 and 7 reach the same window but must not refresh.
    for (int id : {1, 4, 6, 7}) {
        wxTimer other(window, id);
        wxTimerEvent event(other);
        window->GetEventHandler()->ProcessEvent(event);
    }
    EXPECT_EQ(grid_->repopulates, 0);
    // A timer event with the refresh id repopulates directly, even though nothing was scheduled.
    wxTimer own(window, kGridRefreshTimerId);
    wxTimerEvent event(own);
    window->GetEventHandler()->ProcessEvent(event);
    EXPECT_EQ(grid_->repopulates, 1);
}

TEST_F(GridRefreshWindowTest, ARefreshDueWhileHiddenRunsOnceWhenShown) {
    wxWindow* window = grid_->GetWindow();
    // While the window is hidden, the timer fires and RefreshIfVisible is called, but neither
    // repopulates. Both only leave the refresh owed, and the show handler pays it once.
    window->Hide();
    grid_->ScheduleRefresh(10);
    ASSERT_TRUE(PumpUntilFired());
    grid_->RefreshIfVisible();
    EXPECT_EQ(grid_->repopulates, 0);
    EXPECT_TRUE(grid_->IsRefreshOwed());
    window->Show();
    testsupport::PumpPendingEvents();
    EXPECT_EQ(grid_->repopulates, 1);
    EXPECT_FALSE(grid_->IsRefreshOwed());
    window->Hide();
    window->Show();
    testsupport::PumpPendingEvents();
    EXPECT_EQ(grid_->repopulates, 1) << "shown again with nothing owed";
    // A visible window repopulates on RefreshIfVisible straight away, without a timer.
    grid_->RefreshIfVisible();
    EXPECT_EQ(grid_->repopulates, 2);
}

TEST_F(GridRefreshWindowTest, ResetColumnsRestoresTheDefaultsAndClearsSorting) {
    ReportModel& model = Model();
    // The pointer is kept so the test can check that the same column object gets its default width
    // back.
    ReportColumn* icon = model.FindColumn(0);
    const int sizeWidth = model.FindColumn(9)->GetWidth();  // the table's 60, widened for the toolkit's font
    EXPECT_GE(sizeWidth, 60);
    // The test reorders columns, hides the icon, changes widths, toggles columns 12 and 15, and
    // sorts on 9. After the reset, each column must sit at its own index with 15 the only hidden
    // one, the icon at width 15, the size column at its first width, and no sort.
    model.MoveColumn(6, 1);
    model.MoveColumn(0, 5);
    icon->SetVisible(false);
    icon->SetWidth(40);
    model.FindColumn(9)->SetWidth(300);
    model.FindColumn(12)->SetVisible(false);
    model.FindColumn(15)->SetVisible(true);
    model.SetSortColumn(9, false);

    grid_->ResetColumns();
    for (int item = 0; item < model.GetColumnCount(); ++item) {
        SCOPED_TRACE(item);
        EXPECT_EQ(model.GetColumnPosition(item), item);
        EXPECT_EQ(model.FindColumn(item)->IsVisible(), item != 15);
    }
    EXPECT_EQ(icon->GetWidth(), 15);
    EXPECT_EQ(model.FindColumn(9)->GetWidth(), sizeWidth);
    EXPECT_TRUE(model.GetSortOrder().empty());
    EXPECT_FALSE(grid_->GetAutoSizeColumns());
}

TEST_F(GridRefreshWindowTest, AutoSizingFitsTheColumnsIntoTheWidth) {
    CGrid* report = grid_->GetReport();
    const auto visibleWidth = [&] {
        int total = 0;
        for (const ReportColumn* column : Model().GetVisibleColumns()) total += column->GetWidth();
        return total;
    };
    // The default widths must overflow the client width; otherwise the auto-sizing check below
    // would pass trivially.
    ASSERT_GT(visibleWidth(), report->GetClientSize().x) << "the default widths need a horizontal bar";
    grid_->SetAutoSizeColumns(true);
    EXPECT_TRUE(grid_->GetAutoSizeColumns());
    EXPECT_LE(visibleWidth(), report->GetClientSize().x);
    EXPECT_LE(report->GetScrollRange(wxHORIZONTAL), 1) << "no horizontal bar (GTK answers 1 for none)";
    grid_->SetAutoSizeColumns(false);
    EXPECT_FALSE(grid_->GetAutoSizeColumns());
    // With auto-sizing off, widening column 6 to 2000 must bring back a horizontal range wider
    // than the client area.
    Model().FindColumn(6)->SetWidth(2000);
    report->RefreshLayout();
    EXPECT_GT(report->GetScrollRange(wxHORIZONTAL), report->GetClientSize().x);
}

TEST_F(GridRefreshWindowTest, FocusScrollsTheRowIntoViewOnlyWhenAsked) {
    // The filter is cleared so all 200 transactions show as rows.
    Model().SetFilterText("");
    std::vector<velmora::session::HttpTransaction> transactions(200);
    for (uint32_t id = 1; id <= 200; ++id) {
        transactions[id - 1].Id = id;
        transactions[id - 1].IsClient = 1;
        grid_->AddTransaction(&transactions[id - 1], velmora::session::CaptureTotals{});
    }
    grid_->Populate();
    CGrid* report = grid_->GetReport();
    const int page = report->GetGeometry().GetPageRows();
    ASSERT_GT(page, 0);
    // A page of at least 1 and under 150 rows puts row 180 off screen at the start.
    ASSERT_LT(page, 150);
    const ReportModel& model = Model();
    const void* far = grid_->FindRecord(180);
    // Focusing without asking to scroll moves the focus but leaves the top row at 0.
    grid_->FocusRecord(far, false);
    EXPECT_EQ(model.GetFocusedRecord(), far);
    EXPECT_EQ(report->GetTopRow(), 0);
    // With scrolling asked for, the row must land inside the visible page, from the top row up to
    // top plus page.
    grid_->FocusRecord(far, true);
    const int index = model.GetRowIndex(static_cast<const ReportRecord*>(far));
    EXPECT_GE(index, report->GetTopRow());
    EXPECT_LT(index, report->GetTopRow() + page);
    // Back up: the row becomes the top row.
    grid_->FocusRecord(grid_->FindRecord(3), true);
    EXPECT_EQ(report->GetTopRow(), 2);
    // The grid is made to drop its pointers to the transactions before the local vector is
    // destroyed.
    for (auto& t : transactions) grid_->RemoveTransaction(&t);
}

TEST_F(GridRefreshWindowTest, ClearingForgetsTheRowUnderThePointer) {
    Model().SetFilterText("");
    velmora::session::HttpTransaction transaction;
    transaction.Id = 1;
    transaction.IsClient = 1;
    grid_->AddTransaction(&transaction, velmora::session::CaptureTotals{});
    grid_->Populate();
    CGrid* report = grid_->GetReport();
    const ViewRect rows = report->GetGeometry().GetRowsRect();
    wxMouseEvent motion(wxEVT_MOTION);
    // A point 40 pixels right of and 2 pixels below the rows area's corner falls in the first row,
    // which makes it the hot record.
    motion.SetPosition({rows.x + 40, rows.y + 2});
    motion.SetEventObject(report);
    report->GetEventHandler()->ProcessEvent(motion);
    ASSERT_EQ(report->GetMouse().GetHotRecord(), grid_->FindRecord(1));
    // The loop runs ClearGrid first. It then re-adds the same transaction and replays the motion,
    // so a row is hot again before ClearAllRows, and each clear must forget the hot record.
    for (bool all : {false, true}) {
        if (all) {
            grid_->AddTransaction(&transaction, velmora::session::CaptureTotals{});
            grid_->Populate();
            report->GetEventHandler()->ProcessEvent(motion);
            ASSERT_NE(report->GetMouse().GetHotRecord(), nullptr);
        }
        all ? grid_->ClearAllRows() : grid_->ClearGrid();
        EXPECT_EQ(report->GetMouse().GetHotRecord(), nullptr);
    }
}

}  // namespace

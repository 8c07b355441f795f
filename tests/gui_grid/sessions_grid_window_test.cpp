// The sessions-grid host's window: its report, the Delete command, the
// window over the band and the theme.
#include <gtest/gtest.h>

#include <wx/dcclient.h>
#include <wx/panel.h>

#include <memory>

#include "grid/c_grid.h"
#include "grid/core/grid_commands.h"
#include "grid/core/report_model.h"
#include "grid/core/report_view_geometry.h"
#include "grid/direction_grids.h"
#include "widgets/core/dpi.h"
#include "gui_theme/theme_fixture.h"
#include "session/http_transaction.h"
#include "support/gui/gui_test.h"

namespace {

using namespace velmora::ui;
using velmora::session::CaptureTotals;
using velmora::session::HttpTransaction;

// Creates the sessions grid host with the fixture's profile, under `panel_`, with `frame_` as
// owner and id 1001. It sizes the host to 500 x 300 and pumps pending events so the report has
// taken that size before any test.
class SessionsGridWindowTest : public ThemeFixture {
protected:
    void SetUp() override {
        ThemeFixture::SetUp();
        grid_ = std::make_unique<CGridStream>();
        grid_->SetProfile(&profile_);
        ASSERT_TRUE(grid_->CreateGridWindow(panel_, frame_, 1001));
        grid_->GetWindow()->SetSize(0, 0, 500, 300);
        testsupport::PumpPendingEvents();
    }
    void TearDown() override {
        // The grid is released while the base fixture's panel, frame and profile, which it was
        // created against, are still in place.
        grid_.reset();
        ThemeFixture::TearDown();
    }

    std::unique_ptr<CGridStream> grid_;
};

TEST_F(SessionsGridWindowTest, TheReportFillsTheHostAndDeleteReachesTheOwnerOnly) {
    CGrid* report = grid_->GetReport();
    ASSERT_NE(report, nullptr);
    EXPECT_EQ(grid_->GetWindow()->GetId(), 1001);
    EXPECT_EQ(report->GetId(), 1001);
    EXPECT_EQ(report->GetParent(), grid_->GetWindow());
    // The report shares the host's id and fills the host's client area.
    EXPECT_EQ(report->GetSize(), grid_->GetWindow()->GetClientSize());
    EXPECT_TRUE(report->GetClickThrough());
    EXPECT_TRUE(report->IsBandShown());
    EXPECT_EQ(&report->GetModel(), grid_->GetReportModel());
    // The model is built with 16 columns.
    EXPECT_EQ(grid_->GetReportModel()->GetColumnCount(), 16);

    int frameCalls = 0, panelCalls = 0, hostCalls = 0;
    frame_->Bind(wxEVT_MENU, [&](wxCommandEvent&) { ++frameCalls; }, cmd::RemoveSelected);
    panel_->Bind(wxEVT_MENU, [&](wxCommandEvent&) { ++panelCalls; }, cmd::RemoveSelected);
    grid_->GetWindow()->Bind(wxEVT_MENU, [&](wxCommandEvent&) { ++hostCalls; }, cmd::RemoveSelected);
    wxKeyEvent key(wxEVT_KEY_DOWN);
    key.m_keyCode = WXK_DELETE;
    key.SetEventObject(report);
    // Delete on the report is consumed there. It raises the remove command at the owning frame
    // once; neither the host window nor the panel between them sees it.
    EXPECT_TRUE(report->GetEventHandler()->ProcessEvent(key));
    EXPECT_EQ(frameCalls, 1);
    EXPECT_EQ(panelCalls, 0);
    EXPECT_EQ(hostCalls, 0);
}

TEST_F(SessionsGridWindowTest, TheBandsOccupantMovesWhenTheBandWidensAndOnEveryResize) {
    CGrid* report = grid_->GetReport();
    report->SetBandHeight(24);
    auto* strip = new wxPanel(report, wxID_ANY);
    grid_->SetBandOccupant(strip);
    // Setting an occupant places it on the band's rectangle at once.
    EXPECT_EQ(strip->GetRect(), report->GetBandRect());

    // A layout pass with the band as wide as before leaves the occupant.
    const wxRect elsewhere(3, 50, 20, 10);
    strip->SetSize(elsewhere);
    // With the band as wide as before, a layout pass leaves the occupant where it was moved.
    grid_->OnLayoutChanged();
    EXPECT_EQ(strip->GetRect(), elsewhere);

    // A resize that keeps the width moves it all the same.
    grid_->GetWindow()->SetSize(0, 0, 500, 250);
    testsupport::PumpPendingEvents();
    EXPECT_EQ(strip->GetRect(), report->GetBandRect());

    // A layout pass after the band's width changed moves it.
    strip->SetSize(elsewhere);
    grid_->GetWindow()->SetSize(0, 0, 420, 250);
    testsupport::PumpPendingEvents();
    // The band's width follows the host's new width, 420.
    EXPECT_EQ(report->GetBandRect().GetWidth(), 420);
    EXPECT_EQ(strip->GetRect(), report->GetBandRect());
}

TEST_F(SessionsGridWindowTest, ApplyThemeSwapsIconsAndColours) {
    SetTheme(ThemeId::Light);
    grid_->ApplyTheme();
    // Row icons are loaded after each `ApplyTheme`, so each set follows the theme current at that
    // call.
    const std::vector<wxBitmap> light = CGridControl::LoadRowIcons();
    const COLORREF lightBack = grid_->GetReport()->GetPaintManager().Colors().Back();
    SetTheme(ThemeId::Dark);
    grid_->ApplyTheme();
    const std::vector<wxBitmap> dark = CGridControl::LoadRowIcons();
    EXPECT_NE(grid_->GetReport()->GetPaintManager().Colors().Back(), lightBack);

    // Four 12 x 12 icons per theme; the bookmark (0) and modified (3) ones differ.
    ASSERT_EQ(light.size(), 4u);
    ASSERT_EQ(dark.size(), 4u);
    for (int index : {kBookmarkIcon, kModifiedIcon}) {
        SCOPED_TRACE(index);
        EXPECT_EQ(light[index].GetWidth(), 12);
        EXPECT_EQ(light[index].GetHeight(), 12);
        const wxImage a = light[index].ConvertToImage();
        const wxImage b = dark[index].ConvertToImage();
        bool differs = false;
        for (int y = 0; y < 12 && !differs; ++y) {
            for (int x = 0; x < 12 && !differs; ++x) {
                // Only the red and blue channels are compared, over all 12 x 12 pixels.
                differs = a.GetRed(x, y) != b.GetRed(x, y) || a.GetBlue(x, y) != b.GetBlue(x, y);
            }
        }
        EXPECT_TRUE(differs);
    }

    // A bookmarked row draws the dark set's bookmark.
    HttpTransaction transaction;
    transaction.Id = 7;
    transaction.IsClient = 1;
    transaction.IsBookmarked = 1;
    grid_->AddTransaction(&transaction, CaptureTotals{});
    grid_->Populate();
    // A bookmarked row's icon in column 0 is the bookmark index.
    EXPECT_EQ(grid_->GetReportModel()->GetIcon(*grid_->GetReportModel()->GetRowRecord(0), 0), kBookmarkIcon);
    // The transaction lives on the stack, so it leaves the grid before the test ends.
    grid_->RemoveTransaction(&transaction);
}

// At the toolkit's default font the default widths hold a typical row whole:
// the status line, the captions and six-digit numbers of the number columns.
TEST_F(SessionsGridWindowTest, DefaultWidthsHoldATypicalRowsStatusDurationSizeAndSpeedWhole) {
    HttpTransaction t;
    t.Id = 3;
    t.IsClient = 1;
    t.Url = "https://a.example/file";
    t.Request.Header = "GET /file HTTP/1.1\r\nHost: a.example\r\n\r\n";
    t.Response.Header = "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\n\r\n";
    t.StatusCode = "HTTP/1.1 200 OK";
    // 123456 KiB of content; with `sendStart` 1000 and `recvEnd` 1000 + 123456, the duration is
    // also a six-digit 123456.
    t.Response.ContentSizeRaw = 123456 * 1024;
    t.Timings.sendStart = 1000;
    t.Timings.recvStart = 2000;
    t.Timings.recvEnd = 1000 + 123456;
    grid_->AddTransaction(&t, CaptureTotals{});
    grid_->Populate();
    CGrid* report = grid_->GetReport();
    const ReportModel& model = report->GetModel();
    ASSERT_EQ(model.GetRowCount(), 1);
    const ReportRecord& row = *model.GetRowRecord(0);
    wxClientDC dc(report);
    dc.SetFont(report->GetFont().Bold());  // the widest the cells draw: a status is bold
    // Padding at the logical DPI, taken off both sides of the column width to give the room the
    // text must fit.
    const int padding = ReportCellPadding(kLogicalDpi);
    for (ColumnKind kind : {ColumnKind::Status, ColumnKind::Duration, ColumnKind::Size, ColumnKind::Speed}) {
        const ReportColumn* column = grid_->GetColumnByKind(kind);
        ASSERT_NE(column, nullptr);
        const std::string cell = model.GetCaption(row, column->GetItemIndex());
        SCOPED_TRACE(column->GetCaption() + ": " + cell);
        EXPECT_FALSE(cell.empty());
        const int room = column->GetWidth() - 2 * padding;
        // Both the cell text and the column caption must fit whole in that room.
        EXPECT_GE(room, dc.GetTextExtent(wxString::FromUTF8(cell)).x);
        EXPECT_GE(room, dc.GetTextExtent(wxString::FromUTF8(column->GetCaption())).x);
    }
    EXPECT_EQ(model.GetCaption(row, grid_->GetColumnByKind(ColumnKind::Status)->GetItemIndex()), "HTTP/1.1 200 OK");
    // Removes the stack transaction before it goes out of scope.
    grid_->RemoveTransaction(&t);
}

}  // namespace

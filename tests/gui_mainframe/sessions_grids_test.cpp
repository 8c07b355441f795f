// The main window's two sessions grids: made by the factory, fed, their
// Delete command, their column layout across windows and the theme.
#include <gtest/gtest.h>

#include <vector>

#include "frame_fixture.h"
#include "grid/c_grid.h"
#include "grid/core/grid_commands.h"
#include "grid/core/report_model.h"
#include "grid/direction_grids.h"
#include "session/http_transaction.h"

namespace {

using velmora::session::CaptureTotals;
using velmora::session::HttpTransaction;

// Fixture for these tests: each test starts with the Light theme stored, and frame_ tracks the one
// frame the test has open so that Close can shut it and clear the pointer.
class SessionsGridsTest : public MainFrameWithThemeCache {
protected:
    void SetUp() override {
        MainFrameWithThemeCache::SetUp();
        // ASSERT_TRUE stops the test here if the theme cannot be stored, so no frame is ever made
        // without it.
        ASSERT_TRUE(themeCache_.StoreTheme(ThemeId::Light));
    }
    // frame_ holds only one frame, so the layout test closes each window before making the next.
    CMainFrame* Make() { return frame_ = CreateShownFrame(false, profile_, client_); }
    void Close() {
        CloseFrame(frame_);
        frame_ = nullptr;
    }
};

// Lists the captions by column index, 0 up to GetColumnCount() - 1, so the expected vectors below
// are in that index order.
std::vector<std::string> Captions(const CGridControl* grid) {
    std::vector<std::string> out;
    const ReportModel* model = grid->GetReportModel();
    for (int i = 0; i < model->GetColumnCount(); ++i) out.push_back(model->GetColumn(i)->GetCaption());
    return out;
}

TEST_F(SessionsGridsTest, BothGridsComeFromTheFactoryWithTheirColumnsAndEmptyText) {
    CMainFrame* frame = Make();
    ASSERT_NE(frame, nullptr);
    // dynamic_cast returns null if the factory built any other grid type, which fails the
    // assertion below.
    auto* outbound = dynamic_cast<CGridStream*>(frame->OutboundGrid());
    auto* inbound = dynamic_cast<CGridServer*>(frame->InboundGrid());
    ASSERT_TRUE(outbound != nullptr && inbound != nullptr);
    // 1001 is also the id in the profile key "Layout\\GridControl1001" that the layout test
    // damages.
    EXPECT_EQ(outbound->GetWindow()->GetId(), 1001);
    EXPECT_EQ(inbound->GetWindow()->GetId(), 1002);
    // Sixteen outbound columns against twelve inbound; index 0 is the icon column with an empty
    // caption.
    EXPECT_EQ(Captions(outbound), (std::vector<std::string>{"", "#", "Offset", "Duration", "Method", "Version", "Url",
                                                           "Status", "Type", "Size", "Speed", "Application", "Domain",
                                                           "IP Address", "User", "Type Category (Internal)"}));
    EXPECT_EQ(Captions(inbound), (std::vector<std::string>{"", "#", "Method", "Version", "Url", "Type", "Status", "Size",
                                                          "User", "Application", "IP Address",
                                                          "Type Category (Internal)"}));

    // The empty list draws its text below the header.
    CGrid* report = outbound->GetReport();
    ASSERT_FALSE(report->GetEmptyText().empty());
    const wxSize size = report->GetClientSize();
    const COLORREF back = report->GetPaintManager().Colors().Back();
    // Paints the empty report onto an image filled with the report's own background colour, so any
    // pixel that differs was drawn by the report.
    const wxImage image = testsupport::RenderToImage(size, back, [&](wxDC& dc) { report->PaintTo(dc, wxRect(size)); });
    const ViewRect rows = report->GetGeometry().GetRowsRect();
    int inked = 0;
    // Only the rows rect under the header is scanned, clipped to the image bounds.
    for (int y = rows.y; y < rows.y + rows.height && y < image.GetHeight(); ++y) {
        for (int x = rows.x; x < rows.x + rows.width && x < image.GetWidth(); ++x) {
            inked += testsupport::PixelAt(image, x, y) != back ? 1 : 0;
        }
    }
    // More than 20 differing pixels counts as the empty text having been drawn.
    EXPECT_GT(inked, 20);
}

TEST_F(SessionsGridsTest, TransactionsShowInTheirOwnGridAndDeleteGivesTheFrameOneCommand) {
    CMainFrame* frame = Make();
    ASSERT_NE(frame, nullptr);
    // IsClient is 1 for out and 0 for in, so each grid should keep exactly one of the two:
    // outbound keeps Id 1, inbound keeps Id 2.
    HttpTransaction out, in;
    out.Id = 1;
    out.IsClient = 1;
    out.Url = "https://out.test/";
    in.Id = 2;
    in.IsClient = 0;
    in.Url = "https://in.test/";
    const CaptureTotals totals;
    for (CGridControl* grid : {frame->OutboundGrid(), frame->InboundGrid()}) {
        grid->AddTransaction(&out, totals);
        grid->AddTransaction(&in, totals);
        // Populate runs after both adds, and the row counts are read only after it.
        grid->Populate();
    }
    EXPECT_EQ(frame->OutboundGrid()->GetRowCount(), 1);
    EXPECT_NE(frame->OutboundGrid()->FindRecord(1), nullptr);
    EXPECT_EQ(frame->OutboundGrid()->FindRecord(2), nullptr);
    EXPECT_EQ(frame->InboundGrid()->GetRowCount(), 1);
    EXPECT_EQ(frame->InboundGrid()->FindRecord(1), nullptr);

    int commands = 0;
    // Counts RemoveSelected menu commands reaching the frame; Skip lets the frame's own handlers
    // still run.
    frame->Bind(
        wxEVT_MENU, [&](wxCommandEvent& event) { ++commands; event.Skip(); }, cmd::RemoveSelected);
    CGrid* report = frame->OutboundGrid()->GetReport();
    wxKeyEvent key(wxEVT_KEY_DOWN);
    key.m_keyCode = WXK_DELETE;
    key.SetEventObject(report);
    // The key event is sent straight to the report's handler; the pump then delivers anything it
    // queued, so a command posted rather than sent is still counted.
    report->GetEventHandler()->ProcessEvent(key);
    testsupport::PumpPendingEvents();
    EXPECT_EQ(commands, 1);
    // The grids were handed the addresses of out and in, so both are removed before those locals
    // go out of scope.
    for (CGridControl* grid : {frame->OutboundGrid(), frame->InboundGrid()}) {
        grid->RemoveTransaction(&out);
        grid->RemoveTransaction(&in);
    }
}

TEST_F(SessionsGridsTest, TheColumnLayoutComesBackInTheNextWindowAndADamagedOneGivesTheDefaults) {
    CMainFrame* frame = Make();
    ASSERT_NE(frame, nullptr);
    // const_cast is needed because the grid only exposes the model as const.
    ReportModel& model = const_cast<ReportModel&>(*frame->OutboundGrid()->GetReportModel());
    model.MoveColumn(4, 1);             // Method first after the icon
    model.FindColumn(6)->SetWidth(222);  // Url
    model.FindColumn(14)->SetVisible(false);  // User
    Close();

    frame = Make();
    ASSERT_NE(frame, nullptr);
    const ReportModel* restored = frame->OutboundGrid()->GetReportModel();
    EXPECT_EQ(restored->GetColumnPosition(4), 1);
    EXPECT_EQ(restored->FindColumn(6)->GetWidth(), 222);
    EXPECT_FALSE(restored->FindColumn(14)->IsVisible());
    // Column 15 is checked too because it is hidden by default, as the defaults loop below also
    // expects.
    EXPECT_FALSE(restored->FindColumn(15)->IsVisible());
    Close();

    // Arbitrary bytes written under grid 1001's layout key; the next window must fall back to the
    // default layout.
    const std::vector<uint8_t> damaged = {0x01, 0xFF, 0x7F, 0x00, 0x42};
    ASSERT_TRUE(profile_.WriteBinary("Layout\\GridControl1001", "State", damaged));
    frame = Make();
    ASSERT_NE(frame, nullptr);
    const ReportModel* defaults = frame->OutboundGrid()->GetReportModel();
    // Default layout: every column sits at its own index and all are visible except 15; Url (6) is
    // 360 wide.
    for (int item = 0; item < defaults->GetColumnCount(); ++item) {
        EXPECT_EQ(defaults->GetColumnPosition(item), item);
        EXPECT_EQ(defaults->FindColumn(item)->IsVisible(), item != 15) << item;
    }
    EXPECT_EQ(defaults->FindColumn(6)->GetWidth(), 360);
}

TEST_F(SessionsGridsTest, SetThemeRecoloursRowsAndIcons) {
    CMainFrame* frame = Make();
    ASSERT_NE(frame, nullptr);
    // Light comes last, so the frame ends on the theme stored in SetUp.
    for (ThemeId theme : {ThemeId::Dark, ThemeId::Light}) {
        frame->SetTheme(theme);
        // The icons are loaded after SetTheme so that they match the theme now set.
        const std::vector<wxBitmap> expected = CGridControl::LoadRowIcons();
        for (CGridControl* grid : {frame->OutboundGrid(), frame->InboundGrid()}) {
            CGrid* report = grid->GetReport();
            EXPECT_EQ(report->GetPaintManager().Colors().Back(), ReportViewColors(theme).Back());
            const auto& icons = report->GetRowIcons();
            ASSERT_EQ(icons.size(), expected.size());
            const wxImage shown = icons[kBookmarkIcon].ConvertToImage();
            const wxImage wanted = expected[kBookmarkIcon].ConvertToImage();
            // Only red and blue of pixel (5, 5) of the bookmark icon are compared.
            EXPECT_EQ(shown.GetRed(5, 5), wanted.GetRed(5, 5));
            EXPECT_EQ(shown.GetBlue(5, 5), wanted.GetBlue(5, 5));
        }
    }
    // Without differing backgrounds, the per-theme colour check above could not tell the two
    // themes apart.
    EXPECT_NE(ReportViewColors(ThemeId::Dark).Back(), ReportViewColors(ThemeId::Light).Back());
}

TEST_F(SessionsGridsTest, ResetGridColumnsRestoresBothGrids) {
    CMainFrame* frame = Make();
    ASSERT_NE(frame, nullptr);
    // Indexes 1 to 4 exist in both grids, since the inbound grid has twelve columns.
    for (CGridControl* grid : {frame->OutboundGrid(), frame->InboundGrid()}) {
        ReportModel& model = const_cast<ReportModel&>(*grid->GetReportModel());
        model.MoveColumn(4, 1);
        model.FindColumn(2)->SetWidth(250);
        model.FindColumn(3)->SetVisible(false);
        model.SetSortColumn(1, false);
    }
    frame->ResetGridColumns();
    for (CGridControl* grid : {frame->OutboundGrid(), frame->InboundGrid()}) {
        const ReportModel& model = *grid->GetReportModel();
        // The trace shows the column count, 16 or 12, which tells the two grids apart in a
        // failure.
        SCOPED_TRACE(model.GetColumnCount());
        for (int item = 0; item < model.GetColumnCount(); ++item) EXPECT_EQ(model.GetColumnPosition(item), item);
        // Only checks that the width is no longer 250, since the default width for column 2 is not
        // asserted here.
        EXPECT_NE(model.FindColumn(2)->GetWidth(), 250);
        EXPECT_TRUE(model.FindColumn(3)->IsVisible());
        EXPECT_TRUE(model.GetSortOrder().empty());
    }
}

}  // namespace

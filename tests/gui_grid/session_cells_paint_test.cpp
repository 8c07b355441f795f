// The sessions grids' own cells as the report draws them: the traffic chip in
// its states and themes, its hint and click, the application badge, the tree
// triangles and the smaller font.
#include <gtest/gtest.h>
#include <wx/dcmemory.h>

#include <algorithm>

#include "grid/c_grid.h"
#include "grid/grid_control.h"
#include "grid/grid_report_paint_manager.h"
#include "grid/report_cell_drawing.h"
#include "grid_host/test_sessions_grid.h"
#include "gui_theme/theme_fixture.h"
#include "support/gui/gui_test.h"

using namespace testsupport;
using gridhosttest::kApplicationItem;
using gridhosttest::kUrlItem;
using gridhosttest::MakeTransaction;
using gridhosttest::TestSessionsGrid;
using velmora::session::HttpTransaction;

namespace {

// Holds two sessions: `socket_`, a websocket with three response blocks and an application label
// with a suffix, and `plain_`, an ordinary one. They are shown in a report grid whose
// notifications go to `owner_`.
class SessionCellsPaintTest : public ThemeFixture {
protected:
    inline static const wxSize kSize{900, 200};

    void SetUp() override {
        ThemeFixture::SetUp();
        owner_ = new wxPanel(panel_);
        // Records every notification that reaches the owner, in order; `ClickedChip` and the click
        // test read them.
        owner_->Bind(wxEVT_GRID_NOTIFY, [this](GridNotifyEvent& e) { notices_.push_back(e); });
        socket_ = MakeTransaction(1);
        socket_->IsWebsocket = 1;
        // With the websocket flag, these blocks give the row its chip; `RefreshChangedButton`
        // below treats "3 msg" as this row's current text.
        for (int i = 0; i < 3; ++i) socket_->Response.Blocks.emplace_back();
        // The suffix on the label is what the badge test draws and removes.
        socket_->App = "firefox.exe *32";
        plain_ = MakeTransaction(2);
        plain_->App = "firefox.exe";
        std::vector<HttpTransaction*> list{socket_.get(), plain_.get()};
        // The host takes raw pointers; the fixture keeps ownership, so the transactions must
        // outlive the grid.
        host_.AddTransactions(&list, nullptr, nullptr);
        MakeGrid();
    }

    void MakeGrid() {
        // A theme switch needs a new grid, because the paint manager is built from the theme
        // current at creation; the old window is destroyed first.
        if (grid_) grid_->Destroy();
        grid_ = new CGrid(nullptr, &host_.Model());
        ASSERT_TRUE(grid_->Create(panel_, 1001, owner_, wxPoint(0, 0), kSize));
        grid_->SetPaintManager(std::make_unique<CGridReportPaintManager>(GetTheme()));
        grid_->Populate();
    }

    wxImage Paint() {
        // Painting also records where each item button was placed, so `Chip` means something only
        // after a `Paint`.
        return RenderToImage(kSize, 0x00FF00FF, [&](wxDC& dc) { grid_->PaintTo(dc, wxRect(wxPoint(0, 0), kSize)); });
    }

    void Mouse(wxEventType type, int x, int y) {
        wxMouseEvent event(type);
        event.SetPosition({x, y});
        event.SetEventObject(grid_);
        // Going through the grid's event handler lets its hit testing and button states react as
        // to real input.
        grid_->GetEventHandler()->ProcessEvent(event);
    }

    ReportRecord* Record(const std::unique_ptr<HttpTransaction>& t) const { return host_.FindRecord(t->Id); }

    // The chip of a record's URL cell as the last paint placed it.
    ViewRect Chip(const std::unique_ptr<HttpTransaction>& t) const {
        const auto placed = grid_->GetItemButtonPlacements().CellButtons(Record(t), kUrlItem);
        // A URL cell with no chip, or more than one, yields the empty rectangle.
        return placed.size() == 1 ? placed[0].rect : ViewRect{-1, -1, 0, 0};
    }

    void SetColumnWidth(int item, int width) {
        host_.Model().FindColumn(item)->SetWidth(width);
        // Relayout, so the next paint uses the new width.
        grid_->RefreshLayout();
    }

    bool ClickedChip() const {
        for (const GridNotifyEvent& n : notices_) {
            if (n.code == GridNotifyCode::ItemControlClick) return true;
        }
        return false;
    }

    TestSessionsGrid host_{1001, true, true};
    std::unique_ptr<HttpTransaction> socket_, plain_;
    std::vector<std::unique_ptr<HttpTransaction>> more_;  // outlive the window's last paint
    wxPanel* owner_ = nullptr;
    CGrid* grid_ = nullptr;
    std::vector<GridNotifyEvent> notices_;
};

TEST_F(SessionCellsPaintTest, ChipIsHollowWhenNormalAndFilledWhenHotOrPressedInBothThemes) {
    for (ThemeId theme : {ThemeId::Light, ThemeId::Dark}) {
        SCOPED_TRACE(static_cast<int>(theme));
        SetTheme(theme);
        // With the selection cleared, the socket row is painted on the plain backdrop that
        // `colors.Back()` gives.
        host_.Model().ClearSelection();
        MakeGrid();
        const ReportViewColors& colors = grid_->GetPaintManager().Colors();
        wxImage image = Paint();
        const ViewRect chip = Chip(socket_);
        ASSERT_FALSE(chip.IsEmpty());
        EXPECT_TRUE(Chip(plain_).IsEmpty()) << "a plain session has no chip";
        const int midY = chip.y + chip.height / 2;
        // A 1-pixel column on the chip's left edge, 3 pixels in from its top and bottom.
        const wxRect leftEdge(chip.x, chip.y + 3, 1, chip.height - 6);
        // Samples 2 pixels inside the chip at mid height: the fill, or the backdrop when the chip
        // is hollow.
        const auto inside = [&](const wxImage& shot) { return PixelAt(shot, chip.x + 2, midY); };

        const ChipColors normal = GetChipColors(&colors, ItemButtonState::Normal);
        EXPECT_EQ(inside(image), colors.Back()) << "hollow";
        EXPECT_TRUE(AreaHasColor(image, leftEdge, normal.border));

        // Hovering the chip's centre makes it hot; pressing there makes it pressed, whose fill
        // must differ from hot.
        Mouse(wxEVT_MOTION, chip.x + chip.width / 2, midY);
        image = Paint();
        const ChipColors hot = GetChipColors(&colors, ItemButtonState::Hot);
        EXPECT_EQ(inside(image), hot.fill);
        EXPECT_TRUE(AreaHasColor(image, leftEdge, hot.border));

        Mouse(wxEVT_LEFT_DOWN, chip.x + chip.width / 2, midY);
        image = Paint();
        const ChipColors pressed = GetChipColors(&colors, ItemButtonState::Pressed);
        EXPECT_EQ(inside(image), pressed.fill);
        EXPECT_NE(pressed.fill, hot.fill);
        // Release and leave, so no state carries into the next theme's grid.
        Mouse(wxEVT_LEFT_UP, chip.x + chip.width / 2, midY);
        Mouse(wxEVT_LEAVE_WINDOW, -1, -1);
    }
}

TEST_F(SessionCellsPaintTest, HintOverTheChipUrlElsewhereAndAClickReachesTheOwner) {
    Paint();
    const ViewRect chip = Chip(socket_);
    ASSERT_FALSE(chip.IsEmpty());
    const int midY = chip.y + chip.height / 2;
    // Over the chip the hint is the chip's own, with the chip's rectangle; 20 pixels to its left
    // it is the URL, with a rectangle on the row.
    ReportToolTip tip = grid_->FindToolTip(chip.x + 1, midY);
    EXPECT_EQ(tip.text, kMessagesChipHint);
    EXPECT_EQ(tip.rect, chip);
    const ViewRect row = grid_->GetGeometry().RowRect(host_.Model().GetRowIndex(Record(socket_)));
    tip = grid_->FindToolTip(chip.x - 20, midY);
    EXPECT_EQ(tip.text, socket_->Url);
    EXPECT_EQ(tip.rect.y, row.y);

    Mouse(wxEVT_LEFT_DOWN, chip.x + 2, midY);
    Mouse(wxEVT_LEFT_UP, chip.x + 2, midY);
    // A press and release on the chip notify the owner with the button's id, the record, the URL
    // item and the grid's id 1001.
    ASSERT_TRUE(ClickedChip());
    const GridNotifyEvent& click = notices_.back();
    EXPECT_EQ(click.code, GridNotifyCode::ItemControlClick);
    EXPECT_EQ(click.itemControlId, kStreamMessagesButtonId);
    EXPECT_EQ(click.row, Record(socket_));
    EXPECT_EQ(click.item, kUrlItem);
    EXPECT_EQ(click.GetId(), 1001);
}

TEST_F(SessionCellsPaintTest, NarrowCellShowsOnlyTheUrlAndItsChipCannotBeClicked) {
    Paint();
    const ViewRect wide = Chip(socket_);
    ASSERT_FALSE(wide.IsEmpty());
    SetColumnWidth(kUrlItem, wide.width + 16 + 8);  // the text rectangle is 8 narrower than the cell
    Paint();
    EXPECT_TRUE(Chip(socket_).IsEmpty());
    const int cellRight = grid_->GetGeometry().CellRect(grid_->GetGeometry().RowRect(0),
                                                        host_.Model().GetColumnPosition(kUrlItem)).Right();
    const int midY = wide.y + wide.height / 2;
    // Six pixels in from the cell's right end, where the chip would sit: no click notice, and the
    // hint falls back to the URL.
    Mouse(wxEVT_LEFT_DOWN, cellRight - 6, midY);
    Mouse(wxEVT_LEFT_UP, cellRight - 6, midY);
    EXPECT_FALSE(ClickedChip());
    EXPECT_EQ(grid_->FindToolTip(cellRight - 6, midY).text, socket_->Url);

    SetColumnWidth(kUrlItem, wide.width + 16 + 8 + 1);
    Paint();
    EXPECT_FALSE(Chip(socket_).IsEmpty()) << "one pixel wider and the chip fits";
}

TEST_F(SessionCellsPaintTest, ChangedChipRepaintsItsRowOnlyWhenShownAndDifferent) {
    Paint();
    // `RefreshChangedButton` is true only when it has to repaint: the same text as drawn is not,
    // new text is.
    EXPECT_FALSE(grid_->RefreshChangedButton(*Record(socket_), kUrlItem, kStreamMessagesButtonId, "3 msg"));
    EXPECT_TRUE(grid_->RefreshChangedButton(*Record(socket_), kUrlItem, kStreamMessagesButtonId, "4 msg"));
    EXPECT_TRUE(grid_->RefreshChangedButton(*Record(plain_), kUrlItem, kStreamMessagesButtonId, "1 msg"))
        << "a row that drew no chip gains one";
    // Empty text on a row that drew no chip changes nothing.
    EXPECT_FALSE(grid_->RefreshChangedButton(*Record(plain_), kUrlItem, kStreamMessagesButtonId, ""));

    // Rows far below the view cost nothing.
    std::vector<HttpTransaction*> list;
    for (uint32_t id = 10; id < 60; ++id) {
        more_.push_back(MakeTransaction(id));
        list.push_back(more_.back().get());
    }
    host_.AddTransactions(&list, nullptr, nullptr);
    // Repopulate so the model holds the fifty new rows before painting.
    grid_->Populate();
    Paint();
    // The row of id 59 is far below the 200-pixel view, so its change needs no repaint.
    EXPECT_FALSE(grid_->RefreshChangedButton(*host_.FindRecord(59), kUrlItem, kStreamMessagesButtonId, "9 msg"));
}

TEST_F(SessionCellsPaintTest, BadgeIsDrawnOnlyWhenTheCellIsWideEnough) {
    // The same row painted with and without the suffix: the two differ only in
    // the badge's rectangle at the cell's right end, and not at all when the
    // cell is too narrow for the badge.
    const auto paintWith = [&](const char* label) {
        socket_->App = label;
        return Paint();
    };
    const auto differences = [](const wxImage& a, const wxImage& b) {
        wxRect bounds;
        for (int y = 0; y < a.GetHeight(); ++y) {
            for (int x = 0; x < a.GetWidth(); ++x) {
                // Grows one bounding rectangle over every differing pixel; an empty result means
                // identical images.
                if (PixelAt(a, x, y) != PixelAt(b, x, y)) bounds = bounds.IsEmpty() ? wxRect(x, y, 1, 1) : bounds.Union(wxRect(x, y, 1, 1));
            }
        }
        return bounds;
    };
    const ViewRect row = grid_->GetGeometry().RowRect(host_.Model().GetRowIndex(Record(socket_)));
    const std::vector<const ReportColumn*> shown = host_.Model().GetVisibleColumns();
    const auto at = std::find_if(shown.begin(), shown.end(),
                                 [](const ReportColumn* column) { return column->GetItemIndex() == kApplicationItem; });
    ASSERT_NE(at, shown.end());
    // The cell is found by the application column's position among the visible columns, not by its
    // item index.
    const ViewRect cell = grid_->GetGeometry().CellRect(row, static_cast<int>(at - shown.begin()));
    const wxRect changed = differences(paintWith("firefox.exe *32"), paintWith("firefox.exe"));
    ASSERT_FALSE(changed.IsEmpty()) << "the badge is drawn";
    // The name is cut shorter to leave the badge room; nothing outside the cell changes.
    EXPECT_GE(changed.x, cell.x);
    // The change ends between 20 and 2 pixels left of the cell's right edge.
    EXPECT_LT(changed.GetRight(), cell.Right() - 2) << "2 pixels in from the cell's right edge";
    EXPECT_GT(changed.GetRight(), cell.Right() - 20) << "the badge at the cell's right end";
    EXPECT_GE(changed.y, row.y);
    EXPECT_LT(changed.GetBottom(), row.Bottom());

    // At 40 pixels the badge has no room, so both labels paint alike.
    SetColumnWidth(kApplicationItem, 40);
    EXPECT_TRUE(differences(paintWith("firefox.exe *32"), paintWith("firefox.exe")).IsEmpty())
        << "too narrow: the name alone, as without a suffix";
    socket_->App = "firefox.exe *32";
    // The cell's text still carries the suffix; only the drawing drops it.
    EXPECT_EQ(host_.GetCellText(Record(socket_), ColumnKind::Application), "firefox.exe *32");
}

TEST_F(SessionCellsPaintTest, TreeGlyphsAreTrianglesInThePaletteColours) {
    CGridReportPaintManager manager(ThemeId::Light);
    const ReportViewPalette& palette = manager.Colors().Standard();
    const wxImage expanded = RenderToImage({16, 20}, 0x00FF00FF, [&](wxDC& dc) {
        // The expanded glyph must stay inside (3, 7, 9, 5), at least 8 x 4, in the expanded colour
        // and with no collapsed border.
        manager.DrawTreeGlyph(dc, wxRect(0, 0, 16, 20), true);
    });
    EXPECT_EQ(PixelAt(expanded, 7, 8), palette.expandedGlyph);
    const wxRect down = InkBounds(expanded, 0x00FF00FF);
    EXPECT_TRUE(wxRect(3, 7, 9, 5).Contains(down)) << "pointing down, 5 high";
    EXPECT_GE(down.width, 8);
    EXPECT_GE(down.height, 4);
    EXPECT_FALSE(AreaHasColor(expanded, wxRect(0, 0, 16, 20), palette.collapsedGlyphBorder));

    const wxImage collapsed = RenderToImage({16, 20}, 0x00FF00FF, [&](wxDC& dc) {
        manager.DrawTreeGlyph(dc, wxRect(0, 0, 16, 20), false);
    });
    EXPECT_EQ(PixelAt(collapsed, 6, 8), palette.collapsedGlyphFill);
    // The collapsed glyph has its border at x 5 and its fill at x 6. Its ink starts at x 5, about
    // 8 high and 5 wide.
    EXPECT_EQ(PixelAt(collapsed, 5, 8), palette.collapsedGlyphBorder) << "outlined";
    const wxRect right = InkBounds(collapsed, 0x00FF00FF);
    EXPECT_EQ(right.x, 5);
    EXPECT_NEAR(right.y, 5, 1);
    EXPECT_NEAR(right.height, 8, 1) << "pointing right, 8 high";
    EXPECT_NEAR(right.width, 5, 1) << "4 wide";
}

TEST_F(SessionCellsPaintTest, SmallerFontIsOneStepSmallerAndNormalWeight) {
    wxFont out;
    // A null font gives no smaller font.
    EXPECT_FALSE(CreateSmallerFont(wxNullFont, out));
    const wxFont base(wxFontInfo(12).Bold());
    ASSERT_TRUE(CreateSmallerFont(base, out));
    EXPECT_EQ(out.GetWeight(), wxFONTWEIGHT_NORMAL);
    EXPECT_LT(out.GetFractionalPointSize(), base.GetFractionalPointSize());
    // From bold 12 points, the result is normal weight and smaller, but by less than a fifth.
    EXPECT_GT(out.GetFractionalPointSize(), base.GetFractionalPointSize() * 0.8);
    wxBitmap bitmap(16, 16);
    wxMemoryDC dc(bitmap);
    dc.SetFont(base);
    {
        // The returned changer puts back the DC's previous font when it leaves this scope.
        const wxDCFontChanger smaller = SelectSmallerFont(dc, out);
        EXPECT_EQ(dc.GetFont(), out);
        EXPECT_GT(MeasureChipGlyph(dc).x, 0) << "a font of the system draws the glyph";
    }
    EXPECT_EQ(dc.GetFont(), base) << "the previous font is back";
}

}  // namespace

// The themed property grid as a window: its own bar appears beside the list
// only when the rows overflow and narrows the list, the wheel, the keys and
// the bar move the list by whole rows, the native bar stays hidden, and a
// theme switch recolours grid and bar.
#include <gtest/gtest.h>
#include <wx/propgrid/props.h>

#include "gui_theme/theme_fixture.h"
#include "support/gui/gui_test.h"
#include "views/my_property_grid.h"
#include "widgets/core/themed_palettes.h"
#include "widgets/wx_color.h"

namespace {

class MyPropertyGridWindow : public ThemeFixture {
protected:
    static constexpr int kVisibleRows = 8;

    void SetUp() override {
        ThemeFixture::SetUp();
        grid_ = new CMyPropertyGrid;
        ASSERT_TRUE(grid_->Create(panel_, 700));
        grid_->ApplyTheme();
        rowHeight_ = grid_->GetRowHeight();
        ASSERT_GT(rowHeight_, 0);
        // A border around the client area is the window size less the client's.
        const wxSize border = grid_->GetSize() - grid_->GetClientSize();
        grid_->SetSize(0, 0, 400, kVisibleRows * rowHeight_ + border.y);
        testsupport::PumpPendingEvents();
    }

    // A category of `items` rows, collapsed or expanded.
    wxPGProperty* AddCategory(const wxString& name, int items, bool expanded) {
        wxPGProperty* category = grid_->Append(new wxPropertyCategory(name));
        for (int i = 0; i < items; ++i) {
            const wxString label = wxString::Format("%s %d", name, i);
            grid_->AppendIn(category, new wxStringProperty(label, label, "value"));
        }
        if (!expanded) grid_->Collapse(category);
        grid_->Sync();
        testsupport::PumpPendingEvents();
        return category;
    }

    int FullClientWidth() const { return grid_->GetClientSize().x + (BarShown() ? BarWidth() + 1 : 0); }
    bool BarShown() const {
        const CThemedScrollBar* bar = grid_->GetThemedScrollBar();
        return bar && bar->IsShown();
    }
    static int BarWidth() { return GetThemedScrollBarWidth(); }

    void Wheel(int rotation) {
        wxMouseEvent event(wxEVT_MOUSEWHEEL);
        event.SetEventObject(grid_);
        event.m_wheelRotation = rotation;
        event.m_wheelDelta = 120;
        event.m_linesPerAction = 3;
        event.m_wheelAxis = wxMOUSE_WHEEL_VERTICAL;
        grid_->GetEventHandler()->ProcessEvent(event);
    }

    // The list's top lies on a row boundary: the scrolled pixels are whole rows.
    void ExpectWholeRowTop(int row) {
        EXPECT_EQ(grid_->GetTopRow(), row);
        int unitX = 0;
        int unitY = 0;
        grid_->GetScrollPixelsPerUnit(&unitX, &unitY);
        EXPECT_EQ(grid_->GetViewStart().y * unitY, row * rowHeight_);
        ASSERT_TRUE(BarShown());
        EXPECT_EQ(grid_->GetThemedScrollBar()->GetThumbPosition(), row) << "the bar follows the list";
        EXPECT_EQ(grid_->GetThemedScrollBar()->GetPosition().y, 0) << "the bar stays beside the list";
    }

    CMyPropertyGrid* grid_ = nullptr;
    int rowHeight_ = 0;
};

TEST_F(MyPropertyGridWindow, FewRowsLeaveTheBarHiddenAndExpandingACategoryShowsItAndNarrowsTheList) {
    wxPGProperty* category = AddCategory("Request", 20, false);
    AddCategory("Response", 2, true);
    ASSERT_NE(grid_->GetThemedScrollBar(), nullptr);
    EXPECT_FALSE(BarShown());
    const int fullWidth = grid_->GetClientSize().x;
    EXPECT_EQ(grid_->GetListWidth(), fullWidth);
    EXPECT_EQ(grid_->GetVisibleRowCount(), 4);

    // A click on the collapsed category's expander button.
    const wxRect rect = grid_->GetPropertyRect(category, category);
    for (wxEventType type : {wxEVT_LEFT_DOWN, wxEVT_LEFT_UP}) {
        wxMouseEvent click(type);
        click.SetEventObject(grid_);
        click.SetPosition({grid_->GetMarginWidth() / 2, rect.y + rect.height / 2});
        click.SetLeftDown(type == wxEVT_LEFT_DOWN);
        grid_->GetEventHandler()->ProcessEvent(click);
    }
    testsupport::PumpPendingEvents();
    ASSERT_TRUE(category->IsExpanded());
    EXPECT_EQ(grid_->GetVisibleRowCount(), 24);
    ASSERT_TRUE(BarShown());
    EXPECT_EQ(grid_->GetListWidth(), fullWidth - (BarWidth() + 1));
    const wxRect bar = grid_->GetThemedScrollBar()->GetRect();
    EXPECT_EQ(bar.x, fullWidth - BarWidth());
    EXPECT_EQ(bar.width, BarWidth());
    EXPECT_EQ(bar.height, kVisibleRows * rowHeight_);
    EXPECT_EQ(grid_->GetThemedScrollBar()->GetRange(), 24);
    EXPECT_EQ(grid_->GetThemedScrollBar()->GetPageSize(), kVisibleRows);

    // Collapsing it again hides the bar and gives the list its width back.
    grid_->Collapse(category);
    grid_->Sync();
    EXPECT_FALSE(BarShown());
    EXPECT_EQ(grid_->GetListWidth(), fullWidth);
}

TEST_F(MyPropertyGridWindow, WheelKeysAndBarScrollByWholeRows) {
    AddCategory("Items", 39, true);  // 40 rows
    ASSERT_EQ(grid_->GetRowsPerPage(), kVisibleRows);
    ASSERT_TRUE(BarShown());

    Wheel(-120);
    ExpectWholeRowTop(3);
    // A touchpad's small deltas add up to a notch; an opposite one cancels.
    Wheel(-50);
    Wheel(50);
    Wheel(-60);
    EXPECT_EQ(grid_->GetTopRow(), 3);
    Wheel(-60);
    ExpectWholeRowTop(6);
    Wheel(120 * 20);
    ExpectWholeRowTop(0);

    // Down from the last whole row on the page brings one more row in.
    wxPGProperty* last = grid_->GetItemAtY((kVisibleRows - 1) * rowHeight_ + rowHeight_ / 2);
    ASSERT_NE(last, nullptr);
    grid_->SelectProperty(last);
    grid_->SetFocus();  // the keys go to the list, not to the row's editor
    testsupport::PumpPendingEvents();
    wxKeyEvent down(wxEVT_KEY_DOWN);
    down.SetEventObject(grid_);
    down.m_keyCode = WXK_DOWN;
    grid_->GetEventHandler()->ProcessEvent(down);
    ExpectWholeRowTop(1);

    // The bar's page step keeps one row of the old page; its thumb drag goes
    // to the row, clamped to the last full page.
    CThemedScrollBar* bar = grid_->GetThemedScrollBar();
    struct Step {
        wxEventType type;
        int thumb;
        int top;
    } const steps[] = {
        {wxEVT_SCROLL_PAGEDOWN, 9, 1 + kVisibleRows - 1},
        {wxEVT_SCROLL_PAGEUP, 0, 1},
        {wxEVT_SCROLL_THUMBTRACK, 17, 17},
        {wxEVT_SCROLL_THUMBTRACK, 39, 40 - kVisibleRows},
        {wxEVT_SCROLL_CHANGED, 0, 40 - kVisibleRows},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.top);
        wxScrollEvent event(step.type, bar->GetId(), step.thumb, wxVERTICAL);
        event.SetEventObject(bar);
        bar->GetEventHandler()->ProcessEvent(event);
        ExpectWholeRowTop(step.top);
    }
}

TEST_F(MyPropertyGridWindow, TheNativeBarStaysHiddenAfterAStyleChange) {
    AddCategory("Items", 39, true);
    EXPECT_FALSE(grid_->IsScrollbarShown(wxVERTICAL));
    EXPECT_FALSE(grid_->GetWindowStyleFlag() & wxVSCROLL);

    grid_->SetWindowStyleFlag(grid_->GetWindowStyleFlag() | wxVSCROLL);
    grid_->ShowScrollbars(wxSHOW_SB_DEFAULT, wxSHOW_SB_DEFAULT);
    grid_->HideNativeScrollBar();
    testsupport::PumpPendingEvents();
    EXPECT_FALSE(grid_->GetWindowStyleFlag() & wxVSCROLL);
    EXPECT_FALSE(grid_->IsScrollbarShown(wxVERTICAL));

    grid_->SetWindowStyleFlag(grid_->GetWindowStyleFlag() | wxVSCROLL);
    EXPECT_FALSE(grid_->GetWindowStyleFlag() & wxVSCROLL);
    EXPECT_FALSE(grid_->IsScrollbarShown(wxVERTICAL));
    EXPECT_TRUE(BarShown());
}

TEST_F(MyPropertyGridWindow, AThemeSwitchRecoloursGridAndBar) {
    AddCategory("Items", 39, true);
    for (ThemeId theme : {ThemeId::Dark, ThemeId::Light}) {
        SCOPED_TRACE(static_cast<int>(theme));
        SetTheme(theme);
        grid_->ApplyTheme();
        const PropertyGridPalette palette = PropertyGridPaletteFor(theme);
        EXPECT_EQ(ToColorRef(grid_->GetCellBackgroundColour()), palette.cellBack);
        EXPECT_EQ(ToColorRef(grid_->GetCaptionBackgroundColour()), palette.captionBack);
        EXPECT_EQ(ToColorRef(grid_->GetEmptySpaceColour()), palette.emptySpace);
        EXPECT_EQ(grid_->GetThemedScrollBar()->GetPalette().thumb, ScrollBarPaletteFor(theme).thumb);
    }
}

}  // namespace

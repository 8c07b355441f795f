#include <gtk/gtk.h>
#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/panel.h>

#include <memory>
#include <vector>

#include "grid/core/check_box_look.h"
#include "grid/grid_control.h"  // GridNotifyEvent
#include "gui_theme/theme_fixture.h"
#include "tools/rules_grid.h"
#include "tools_core/rule_rows_fixture.h"
#include "widgets/themed_scroll_bar.h"
#include "widgets/vmsg.h"

using namespace testsupport;

namespace {

int CountOf(const wxImage& image, const wxRect& area, COLORREF color) {
    int count = 0;
    for (int y = area.y; y < area.GetBottom() + 1; ++y) {
        for (int x = area.x; x < area.GetRight() + 1; ++x) count += PixelAt(image, x, y) == color;
    }
    return count;
}

// A rules grid in a panel of its own (its parent, which hears its layout
// notices and its grid notices), over the new-rule record and four rules.
class RulesGridTest : public ThemeFixture {
protected:
    inline static const wxSize kSize{300, 200};

    struct LayoutNotice {
        uint32_t number;
        uintptr_t wParam;
        intptr_t lParam;
        int layoutsSoFar;  // the grid's layout passes when the parent handled it
        bool updating;
        int geometryRows;
        int clientWidth;
    };

    void SetUp() override {
        ThemeFixture::SetUp();
        host_ = new wxPanel(panel_, wxID_ANY, wxPoint(0, 0), wxSize(400, 300));
        host_->Bind(wxEVT_VMSG, [this](VMsgEvent& e) {
            if (grid_ == nullptr) return;
            layoutNotices_.push_back({e.GetNumber(), e.GetWParam(), e.GetLParam(), grid_->GetLayoutCount(),
                                      grid_->IsUpdating(), grid_->GetGeometry().GetRowCount(),
                                      grid_->GetGeometry().GetClientWidth()});
        });
        host_->Bind(wxEVT_GRID_NOTIFY, [this](GridNotifyEvent& e) { gridNotices_.push_back(e); });
        grid_ = new CRulesGrid;
        rows_ = std::make_unique<RuleRows>(grid_->GetModel());
        ASSERT_TRUE(grid_->Create(host_, 1144, nullptr, wxPoint(0, 0), kSize));
        rows_->Fill(4);
        rows_->rules[1]->enabled = false;
        grid_->Populate();
        PumpPendingEvents();
        layoutNotices_.clear();
    }

    ReportRecord* Row(int index) const { return rows_->Row(index); }

    void Mouse(wxEventType type, int x, int y) {
        wxMouseEvent event(type);
        event.SetPosition({x, y});
        event.SetEventObject(grid_);
        grid_->GetEventHandler()->ProcessEvent(event);
    }
    void Click(int x, int y) {
        Mouse(wxEVT_LEFT_DOWN, x, y);
        Mouse(wxEVT_LEFT_UP, x, y);
    }
    void Key(int code) {
        wxKeyEvent event(wxEVT_KEY_DOWN);
        event.m_keyCode = code;
        event.SetEventObject(grid_);
        grid_->GetEventHandler()->ProcessEvent(event);
    }
    int RowY(int row) const {
        const ViewRect r = grid_->GetGeometry().RowRect(row);
        return r.y + r.height / 2;
    }

    wxImage Paint() {
        return RenderToImage(kSize, 0x00FF00FF, [&](wxDC& dc) { grid_->PaintTo(dc, wxRect(wxPoint(0, 0), kSize)); });
    }
    // The check box of a record's first cell as the last paint placed it; empty for none.
    ViewRect CheckBoxOf(const ReportRecord* record) const {
        for (const PlacedItemButton& button : grid_->GetItemButtonPlacements().CellButtons(record, 0)) {
            if (button.id == kRuleCheckBoxId) return button.rect;
        }
        return {};
    }
    std::vector<GridNotifyEvent> ItemClicks() const {
        std::vector<GridNotifyEvent> clicks;
        for (const GridNotifyEvent& e : gridNotices_) {
            if (e.code == GridNotifyCode::ItemControlClick) clicks.push_back(e);
        }
        return clicks;
    }

    wxPanel* host_ = nullptr;
    CRulesGrid* grid_ = nullptr;
    std::unique_ptr<RuleRows> rows_;
    std::vector<LayoutNotice> layoutNotices_;
    std::vector<GridNotifyEvent> gridNotices_;
};

TEST_F(RulesGridTest, CheckBoxDrawnCheckedAndUncheckedInBothThemes) {
    for (ThemeId theme : {ThemeId::Light, ThemeId::Dark}) {
        SCOPED_TRACE(theme == ThemeId::Dark ? "dark" : "light");
        SetTheme(theme);
        grid_->ApplyTheme();
        const wxImage image = Paint();
        const ReportViewColors& report = grid_->GetPaintManager().Colors();
        EXPECT_EQ(report.Back(), ReportViewPaletteFor(theme).windowBack);

        // The new-rule row's first cell has no box.
        EXPECT_TRUE(grid_->GetItemButtonPlacements().CellButtons(rows_->newRule, 0).empty());
        for (int row : {0, 1}) {
            const bool checked = row == 0;
            SCOPED_TRACE(checked ? "checked" : "unchecked");
            const ViewRect box = CheckBoxOf(Row(row));
            ASSERT_FALSE(box.IsEmpty());
            // Inside the 18-pixel check column, within the row.
            const ViewRect rowRect = grid_->GetGeometry().RowRect(row);
            EXPECT_GE(box.x, 0);
            EXPECT_LE(box.Right(), 18);
            EXPECT_GT(box.y, rowRect.y);
            EXPECT_LT(box.Bottom(), rowRect.Bottom());

            const CheckBoxColors colors = GetCheckBoxColors(report, checked, ItemButtonState::Normal);
            EXPECT_EQ(PixelAt(image, box.x, box.y + box.height / 2), colors.border);
            EXPECT_EQ(PixelAt(image, box.Right() - 1, box.y + box.height / 2), colors.border);
            // A corner inside the frame, away from the tick.
            EXPECT_EQ(PixelAt(image, box.Right() - 3, box.y + 2), checked ? report.GetColor("Accent") : report.Back());
            const wxRect inside(box.x + 1, box.y + 1, box.width - 2, box.height - 2);
            if (checked) {
                EXPECT_TRUE(AreaHasColor(image, inside, colors.mark));  // the tick
            } else {
                EXPECT_EQ(CountOf(image, inside, colors.fill), inside.width * inside.height);  // no tick
            }
        }
    }
}

TEST_F(RulesGridTest, ACheckBoxClickIsOneItemNoticeAndTheNewRuleRowHasNone) {
    Paint();
    const ViewRect box = CheckBoxOf(Row(2));
    ASSERT_FALSE(box.IsEmpty());
    // Under the pointer rule 1's unticked box is drawn hot: framed in the accent colour.
    const ViewRect unticked = CheckBoxOf(Row(1));
    Mouse(wxEVT_MOTION, unticked.x + unticked.width / 2, unticked.y + unticked.height / 2);
    const wxImage hot = Paint();
    const ReportViewColors& report = grid_->GetPaintManager().Colors();
    EXPECT_EQ(PixelAt(hot, unticked.x, unticked.y + unticked.height / 2), *report.GetColor("Accent"));
    EXPECT_NE(GetCheckBoxColors(report, false, ItemButtonState::Normal).border, *report.GetColor("Accent"));
    Click(box.x + box.width / 2, box.y + box.height / 2);
    const std::vector<GridNotifyEvent> clicks = ItemClicks();
    ASSERT_EQ(clicks.size(), 1u);
    EXPECT_EQ(clicks[0].item, 0);
    EXPECT_EQ(clicks[0].row, Row(2));
    EXPECT_EQ(clicks[0].itemControlId, kRuleCheckBoxId);
    EXPECT_EQ(clicks[0].GetId(), 1144);

    // The new-rule row's first cell, where a rule row's box would be.
    gridNotices_.clear();
    const ViewRect newRule = grid_->GetGeometry().PinnedHeaderRowRect(0);
    ASSERT_FALSE(newRule.IsEmpty());
    Click(box.x + box.width / 2, newRule.y + newRule.height / 2);
    EXPECT_TRUE(ItemClicks().empty());
    // Beside a box, in the same cell: no click either.
    Click(box.x + box.width / 2, box.y - 1);
    EXPECT_TRUE(ItemClicks().empty());
}

TEST_F(RulesGridTest, KeysAndClicksKeepTheFocusOnRuleRows) {
    grid_->SelectRow(Row(1));
    EXPECT_EQ(grid_->GetSelectedRule(), rows_->rules[1].get());
    Key(WXK_DOWN);
    EXPECT_EQ(grid_->GetSelectedRule(), rows_->rules[2].get());
    EXPECT_EQ(grid_->GetModel().GetFocusedRecord(), Row(2));
    Key(WXK_LEFT);
    Key(WXK_RIGHT);
    EXPECT_EQ(grid_->GetSelectedRule(), rows_->rules[2].get());
    Key(WXK_END);
    EXPECT_EQ(grid_->GetSelectedRule(), rows_->rules[3].get());

    // A click on the new-rule row focuses it; the pane then restores the rule row.
    const ViewRect newRule = grid_->GetGeometry().PinnedHeaderRowRect(0);
    Click(100, newRule.y + newRule.height / 2);
    ASSERT_EQ(grid_->GetModel().GetFocusedRecord(), rows_->newRule);
    EXPECT_EQ(grid_->FindSelectedRow(), Row(3));
    grid_->RestoreSelection();
    EXPECT_EQ(grid_->GetModel().GetFocusedRecord(), Row(3));

    // A rule the name filter hides: forgotten at the next restore.
    grid_->GetModel().SetFilterText("rule 0");
    grid_->Populate();
    grid_->RestoreSelection();
    EXPECT_EQ(grid_->GetSelectedRule(), nullptr);
    grid_->SelectRow(Row(0));
    grid_->ForgetSelectedRule();
    EXPECT_EQ(grid_->GetSelectedRule(), nullptr);
    EXPECT_EQ(grid_->GetModel().GetFocusedRecord(), nullptr);
}

TEST_F(RulesGridTest, TheHotRowIsTheOneThePaintManagerHas) {
    Mouse(wxEVT_MOTION, 100, RowY(1));
    Paint();
    EXPECT_TRUE(grid_->IsHotRow(Row(1)));
    EXPECT_FALSE(grid_->IsHotRow(Row(0)));
    EXPECT_FALSE(grid_->IsHotRow(nullptr));
    Mouse(wxEVT_LEAVE_WINDOW, -1, -1);
    Paint();
    EXPECT_FALSE(grid_->IsHotRow(Row(1)));
}

TEST_F(RulesGridTest, TheLayoutNoticeReachesTheParentAfterEachKindOfPass) {
    // As the list pane has it: the vertical bar outside, so the client width
    // changes with the grid's size alone.
    auto* bar = new CThemedScrollBar;
    ASSERT_TRUE(CreateThemedScrollBar(*bar, host_, 1094));
    grid_->SetOutsideScrollBar(wxVERTICAL, bar);
    ReportModel& model = grid_->GetModel();
    struct Pass {
        const char* name;
        std::function<void()> run;
    };
    const Pass passes[] = {
        {"resize", [&] { grid_->SetSize(280, 180); }},
        {"column change", [&] {
             model.AddColumn(2, "Hits", 50);
             grid_->RefreshLayout();
         }},
        {"populate", [&] {
             rows_->AddRule("added");
             grid_->Populate();
         }},
        {"end of an update bracket", [&] {
             grid_->BeginUpdate();
             rows_->AddRule("added in a bracket");
             grid_->Populate();
             grid_->RefreshLayout();
             EXPECT_TRUE(layoutNotices_.empty());
             grid_->EndUpdate();
         }},
    };
    for (const Pass& pass : passes) {
        SCOPED_TRACE(pass.name);
        PumpPendingEvents();
        layoutNotices_.clear();
        const int layoutsBefore = grid_->GetLayoutCount();
        pass.run();
        const int passesRun = grid_->GetLayoutCount() - layoutsBefore;
        EXPECT_GE(passesRun, 1);
        // Queued, not sent: nothing has arrived while the pass ran.
        EXPECT_TRUE(layoutNotices_.empty());
        ASSERT_TRUE(PumpEventsUntil([&] { return static_cast<int>(layoutNotices_.size()) >= passesRun; }));
        PumpPendingEvents();
        // One notice per pass: the toolkit may resize more than once, the bracket lays out once.
        EXPECT_EQ(static_cast<int>(layoutNotices_.size()), grid_->GetLayoutCount() - layoutsBefore);
        if (std::string(pass.name) != "resize") EXPECT_EQ(passesRun, 1);
        for (const LayoutNotice& notice : layoutNotices_) {
            EXPECT_EQ(notice.number, WM_RULES_GRID_NOTIFY);
            EXPECT_EQ(notice.wParam, 0u);
            EXPECT_EQ(notice.lParam, 0);
            EXPECT_FALSE(notice.updating);
            EXPECT_GT(notice.layoutsSoFar, layoutsBefore);
            EXPECT_EQ(notice.geometryRows, model.GetRowCount());
        }
        // The last pass was over when its notice came: the geometry has the grid's last width.
        EXPECT_EQ(layoutNotices_.back().clientWidth, grid_->GetClientSize().x);
    }
}

TEST(RulesGridWithoutParent, ALayoutQueuesNothing) {
    int notices = 0;
    auto count = [&](VMsgEvent&) { ++notices; };
    wxTheApp->Bind(wxEVT_VMSG, count);
    {
        CRulesGrid grid;  // no window, no parent
        RuleRows rows(grid.GetModel());
        rows.Fill(3);
        grid.Populate();
        grid.AdjustLayout();
        EXPECT_EQ(grid.GetLayoutCount(), 2);
    }
    PumpPendingEvents();
    wxTheApp->Unbind(wxEVT_VMSG, count);
    EXPECT_EQ(notices, 0);
}

TEST_F(RulesGridTest, AThemedOutsideBarFollowsTheRuleRows) {
    auto* bar = new CThemedScrollBar;
    ASSERT_TRUE(CreateThemedScrollBar(*bar, host_, 1094));
    bar->SetSize(kSize.x, 0, 12, kSize.y);
    grid_->SetOutsideScrollBar(wxVERTICAL, bar);
    const int page = grid_->GetGeometry().GetPageRows();
    ASSERT_GT(page, 2);

    // Few rules: nothing to scroll.
    EXPECT_EQ(bar->GetRange(), 0);
    // Rules added past a page: the bar's range is the rule rows (the new-rule row is pinned).
    for (int i = 0; i < 3 * page; ++i) rows_->AddRule("more " + std::to_string(i));
    grid_->Populate();
    const int count = grid_->GetModel().GetRowCount();
    EXPECT_EQ(count, 4 + 3 * page);
    EXPECT_EQ(bar->GetRange(), count);
    EXPECT_EQ(bar->GetPageSize(), page);
    EXPECT_EQ(bar->GetThumbPosition(), 0);
    grid_->SelectRow(Row(0));
    Key(WXK_END);
    EXPECT_EQ(bar->GetThumbPosition(), count - page);
    EXPECT_EQ(grid_->GetTopRow(), count - page);

    // Rules removed: range and position follow.
    ReportModel& model = grid_->GetModel();
    while (model.GetRowCount() > page + 2) model.RemoveRecord(Row(model.GetRowCount() - 1));
    grid_->Populate();
    EXPECT_EQ(bar->GetRange(), page + 2);
    EXPECT_EQ(bar->GetThumbPosition(), 2);
    while (model.GetRowCount() > 1) model.RemoveRecord(Row(model.GetRowCount() - 1));
    grid_->Populate();
    EXPECT_EQ(bar->GetRange(), 0);
    EXPECT_EQ(bar->GetThumbPosition(), 0);

    // The grid's own vertical bar does not show however many rows there are
    // (GTK hides it at its next layout); given back it shows, and it hides
    // again when the outside bar comes back.
    for (int i = 0; i < 3 * page; ++i) rows_->AddRule("again " + std::to_string(i));
    grid_->Populate();
    GtkRange* own = grid_->m_scrollBar[wxWindow::ScrollDir_Vert];
    ASSERT_NE(own, nullptr);
    EXPECT_LE(grid_->GetScrollRange(wxVERTICAL), 1);  // GTK keeps a range of 1
    EXPECT_TRUE(PumpEventsUntil([&] { return !gtk_widget_get_mapped(GTK_WIDGET(own)); }));
    grid_->SetOutsideScrollBar<CThemedScrollBar>(wxVERTICAL, nullptr);
    EXPECT_EQ(grid_->GetScrollRange(wxVERTICAL), grid_->GetModel().GetRowCount());
    EXPECT_TRUE(PumpEventsUntil([&] { return gtk_widget_get_mapped(GTK_WIDGET(own)); }));
    grid_->SetOutsideScrollBar(wxVERTICAL, bar);
    EXPECT_LE(grid_->GetScrollRange(wxVERTICAL), 1);
    EXPECT_EQ(bar->GetRange(), grid_->GetModel().GetRowCount());
    EXPECT_TRUE(PumpEventsUntil([&] { return !gtk_widget_get_mapped(GTK_WIDGET(own)); }));
}

// The sanitizer build shows any use of the grid, its rows or its parent after they went.
TEST_F(RulesGridTest, DestroyedWhileARowIsHotAndARuleSelected) {
    Mouse(wxEVT_MOTION, 100, RowY(2));
    grid_->SelectRow(Row(1));
    Paint();
    ASSERT_TRUE(grid_->IsHotRow(Row(2)));
    grid_->AdjustLayout();  // a notice waits for the parent
    host_->Destroy();
    grid_ = nullptr;
    host_ = nullptr;
    PumpPendingEvents();
    EXPECT_TRUE(layoutNotices_.empty());
    EXPECT_TRUE(frame_->IsShownOnScreen());
}

}  // namespace

// The rule-list pane base under a test list over a store list of its own,
// with a recording main window: its rows, clicks, filter, hit counts and
// theme.
#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/panel.h>

#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "grid/grid_control.h"  // GridNotifyEvent
#include "gui_theme/theme_fixture.h"
#include "panes/core/main_ids.h"
#include "rules/rules_store.h"
#include "support/recording_pane_application.h"
#include "tools/core/rules_grid_state.h"
#include "gui_tools/test_rule_list.h"
#include "tools/rules_grid.h"
#include "widgets/core/main_window_messages.h"
#include "widgets/edit_with_icon.h"
#include "widgets/themed_button.h"
#include "widgets/themed_scroll_bar.h"
#include "widgets/vmsg.h"

using namespace testsupport;
using velmora::rules::UrlRule;
using ruletest::kRuleToolOfTheTestList;
using ruletest::Rule;
using ruletest::TestRuleList;

namespace {

// Fixture for the rule-list pane tests. Each test gets a pane over its own store list of four
// rules. Main-window messages, timer restarts and frame menu commands are recorded into vectors,
// so tests can assert exactly what reached the main window and what did not.
class RuleListPaneTest : public ThemeFixture {
protected:
    // Used both for the host panel and for the pane's own size, so the header test can derive its
    // rectangles from the width: 320 puts export at x 293, reset at x 266, and leaves the filter
    // box 320 - 54 - 8 = 258 wide.
    inline static const wxSize kSize{320, 260};

    void SetUp() override {
        ThemeFixture::SetUp();
        // Every message the pane sends is kept as a (number, wParam, lParam) tuple and answered
        // with 0; tests that expect no message check that sent_ stays empty.
        SetMainWindowSender([this](uint32_t number, uintptr_t wParam, intptr_t lParam) {
            sent_.emplace_back(number, wParam, lParam);
            return intptr_t{0};
        });
        // Each restart is kept as a (timer, ms) pair and read back by StatusTimerRestarts.
        SetMainWindowTimerRestarter([this](int timer, int ms) { timers_.emplace_back(timer, ms); });
        // Menu commands reaching the frame are collected here; the export button's command is
        // expected to arrive this way.
        frame_->Bind(wxEVT_MENU, [this](wxCommandEvent& e) { commands_.push_back(e.GetId()); });
        // The parent window handed to CreateDialog; it is a child of panel_, so wx destroys it
        // with that panel.
        host_ = new wxPanel(panel_, wxID_ANY, wxPoint(0, 0), kSize);
        // The tests treat 11 to 14 as the rules' ids, which the hit-count maps use as keys; beta
        // is the only disabled rule, which the check-box test relies on.
        rules_.store.AutoResponderRules = {Rule("alpha", 11), Rule("beta", 12, false), Rule("gamma", 13),
                                           Rule("delta", 14)};
    }
    void TearDown() override {
        // The hooks capture this, so they are cleared before the fixture goes away; otherwise a
        // later call would reach a destroyed object.
        SetMainWindowSender({});
        SetMainWindowTimerRestarter({});
        ThemeFixture::TearDown();
    }

    // The pane made for the list; its window made when `create`.
    TestRuleList* Make(bool hits = true, bool create = true) {
        // hits decides whether the pane has a hit column. With create false, the pane exists
        // without its window, so tests can call it before CreateDialog.
        pane_ = new TestRuleList(frame_, &application_, &List(), hits);
        if (create) {
            EXPECT_TRUE(pane_->CreateDialog(host_));
            // Lets pending layout and events settle, so geometry and button placements are ready
            // before any click.
            PumpPendingEvents();
        }
        return pane_;
    }
    std::vector<UrlRule>& List() { return rules_.store.AutoResponderRules; }
    CRulesGrid& Grid() { return *pane_->Grid(); }
    const RuleListCells& Cells() { return pane_->Cells(); }

    // The event is handed straight to the grid's handler and processed synchronously, so results
    // can be checked on the next line.
    void Mouse(wxEventType type, int x, int y) {
        wxMouseEvent event(type);
        event.SetPosition({x, y});
        event.SetEventObject(&Grid());
        Grid().GetEventHandler()->ProcessEvent(event);
    }
    void Click(int x, int y) {
        // The motion comes first so the grid knows the pointer position before the press, as it
        // would with a real mouse.
        Mouse(wxEVT_MOTION, x, y);
        Mouse(wxEVT_LEFT_DOWN, x, y);
        Mouse(wxEVT_LEFT_UP, x, y);
    }
    // Follows the wx order: a full down/up pair, then the double-click event and its own release.
    void DoubleClick(int x, int y) {
        Click(x, y);
        Mouse(wxEVT_LEFT_DCLICK, x, y);
        Mouse(wxEVT_LEFT_UP, x, y);
    }
    wxImage Paint() {
        const wxSize size = Grid().GetClientSize();
        // Paints the grid's whole client area into an image over a fill colour. Painting also
        // records where item buttons were placed, which ButtonAt reads.
        return RenderToImage(size, 0x00FF00FF, [&](wxDC& dc) { Grid().PaintTo(dc, wxRect(wxPoint(0, 0), size)); });
    }
    // The centre of a button of a record's cell as the last paint placed it.
    wxPoint ButtonAt(const ReportRecord* record, int item, int id) {
        // The placements come from the last paint, so painting first keeps them current for the
        // present rows, filter and theme.
        Paint();
        for (const PlacedItemButton& b : Grid().GetItemButtonPlacements().CellButtons(record, item)) {
            if (b.id == id) return {b.rect.x + b.rect.width / 2, b.rect.y + b.rect.height / 2};
        }
        ADD_FAILURE() << "no button " << id << " in item " << item;
        // This off-grid point makes a later click hit nothing instead of acting on some other
        // button.
        return {-100, -100};
    }
    // The check box is item 0 of a rule's record. Row buttons live in the buttons item; the tests
    // use id 2 for edit and 3 for delete. The add button is id 1 on the new-rule row.
    wxPoint CheckBoxOf(int index) { return ButtonAt(Cells().RecordAt(index), 0, kRuleCheckBoxId); }
    wxPoint RowButton(int index, int id) { return ButtonAt(Cells().RecordAt(index), Cells().ButtonsItem(), id); }
    wxPoint AddButton() { return ButtonAt(Cells().NewRuleRow(), Cells().ButtonsItem(), 1); }
    wxPoint NameOf(int index) {
        // The row is looked up through the model, so a record's on-screen row is found even when
        // the filter has hidden rows above it.
        const int row = Grid().GetModel().GetRowIndex(Cells().RecordAt(index));
        const ViewRect r = Grid().GetGeometry().RowRect(row);
        // x = 60 lies in the name column; the tests click there to hit a row without touching its
        // check box or buttons.
        return {60, r.y + r.height / 2};
    }
    std::vector<std::string> ShownNames() {
        std::vector<std::string> names;
        const ReportModel& model = Grid().GetModel();
        // Caption item 1 is the rule's name, read from the visible rows only, so filtered-out
        // rules do not appear.
        for (int i = 0; i < model.GetRowCount(); ++i) names.push_back(model.GetCaption(*model.GetRowRecord(i), 1));
        return names;
    }
    // The tests read the rows right after this call without pumping events, so setting the value
    // is expected to refilter at once.
    void Type(const std::string& text) { pane_->FilterBox()->SetValue(wxString::FromUTF8(text)); }
    int StatusTimerRestarts() const {
        int n = 0;
        // Only status-bar restarts at 150 ms count. With two such entries the result is 2; add any
        // other entry and it is -1, so a stray timer fails the equality checks.
        for (auto [timer, ms] : timers_) n += timer == static_cast<int>(MainFrameTimer::StatusBar) && ms == 150;
        return n == static_cast<int>(timers_.size()) ? n : -1;
    }

    struct {
        velmora::rules::RulesStore store;
    } rules_;
    // Built from the theme fixture's profile; the theme test sets its theme field along with the
    // fixture's own theme.
    RecordingPaneApplication application_{profile_};
    wxPanel* host_ = nullptr;
    TestRuleList* pane_ = nullptr;
    std::vector<std::tuple<uint32_t, uintptr_t, intptr_t>> sent_;
    std::vector<std::pair<int, int>> timers_;
    std::vector<int> commands_;
};

TEST_F(RuleListPaneTest, AnEmptyListShowsTheAddRowWhoseButtonStartsOneNewRule) {
    // With no rules there are no model rows, yet the add row stays pinned in the header. Its
    // button starts one new rule, re-arms the status timer, and sends and publishes nothing.
    List().clear();
    Make();
    EXPECT_EQ(Grid().GetModel().GetRowCount(), 0);
    ASSERT_NE(Cells().NewRuleRow(), nullptr);
    EXPECT_EQ(Grid().GetModel().GetPinnedRecords(RecordPin::Header).size(), 1u);
    const wxPoint add = AddButton();
    Click(add.x, add.y);
    EXPECT_EQ(pane_->newRules, 1);
    EXPECT_EQ(pane_->publishes, 0);
    EXPECT_EQ(StatusTimerRestarts(), 1);
    EXPECT_TRUE(sent_.empty());
}

TEST_F(RuleListPaneTest, CheckBoxTogglesEnabledAndPublishesOnceWithTheUserNameOnlyWhenAsked) {
    Make();
    // Beta is off: on, and the list asks for the user name.
    wxPoint box = CheckBoxOf(1);
    // Clicking the check box also selects the row it belongs to.
    Click(box.x, box.y);
    EXPECT_EQ(List()[1].Enabled, 1);
    EXPECT_TRUE(Cells().IsChecked(1));
    EXPECT_EQ(pane_->publishes, 1);
    EXPECT_EQ(pane_->userNames, 1);
    EXPECT_EQ(Grid().GetSelectedRule(), Cells().RecordAt(1)->GetKey());
    // Alpha is on: off, published without the user name.
    box = CheckBoxOf(0);
    Click(box.x, box.y);
    EXPECT_EQ(List()[0].Enabled, 0);
    EXPECT_FALSE(Cells().IsChecked(0));
    EXPECT_EQ(pane_->publishes, 2);
    EXPECT_EQ(pane_->userNames, 1);
    // A check box is no row button: the timer is left alone.
    EXPECT_TRUE(timers_.empty());
}

// Covers opening the editor by double click and by the edit button, and deleting through the
// delete button.
TEST_F(RuleListPaneTest, RowButtonsAndDoubleClick) {
    Make();
    // Double click opens the editor: one message, no publish.
    const wxPoint gamma = NameOf(2);
    DoubleClick(gamma.x, gamma.y);
    EXPECT_EQ(pane_->opened, (std::vector<int>{2}));
    ASSERT_EQ(sent_.size(), 1u);
    // wParam carries the list's rule tool and lParam the rule's index, 2 for gamma.
    EXPECT_EQ(sent_[0], std::make_tuple(WM_OPEN_RULE_EDITOR, uintptr_t{kRuleToolOfTheTestList}, intptr_t{2}));
    EXPECT_EQ(pane_->publishes, 0);
    EXPECT_EQ(Grid().GetSelectedRule(), Cells().RecordAt(2)->GetKey());
    EXPECT_TRUE(timers_.empty());

    // The edit button does the same and re-arms the timer.
    wxPoint edit = RowButton(0, 2);
    // The edit button opens alpha and, unlike the double click, restarts the status timer once.
    Click(edit.x, edit.y);
    EXPECT_EQ(pane_->opened, (std::vector<int>{2, 0}));
    EXPECT_EQ(StatusTimerRestarts(), 1);

    // Delete the selected rule (alpha, selected by the edit button): erased,
    // row gone, published with the user name, no selection left.
    ASSERT_EQ(Grid().GetSelectedRule(), Cells().RecordAt(0)->GetKey());
    const wxPoint del = RowButton(0, 3);
    Click(del.x, del.y);
    // Deleting erases alpha from the store list itself, so the others move up: beta becomes index
    // 0.
    ASSERT_EQ(List().size(), 3u);
    EXPECT_EQ(List()[0].Name, "beta");
    EXPECT_EQ(ShownNames(), (std::vector<std::string>{"beta", "gamma", "delta"}));
    EXPECT_EQ(pane_->publishes, 1);
    EXPECT_EQ(pane_->userNames, 1);
    EXPECT_EQ(Grid().GetSelectedRule(), nullptr);
    EXPECT_EQ(Grid().FindSelectedRow(), nullptr);
    // Two restarts, one from the edit button and one from the delete button.
    EXPECT_EQ(StatusTimerRestarts(), 2);
}

// A click on the add row outside its button starts no rule; focus and selection go back to beta,
// the rule row clicked before.
TEST_F(RuleListPaneTest, AClickOnTheAddRowRestoresTheRememberedRuleRow) {
    Make();
    const wxPoint beta = NameOf(1);
    Click(beta.x, beta.y);
    ASSERT_EQ(Grid().GetModel().GetFocusedRecord(), Cells().RecordAt(1));
    const ViewRect addRow = Grid().GetGeometry().PinnedHeaderRowRect(0);
    Click(60, addRow.y + addRow.height / 2);
    EXPECT_EQ(Grid().GetModel().GetFocusedRecord(), Cells().RecordAt(1));
    EXPECT_EQ(Grid().GetSelectedRule(), Cells().RecordAt(1)->GetKey());
    EXPECT_EQ(pane_->newRules, 0);
}

TEST_F(RuleListPaneTest, AStaleRowIndexActsOnNothing) {
    Make();
    // The list is replaced by a shorter one behind the rows' back (no Reload).
    std::vector<UrlRule> shorter = {Rule("only", 21)};
    // The pane now reads a one-element list while its rows still hold indices 0 to 3. Points are
    // taken before any click, so every click lands on those stale rows.
    pane_->UseRules(&shorter);
    const wxPoint box = CheckBoxOf(3);
    const wxPoint name = NameOf(2);
    const wxPoint edit = RowButton(3, 2);
    const wxPoint del = RowButton(2, 3);
    Click(box.x, box.y);
    DoubleClick(name.x, name.y);
    Click(edit.x, edit.y);
    Click(del.x, del.y);
    EXPECT_EQ(shorter, (std::vector<UrlRule>{Rule("only", 21)}));
    // The store list was never touched, and the rows are not rebuilt, so all four stay and row 3
    // stays checked.
    EXPECT_EQ(List().size(), 4u);
    EXPECT_EQ(Cells().RuleRowCount(), 4);
    EXPECT_TRUE(Cells().IsChecked(3));
    EXPECT_TRUE(pane_->opened.empty());
    EXPECT_EQ(pane_->publishes, 0);
    EXPECT_EQ(pane_->userNames, 0);
    EXPECT_TRUE(sent_.empty());
    EXPECT_TRUE(timers_.empty());
    // Row 0 still names a listed rule.
    const wxPoint first = CheckBoxOf(0);
    // Index 0 is still inside the shorter list, so this toggle reaches only("only") and publishes
    // once.
    Click(first.x, first.y);
    EXPECT_EQ(shorter[0].Enabled, 0);
    EXPECT_EQ(pane_->publishes, 1);
}

TEST_F(RuleListPaneTest, TheFilterHidesRowsKeepsTheAddRowAndSurvivesReload) {
    Make();
    // No rule matches, so every rule row is hidden but the pinned add row stays.
    Type("no rule has this");
    EXPECT_TRUE(ShownNames().empty());
    EXPECT_EQ(Grid().GetModel().GetPinnedRecords(RecordPin::Header).size(), 1u);
    Type("");
    EXPECT_EQ(ShownNames(), (std::vector<std::string>{"alpha", "beta", "gamma", "delta"}));
    // Matching is by substring: "ta" occurs in beta and delta only.
    Type("ta");
    EXPECT_EQ(ShownNames(), (std::vector<std::string>{"beta", "delta"}));
    // Reload keeps the filter text and applies it again to the rebuilt rows.
    pane_->Reload();
    EXPECT_EQ(pane_->FilterText(), "ta");
    EXPECT_EQ(ShownNames(), (std::vector<std::string>{"beta", "delta"}));
    // A hidden row keeps its index: delta is still rule 3.
    EXPECT_EQ(Cells().IndexOf(Grid().GetModel().GetRowRecord(1)), 3);
    // Any text is taken as it stands, pattern characters included.
    Type("(.*");
    EXPECT_TRUE(ShownNames().empty());
    // "a" occurs in all four names, so every row shows again.
    Type("a");
    EXPECT_EQ(ShownNames(), (std::vector<std::string>{"alpha", "beta", "gamma", "delta"}));
}

TEST_F(RuleListPaneTest, HitCounts) {
    // Counts handed over before the window exists show once it is made.
    Make(true, false);
    // Before the window exists the pane keeps the counts, and Grid() is still null; CreateDialog
    // then shows them.
    pane_->SetHitCounts({{11, 5}, {13, 7}});
    EXPECT_EQ(pane_->Grid(), nullptr);
    ASSERT_TRUE(pane_->CreateDialog(host_));
    ASSERT_TRUE(Cells().HasHitColumn());
    const auto hits = [&] {
        std::vector<std::optional<double>> out;
        for (int i = 0; i < Cells().RuleRowCount(); ++i) out.push_back(Cells().HitsAt(i));
        return out;
    };
    // Beta's and delta's ids have no entry: 0.
    EXPECT_EQ(hits(), (std::vector<std::optional<double>>{5, 0, 7, 0}));
    // The hit item's caption shows the count as text.
    EXPECT_EQ(Grid().GetModel().GetCaption(*Cells().RecordAt(2), Cells().HitItem()), "7");

    // A new map replaces the old one rather than merging: alpha and gamma drop back to 0.
    pane_->SetHitCounts({{12, 3}});
    EXPECT_EQ(hits(), (std::vector<std::optional<double>>{0, 3, 0, 0}));
    // Its own map again: nothing changes.
    pane_->SetHitCounts(pane_->HitCounts());
    EXPECT_EQ(pane_->HitCounts(), (HitCountMap{{12, 3}}));
    EXPECT_EQ(hits(), (std::vector<std::optional<double>>{0, 3, 0, 0}));
}

TEST_F(RuleListPaneTest, NoHitColumnWithoutHitCounts) {
    // Built without hits, the pane has three columns; counts handed to it are ignored, and HitsAt
    // gives no value.
    Make(false);
    pane_->SetHitCounts({{11, 5}});
    EXPECT_FALSE(Cells().HasHitColumn());
    EXPECT_EQ(Grid().GetModel().GetColumnCount(), 3);
    EXPECT_EQ(Cells().HitsAt(0), std::nullopt);
}

TEST_F(RuleListPaneTest, ReloadSelectItemAndNothingBeforeTheWindow) {
    // Before the window exists, Reload, SelectItem, SetHitCounts and OnThemeChanged publish
    // nothing and do not fail.
    Make(true, false);
    pane_->Reload();
    pane_->SelectItem(1);
    pane_->SetHitCounts({{11, 1}});
    pane_->OnThemeChanged();
    EXPECT_EQ(pane_->publishes, 0);
    ASSERT_TRUE(pane_->CreateDialog(host_));

    // Once the window exists, each Reload publishes once.
    pane_->Reload();
    EXPECT_EQ(pane_->publishes, 1);
    List().push_back(Rule("epsilon", 15));
    // Epsilon was added without a reload; SelectItem reloads first (publishes now at 2), so row 4
    // exists to be selected and focused.
    pane_->SelectItem(4);
    EXPECT_EQ(pane_->publishes, 2);
    EXPECT_EQ(Cells().RuleRowCount(), 5);
    EXPECT_EQ(Grid().GetSelectedRule(), Cells().RecordAt(4)->GetKey());
    EXPECT_EQ(Grid().GetModel().GetFocusedRecord(), Cells().RecordAt(4));
    // A bad index only reloads: the selection is forgotten.
    for (int bad : {5, -1}) {
        // Each bad index still reloads, publishing once per call: 2 + 2 = 4.
        pane_->SelectItem(bad);
        EXPECT_EQ(Grid().GetSelectedRule(), nullptr);
    }
    EXPECT_EQ(pane_->publishes, 4);
    EXPECT_TRUE(sent_.empty());
}

TEST_F(RuleListPaneTest, HeaderStripLayoutAndItsButtons) {
    Make();
    pane_->SetSize(kSize);
    PumpPendingEvents();
    const int header = pane_->GetHeaderHeight();
    EXPECT_EQ(header, 27);
    EXPECT_EQ(pane_->ExportButton()->GetRect(), wxRect(kSize.x - 27, 0, 23, 23));
    EXPECT_EQ(pane_->ResetButton()->GetRect(), wxRect(kSize.x - 54, 0, 23, 23));
    EXPECT_EQ(pane_->FilterBox()->GetRect(), wxRect(4, 0, kSize.x - 54 - 8, 23));
    EXPECT_EQ(Grid().GetPosition(), wxPoint(0, header));
    EXPECT_EQ(Grid().GetSize().y, kSize.y - header);
    EXPECT_EQ(Grid().GetId(), CPaneBaseGridDlg::kGridId);
    EXPECT_EQ(pane_->ScrollBar()->GetId(), CPaneBaseGridDlg::kScrollBarId);

    // The grid's layout notice with an unchanged rectangle moves nothing.
    int gridSizes = 0;
    Grid().Bind(wxEVT_SIZE, [&](wxSizeEvent& e) {
        ++gridSizes;
        e.Skip();
    });
    // A layout notice whose rectangle has not changed must not resize the grid, so no size event
    // reaches it.
    VMsgEvent notice(WM_RULES_GRID_NOTIFY, 0, 0);
    pane_->GetEventHandler()->ProcessEvent(notice);
    PumpPendingEvents();
    EXPECT_EQ(gridSizes, 0);

    // Export goes to the main window as its command; reset to the list.
    wxCommandEvent exportClick(wxEVT_BUTTON, CPaneBaseGridDlg::kExportButtonId);
    // Export is forwarded to the frame as a menu command; reset is handled by the list itself.
    pane_->ExportButton()->GetEventHandler()->ProcessEvent(exportClick);
    EXPECT_EQ(commands_, (std::vector<int>{cmd::ExportRules}));
    wxCommandEvent resetClick(wxEVT_BUTTON, CPaneBaseGridDlg::kResetButtonId);
    pane_->ResetButton()->GetEventHandler()->ProcessEvent(resetClick);
    EXPECT_EQ(pane_->resets, 1);
}

TEST_F(RuleListPaneTest, ThemeChangeSwapsIconsAndTints) {
    Make();
    // Switches the fixture's theme and the application's theme together, then notifies the pane so
    // it rebuilds its icons and colours.
    const auto sample = [&](ThemeId theme) {
        SetTheme(theme);
        application_.theme = theme;
        pane_->OnThemeChanged();
        // Gamma selected, beta under the pointer.
        const wxPoint gamma = NameOf(2);
        Click(gamma.x, gamma.y);
        const wxPoint beta = NameOf(1);
        Mouse(wxEVT_MOTION, beta.x, beta.y);
        const wxImage image = Paint();
        const ReportViewColors& colors = Grid().GetPaintManager().Colors();
        const bool dark = theme == ThemeId::Dark;
        // Two pixels in from the right edge lies past the buttons, so the row's tint is read
        // without any icon on top.
        const int x = Grid().GetClientSize().x - 2;  // the buttons column, right of the buttons
        // The row under the pointer blends more text colour into the background than the selected
        // row. Rows that are neither hovered nor selected, and the add row, keep the plain
        // background.
        EXPECT_EQ(PixelAt(image, x, NameOf(1).y), Blend(colors.Back(), colors.Text(), dark ? 18 : 12));
        EXPECT_EQ(PixelAt(image, x, NameOf(2).y), Blend(colors.Back(), colors.Text(), dark ? 12 : 9));
        EXPECT_EQ(PixelAt(image, x, NameOf(0).y), colors.Back());
        const ViewRect addRow = Grid().GetGeometry().PinnedHeaderRowRect(0);
        EXPECT_EQ(PixelAt(image, x, addRow.y + addRow.height / 2), colors.Back());
        EXPECT_EQ(pane_->RowIcons().size(), 3u);
        // Icon 1 is the edit icon, taken after each theme so the two versions can be compared.
        return pane_->RowIcons().at(1).ConvertToImage();
    };
    const wxImage light = sample(ThemeId::Light);
    const wxImage dark = sample(ThemeId::Dark);
    ASSERT_TRUE(light.IsOk() && dark.IsOk());
    // The edit icon's ink follows the theme: dark on light, light on dark.
    const auto inkOf = [](const wxImage& icon) {
        // Reads the red channel of the first fully opaque pixel as the icon's ink, or 0 when no
        // pixel is opaque.
        for (int y = 0; y < icon.GetHeight(); ++y)
            for (int x = 0; x < icon.GetWidth(); ++x)
                if (icon.HasAlpha() && icon.GetAlpha(x, y) == 255) return icon.GetRed(x, y);
        return static_cast<unsigned char>(0);
    };
    EXPECT_LT(inkOf(light), 0x80);
    EXPECT_GT(inkOf(dark), 0x80);
}

}  // namespace

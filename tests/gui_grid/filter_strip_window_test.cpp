// The filter strip a sessions grid makes over its report's band: the bar's
// layout, the count chip, the facets' pickers and their closing, clearing a
// facet, the word filter and the commands to the owner.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "button_events.h"
#include "grid/c_grid.h"
#include "grid/core/grid_commands.h"
#include "grid/core/report_model.h"
#include "grid/core/session_grid_columns.h"
#include "grid/direction_grids.h"
#include "grid/filter_button.h"
#include "grid/filter_fields_dlg.h"
#include "grid/filter_strip.h"
#include "gui_theme/theme_fixture.h"
#include "link/ipc_client.h"
#include "session/http_transaction.h"
#include "support/engine_host.h"
#include "widgets/core/main_window_messages.h"
#include "widgets/core/popup_menu_seam.h"
#include "widgets/edit_with_icon.h"
#include "widgets/vmsg.h"

namespace {

using testsupport::PumpEventsUntil;
using testsupport::PumpPendingEvents;
using velmora::session::HttpTransaction;

// The grid's owner: the commands it was given, in order.
class CommandRecorder : public wxEvtHandler {
public:
    // Every wxEVT_MENU sent to the owner adds its id, so tests compare the exact sequence of
    // commands.
    CommandRecorder() { Bind(wxEVT_MENU, [this](wxCommandEvent& e) { ids.push_back(e.GetId()); }); }
    std::vector<int> ids;
};

class FilterStripWindowTest : public ThemeFixture {
protected:
    // The grid is created with owner_ as its command target, sized to 900 by 300 and pumped so the
    // strip is laid out. SetUp then drains every pending settings packet with a 200 ms timeout so
    // later Published counts start from zero.
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(ThemeFixture::SetUp());
        ASSERT_TRUE(engine_.CreateAll());
        ASSERT_TRUE(IPCControllerClient::Instance().Start());
        SetMainWindowPoster([this](uint32_t number, uintptr_t wParam, intptr_t) {
            // Only WM_VALUE_PICKER_CLOSED posts are kept, each reduced to the serial in wParam.
            if (number == WM_VALUE_PICKER_CLOSED) closeRequests_.push_back(wParam);
            return true;
        });
        grid_ = std::make_unique<CGridStream>();
        grid_->SetProfile(&profile_);
        ASSERT_TRUE(grid_->CreateGridWindow(panel_, &owner_, 1001));
        grid_->GetWindow()->SetSize(0, 0, 900, 300);
        PumpPendingEvents();
        strip_ = grid_->GetFilterStrip();
        ASSERT_NE(strip_, nullptr);
        bar_ = strip_->Bar();
        ASSERT_NE(bar_, nullptr);
        while (engine_.ReadPacket(kSettingsChannelName, 200)) {
        }
    }
    void TearDown() override {
        // The grid is destroyed and pending events pumped before the poster is cleared and the IPC
        // client stopped, so posts made while it closes reach the recorder.
        grid_.reset();
        PumpPendingEvents();
        SetMainWindowPoster({});
        IPCControllerClient::Instance().Stop();
        ThemeFixture::TearDown();
    }

    ReportModel& Model() { return grid_->GetReport()->GetModel(); }
    int Column(std::string_view caption) { return Model().FindColumnByCaption(caption); }
    CFilterStripButton* Facet(int index) { return bar_->FacetButton(index); }

    void Click(wxWindow* button) { ClickButton(button); }
    // A press and a release of the left button inside `button`; the release clicks it.
    void Press(wxWindow* button) { SendMouse(button, wxEVT_LEFT_DOWN); }
    void Release(wxWindow* button) { SendMouse(button, wxEVT_LEFT_UP); }
    // Settings packets that reached the engine: the first waited for long, a further one briefly.
    int Published(int expected) {
        int count = 0;
        while (engine_.ReadPacket(kSettingsChannelName, count < expected ? 30000 : 300)) ++count;
        return count;
    }

    testsupport::TestEngine engine_;
    CommandRecorder owner_;
    std::unique_ptr<CGridStream> grid_;
    CGridQuickFilter* strip_ = nullptr;
    CFiltersDlg* bar_ = nullptr;
    std::vector<uintptr_t> closeRequests_;
};

// At both widths the strip covers the report's band and the bar is inset 5 pixels on each side.
// Facets follow each other with a 10-pixel gap, the fixed-width edit ends 2 pixels before the
// bar's right edge, and the find button ends 8 pixels before the edit.
TEST_F(FilterStripWindowTest, TheBarSitsFivePixelsInsideTheBandWithFacetsLeftAndTheEditRight) {
    EXPECT_TRUE(grid_->HasFilterStrip());
    for (int width : {900, 1200}) {
        SCOPED_TRACE(width);
        grid_->GetWindow()->SetSize(0, 0, width, 300);
        PumpPendingEvents();
        EXPECT_EQ(strip_->GetRect(), grid_->GetReport()->GetBandRect());
        EXPECT_EQ(bar_->GetRect(), wxRect(strip_->GetClientSize()).Deflate(5));
        EXPECT_GE(strip_->GetSize().y, bar_->GetPreferredHeight() + 10);

        EXPECT_EQ(Facet(0)->GetPosition().x, 0);
        for (int i = 1; i < 3; ++i) {
            // GetRight is inclusive, so +1 is the first pixel after the previous facet. A facet at
            // x 0 that is 80 wide puts the next one at x 90.
            EXPECT_EQ(Facet(i)->GetPosition().x, Facet(i - 1)->GetRect().GetRight() + 1 + 10) << i;
            EXPECT_EQ(Facet(i)->GetPosition().y, Facet(0)->GetPosition().y);
            EXPECT_EQ(Facet(i)->GetSize().y, Facet(0)->GetSize().y);
        }
        const wxRect edit = bar_->SearchEdit()->GetRect();
        const wxRect find = bar_->FindButton()->GetRect();
        EXPECT_EQ(edit.GetRight() + 1, bar_->GetClientSize().x - 2);
        EXPECT_EQ(edit.width, CFiltersDlg::kEditWidth);
        EXPECT_EQ(find.GetRight() + 1 + 8, edit.x);
        EXPECT_GE(find.width, 64);
        EXPECT_GE(edit.x, bar_->MenuButton()->GetRect().GetRight() + 1 + 8);
    }
    // Facet captions follow the value map.
    EXPECT_EQ(Facet(1)->GetLabel(), "All domains");
    EXPECT_FALSE(Facet(1)->IsActive());
    // Writing the map alone does not relabel the facet; UpdateLayout reads the map, gives the
    // facet the value as its caption and makes it active.
    Model().ColumnValueFilters[Column(kDomainCaption)] = "example.org";
    bar_->UpdateLayout();
    EXPECT_EQ(Facet(1)->GetLabel(), "example.org");
    EXPECT_TRUE(Facet(1)->IsActive());
}

TEST_F(FilterStripWindowTest, CountChipShowsWhileFilterRulesHidSessionsAndThereIsRoom) {
    CFilterStripButton* chip = bar_->CountChip();
    EXPECT_FALSE(chip->IsShown());
    // The chip shows only when the flag is set and the count is non-zero, and then only if it ends
    // at least 8 pixels before the find button.
    bar_->SetFilteredCount(false, 5);
    EXPECT_FALSE(chip->IsShown());
    bar_->SetFilteredCount(true, 0);
    EXPECT_FALSE(chip->IsShown());
    grid_->SetFilteredCount(true, 12);  // through the grid's interface
    EXPECT_TRUE(chip->IsShown());
    EXPECT_EQ(chip->GetLabel(), "12");
    EXPECT_LE(chip->GetRect().GetRight() + 1 + 8, bar_->FindButton()->GetPosition().x);
    bar_->SetFilteredCount(false, 12);
    EXPECT_FALSE(chip->IsShown());
    EXPECT_EQ(chip->GetLabel(), "12");  // a clear flag keeps the caption

    // Too narrow: the chip would start less than 8 pixels after the facets.
    bar_->SetFilteredCount(true, 12);
    // At 500 wide the chip hides, and the edit starts 8 pixels after whichever ends later, the
    // last facet or the menu button.
    grid_->GetWindow()->SetSize(0, 0, 500, 300);
    PumpPendingEvents();
    EXPECT_FALSE(chip->IsShown());
    EXPECT_EQ(bar_->SearchEdit()->GetPosition().x,
              std::max(Facet(2)->GetRect().GetRight(), bar_->MenuButton()->GetRect().GetRight()) + 1 + 8);
}

TEST_F(FilterStripWindowTest, FacetButtonsOpenAndReplacePickersThatCloseThroughTheirSerial) {
    Click(Facet(1));
    CFilterFieldsDlg* domain = bar_->Picker();
    ASSERT_NE(domain, nullptr);
    // OpenFacetId is the facet's id (2 for index 1, 3 for index 2 here), not its button index.
    EXPECT_EQ(bar_->OpenFacetId(), 2);
    EXPECT_TRUE(Facet(1)->IsChecked());
    EXPECT_FALSE(domain->IsChipMode());
    const wxRect button = Facet(1)->GetScreenRect();
    ASSERT_TRUE(PumpEventsUntil([domain] { return domain->IsShownOnScreen(); }, std::chrono::seconds(30)));
    // The picker opens directly under the facet's bottom-left corner, sized by FacetPopupSize from
    // the facet entry and the button's width.
    EXPECT_EQ(domain->GetScreenPosition(), wxPoint(button.x, button.y + button.height));
    const PopupSize size = FacetPopupSize(*FindFacetByControl(kDomainFacetControl), button.width,
                                          CFilterFieldsDlg::kDefaultWidth, CFilterFieldsDlg::kDefaultHeight);
    EXPECT_EQ(domain->GetSize(), wxSize(size.width, size.height));
    const uint64_t domainSerial = domain->Serial();

    Click(Facet(1));  // a second click on the open facet leaves its popup
    EXPECT_EQ(bar_->Picker(), domain);

    // Another facet replaces the picker with one carrying a new serial. Its open state is tracked
    // separately from the replaced popup's.
    Click(Facet(2));
    CFilterFieldsDlg* type = bar_->Picker();
    ASSERT_NE(type, nullptr);
    EXPECT_NE(type->Serial(), domainSerial);
    EXPECT_TRUE(type->IsChipMode());
    EXPECT_EQ(bar_->OpenFacetId(), 3);

    // A close request with the old serial is ignored, while the current serial clears Picker,
    // OpenFacetId and the facet's checked state.
    grid_->OnValuePickerClosed(domainSerial);  // stale: the replaced popup's
    EXPECT_EQ(bar_->Picker(), type);
    EXPECT_EQ(bar_->OpenFacetId(), 3);
    grid_->OnValuePickerClosed(type->Serial());
    EXPECT_EQ(bar_->Picker(), nullptr);
    EXPECT_EQ(bar_->OpenFacetId(), 0);
    EXPECT_FALSE(Facet(2)->IsChecked());
}

// The Type popup at the default font and at 125 % and 150 %: every chip of
// every group lies inside the popup, where a click reaches it, and each
// streaming chip narrows the rows to its kind.
TEST_F(FilterStripWindowTest, TheTypePopupShowsEveryChipAtLargerFontsAndEachStreamingChipNarrowsTheRows) {
    std::vector<std::unique_ptr<HttpTransaction>> records;
    // Adds one plain transaction and four marked WebSocket, SSE, SSE and gRPC, keeping each alive
    // in `records` until the end of the test.
    auto add = [&](auto mark) {
        auto record = std::make_unique<HttpTransaction>();
        record->Id = static_cast<uint32_t>(records.size() + 1);
        record->IsClient = 1;
        record->Url = "https://a.example/" + std::to_string(record->Id);
        mark(*record);
        grid_->AddTransaction(record.get(), velmora::session::CaptureTotals{});
        records.push_back(std::move(record));
    };
    add([](HttpTransaction&) {});
    add([](HttpTransaction& t) { t.IsWebsocket = 1; });
    add([](HttpTransaction& t) { t.IsSse = 1; });
    add([](HttpTransaction& t) { t.IsSse = 1; });
    add([](HttpTransaction& t) { t.IsGrpc = 1; });
    grid_->Populate();
    ReportModel& model = Model();
    ASSERT_EQ(model.GetRowCount(), 5);
    const int type = Column(kTypeCategoryCaption);
    const wxFont base = Facet(2)->GetFont();
    const struct {
        const char* chip;
        int rows;
    } kStreaming[] = {{"WS", 1}, {"SSE", 2}, {"gRPC", 1}};

    // At each font scale, all 10 chips must lie inside the popup less its 1-pixel frame and be at
    // least as wide as their captions. Each must also be the window found at its own centre, so no
    // other window covers it.
    for (double scale : {1.0, 1.25, 1.5}) {
        SCOPED_TRACE(scale);
        Facet(2)->SetFont(base.Scaled(static_cast<float>(scale)));
        Click(Facet(2));
        CFilterFieldsDlg* popup = bar_->Picker();
        ASSERT_NE(popup, nullptr);
        ASSERT_TRUE(popup->IsChipMode());
        ASSERT_TRUE(PumpEventsUntil([popup] { return popup->IsShownOnScreen(); }, std::chrono::seconds(30)));
        ASSERT_EQ(popup->ChipCount(), 10);
        const wxRect inside = popup->GetScreenRect().Deflate(1);
        for (int i = 0; i < popup->ChipCount(); ++i) {
            wxWindow* chip = popup->Chip(i);
            const wxRect rect = chip->GetScreenRect();
            EXPECT_TRUE(inside.Contains(rect)) << chip->GetLabel() << " " << rect.GetBottom() << " > "
                                               << inside.GetBottom();
            EXPECT_GE(rect.width, popup->GetTextExtent(chip->GetLabel()).x) << chip->GetLabel();
            const wxPoint middle(rect.x + rect.width / 2, rect.y + rect.height / 2);
            EXPECT_EQ(wxFindWindowAtPoint(middle), chip) << chip->GetLabel();
        }
        for (const auto& expected : kStreaming) {
            wxWindow* chip = nullptr;
            for (int i = 0; i < popup->ChipCount(); ++i)
                if (popup->Chip(i)->GetLabel() == expected.chip) chip = popup->Chip(i);
            ASSERT_NE(chip, nullptr) << expected.chip;
            // Each streaming chip filters the rows to its own kind: 1 WS, 2 SSE, 1 gRPC. Close
            // requests are only recorded, so the same popup serves all three clicks.
            Click(chip);
            EXPECT_EQ(model.GetRowCount(), expected.rows) << expected.chip;
        }
        // Closing by serial, clearing the type value and repopulating restores all 5 rows for the
        // next scale.
        grid_->OnValuePickerClosed(popup->Serial());
        ASSERT_EQ(bar_->Picker(), nullptr);
        ApplyPickerValue(&model, type, "");
        grid_->Populate();
        ASSERT_EQ(model.GetRowCount(), 5);
    }
    // The grid was given raw pointers to these records, so each is removed from it before
    // `records` frees them.
    for (const auto& record : records) grid_->RemoveTransaction(record.get());
}

// Two orders are checked. If the close request runs between press and release, the release must
// not reopen the picker. If the release comes first, the click only posts a close request with the
// picker's serial, and the picker stays until that request is handled.
TEST_F(FilterStripWindowTest, APressOnTheOpenFacetClosesItsPickerAndTheClickNeverReopensIt) {
    Click(Facet(0));
    CFilterFieldsDlg* picker = bar_->Picker();
    ASSERT_NE(picker, nullptr);
    const uint64_t serial = picker->Serial();
    closeRequests_.clear();

    // The close request runs between press and release.
    Press(Facet(0));
    grid_->OnValuePickerClosed(serial);
    EXPECT_EQ(bar_->Picker(), nullptr);
    Release(Facet(0));
    EXPECT_EQ(bar_->Picker(), nullptr);

    // The release comes before the close request: the click asks to close.
    Click(Facet(0));
    picker = bar_->Picker();
    ASSERT_NE(picker, nullptr);
    closeRequests_.clear();
    Press(Facet(0));
    Release(Facet(0));
    EXPECT_EQ(bar_->Picker(), picker);
    PumpPendingEvents();
    EXPECT_EQ(closeRequests_, (std::vector<uintptr_t>{picker->Serial()}));
    grid_->OnValuePickerClosed(picker->Serial());
    EXPECT_EQ(bar_->Picker(), nullptr);

    Click(Facet(0));  // a plain click opens it again
    EXPECT_NE(bar_->Picker(), nullptr);
}

// A WM_FILTER_CHILD_NOTIFY to the bar clears the facet named by the control id in wParam, but only
// when that facet is active. It erases just that column's value, publishes once and relabels the
// facet.
TEST_F(FilterStripWindowTest, ClearingAFacetErasesPublishesAndRepopulates) {
    const int domain = Column(kDomainCaption);
    const auto notify = [this](uintptr_t wParam) {
        // Only wParam is filled; lParam 0 is enough for the bar to find the facet.
        VMsgEvent notice(WM_FILTER_CHILD_NOTIFY, wParam, 0);
        bar_->HandleWindowEvent(notice);
    };
    notify(kDomainFacetControl);  // not active: nothing
    EXPECT_EQ(Published(0), 0);

    Model().ColumnValueFilters[domain] = "example.org";
    Model().ColumnValueFilters[Column(kApplicationCaption)] = "browser";
    bar_->UpdateLayout();
    notify(CFiltersDlg::kFindButtonId);  // not a facet: nothing
    EXPECT_EQ(Model().ColumnValueFilters.count(domain), 1u);

    notify(kDomainFacetControl);
    EXPECT_EQ(Model().ColumnValueFilters.count(domain), 0u);
    EXPECT_EQ(Model().ColumnValueFilters.size(), 1u);
    EXPECT_EQ(Published(1), 1);
    EXPECT_FALSE(Facet(1)->IsActive());
    EXPECT_EQ(Facet(1)->GetLabel(), "All domains");
}

TEST_F(FilterStripWindowTest, TheEditSetsTheWordFilterOnEveryChange) {
    // Each SetValue sets the model's word filter at once, including the final empty string.
    bar_->SearchEdit()->SetValue("exa");
    EXPECT_EQ(Model().GetFilterText(), "exa");
    bar_->SearchEdit()->SetValue("example");
    EXPECT_EQ(Model().GetFilterText(), "example");
    bar_->SearchEdit()->SetValue("");
    EXPECT_EQ(Model().GetFilterText(), "");
}

// Grid creation validates a stored type value. A value from the list is kept and nothing is
// published. One with leading blanks and a second line is cut to its first trimmed line and
// published. An unknown value is erased and published. The single typeless row shows only when no
// type filter remains.
TEST_F(FilterStripWindowTest, CreationPublishesAndRepopulatesOnlyWhenAValidationChangedTheMap) {
    const int type = Column(kTypeCategoryCaption);  // the same item in every outbound grid
    ASSERT_GE(type, 0);
    struct Case {
        const char* name;
        const char* stored;  // null: no value
        const char* kept;    // null: erased
        int published;
    } const cases[] = {
        {"no value", nullptr, nullptr, 0},
        {"a value of the list", "json", "json", 0},
        {"a value that is no type", "no-such-type", nullptr, 1},
        {"a value after blanks, with a second line", " json\nxml", "json", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A second grid on the same profile and panel. Its model is prepared before
        // CreateGridWindow so the validation runs at creation.
        CGridStream other;
        other.SetProfile(&profile_);
        ReportModel& model = other.GetCore().Model();
        if (c.stored != nullptr) model.ColumnValueFilters[type] = c.stored;
        // A row of no type: the rows are laid out again once the map lost its value.
        auto t = std::make_unique<HttpTransaction>();
        t->Id = 1;
        t->IsClient = 1;
        other.AddTransaction(t.get(), {});
        ASSERT_TRUE(other.CreateGridWindow(panel_, &owner_, 1002));
        EXPECT_EQ(Published(c.published), c.published);
        if (c.kept != nullptr) {
            ASSERT_EQ(model.ColumnValueFilters.count(type), 1u);
            EXPECT_EQ(model.ColumnValueFilters.at(type), c.kept);
        } else {
            EXPECT_EQ(model.ColumnValueFilters.count(type), 0u);
        }
        EXPECT_EQ(other.GetRowCount(), c.kept == nullptr ? 1 : 0);
    }
}

TEST_F(FilterStripWindowTest, FindChipAndMenuCommandsReachTheOwner) {
    // The find button sends cmd::Find synchronously. The count chip's command is posted, so it
    // appears only after pending events are pumped.
    Click(bar_->FindButton());
    EXPECT_EQ(owner_.ids, (std::vector<int>{cmd::Find}));
    bar_->SetFilteredCount(true, 3);
    Click(bar_->CountChip());
    EXPECT_EQ(owner_.ids.size(), 1u);  // posted
    PumpPendingEvents();
    EXPECT_EQ(owner_.ids, (std::vector<int>{cmd::Find, cmd::ShowFilterList}));

    // The scripted presenter answers the first menu with ShowFilterList, dismisses the second, and
    // records both requests. The first opens at the menu button's bottom-left corner.
    ScriptedPopupMenuPresenter menu;
    menu.Choose(cmd::ShowFilterList);
    menu.Dismiss();
    ScopedPopupMenuOverride scoped(menu);
    Click(bar_->MenuButton());
    Click(bar_->MenuButton());
    ASSERT_EQ(menu.Requests().size(), 2u);
    EXPECT_NE(FindPopupMenuItem(menu.Requests()[0].items, cmd::ShowFilterList), nullptr);
    const wxRect button = bar_->MenuButton()->GetRect();
    EXPECT_EQ(menu.Requests()[0].x, button.x);
    EXPECT_EQ(menu.Requests()[0].y, button.y + button.height);
    EXPECT_EQ(owner_.ids, (std::vector<int>{cmd::Find, cmd::ShowFilterList, cmd::ShowFilterList}));
}

}  // namespace

// The sessions grids' find window over a real outbound grid: hiding keeps its
// state, its destruction hands the shown find window back, the theme reaches
// its controls, and a search that finds nothing shows the one box.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "grid/c_grid.h"
#include "grid/direction_grids.h"
#include "grid/find_grid_content_dlg.h"
#include "gui_theme/theme_fixture.h"
#include "session/http_transaction.h"
#include "widgets/active_find_window.h"
#include "widgets/core/modal_seam.h"
#include "widgets/core/string_resources.h"
#include "widgets/message_box.h"

namespace {

using testsupport::PumpEventsUntil;
using testsupport::PumpPendingEvents;
using velmora::session::HttpTransaction;

// Fixture with an outbound grid of three transactions (ids 1 to 3) and a find window over it. The
// window's lookup answers from store_ and returns null for any id it lacks.
class FindGridContentWindow : public ThemeFixture {
protected:
    void SetUp() override {
        // Creating the grid needs the theme fixture's frame and panel, so a failure there stops
        // SetUp before anything else is built.
        ASSERT_NO_FATAL_FAILURE(ThemeFixture::SetUp());
        grid_ = std::make_unique<CGridStream>();
        grid_->SetProfile(&profile_);
        ASSERT_TRUE(grid_->CreateGridWindow(panel_, nullptr, 1001));
        // A 600 by 300 window leaves room for all three rows, so searches can focus a visible row.
        grid_->GetWindow()->SetSize(0, 0, 600, 300);
        std::vector<HttpTransaction*> list;
        // Each URL and Host header contains "host<id>". So "host" matches every row, and "host2"
        // matches only the second.
        for (uint32_t id = 1; id <= 3; ++id) {
            auto t = std::make_unique<HttpTransaction>();
            t->Id = id;
            t->IsClient = 1;
            t->Url = "https://host" + std::to_string(id) + ".test/";
            t->Request.Header = "GET / HTTP/1.1\r\nHost: host" + std::to_string(id) + ".test\r\n";
            // store_ and the grid hold raw pointers, and owned_ keeps the transactions alive.
            // owned_ is declared first, so it is destroyed after the grid and the lookup that use
            // it.
            store_[id] = t.get();
            list.push_back(t.get());
            owned_.push_back(std::move(t));
        }
        grid_->AddTransactions(&list, nullptr, {});
        grid_->Populate();
        window_ = new CFindGridContentDlg(frame_, [this](uint32_t id) -> const HttpTransaction* {
            const auto it = store_.find(id);
            return it == store_.end() ? nullptr : it->second;
        });
        window_->SetGrid(grid_.get());
    }
    void TearDown() override {
        // Destroy goes through the toolkit's teardown. The pump after the grid reset lets queued
        // events and deferred work run before the theme fixture tears down the frame.
        if (window_ != nullptr) window_->Destroy();
        grid_.reset();
        PumpPendingEvents();
        ThemeFixture::TearDown();
    }
    void Show() {
        // The window is made the active find window before it is shown. Showing is asynchronous
        // with the window system, so the helper waits up to 30 seconds for the window to reach the
        // screen.
        MakeActiveFindWindow(window_);
        window_->Show();
        ASSERT_TRUE(PumpEventsUntil([this] { return window_->IsShownOnScreen(); }, std::chrono::seconds(30)));
    }

    std::vector<std::unique_ptr<HttpTransaction>> owned_;
    std::map<uint32_t, HttpTransaction*> store_;
    std::unique_ptr<CGridStream> grid_;
    CFindGridContentDlg* window_ = nullptr;
};

// Whole word, heads only, searching for "host": each successful FindNext moves NextRow on by one,
// so two finds leave it at 2. Each way of hiding must keep that position and every option.
TEST_F(FindGridContentWindow, CancelEscAndTheCloseBoxHideItWithItsTextOptionsAndNextRow) {
    Show();
    window_->Edit()->ChangeValue("host");
    window_->Scope()->SetSelection(static_cast<int>(FindScope::HeadsOnly));
    window_->WholeWord()->SetValue(true);
    window_->FindNext();
    window_->FindNext();
    ASSERT_EQ(window_->NextRow(), 2);
    // Each pass shows the window, hides it the given way and waits until it is hidden. It then
    // shows it again and checks the text, scope, whole word, match case and NextRow.
    const auto hidesAndKeeps = [this](const char* how, const std::function<void()>& hide) {
        SCOPED_TRACE(how);
        ASSERT_NO_FATAL_FAILURE(Show());
        hide();
        EXPECT_TRUE(PumpEventsUntil([this] { return !window_->IsShown(); }, std::chrono::seconds(30)));
        ASSERT_NO_FATAL_FAILURE(Show());
        EXPECT_EQ(window_->Edit()->GetValue(), "host");
        EXPECT_EQ(window_->Request().scope, FindScope::HeadsOnly);
        EXPECT_TRUE(window_->WholeWord()->GetValue());
        EXPECT_FALSE(window_->MatchCase()->GetValue());
        EXPECT_EQ(window_->NextRow(), 2);
    };
    hidesAndKeeps("cancel", [this] {
        // The cancel click is a button event with wxID_CANCEL, dispatched through the close button
        // itself.
        wxCommandEvent click(wxEVT_BUTTON, wxID_CANCEL);
        click.SetEventObject(window_->CloseButton());
        window_->CloseButton()->HandleWindowEvent(click);
    });
    hidesAndKeeps("esc", [this] {
        // Escape arrives as a char hook on the edit control, the way a keypress reaches the window
        // before the control sees it.
        wxKeyEvent esc(wxEVT_CHAR_HOOK);
        esc.m_keyCode = WXK_ESCAPE;
        esc.SetEventObject(window_->Edit());
        window_->Edit()->HandleWindowEvent(esc);
    });
    hidesAndKeeps("close box", [this] { window_->Close(); });
    // Enter runs the search from where it stopped.
    wxCommandEvent enter(wxEVT_TEXT_ENTER, CFindGridContentDlg::kEditId);
    enter.SetEventObject(window_->Edit());
    window_->Edit()->HandleWindowEvent(enter);
    EXPECT_EQ(window_->NextRow(), 3);
}

// The scripted presenter, installed for the test's scope by ScopedModalOverride, records modal
// requests instead of showing them. This lets the test count the boxes.
TEST_F(FindGridContentWindow, ATextFoundNowhereShowsTheInformationBoxOnceAndClearsTheFocus) {
    ScriptedModalPresenter presenter;
    ScopedModalOverride modal(presenter);
    // "host2" matches only the second row. The find focuses it, and no box is requested.
    window_->Edit()->ChangeValue("host2");
    window_->FindNext();
    ReportModel& model = grid_->GetCore().Model();
    ASSERT_NE(model.GetFocusedRecord(), nullptr);
    EXPECT_TRUE(presenter.Requests().empty());
    window_->Edit()->ChangeValue("absent");
    window_->FindNext();  // from a later row: wraps, then fails
    // Exactly one box is expected after the failed wrap, and it carries the information icon and
    // the not-found resource text.
    ASSERT_EQ(presenter.Requests().size(), 1u);
    EXPECT_EQ(presenter.Requests()[0].kind, ModalKind::StandardBox);
    EXPECT_EQ(presenter.Requests()[0].iconKind, unsigned(MB_ICONINFORMATION));
    EXPECT_EQ(presenter.Requests()[0].text, LoadResourceText(IDS_TEXT_NOT_FOUND).utf8_string());
    // Checked separately so that the equality above cannot pass with both texts empty.
    EXPECT_FALSE(presenter.Requests()[0].text.empty());
    EXPECT_EQ(model.GetFocusedRecord(), nullptr);

    window_->SetGrid(nullptr);  // no grid: nothing at all
    window_->FindNext();
    // With no grid, FindNext neither searches nor asks for a box, so the count stays at 1.
    EXPECT_EQ(presenter.Requests().size(), 1u);
}

// The first half checks that deleting a hidden find window leaves another active one in place. The
// second half checks that deleting the active one clears the active find window to null.
TEST_F(FindGridContentWindow, DestroyingItClearsTheShownFindWindowOnlyWhenItIsThisOne) {
    auto* other = new wxDialog(frame_, wxID_ANY, "other");
    Show();
    ASSERT_EQ(ActiveFindWindow(), window_);
    MakeActiveFindWindow(other);  // showing another find window hides this one
    EXPECT_FALSE(window_->IsShown());
    delete window_;
    window_ = nullptr;
    EXPECT_EQ(ActiveFindWindow(), other);

    other->Show();
    ASSERT_TRUE(PumpEventsUntil([other] { return other->IsShownOnScreen(); }, std::chrono::seconds(30)));
    // The window gets an empty lookup and no grid, because only showing and deleting it are
    // exercised here.
    window_ = new CFindGridContentDlg(frame_, {});
    Show();
    EXPECT_FALSE(other->IsShown()) << "showing this one hid the other";
    delete window_;
    window_ = nullptr;
    EXPECT_EQ(ActiveFindWindow(), nullptr);
    other->Destroy();
}

// Each switch is followed by an explicit OnThemeChanged call. Switching Light to Dark to Light
// must change the background, the edit, the scope and the Find Next button, then restore the light
// colours exactly.
TEST_F(FindGridContentWindow, ASwitchOfThemeRecoloursTheWindowItsScopeAndButtons) {
    struct Colours {
        wxColour back;
        wxColour editBack;
        COLORREF scopeBack;
        COLORREF buttonBack;
        bool operator==(const Colours&) const = default;
    };
    const auto colours = [this] {
        return Colours{window_->GetBackgroundColour(), window_->Edit()->GetBackgroundColour(),
                       window_->Scope()->GetColors() ? window_->Scope()->GetColors()->back : 0,
                       window_->FindNextButton()->GetPalette().back};
    };
    SetTheme(ThemeId::Light);
    window_->OnThemeChanged();
    const Colours light = colours();
    SetTheme(ThemeId::Dark);
    window_->OnThemeChanged();
    const Colours dark = colours();
    // The dark background must be the themed dialog colour itself, not just any colour that
    // differs from light.
    EXPECT_EQ(dark.back, ToWxColour(ThemedDialogBackColor(ThemeId::Dark)));
    EXPECT_NE(dark.back, light.back);
    EXPECT_NE(dark.editBack, light.editBack);
    EXPECT_NE(dark.scopeBack, light.scopeBack);
    EXPECT_NE(dark.buttonBack, light.buttonBack);
    SetTheme(ThemeId::Light);
    window_->OnThemeChanged();
    // The defaulted == compares all four fields, so every colour must return to its light value.
    EXPECT_EQ(colours(), light);
}

}  // namespace

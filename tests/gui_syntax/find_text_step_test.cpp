// One step of the find window's search on a real text view: where a step
// starts, which hit it selects, and that a step without a hit changes nothing.
#include <gtest/gtest.h>
#include <wx/frame.h>

#include <string>

#include "gui_theme/theme_fixture.h"
#include "support/gui/gui_test.h"
#include "views/core/syntax_view_logic.h"
#include "views/find_text_dlg.h"
#include "views/find_text_search.h"
#include "views/scintilla_ctrl.h"
#include "views/syntax_edit_control.h"
#include "widgets/core/themed_palettes.h"
#include "widgets/themed_button.h"

using velmora::session::LexerKind;

namespace {

TEST(FindTextStep, SelectsTheNextHitInTheChosenDirectionWithoutWrapping) {
    // A parentless top-level frame, removed at the end through DestroyTopLevel.
    auto* frame = new wxFrame(nullptr, wxID_ANY, "find", wxDefaultPosition, wxSize(400, 300));
    CSyntaxEditControl* view = CSyntaxEditControl::Create(frame, 1002, true);
    ASSERT_NE(view, nullptr);
    frame->Show();
    // Pending events are run so the view is realised before its text and selection are set.
    testsupport::PumpPendingEvents();
    CScintillaCtrl& editor = *view->Editor();

    // From the cases: the first field is the direction (true searches down), the second matches
    // case and the third matches whole words only.
    const FindTextOptions down{true, false, false};
    const FindTextOptions up{false, false, false};
    struct Case {
        const char* name;
        std::string text;
        int selectionStart, selectionEnd;  // the caret stands at the end
        std::string search;
        FindTextOptions options;
        bool found;
        int hitStart, hitEnd;  // the selection afterwards
    };
    // Forward steps skip a hit at the caret: in "abab" with 0..2 selected the caret is 2, the hit
    // at 2..4 is passed over and, having no later hit, nothing is found; in "ab.ab" the hit at
    // 3..5 is found. Backward from 6..8 in "ab ab ab" the selected hit is skipped and 3..5 is
    // chosen. The last two cases use two-byte sequences, so positions count bytes: the hits lie at
    // 2..4 and 8..10.
    const Case cases[] = {
        {"a hit at the caret is skipped", "ab ab", 0, 0, "ab", down, true, 3, 5},
        {"a touching hit is skipped", "abab", 0, 2, "ab", down, false, 0, 2},
        {"a hit one character apart is found", "ab.ab", 0, 2, "ab", down, true, 3, 5},
        {"backward from a selection", "ab ab ab", 6, 8, "ab", up, true, 3, 5},
        {"backward at the start finds nothing", "ab ab", 0, 2, "ab", up, false, 0, 2},
        {"nothing found", "abc abc", 1, 1, "zz", down, false, 1, 1},
        {"any case", "x Ab ab", 0, 0, "ab", down, true, 2, 4},
        {"match case", "x Ab ab", 0, 0, "ab", {true, true, false}, true, 5, 7},
        {"part of a word", "xabc ab", 0, 0, "ab", down, true, 1, 3},
        {"whole word", "xabc ab", 0, 0, "ab", {true, false, true}, true, 5, 7},
        {"non-ASCII text, in bytes", "x \xC3\xA9 \xC3\xBC \xC3\xA9", 0, 0, "\xC3\xA9", down, true, 2, 4},
        {"non-ASCII text, the next hit", "x \xC3\xA9 \xC3\xBC \xC3\xA9", 2, 4, "\xC3\xA9", down, true, 8, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case replaces the whole text, so no earlier selection is carried over.
        view->SetText(c.text, LexerKind::None);
        editor.SetSelection(c.selectionStart, c.selectionEnd);
        // The cases are written for a caret at the selection end; stop if the editor puts it
        // elsewhere.
        ASSERT_EQ(editor.GetCurrentPos(), c.selectionEnd);
        EXPECT_EQ(FindTextStep(editor, c.search, c.options), c.found);
        // A case without a hit expects its starting selection back, so a failed step must leave
        // selection and caret untouched.
        EXPECT_EQ(editor.GetSelectionStart(), c.hitStart);
        EXPECT_EQ(editor.GetSelectionEnd(), c.hitEnd);
        EXPECT_EQ(editor.GetCurrentPos(), c.hitEnd) << "the caret ends at the hit's end";
    }
    testsupport::DestroyTopLevel(frame);
}

}  // namespace

namespace {

// Two views in a shown frame, each with a text.
class FindWindowTest : public testing::Test {
protected:
    void SetUp() override {
        // Two views side by side in a 600-wide frame, so a window centred over one can be told
        // apart from one centred over the other.
        frame_ = new wxFrame(nullptr, wxID_ANY, "find window", wxDefaultPosition, wxSize(600, 300));
        first_ = CSyntaxEditControl::Create(frame_, 1002, true);
        second_ = CSyntaxEditControl::Create(frame_, 1003, true);
        // A fatal failure here skips the test body, but TearDown still runs and removes the frame,
        // which is already set.
        ASSERT_TRUE(first_ && second_);
        first_->SetSize(0, 0, 300, 300);
        second_->SetSize(300, 0, 300, 300);
        first_->SetText("one two one two", LexerKind::None);
        second_->SetText("alpha beta", LexerKind::None);
        frame_->Show();
        testsupport::PumpPendingEvents();
    }
    void TearDown() override {
        if (frame_ != nullptr) testsupport::DestroyTopLevel(frame_);
    }
    static bool Shown(CSyntaxEditControl* view) {
        // Asked with false; a null result counts as not shown.
        CFindTextDlg* window = FindWindowOf(*view, false);
        return window != nullptr && window->IsShown();
    }

    wxFrame* frame_ = nullptr;
    CSyntaxEditControl* first_ = nullptr;
    CSyntaxEditControl* second_ = nullptr;
};

TEST_F(FindWindowTest, FindOpensTheViewsWindowWithTheSelectionAndHidesAnyOther) {
    // "two" is the selected text at 4..7 of "one two one two"; the window opened by Find takes it
    // into its edit.
    first_->Editor()->SetSelection(4, 7);
    first_->RunCommand(syntax_cmd::Find);
    ASSERT_TRUE(Shown(first_));
    EXPECT_EQ(ActiveFindWindow(), FindWindowOf(*first_, false));
    EXPECT_EQ(FindWindowOf(*first_, false)->Edit()->GetValue(), "two");

    second_->Editor()->SetSelection(0, 0);
    second_->RunCommand(syntax_cmd::Find);
    EXPECT_TRUE(Shown(second_));
    EXPECT_FALSE(Shown(first_)) << "one find window at a time";
    EXPECT_EQ(FindWindowOf(*second_, false)->Edit()->GetValue(), "") << "no selection empties the edit";

    // Shown again, the window takes the selection once more.
    first_->Editor()->SetSelection(0, 3);
    first_->RunCommand(syntax_cmd::Find);
    EXPECT_EQ(FindWindowOf(*first_, false)->Edit()->GetValue(), "one");
}

// A new find window opens centred over its own view with the focus in its
// search box; a moved window stays where it was put.
TEST_F(FindWindowTest, TheWindowOpensCentredOverItsViewWithTheFocusInTheSearchBox) {
    // The second view is opened first, so the first view's window is later placed over its own
    // left half, not the other view.
    for (CSyntaxEditControl* view : {second_, first_}) {
        view->RunCommand(syntax_cmd::Find);
        CFindTextDlg* window = FindWindowOf(*view, false);
        ASSERT_NE(window, nullptr);
        // Placement is read only once the window is on screen, when its screen rectangle is final.
        ASSERT_TRUE(testsupport::PumpEventsUntil([window] { return window->IsShownOnScreen(); }));
        const wxRect over = view->GetScreenRect();
        const wxRect placed = window->GetScreenRect();
        const wxPoint middle(over.x + over.width / 2, over.y + over.height / 2);
        // Two pixels of slack cover the integer halving of odd widths and heights.
        EXPECT_NEAR(placed.x + placed.width / 2, middle.x, 2) << view->GetId();
        EXPECT_NEAR(placed.y + placed.height / 2, middle.y, 2) << view->GetId();
        // Focus can arrive late from the toolkit, hence the longer wait.
        EXPECT_TRUE(testsupport::PumpEventsUntil([window] { return wxWindow::FindFocus() == window->Edit(); },
                                                 std::chrono::seconds(10)))
            << view->GetId();
    }
    CFindTextDlg* window = FindWindowOf(*first_, false);
    window->Dismiss();
    window->Move(5, 5);
    first_->RunCommand(syntax_cmd::Find);
    // The same window object is reused and only shown again, so the pointer taken before Dismiss
    // still applies and the position set by Move is kept.
    EXPECT_EQ(window->GetPosition(), wxPoint(5, 5));
}

TEST_F(FindWindowTest, FindNextSearchesWithTheWindowsTextOrOpensItEnterSearchesAndHidesEscHides) {
    first_->RunCommand(syntax_cmd::FindNext);
    CFindTextDlg* window = FindWindowOf(*first_, false);
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->IsShown()) << "no text yet: the window opens";

    window->Edit()->ChangeValue("two");
    // The event carries the edit's id and object and goes to the edit's handler, from where a
    // command event travels up to the dialog.
    wxCommandEvent enter(wxEVT_TEXT_ENTER, CFindTextDlg::kEditId);
    enter.SetEventObject(window->Edit());
    window->Edit()->GetEventHandler()->ProcessEvent(enter);
    EXPECT_FALSE(window->IsShown());
    // The caret starts at 0, so the step finds the first "two" at 4..7 and the window hides.
    EXPECT_EQ(first_->Editor()->GetSelectionStart(), 4);
    EXPECT_EQ(first_->Editor()->GetSelectionEnd(), 7);

    first_->RunCommand(syntax_cmd::FindNext);
    EXPECT_FALSE(window->IsShown()) << "with text it searches without showing";
    // The next step starts after 7 and finds the second "two" at 12..15.
    EXPECT_EQ(first_->Editor()->GetSelectionStart(), 12);

    first_->RunCommand(syntax_cmd::Find);
    ASSERT_TRUE(window->IsShown());
    // Escape reaches the window as a char-hook event, sent to the window's own handler.
    wxKeyEvent esc(wxEVT_CHAR_HOOK);
    esc.m_keyCode = WXK_ESCAPE;
    window->GetEventHandler()->ProcessEvent(esc);
    EXPECT_FALSE(window->IsShown());
}

TEST_F(FindWindowTest, ADestroyedViewClearsTheActiveWindowOnlyWhenItNamesItsOwn) {
    first_->RunCommand(syntax_cmd::Find);
    second_->RunCommand(syntax_cmd::Find);
    CFindTextDlg* secondWindow = FindWindowOf(*second_, false);
    ASSERT_EQ(ActiveFindWindow(), secondWindow);
    first_->Destroy();
    // Pending events are run so any deferred destruction and its clean-up have happened before the
    // active window is read.
    testsupport::PumpPendingEvents();
    // Destroying the first view leaves the active window alone, since that view's window was not
    // the active one.
    EXPECT_EQ(ActiveFindWindow(), secondWindow);
    second_->Destroy();
    testsupport::PumpPendingEvents();
    EXPECT_EQ(ActiveFindWindow(), nullptr);
}

}  // namespace

namespace {

// The fixture supplies panel_ and SetTheme.
class FindWindowThemeTest : public ThemeFixture {};

TEST_F(FindWindowThemeTest, AThemeSwitchRecoloursTheWindowItsFieldsAndButtons) {
    CSyntaxEditControl* view = CSyntaxEditControl::Create(panel_, 1002, true);
    ASSERT_NE(view, nullptr);
    view->SetText("one two", LexerKind::None);
    // Asked with true, the window is made even though nothing opened it.
    CFindTextDlg* window = FindWindowOf(*view, true);
    ASSERT_NE(window, nullptr);
    auto* findNext = dynamic_cast<CThemedButton*>(window->FindWindow(CFindTextDlg::kFindNextId));
    auto* close = dynamic_cast<CThemedButton*>(window->FindWindow(wxID_CANCEL));
    ASSERT_NE(findNext, nullptr);
    ASSERT_NE(close, nullptr);
    // The two push buttons take the button palette; the four option buttons
    // are the toolkit's check and radio buttons and take the window's colours.
    const wxWindow* options[] = {window->MatchCase(), window->WholeWord(), window->Up(), window->Down()};
    // Switching back to Dark shows the colours are set again on each change, not only the first.
    for (ThemeId theme : {ThemeId::Dark, ThemeId::Light, ThemeId::Dark}) {
        SCOPED_TRACE(static_cast<int>(theme));
        SetTheme(theme);
        // The window is told directly after the theme is stored; the test does not rely on any
        // broadcast reaching it.
        window->OnThemeChanged();
        EXPECT_EQ(window->BackColor(), ThemedDialogBackColor(theme));
        // The wx colour is turned into a COLORREF so it can be compared with the themed value.
        EXPECT_EQ(ToColorRef(window->GetBackgroundColour()), ThemedDialogBackColor(theme));
        for (const CThemedButton* button : {findNext, close}) {
            EXPECT_EQ(button->GetPalette().back, ThemedButtonPaletteFor(theme).back) << button->GetLabel();
            EXPECT_EQ(button->GetPalette().text, ThemedButtonPaletteFor(theme).text) << button->GetLabel();
        }
        for (const wxWindow* option : options) {
            EXPECT_EQ(ToColorRef(option->GetForegroundColour()), ThemedDialogTextColor(theme)) << option->GetLabel();
            EXPECT_EQ(ToColorRef(option->GetBackgroundColour()), ThemedDialogBackColor(theme)) << option->GetLabel();
        }
    }
}

}  // namespace

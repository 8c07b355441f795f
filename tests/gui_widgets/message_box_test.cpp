/*
 * Tests CMessageBoxDlg and the functions that show it: the icon for each kind, the button layout
 * with and without Cancel, the answer each way of closing gives, modal and modeless showing,
 * scripted answers and unattended mode. Modal runs are driven by ModalDriver, whose timers fire
 * inside the box's own loop, find the modal box and then click, press Escape or close it through
 * synthetic events; a watchdog ends the loop if it stalls. Each test gets a fresh parent frame
 * from SetUp with VELMORA_UNATTENDED unset, so boxes are shown as usual, and TearDown destroys
 * that frame.
 */
#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/button.h>
#include <wx/frame.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>
#include <wx/timer.h>
#include <wx/weakref.h>

#include <chrono>
#include <functional>

#include "widgets/core/string_resources.h"
#include "widgets/message_box.h"
#include "support/gui/gui_test.h"

using namespace velmora::ui;

namespace {

// Runs `action` inside the modal loop of the next modal CMessageBoxDlg. It
// looks for the box on a short timer, so it never keeps the queue of pending
// events busy while no box is up, and it gives up after `bound`: then it ends
// the box it acted on, or, when it never found one, whatever modal dialog is
// running, so a fault fails the test in seconds instead of hanging it. Its
// timers stop when it goes out of scope; nothing of it outlives the test.
class ModalDriver {
public:
    // Polling starts at once every kPollMs, and the watchdog fires a single time after bound.
    explicit ModalDriver(std::function<void(CMessageBoxDlg&)> action,
                         std::chrono::milliseconds bound = std::chrono::seconds(20))
        : action_(std::move(action)) {
        poll_.Bind(wxEVT_TIMER, [this](wxTimerEvent&) { Poll(); });
        poll_.Start(kPollMs);
        watchdog_.Bind(wxEVT_TIMER, [this](wxTimerEvent&) { GiveUp(); });
        watchdog_.StartOnce(static_cast<int>(bound.count()));
    }
    // Stopping both timers here means a driver that has left scope never acts on a later box.
    ~ModalDriver() {
        poll_.Stop();
        watchdog_.Stop();
    }
    ModalDriver(const ModalDriver&) = delete;
    ModalDriver& operator=(const ModalDriver&) = delete;

    bool Acted() const { return acted_; }
    bool TimedOut() const { return timedOut_; }

    // Returns the first modal CMessageBoxDlg among the top-level windows, or nullptr when there is
    // none.
    static CMessageBoxDlg* FindModalBox() {
        for (wxWindow* w : wxTopLevelWindows) {
            auto* box = dynamic_cast<CMessageBoxDlg*>(w);
            if (box && box->IsModal()) return box;
        }
        return nullptr;
    }

private:
    static constexpr int kPollMs = 5;

    // Polling stops before the action runs, so the action runs at most once even while the box
    // stays modal.
    void Poll() {
        CMessageBoxDlg* box = FindModalBox();
        if (!box) return;
        poll_.Stop();
        acted_ = true;
        box_ = box;
        action_(*box);
    }

    // After acting it ends only its own box, and only while that box is still modal; if it never
    // acted, it ends the last modal dialog in the top-level list. timedOut_ is set when it ends a
    // dialog, or when it found nothing at all; a box already answered leaves it false.
    void GiveUp() {
        poll_.Stop();
        wxDialog* running = nullptr;
        if (acted_) {
            running = box_.get();
        } else {
            for (wxWindow* w : wxTopLevelWindows) {
                auto* dialog = dynamic_cast<wxDialog*>(w);
                if (dialog && dialog->IsModal()) running = dialog;
            }
        }
        if (running && running->IsModal()) {
            timedOut_ = true;
            running->EndModal(wxID_ABORT);
        } else if (!acted_) {
            timedOut_ = true;
        }
    }

    std::function<void(CMessageBoxDlg&)> action_;
    wxTimer poll_;
    wxTimer watchdog_;
    // A weak reference, so GiveUp finds null instead of a dangling box when the box was destroyed
    // before the watchdog fired.
    wxWeakRef<CMessageBoxDlg> box_;
    bool acted_ = false;
    bool timedOut_ = false;
};

// Sends wxEVT_BUTTON straight to the button's handlers, with no pointer involved.
void Click(wxButton* button) {
    wxCommandEvent event(wxEVT_BUTTON, button->GetId());
    event.SetEventObject(button);
    button->HandleWindowEvent(event);
}

// Delivers Escape as a char-hook event to the dialog itself, where the key is seen before any
// child handles it.
void PressEscape(wxDialog& box) {
    wxKeyEvent event(wxEVT_CHAR_HOOK);
    event.m_keyCode = WXK_ESCAPE;
    event.SetEventObject(&box);
    box.HandleWindowEvent(event);
}

enum class Answer { Ok, Cancel, Escape, CloseBox };

// Close sends the dialog its close event, the same as the title bar's close box.
void Give(CMessageBoxDlg& box, Answer answer) {
    switch (answer) {
    case Answer::Ok: Click(box.GetOkButton()); break;
    case Answer::Cancel: Click(box.GetCancelButton()); break;
    case Answer::Escape: PressEscape(box); break;
    case Answer::CloseBox: box.Close(); break;
    }
}

class MessageBoxTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Unattended mode is switched off here so that boxes are really shown.
        unsetenv("VELMORA_UNATTENDED");
        frame_ = new wxFrame(nullptr, wxID_ANY, "message box test", wxDefaultPosition, wxSize(400, 300));
        frame_->Show();
    }
    void TearDown() override { testsupport::DestroyTopLevel(frame_); }
    wxFrame* frame_ = nullptr;
};

// Kinds that are none of the four, here 0, 17 and all bits set, fall back to the information icon.
TEST_F(MessageBoxTest, EachKindShowsItsIcon) {
    const struct {
        unsigned kind;
        wxArtID art;
    } cases[] = {
        {MB_ICONERROR, wxART_ERROR},         {MB_ICONQUESTION, wxART_QUESTION},
        {MB_ICONWARNING, wxART_WARNING},     {MB_ICONINFORMATION, wxART_INFORMATION},
        {0, wxART_INFORMATION},              {17, wxART_INFORMATION},
        {0xFFFFFFFF, wxART_INFORMATION},
    };
    for (const auto& c : cases) {
        CMessageBoxDlg box("text", false, c.kind, frame_);
        EXPECT_EQ(box.GetIconArtId(), c.art) << c.kind;
        auto* icon = dynamic_cast<wxStaticBitmap*>(box.FindWindow(CMessageBoxDlg::kIconId));
        ASSERT_NE(icon, nullptr);
        EXPECT_TRUE(icon->GetBitmap().IsOk()) << c.kind;
        auto* text = dynamic_cast<wxStaticText*>(box.FindWindow(CMessageBoxDlg::kTextId));
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(text->GetLabel(), "text");
    }
}

TEST_F(MessageBoxTest, WithoutCancelTheSingleButtonTakesCancelsPlace) {
    const wxString text = "A message long enough to set the width of both boxes alike.";
    CMessageBoxDlg two(text, true, MB_ICONQUESTION, frame_);
    CMessageBoxDlg one(text, false, MB_ICONQUESTION, frame_);
    // The equal client sizes make the button rectangles below comparable.
    ASSERT_EQ(two.GetClientSize(), one.GetClientSize());
    EXPECT_TRUE(two.GetOkButton()->IsShown());
    EXPECT_TRUE(two.GetCancelButton()->IsShown());
    EXPECT_TRUE(one.GetOkButton()->IsShown());
    EXPECT_FALSE(one.GetCancelButton()->IsShown());
    // The lone OK button sits exactly where Cancel sits in the two-button box.
    EXPECT_EQ(one.GetOkButton()->GetRect(), two.GetCancelButton()->GetRect());
    EXPECT_LT(two.GetOkButton()->GetRect().GetRight(), two.GetCancelButton()->GetRect().GetLeft());
}

// Escape and closing give IDCANCEL even when no Cancel button is shown; clicking Cancel is tested
// only where it is shown.
TEST_F(MessageBoxTest, ModalAnswersInBothForms) {
    const struct {
        bool withCancel;
        Answer answer;
        int expected;
    } cases[] = {
        {true, Answer::Ok, IDOK},           {true, Answer::Cancel, IDCANCEL},
        {true, Answer::Escape, IDCANCEL},   {true, Answer::CloseBox, IDCANCEL},
        {false, Answer::Ok, IDOK},          {false, Answer::Escape, IDCANCEL},
        {false, Answer::CloseBox, IDCANCEL},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "withCancel " << c.withCancel << " answer " << int(c.answer));
        CMessageBoxDlg box("Question?", c.withCancel, MB_ICONQUESTION, frame_);
        ModalDriver driver([&](CMessageBoxDlg& shown) { Give(shown, c.answer); });
        EXPECT_EQ(box.RunModal(), c.expected);
        EXPECT_TRUE(driver.Acted());
        EXPECT_FALSE(driver.TimedOut());
        // RunModal returns only after the box has been hidden.
        EXPECT_FALSE(box.IsShown());
    }
}

TEST_F(MessageBoxTest, ShowMessageBoxRunsTheProgramsBoxModally) {
    wxString shownText;
    bool shownCancel = true;
    {
        // Each driver lives in its own block, so its timers stop before the next box is run.
        ModalDriver driver([&](CMessageBoxDlg& box) {
            shownText = box.GetText();
            shownCancel = box.GetCancelButton()->IsShown();
            Click(box.GetOkButton());
        });
        // Non-ASCII UTF-8 text must reach the box unchanged.
        EXPECT_EQ(ShowMessageBox(wxString::FromUTF8("Saved \xC3\xA4"), frame_, false, MB_ICONINFORMATION), IDOK);
        EXPECT_TRUE(driver.Acted());
        EXPECT_FALSE(driver.TimedOut());
    }
    EXPECT_EQ(shownText, wxString::FromUTF8("Saved \xC3\xA4"));
    EXPECT_FALSE(shownCancel);

    {
        ModalDriver byId([&](CMessageBoxDlg& box) {
            shownText = box.GetText();
            PressEscape(box);
        });
        // The id form shows the resource text and returns IDCANCEL on Escape.
        EXPECT_EQ(ShowMessageBoxById(IDS_DISCARD_SESSIONS_QUESTION, true, MB_ICONQUESTION, frame_), IDCANCEL);
        EXPECT_TRUE(byId.Acted());
        EXPECT_FALSE(byId.TimedOut());
    }
    EXPECT_EQ(shownText, LoadResourceText(IDS_DISCARD_SESSIONS_QUESTION));
    // The resource text is non-empty, so the comparison above is meaningful.
    EXPECT_FALSE(shownText.empty());
}

// A driver whose action leaves the box open ends it when it gives up, and one
// that never sees a box leaves nothing behind that acts later.
TEST_F(MessageBoxTest, ADriverThatGivesUpEndsTheBoxItStarted) {
    {
        CMessageBoxDlg box("Question?", true, MB_ICONQUESTION, frame_);
        // The action leaves the box open, so after 300 ms the watchdog must end it with
        // wxID_ABORT.
        ModalDriver idle([](CMessageBoxDlg&) {}, std::chrono::milliseconds(300));
        const auto start = std::chrono::steady_clock::now();
        box.RunModal();
        // Fifteen seconds is far above the 300 ms bound and catches a loop the watchdog failed to
        // end.
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(15));
        EXPECT_TRUE(idle.Acted());
        EXPECT_TRUE(idle.TimedOut());
        EXPECT_FALSE(box.IsModal());
    }
    int calls = 0;
    {
        // Destroyed at once, before any box exists; its action must never run, even for a box
        // shown later.
        ModalDriver unused([&](CMessageBoxDlg&) { ++calls; });
    }
    CMessageBoxDlg later("Later", false, MB_ICONINFORMATION, frame_);
    ModalDriver driver([](CMessageBoxDlg& box) { Click(box.GetOkButton()); });
    EXPECT_EQ(later.RunModal(), IDOK);
    EXPECT_FALSE(driver.TimedOut());
    // The later box was answered by the second driver alone.
    EXPECT_EQ(calls, 0);
}

TEST_F(MessageBoxTest, ScriptedAnswersReachShowMessageBox) {
    // Queued answers are handed out in order: the first call gets IDCANCEL, the second IDOK.
    ScriptedModalPresenter script;
    script.Answer(IDCANCEL);
    script.Answer(IDOK);
    ScopedModalOverride scope(script);
    EXPECT_EQ(ShowMessageBox("first", frame_, true, MB_ICONWARNING), IDCANCEL);
    EXPECT_EQ(ShowStandardMessageBox("second", MB_ICONERROR, frame_), IDOK);
    // Each call is recorded as a request, the program's box and the standard box with their own
    // kinds.
    ASSERT_EQ(script.Requests().size(), 2u);
    const ModalRequest& first = script.Requests()[0];
    EXPECT_EQ(first.kind, ModalKind::ProgramBox);
    EXPECT_EQ(first.text, "first");
    EXPECT_EQ(first.iconKind, MB_ICONWARNING);
    EXPECT_TRUE(first.withCancel);
    EXPECT_EQ(first.parent, frame_);
    EXPECT_EQ(script.Requests()[1].kind, ModalKind::StandardBox);
    // Both queued answers were used.
    EXPECT_EQ(script.Unanswered(), 0u);
}

TEST_F(MessageBoxTest, ModelessBoxReturnsAtOnceAndCanBeShownAgain) {
    auto* box = new CMessageBoxDlg("Memory is low.", false, MB_ICONWARNING, frame_);
    // Returns at once, with the box shown but not modal.
    box->ShowModeless();
    EXPECT_TRUE(box->IsShown());
    EXPECT_FALSE(box->IsModal());
    // OK hides the box and sets the result to IDOK.
    Click(box->GetOkButton());
    EXPECT_FALSE(box->IsShown());
    EXPECT_EQ(box->GetResult(), IDOK);

    box->ShowModeless();
    EXPECT_TRUE(box->IsShown());
    // Escape and closing both hide the box with IDCANCEL, and the box can be shown again after
    // each.
    PressEscape(*box);
    EXPECT_FALSE(box->IsShown());
    EXPECT_EQ(box->GetResult(), IDCANCEL);

    box->ShowModeless();
    box->Close();
    EXPECT_FALSE(box->IsShown());
    EXPECT_EQ(box->GetResult(), IDCANCEL);
    box->ShowModeless();
    EXPECT_TRUE(box->IsShown());
    testsupport::DestroyTopLevel(box);
}

TEST_F(MessageBoxTest, ModelessBoxInUnattendedModeIsNotShown) {
    auto* box = new CMessageBoxDlg("Memory is low.", false, MB_ICONWARNING, frame_);
    // The variable is set only around the call and unset right after, so no later test sees it.
    setenv("VELMORA_UNATTENDED", "1", 1);
    testing::internal::CaptureStderr();
    box->ShowModeless();
    const std::string line = testing::internal::GetCapturedStderr();
    unsetenv("VELMORA_UNATTENDED");
    EXPECT_FALSE(box->IsShown());
    // In unattended mode the box writes one line naming its kind and text to stderr instead of
    // showing itself.
    EXPECT_EQ(line, "box warning: Memory is low.\n");
    testsupport::DestroyTopLevel(box);
}

}  // namespace

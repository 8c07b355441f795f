// The online services' dialogs, shown modally through their presenter and
// driven once their loop runs.
#include "shell/online_dialogs.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/button.h>
#include <wx/frame.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/timer.h>

#include <chrono>
#include <functional>

#include "platform/profile.h"
#include "shell/core/online_services.h"
#include "shell/core/shared_logs.h"
#include "support/gui/gui_test.h"
#include "support/scoped_variable.h"
#include "support/test_env.h"
#include "widgets/core/theme.h"
#include "widgets/core/themed_palettes.h"
#include "widgets/themed_button.h"
#include "widgets/wx_color.h"

using namespace velmora::ui;

namespace {

// Fixture that opens the user profile and installs its theme cache for the dialogs; TearDown
// removes the cache again before cache_ is destroyed.
class OnlineDialogsTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(profile_.Open(velmora::platform::Profile::UserProfilePath()));
        SetCurrentThemeCache(&cache_);
    }
    void TearDown() override { SetCurrentThemeCache(nullptr); }

    // Presents `request` and runs `action` on its dialog (of class Dlg) once
    // the dialog is on screen; a watchdog ends a dialog still open after a
    // while with -1.
    template <class Dlg>
    ModalAnswer Present(ModalRequest request, const std::function<void(Dlg&)>& action) {
        // Every request in this fixture is forced to the dialog kind.
        request.kind = ModalKind::Dialog;
        bool acted = false;
        wxTimer watchdog;
        // After 20 seconds a dialog still modal is ended with -1, so a test that never reaches its
        // action does not hang.
        watchdog.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
            if (Dlg* dialog = Find<Dlg>(); dialog != nullptr && dialog->IsModal()) dialog->EndModal(-1);
        });
        watchdog.StartOnce(20000);
        // Queued to run once the modal loop inside Present handles events, since Present does not
        // return until the dialog ends.
        wxTheApp->CallAfter([&] {
            // Waits up to 15 seconds for the dialog to be on screen, under the watchdog's 20, so
            // the watchdog ends it only after this gives up.
            if (!testsupport::PumpEventsUntil([] { return Find<Dlg>() != nullptr && Find<Dlg>()->IsShownOnScreen(); },
                                              std::chrono::seconds(15)))
                return;  // the watchdog ends it
            acted = true;
            action(*Find<Dlg>());
        });
        // Blocks here until the action or the watchdog ends the dialog.
        const ModalAnswer answer = OnlineDialogs().Present(request);
        EXPECT_TRUE(acted) << "the dialog did not show";
        return answer;
    }
    template <class Dlg>
    static Dlg* Find() {
        for (wxWindow* window : wxTopLevelWindows)
            if (auto* dialog = dynamic_cast<Dlg*>(window); dialog != nullptr && dialog->IsModal()) return dialog;
        return nullptr;
    }
    static void Click(wxWindow* button) {
        // A synthetic click with the button's id, run through the button's handler, so bound
        // handlers fire without a real press.
        wxCommandEvent click(wxEVT_BUTTON, button->GetId());
        click.SetEventObject(button);
        button->GetEventHandler()->ProcessEvent(click);
    }
    static ModalRequest Named(const char* name, std::vector<std::string> texts = {}) {
        ModalRequest request;
        request.kind = ModalKind::Dialog;
        request.text = name;
        request.texts = std::move(texts);
        return request;
    }

    testsupport::TestEnvironment env_;
    velmora::platform::Profile profile_;
    // Built from profile_, which is declared before it and so is opened first.
    ThemeCache cache_{profile_};
};

TEST_F(OnlineDialogsTest, MissedFeaturesEnablesOkFromTheTenthCharacter) {
    CMissedFeatures dialog(nullptr);
    ASSERT_NE(dialog.OkButton(), nullptr);
    // OK starts disabled before anything is typed.
    EXPECT_FALSE(dialog.OkButton()->IsEnabled());
    const struct Step {
        wxString text;
        bool enabled;
    } steps[] = {
        {"123456789", false},
        {"1234567890", true},
        {"123456789", false},
        // Nine and ten characters of two bytes each.
        {wxString::FromUTF8("\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9"), false},
        {wxString::FromUTF8("\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9\xC3\xA9"), true},
        {"", false},
    };
    // SetValue raises the change notice, so the button state is worked out again at each step.
    for (const Step& step : steps) {
        dialog.Description()->SetValue(step.text);  // raises the change notice
        EXPECT_EQ(dialog.OkButton()->IsEnabled(), step.enabled) << step.text.utf8_string();
    }
    // Counts characters, not bytes: nine bytes making three characters stay below the ten needed.
    EXPECT_FALSE(FeedbackDescriptionEnablesOk("\xE2\x82\xAC\xE2\x82\xAC\xE2\x82\xAC"));  // 9 bytes, 3 characters
}

TEST_F(OnlineDialogsTest, MissedFeaturesGivesBothTexts) {
    const ModalAnswer answer = Present<CMissedFeatures>(Named(kMissedFeaturesDialog), [](CMissedFeatures& dialog) {
        dialog.Description()->SetValue(wxString::FromUTF8("A timeline of the sessions, caf\xC3\xA9"));
        dialog.Email()->SetValue("me@example.com");
        Click(dialog.OkButton());
    });
    EXPECT_EQ(answer.result, IDOK);
    // The answer gives the description first and the email second, both as UTF-8.
    EXPECT_EQ(answer.texts, (std::vector<std::string>{"A timeline of the sessions, caf\xC3\xA9", "me@example.com"}));
}

TEST_F(OnlineDialogsTest, ShareLogsDoneCopiesExactlyTheIdAndEndsWithOk) {
    const ModalAnswer answer =
        Present<CShareLogsDone>(Named(kShareLogsDoneDialog, {"share-77.x"}), [](CShareLogsDone& dialog) {
            EXPECT_EQ(dialog.IdEdit()->GetValue(), "share-77.x");
            // The id edit carries the fixed id kShareIdEditId.
            EXPECT_EQ(dialog.IdEdit()->GetId(), kShareIdEditId);
            // Copy puts exactly the shown id on the clipboard and ends the dialog with IDOK.
            Click(dialog.CopyButton());
        });
    EXPECT_EQ(answer.result, IDOK);
    EXPECT_EQ(testsupport::ClipboardText(), std::optional<wxString>("share-77.x"));
}

TEST_F(OnlineDialogsTest, ShareLogsImportReturnsTheTypedId) {
    const ModalAnswer answer =
        Present<CShareLogsImport>(Named(kShareLogsImportDialog, {""}), [](CShareLogsImport& dialog) {
            EXPECT_EQ(dialog.IdEdit()->GetValue(), "");
            dialog.IdEdit()->SetValue(" abc-123 ");
            Click(dialog.FindWindow(wxID_OK));
        });
    EXPECT_EQ(answer.result, IDOK);
    // The typed id comes back with its spaces as typed.
    EXPECT_EQ(answer.texts, std::vector<std::string>{" abc-123 "});

    const ModalAnswer cancelled =
        Present<CShareLogsImport>(Named(kShareLogsImportDialog), [](CShareLogsImport& dialog) {
            dialog.IdEdit()->SetValue("x");
            Click(dialog.FindWindow(wxID_CANCEL));
        });
    EXPECT_EQ(cancelled.result, IDCANCEL);
}

TEST_F(OnlineDialogsTest, ShareLogsShowsTheConsentText) {
    // Consent text for 3 sessions and 2048, passed to the dialog as its one text.
    const std::string text = ShareLogsConsentText(3, 2048);
    const ModalAnswer answer = Present<CShareLogs>(Named(kShareLogsDialog, {text}), [&](CShareLogs& dialog) {
        wxString shown = dialog.Message()->GetLabel();
        // Line breaks in the label are turned into spaces, so a phrase split across two lines is
        // still found.
        shown.Replace("\n", " ");
        EXPECT_NE(shown.Find("3 sessions"), wxNOT_FOUND) << shown.utf8_string();
        EXPECT_NE(shown.Find("cookies"), wxNOT_FOUND);
        Click(dialog.FindWindow(wxID_OK));
    });
    EXPECT_EQ(answer.result, IDOK);
}

TEST_F(OnlineDialogsTest, ChatDialogResultsAndColoursInBothThemes) {
    for (const ThemeId theme : {ThemeId::Light, ThemeId::Dark}) {
        SCOPED_TRACE(int(theme));
        // Stores the theme in the cache before each dialog, so each dialog opens with that theme's
        // colours.
        ASSERT_TRUE(cache_.StoreTheme(theme));
        const struct Case {
            const char* name;
            std::function<void(CChatDlg&)> act;
            int result;
        } cases[] = {
            {"accept", [](CChatDlg& d) { Click(d.AcceptButton()); }, kChatAcceptId},
            {"decline", [](CChatDlg& d) { Click(d.DeclineButton()); }, kChatDeclineId},
            {"close box", [](CChatDlg& d) { d.Close(); }, IDCANCEL},
            {"Escape",
             [](CChatDlg& d) {
                 wxKeyEvent key(wxEVT_CHAR_HOOK);
                 key.m_keyCode = WXK_ESCAPE;
                 key.SetEventObject(&d);
                 d.GetEventHandler()->ProcessEvent(key);
             },
             IDCANCEL},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            const ModalAnswer answer = Present<CChatDlg>(Named(kChatDialog), [&](CChatDlg& dialog) {
                EXPECT_EQ(dialog.BackColor(), ThemedDialogBackColor(theme));
                EXPECT_EQ(dialog.GetBackgroundColour(), ToWxColour(ThemedDialogBackColor(theme)));
                EXPECT_EQ(dialog.Message()->GetForegroundColour(), ToWxColour(ThemedDialogTextColor(theme)));
                EXPECT_EQ(dialog.AcceptButton()->GetPalette().back, ThemedButtonPaletteFor(theme).back);
                EXPECT_EQ(dialog.DeclineButton()->GetPalette().text, ThemedButtonPaletteFor(theme).text);
                // Accept and decline end with their own ids; the close box and Escape both end
                // with IDCANCEL.
                c.act(dialog);
            });
            EXPECT_EQ(answer.result, c.result);
        }
    }
}

TEST_F(OnlineDialogsTest, UnattendedEachWritesItsLineAndTakesCancel) {
    // With unattended mode set, no dialog is put on screen.
    testsupport::ScopedVariable unattended("VELMORA_UNATTENDED", "1");
    for (const char* name :
         {kChatDialog, kMissedFeaturesDialog, kShareLogsDialog, kShareLogsDoneDialog, kShareLogsImportDialog}) {
        testing::internal::CaptureStderr();
        // RunModal writes one "box dialog: " line with the name to stderr and returns IDCANCEL,
        // leaving no top-level window behind.
        const ModalAnswer answer = RunModal(Named(name, {"text"}), OnlineDialogs());
        const std::string written = testing::internal::GetCapturedStderr();
        EXPECT_EQ(written, std::string("box dialog: ") + name + "\n");
        EXPECT_EQ(answer.result, IDCANCEL) << name;
        EXPECT_TRUE(wxTopLevelWindows.empty()) << name;
    }
}

}  // namespace

// The data converter pane made without the shell: the clipboard lands in the
// input once, every menu item runs its operation through the popup-menu seam,
// and both themes reach the buttons and views.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <wx/clipbrd.h>
#include <wx/frame.h>

#include <chrono>
#include <memory>
#include <string>
#include <tuple>

#include "gui_theme/theme_fixture.h"
#include "panes/core/pane_ids.h"
#include "panes/tool_pane_host.h"
#include "platform/regular_file.h"
#include "support/blocking_paths.h"
#include "support/gui/gui_test.h"
#include "support/recording_pane_application.h"
#include "tools/tool_pane_dialogs.h"
#include "views/syntax_edit_control.h"
#include "widgets/core/modal_seam.h"
#include "widgets/core/popup_menu_seam.h"
#include "widgets/core/themed_palettes.h"
#include "widgets/themed_button.h"

namespace {

// Opens the clipboard through wxClipboardLocker, which closes it again when the function returns.
// A failed open short-circuits before SetData, so the caller's ASSERT sees false instead of a
// silent no-op. The clipboard takes ownership of the heap-allocated wxTextDataObject, and FromUTF8
// keeps the escaped bytes the tests pass intact.
bool PutOnClipboard(const std::string& text) {
    wxClipboardLocker lock;
    return !!lock && wxTheClipboard->SetData(new wxTextDataObject(wxString::FromUTF8(text)));
}

class DataConverterPane : public ThemeFixture {
protected:
    // The base SetUp runs first because the recording application is built over the fixture's
    // profile_.
    void SetUp() override {
        ThemeFixture::SetUp();
        application_ = std::make_unique<testsupport::RecordingPaneApplication>(profile_);
    }
    void TearDown() override {
        // host_ is null only when the test never called ShowPane. Pumping afterwards lets the
        // deferred destruction run before the theme fixture tears down the frame.
        if (host_ != nullptr) host_->Destroy();
        testsupport::PumpPendingEvents();
        ThemeFixture::TearDown();
    }

    // Makes the pane's host; the dialog's window is made once it is shown.
    CURLConvertDlg* ShowPane() {
        // host_ is assigned before CreatePane so that TearDown destroys it even when creation or
        // showing fails and ShowPane returns null.
        host_ = new CPaneToolsBase<CURLConvertDlg>(frame_, application_.get());
        if (!host_->CreatePane(frame_, "Converter", ToInt(PaneId::Converter))) return nullptr;
        host_->SetSize(frame_->GetClientSize());
        // Both conditions are needed: Dialog() has no window until the host is shown, and the test
        // reads its views straight away.
        if (!testsupport::PumpEventsUntil([&] { return host_->HasDialogWindow() && host_->IsShownOnScreen(); })) {
            return nullptr;
        }
        return host_->Dialog();
    }

    std::unique_ptr<testsupport::RecordingPaneApplication> application_;
    CPaneToolsBase<CURLConvertDlg>* host_ = nullptr;
};

// Clicks an arrow of the split buttons as the user does.
void Click(CThemedButton* button) {
    // Processing the event synchronously through the button's own handler runs the bound click
    // code before Click returns, so the output can be checked on the next line.
    wxCommandEvent click(wxEVT_BUTTON, button->GetId());
    click.SetEventObject(button);
    button->GetEventHandler()->ProcessEvent(click);
}

TEST_F(DataConverterPane, TheClipboardIsPastedIntoTheInputWhenThePaneIsFirstMadeAndNotLater) {
    // The clipboard is filled before ShowPane because the paste happens only while the pane is
    // first made.
    ASSERT_TRUE(PutOnClipboard("copied \xc3\xa9 text"));
    CURLConvertDlg* dialog = ShowPane();
    ASSERT_NE(dialog, nullptr);
    ASSERT_NE(dialog->InputView(), nullptr);
    EXPECT_EQ(dialog->InputView()->GetText(), "copied \xc3\xa9 text");
    EXPECT_EQ(dialog->OutputView()->GetText(), "");
    // The output starts empty and read-only; operations write into it, never the user.
    EXPECT_TRUE(dialog->OutputView()->IsReadOnlyView());

    // Shown again after being hidden: the window stays, nothing is pasted.
    ASSERT_TRUE(PutOnClipboard("later"));
    // The hide is pumped through before Show so the host really goes off screen and comes back.
    host_->Hide();
    testsupport::PumpPendingEvents();
    host_->Show();
    ASSERT_TRUE(testsupport::PumpEventsUntil([&] { return host_->IsShownOnScreen(); }));
    // The same dialog pointer shows the window was not rebuilt, and the unchanged input shows
    // "later" was not pasted.
    EXPECT_EQ(host_->Dialog(), dialog);
    EXPECT_EQ(dialog->InputView()->GetText(), "copied \xc3\xa9 text");
}

TEST_F(DataConverterPane, EachMenuItemChosenThroughTheSeamRunsItsOperation) {
    // An empty clipboard keeps the test independent of whatever the clipboard held before.
    ASSERT_TRUE(PutOnClipboard(""));
    CURLConvertDlg* dialog = ShowPane();
    ASSERT_NE(dialog, nullptr);
    CSyntaxEditControl* input = dialog->InputView();
    CSyntaxEditControl* output = dialog->OutputView();

    // encodeMenu picks the Encode or the Decode pair of buttons. A non-zero command is what the
    // scripted menu returns when that pair's arrow is clicked.
    struct Case {
        bool encodeMenu;
        int command;  // 0: the button's main part
        std::string input;
        std::string output;
    };
    // Failures show their message in the output. "YW Jj" decodes despite the space, "4a4B" mixes
    // cases, and the three-digit "ABC" cannot be hex-decoded.
    const Case cases[] = {
        {true, 0, "a b&c", "a%20b%26c"},
        {false, 0, "%41%42", "AB"},
        {false, 0, "%zz", "Cannot decode provided string."},
        {true, CURLConvertDlg::kEncodeBase64Command, "abc", "YWJj"},
        {true, CURLConvertDlg::kEncodeHexCommand, "abc", "616263"},
        {false, CURLConvertDlg::kDecodeBase64Command, "YW Jj", "abc"},
        {false, CURLConvertDlg::kDecodeHexCommand, "4a4B", "JK"},
        {false, CURLConvertDlg::kDecodeHexCommand, "ABC", "Cannot decode provided string."},
    };
    // The scripted presenter is installed for the rest of the test: Choose queues the answer for
    // the next popup, and Requests records each popup shown.
    ScriptedPopupMenuPresenter menus;
    ScopedPopupMenuOverride scriptedMenus(menus);
    // Counted only for arrow clicks, so the size check also catches a popup raised by a
    // main-button click.
    size_t menusShown = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.command << " on " << c.input);
        input->SetText(c.input, velmora::session::LexerKind::None);
        if (c.command == 0) {
            Click(c.encodeMenu ? dialog->EncodeButton() : dialog->DecodeButton());
        } else {
            menus.Choose(c.command);
            Click(c.encodeMenu ? dialog->EncodeArrow() : dialog->DecodeArrow());
            ASSERT_EQ(menus.Requests().size(), ++menusShown);
            const PopupMenuRequest& shown = menus.Requests().back();
            EXPECT_EQ(shown.items, c.encodeMenu ? CURLConvertDlg::EncodeMenu() : CURLConvertDlg::DecodeMenu());
            // At the main button's bottom-left corner.
            const wxRect button = (c.encodeMenu ? dialog->EncodeButton() : dialog->DecodeButton())->GetRect();
            // wxRect::GetBottom is y + height - 1, so bottom + 1 is the first row below the
            // button. With y 10 and height 24 the menu opens at 34.
            EXPECT_EQ(shown.x, button.GetLeft());
            EXPECT_EQ(shown.y, button.GetBottom() + 1);
        }
        EXPECT_EQ(output->GetText(), c.output);
        // Every operation leaves the input as typed and writes only to the output.
        EXPECT_EQ(input->GetText(), c.input);
    }

    // A dismissed menu changes nothing.
    menus.Dismiss();
    // After Dismiss the popup returns no choice. The output still holds the previous case's
    // failure message, so no operation ran.
    Click(dialog->DecodeArrow());
    EXPECT_EQ(output->GetText(), "Cannot decode provided string.");

    // The file items go through the modal seam: a cancelled dialog shows the file
    // message.
    ScriptedModalPresenter modal;
    // Answer queues the return code and path for the next file dialog. The path is given only on
    // IDOK; cancelled dialogs get an empty string.
    ScopedModalOverride scriptedModal(modal);
    const std::string path = env_.Path("decoded.bin");
    for (const auto& [encodeMenu, command, answer, message] :
         {std::tuple{true, CURLConvertDlg::kEncodeBase64FileCommand, IDCANCEL, "Cannot encode provided file."},
          std::tuple{true, CURLConvertDlg::kEncodeHexFileCommand, IDCANCEL, "Cannot encode provided file."},
          std::tuple{false, CURLConvertDlg::kDecodeBase64FileCommand, IDCANCEL, "Cannot decode provided file."},
          std::tuple{false, CURLConvertDlg::kDecodeHexFileCommand, IDOK, ""}}) {
        SCOPED_TRACE(command);
        // The input is reset for each item, so the hex-decode-file item writes the bytes of "4142"
        // to path.
        input->SetText("4142", velmora::session::LexerKind::None);
        modal.Answer(answer, answer == IDOK ? path : std::string());
        menus.Choose(command);
        Click(encodeMenu ? dialog->EncodeArrow() : dialog->DecodeArrow());
        EXPECT_EQ(output->GetText(), message);
    }
    // The encode items open a file and the decode items save one: request 0 is an open and request
    // 3 a save. The saved file holds the decoded "AB".
    ASSERT_EQ(modal.Requests().size(), 4u);
    EXPECT_EQ(modal.Requests()[0].kind, ModalKind::OpenFile);
    EXPECT_EQ(modal.Requests()[3].kind, ModalKind::SaveFile);
    EXPECT_EQ(testsupport::ReadFileText(path), "AB");

    // Encoding the file empties the input and shows the encoding.
    modal.Answer(IDOK, path);
    menus.Choose(CURLConvertDlg::kEncodeHexFileCommand);
    Click(dialog->EncodeArrow());
    EXPECT_EQ(output->GetText(), "4142");
    EXPECT_EQ(input->GetText(), "");
    // Zero unanswered means every queued Choose was used by a popup.
    EXPECT_EQ(menus.Unanswered(), 0u);
}

// A named pipe chosen for "Hex file..." or "Base64 file...", to encode or to
// decode into: the message shows at once and the window goes on answering.
TEST_F(DataConverterPane, ANamedPipeChosenAsTheFileIsRefusedAtOnceAndTheWindowAnswers) {
    ASSERT_TRUE(PutOnClipboard(""));
    CURLConvertDlg* dialog = ShowPane();
    ASSERT_NE(dialog, nullptr);
    const std::string pipe = env_.Path("convert.pipe");
    // mkfifo returns 0 on success. Opening a FIFO for reading blocks until a writer appears, so a
    // pane that opened it would hang on the click.
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    // The expected refusal is the operation's usual failure message followed by a new line, "Not
    // read: ", the platform's non-regular-file text and a period.
    const std::string line = std::string("\nNot read: ") + velmora::platform::kNotRegularFileText + ".";
    ScriptedPopupMenuPresenter menus;
    ScopedPopupMenuOverride scriptedMenus(menus);
    ScriptedModalPresenter modal;
    ScopedModalOverride scriptedModal(modal);
    // The watchdog is given the pipe and must report nothing caught by the end of the test.
    testsupport::PipeWatchdog watchdog({pipe});
    for (const auto& [encodeMenu, command, message] :
         {std::tuple{true, CURLConvertDlg::kEncodeHexFileCommand, "Cannot encode provided file."},
          std::tuple{true, CURLConvertDlg::kEncodeBase64FileCommand, "Cannot encode provided file."},
          std::tuple{false, CURLConvertDlg::kDecodeHexFileCommand, "Cannot decode provided file."},
          std::tuple{false, CURLConvertDlg::kDecodeBase64FileCommand, "Cannot decode provided file."}}) {
        SCOPED_TRACE(command);
        dialog->InputView()->SetText("4142", velmora::session::LexerKind::None);
        modal.Answer(IDOK, pipe);
        menus.Choose(command);
        const auto start = std::chrono::steady_clock::now();
        Click(encodeMenu ? dialog->EncodeArrow() : dialog->DecodeArrow());
        // Under one second shows the refusal came without waiting on the pipe.
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
        EXPECT_EQ(dialog->OutputView()->GetText(), message + line);
        EXPECT_EQ(dialog->InputView()->GetText(), "4142") << "no file was opened";
        bool answered = false;
        // CallAfter queues the closure on the event loop; seeing it run shows the window still
        // dispatches events after the refusal.
        dialog->CallAfter([&] { answered = true; });
        EXPECT_TRUE(testsupport::PumpEventsUntil([&] { return answered; }));
    }
    EXPECT_FALSE(watchdog.Caught());
}

TEST_F(DataConverterPane, BothThemesReachTheDialogItsButtonsAndItsViews) {
    ASSERT_TRUE(PutOnClipboard(""));
    CURLConvertDlg* dialog = ShowPane();
    ASSERT_NE(dialog, nullptr);
    // Dark, Light, then Dark again makes every step a real change and shows nothing lingers from
    // the light theme.
    for (ThemeId theme : {ThemeId::Dark, ThemeId::Light, ThemeId::Dark}) {
        SCOPED_TRACE(static_cast<int>(theme));
        SetTheme(theme);
        application_->theme = theme;
        // The global theme and the application's theme are both set before the host is notified,
        // because it reads them when it re-themes the dialog.
        host_->OnThemeChanged();
        EXPECT_EQ(ToColorRef(dialog->GetBackgroundColour()), ThemedDialogBackColor(theme));
        for (const CThemedButton* button :
             {dialog->EncodeButton(), dialog->EncodeArrow(), dialog->DecodeButton(), dialog->DecodeArrow()}) {
            EXPECT_EQ(button->GetPalette().back, ThemedButtonPaletteFor(theme).back);
        }
        for (const CSyntaxEditControl* view : {dialog->InputView(), dialog->OutputView()}) {
            EXPECT_EQ(view->Palette().theme, theme);
        }
    }
}

}  // namespace

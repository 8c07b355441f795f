// The data converter pane in the real main window fed by velmora-engine: it
// keeps its input and output while sessions arrive and the selection
// changes, and decodes its input into a file chosen through the seam.
#include <gtest/gtest.h>
#include <wx/clipbrd.h>

#include <chrono>
#include <string>

#include "frame_fixture.h"
#include "tools/tool_pane_dialogs.h"
#include "views/syntax_edit_control.h"
#include "widgets/core/modal_seam.h"
#include "widgets/core/popup_menu_seam.h"
#include "widgets/themed_button.h"

using std::chrono::seconds;

namespace {

class DataConverterWindow : public MainFrameWithStandInProcess {
protected:
    CURLConvertDlg* ShowConverter() {
        frame_->ShowToolPane(ToInt(PaneId::Converter));
        CURLConvertDlg* dialog = nullptr;
        testsupport::PumpEventsUntil(
            [&] {
                dialog = frame_->ToolDialog<CURLConvertDlg>();
                return dialog != nullptr && dialog->InputView() != nullptr && dialog->IsShownOnScreen();
            },
            seconds(30));
        return dialog != nullptr && dialog->InputView() != nullptr ? dialog : nullptr;
    }
};

TEST_F(DataConverterWindow, KeepsItsTextsWhileTrafficArrivesAndDecodesIntoAChosenFile) {
    constexpr size_t kCount = 60;
    {
        wxClipboardLocker lock;
        ASSERT_TRUE(!!lock);
        ASSERT_TRUE(wxTheClipboard->SetData(new wxTextDataObject("68656c6c6f00ff0a")));
    }
    Start({"--count", std::to_string(kCount), "--rate", "40", "--seed", "29", "--sizes", "small"});
    CURLConvertDlg* dialog = ShowConverter();
    ASSERT_NE(dialog, nullptr);
    // The clipboard became the input when the window was made.
    EXPECT_EQ(dialog->InputView()->GetText(), "68656c6c6f00ff0a");
    dialog->Convert(velmora::tools::ConvertOperation::DecodeHex);
    EXPECT_EQ(dialog->OutputView()->GetText(), "hello");

    // Sessions arrive and the selection moves from row to row, at least
    // twice, also when a loaded machine hands the sessions over in one burst.
    size_t selections = 0;
    ASSERT_TRUE(testsupport::PumpEventsUntil(
        [&] {
            const auto& stored = frame_->Store().Transactions();
            if (!stored.empty() && (stored.size() > selections || selections < 2)) {
                frame_->SelectTransaction(*stored[stored.size() - 1 - selections % stored.size()]);
                ++selections;
            }
            return selections >= 2 && !standIn_->Lines("source done").empty() &&
                   frame_->Store().Count() == kCount && frame_->Reader().QueuedMessageCount() == 0;
        },
        seconds(90)))
        << frame_->Store().Count() << " stored, " << selections << " selections";
    EXPECT_FALSE(frame_->GetSelectedRows().empty());
    testsupport::PumpPendingEvents();
    EXPECT_EQ(frame_->ToolDialog<CURLConvertDlg>(), dialog);
    EXPECT_EQ(dialog->InputView()->GetText(), "68656c6c6f00ff0a");
    EXPECT_EQ(dialog->OutputView()->GetText(), "hello");

    // Decoding into a file through the decode menu writes exactly the bytes.
    const std::string path = env_.Path("decoded.bin");
    ScriptedModalPresenter modal;
    ScopedModalOverride scriptedModal(modal);
    ScriptedPopupMenuPresenter menus;
    ScopedPopupMenuOverride scriptedMenus(menus);
    modal.Answer(IDOK, path);
    menus.Choose(CURLConvertDlg::kDecodeHexFileCommand);
    wxCommandEvent click(wxEVT_BUTTON, CURLConvertDlg::kDecodeArrowId);
    click.SetEventObject(dialog->DecodeArrow());
    dialog->DecodeArrow()->GetEventHandler()->ProcessEvent(click);
    ASSERT_EQ(modal.Requests().size(), 1u);
    EXPECT_EQ(modal.Requests()[0].kind, ModalKind::SaveFile);
    EXPECT_EQ(testsupport::ReadFileText(path), std::string("hello\0\xff\n", 8));
    EXPECT_EQ(dialog->OutputView()->GetText(), "");
    EXPECT_EQ(dialog->InputView()->GetText(), "68656c6c6f00ff0a");
}

}  // namespace

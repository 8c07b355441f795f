// The loops that run over a window until they return (modal dialogs, popup
// menus) and how each is ended, as an end signal ends them before the window
// closes.
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <wx/dialog.h>
#include <wx/frame.h>
#include <wx/msgdlg.h>
#include <wx/timer.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "widgets/core/string_resources.h"
#include "widgets/message_box.h"
#include "widgets/popup_menu.h"
#include "widgets/toolkit_modal.h"
#include "support/gui/desktop_session.h"
#include "support/gui/gui_test.h"

using namespace velmora::ui;

namespace {

class LoopsUnderAWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        unsetenv("VELMORA_UNATTENDED");
        frame_ = new wxFrame(nullptr, wxID_ANY, "loops test", wxDefaultPosition, wxSize(400, 300));
        frame_->Show();
        ASSERT_TRUE(testsupport::PumpEventsUntil([this] { return frame_->IsShownOnScreen(); }));
    }
    void TearDown() override { testsupport::DestroyTopLevel(frame_); }
    wxFrame* frame_ = nullptr;
};

// What an end signal does first: the modal dialogs up end one at a time,
// innermost first, whatever loop runs each, and one that refuses to close
// still ends.
TEST_F(LoopsUnderAWindowTest, TheModalDialogsUpEndInnermostFirst) {
    TrackModalDialogs();
    ASSERT_FALSE(IsModalDialogUp());
    // A dialog of the program's that refuses every close.
    wxDialog stubborn(frame_, wxID_ANY, "stubborn");
    stubborn.Bind(wxEVT_CLOSE_WINDOW, [](wxCloseEvent&) {});
    // The toolkit's own box, which runs GTK's loop, not the toolkit's.
    wxMessageDialog toolkitBox(&stubborn, "innermost", "box", wxOK | wxCANCEL);
    CMessageBoxDlg box("outermost", true, MB_ICONQUESTION, frame_);

    int stubbornAnswer = 0;
    int toolkitAnswer = 0;
    std::vector<std::string> order;
    std::vector<bool> asks;  // EndInnermostModalDialog's answers, two a tick
    // One timer a dialog: a timer does not fire again while its own handler
    // runs a modal loop.
    wxTimer showStubborn, showToolkitBox, endThem;
    showStubborn.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        showToolkitBox.StartOnce(5);
        stubbornAnswer = stubborn.ShowModal();
        order.push_back("stubborn");
    });
    showToolkitBox.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        endThem.Start(5);
        toolkitAnswer = toolkitBox.ShowModal();
        order.push_back("toolkit box");
    });
    endThem.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        GtkWidget* native = toolkitBox.GetHandle();
        if (asks.empty() && (native == nullptr || !gtk_widget_get_visible(native))) return;
        asks.push_back(EndInnermostModalDialog());
        asks.push_back(EndInnermostModalDialog());
    });
    wxTimer watchdog;
    watchdog.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        if (GtkWidget* native = toolkitBox.GetHandle(); native != nullptr && GTK_IS_DIALOG(native))
            gtk_dialog_response(GTK_DIALOG(native), GTK_RESPONSE_CANCEL);
        else if (stubborn.IsModal()) stubborn.EndModal(wxID_ABORT);
        else if (box.IsModal()) box.EndModal(wxID_ABORT);
    });
    showStubborn.StartOnce(5);
    watchdog.Start(20000);
    const int boxAnswer = box.RunModal();
    order.push_back("box");
    endThem.Stop();
    watchdog.Stop();

    EXPECT_EQ(toolkitAnswer, wxID_CANCEL);
    EXPECT_EQ(stubbornAnswer, wxID_CANCEL);
    EXPECT_EQ(boxAnswer, IDCANCEL);
    EXPECT_EQ(order, (std::vector<std::string>{"toolkit box", "stubborn", "box"}));
    // Each tick asks the innermost dialog once; one already asked is not
    // asked again while its loop returns.
    EXPECT_EQ(std::count(asks.begin(), asks.end(), true), 3);
    for (size_t i = 1; i < asks.size(); i += 2) EXPECT_FALSE(asks[i]) << i;
    EXPECT_FALSE(IsModalDialogUp());
    EXPECT_FALSE(EndInnermostModalDialog());
}

TEST_F(LoopsUnderAWindowTest, ClosingThePopupMenusReturnsFromTheirLoopWithNothingChosen) {
    EXPECT_FALSE(ClosePopupMenus()) << "none shown";
    std::vector<PopupMenuItem> items{PopupMenuItem::Command(7001, "First"),
                                     PopupMenuItem::SubMenu("More", {PopupMenuItem::Command(7002, "Inner")})};

    std::vector<bool> closes;  // ClosePopupMenus' answers, two a tick
    wxTimer close;
    close.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        if (closes.empty() && testsupport::ShownMenus().empty()) return;
        closes.push_back(ClosePopupMenus());
        closes.push_back(ClosePopupMenus());
    });
    close.Start(20);
    const std::optional<int> chosen = ShowPopupMenu(frame_, items, 10, 10);
    close.Stop();

    EXPECT_EQ(chosen, std::nullopt);
    ASSERT_EQ(closes.size(), 2u) << "one tick closed the menu and its loop returned";
    EXPECT_TRUE(closes[0]);
    EXPECT_FALSE(closes[1]);
    EXPECT_FALSE(ClosePopupMenus());
}

}  // namespace

// The hex-view toggle reaches the real main window once.
#include <gtest/gtest.h>
#include <wx/panel.h>

#include "gui_mainframe/frame_fixture.h"
#include "widgets/vmsg.h"
#include "views/core/syntax_view_logic.h"
#include "views/scintilla_ctrl.h"
#include "views/syntax_edit_control.h"

namespace {

class HexViewNoticeTest : public MainFrameWithTestEngine {
protected:
    void SetUp() override {
        MainFrameWithTestEngine::SetUp();
        // The view reads and writes its options in the fixture's profile; TearDown unregisters it.
        SetSyntaxOptionProfile(&profile_);
    }
    void TearDown() override { SetSyntaxOptionProfile(nullptr); }
};

}  // namespace

TEST_F(HexViewNoticeTest, ToggleStoresTheInverseAndTellsTheMainWindowOnce) {
    CMainFrame* frame = CreateShownFrame(false, profile_, client_);
    ASSERT_NE(frame, nullptr);
    int notices = 0;
    // Only the hex-view notice is counted; Skip lets any other handler of the frame still see the
    // event.
    frame->Bind(wxEVT_VMSG, [&](VMsgEvent& event) {
        if (event.GetNumber() == WM_HEXVIEW_CHANGED) ++notices;
        event.Skip();
    });
    // The view sits inside a panel, so the notice has to climb from a nested child to the main
    // window.
    auto* place = new wxPanel(frame, wxID_ANY);
    CSyntaxEditControl* view = CSyntaxEditControl::Create(place, 1002, true);
    ASSERT_NE(view, nullptr);
    // A view made with no stored option starts in hex view.
    ASSERT_TRUE(view->IsHexView());
    view->RunCommand(syntax_cmd::HexView);
    EXPECT_FALSE(view->IsHexView());
    // The toggle stores the new value, 0, under a key made from the option name and the view's id.
    EXPECT_EQ(profile_.GetInt("Settings", "HexView_1002", -1), 0);
    EXPECT_EQ(notices, 1);
    view->RunCommand(syntax_cmd::HexView);
    EXPECT_TRUE(view->IsHexView());
    EXPECT_EQ(notices, 2);
    CloseFrame(frame);

    // Without a main window the option still changes and nothing is sent.
    wxFrame* plain = new wxFrame(nullptr, wxID_ANY, "no main window");
    // Same id 1002: the two toggles above left the stored option on, so this view starts in hex
    // view and one toggle turns it off.
    CSyntaxEditControl* alone = CSyntaxEditControl::Create(plain, 1002, true);
    ASSERT_NE(alone, nullptr);
    alone->RunCommand(syntax_cmd::HexView);
    EXPECT_FALSE(alone->IsHexView());
    EXPECT_EQ(notices, 2);
    testsupport::DestroyTopLevel(plain);
}

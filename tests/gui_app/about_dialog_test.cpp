/*
 * Checks CAboutDlg's banner labels and colours, three ways of closing it while it is modal, and
 * dragging the box by its banner. RunWith runs the modal loop under a watchdog, so a box that
 * never closes fails the test instead of hanging. Mouse delivers synthetic mouse events straight
 * to a window's handler.
 */
#include "shell/about_dialog.h"

#include <gtest/gtest.h>
#include <wx/panel.h>
#include <wx/stattext.h>
#include <wx/timer.h>

#include <functional>

#include "shell/core/app_version.h"
#include "widgets/themed_button.h"
#include "widgets/wx_color.h"
#include "support/gui/gui_test.h"

using namespace velmora::ui;

namespace {

// Runs the box modally, does `action` once its loop runs, and tells whether
// the loop ended (a watchdog ends it with -1 after a few seconds).
int RunWith(CAboutDlg& about, const std::function<void()>& action) {
    // The watchdog ends the loop only while it is still modal, and its -1 tells a timeout apart
    // from a real close.
    wxTimer watchdog;
    watchdog.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        if (about.IsModal()) about.EndModal(-1);
    });
    watchdog.StartOnce(5000);
    // CallAfter queues the action so that it runs inside ShowModal's loop, and only after the box
    // is on screen.
    about.CallAfter([&] {
        testsupport::PumpEventsUntil([&] { return about.IsShownOnScreen(); });
        action();
    });
    return about.ShowModal();
}

// Builds one mouse event with the given position and left-button state and processes it at once on
// the window's own handler, so its effect is visible when the call returns.
void Mouse(wxWindow* window, wxEventType type, wxPoint at, bool leftDown) {
    wxMouseEvent event(type);
    event.SetEventObject(window);
    event.SetId(window->GetId());
    event.SetPosition(at);
    event.m_leftDown = leftDown;
    window->GetEventHandler()->ProcessEvent(event);
}

TEST(AboutDialog, ShowsTheNameAndVersionTitleInWhiteOnTheDarkBanner) {
    CAboutDlg about(nullptr);
    EXPECT_EQ(about.GetNameText()->GetLabel(), "Velmora");
    EXPECT_EQ(about.GetVersionText()->GetLabel(), wxString::FromUTF8(GetAppVersionTitle()));
    for (wxWindow* text : {static_cast<wxWindow*>(about.GetNameText()), static_cast<wxWindow*>(about.GetVersionText())}) {
        EXPECT_EQ(text->GetForegroundColour(), ToWxColour(CAboutDlg::kBannerTextColor));
    }
    EXPECT_EQ(about.GetBanner()->GetBackgroundColour(), ToWxColour(CAboutDlg::kBannerBackColor));
    EXPECT_EQ(about.GetOkButton()->GetId(), wxID_OK);
}

TEST(AboutDialog, OkEscapeAndTheCloseBoxEndIt) {
    struct Case {
        const char* name;
        std::function<void(CAboutDlg&)> act;
    };
    const Case cases[] = {
        {"OK", [](CAboutDlg& about) {
             wxCommandEvent click(wxEVT_BUTTON, wxID_OK);
             click.SetEventObject(about.GetOkButton());
             about.GetOkButton()->GetEventHandler()->ProcessEvent(click);
         }},
        {"Escape", [](CAboutDlg& about) {
             wxKeyEvent key(wxEVT_CHAR_HOOK);
             key.m_keyCode = WXK_ESCAPE;
             key.SetEventObject(&about);
             about.GetEventHandler()->ProcessEvent(key);
         }},
        {"close box", [](CAboutDlg& about) { about.Close(); }},
    };
    // Each case gets a new box; any result other than -1 means the action, not the watchdog, ended
    // the loop.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CAboutDlg about(nullptr);
        const int result = RunWith(about, [&] { c.act(about); });
        EXPECT_NE(result, -1) << "the box stayed open";
        EXPECT_FALSE(about.IsModal());
    }
}

TEST(AboutDialog, APressAndAMoveDragTheBox) {
    CAboutDlg about(nullptr);
    about.Move(200, 150);
    about.Show();
    ASSERT_TRUE(testsupport::PumpEventsUntil([&] { return about.IsShownOnScreen(); }));
    const wxPoint start = about.GetPosition();

    // A move without a press does nothing.
    Mouse(about.GetBanner(), wxEVT_MOTION, {40, 40}, false);
    EXPECT_EQ(about.GetPosition(), start);

    // A press on the banner's text and a move of the mouse drag the box.
    wxWindow* text = about.GetVersionText();
    // Positions are relative to the text, so (2, 2) followed by (32, 22) is a move of 30 by 20,
    // and the box must move by the same amount.
    Mouse(text, wxEVT_LEFT_DOWN, {2, 2}, true);
    Mouse(text, wxEVT_MOTION, {2 + 30, 2 + 20}, true);
    EXPECT_EQ(about.GetPosition(), start + wxPoint(30, 20));
    // The release goes to the box itself, which must give up the capture it took for the drag.
    Mouse(&about, wxEVT_LEFT_UP, {0, 0}, false);
    EXPECT_FALSE(about.HasCapture());

    // After the release, moving does nothing.
    const wxPoint dropped = about.GetPosition();
    Mouse(&about, wxEVT_MOTION, {100, 100}, false);
    EXPECT_EQ(about.GetPosition(), dropped);
    about.Hide();
}

}  // namespace

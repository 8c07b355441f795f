// What the user does in the docking layer reaches the frame as the table of
// reactions; what the layer does itself reaches it not at all.
#include <wx/aui/aui.h>

#include "docking_window.h"

using namespace velmora::platform;
using namespace velmora::ui;

namespace {

using P = PaneId;
using Calls = std::vector<std::string>;

// Starts the docking window in layout preset 1 and pumps events, so each test begins from a
// settled layout.
class UserEventsTest : public DockingGuiTest {
protected:
    void SetUp() override {
        DockingGuiTest::SetUp();
        Start();
        win_->panes->ApplyLayoutPreset(1, false);
        win_->Pump();
    }

    // The sessions area and the left pane keep their places.
    void ExpectFixedPlaces() {
        DockingWindow& w = *win_;
        w.Pump();
        // The left action pane must stay at x 0 with width 58. The sessions area must stay at
        // sessionsLeft_, the x the test recorded before acting.
        const wxRect left = w.ClientRect(P::LeftActionPane);
        EXPECT_EQ(left.x, 0);
        EXPECT_EQ(left.width, 58);
        EXPECT_EQ(w.ClientRect(w.sessions).x, sessionsLeft_);
    }

    // Set by each test that calls ExpectFixedPlaces, before its first action.
    int sessionsLeft_ = 0;
};

// Calls recorded while SetUp built the layout must hold none of the user-reaction names. The
// layer's own reopen, close, auto-hide and dock calls must then record nothing at all.
TEST_F(UserEventsTest, OwnOperationsReportNothing) {
    DockingWindow& w = *win_;
    for (const std::string& call : w.recorder.calls) {
        SCOPED_TRACE(call);
        // rfind(name, 0) != 0 means the call does not start with that name, so any arguments after
        // the name are ignored.
        EXPECT_TRUE(call.rfind("RelayoutAndRedraw", 0) != 0 && call.rfind("ArmRefreshTimers", 0) != 0 &&
                    call.rfind("OnViewPaneHidden", 0) != 0 && call.rfind("PostFixLeftPane", 0) != 0);
    }
    w.recorder.calls.clear();
    w.panes->ReopenPane(ToInt(P::Filter));
    w.layer->Close(P::Filter);
    w.layer->AutoHide(P::Structure);
    w.layer->DockAtEdge(P::Timeline, DockSide::Right);
    w.Pump();
    EXPECT_TRUE(w.recorder.calls.empty());
}

TEST_F(UserEventsTest, TabClickCaptionButtonsAndFloatingWindowClose) {
    DockingWindow& w = *win_;
    sessionsLeft_ = w.ClientRect(w.sessions).x;
    w.recorder.calls.clear();
    wxAuiNotebook* analysis = w.layer->TabGroupOf(P::Timeline);
    ASSERT_NE(analysis, nullptr);

    // A tab click brings the pane to the front, with its content.
    analysis->SetSelection(static_cast<size_t>(analysis->GetPageIndex(w.Holder(P::Timeline))));
    // Selecting the page in code goes the same way as a user's tab click: only "ArmRefreshTimers
    // true" is recorded, Timeline becomes the group's front and caption, and its content is made
    // once.
    EXPECT_EQ(w.recorder.calls, Calls{"ArmRefreshTimers true"});
    EXPECT_EQ(w.layer->State().GroupOf(P::Timeline)->front, P::Timeline);
    EXPECT_EQ(w.layer->AuiPaneOf(P::Timeline).caption, "Timeline");
    EXPECT_EQ(w.Made(P::Timeline), 1);
    ExpectFixedPlaces();

    // The group's close button closes the front pane only.
    w.recorder.calls.clear();
    // The caption's close button closes Timeline, the front page, and reports its hide and close
    // with 1014. Structure, in the same group, stays open, and the group still holds 8 pages.
    w.PressCaptionButton(P::Timeline, wxAUI_BUTTON_CLOSE);
    EXPECT_EQ(w.recorder.calls, (Calls{"RelayoutAndRedraw", "OnViewPaneHidden 1014", "OnPaneClosed 1014",
                                          "PostFixLeftPane"}));
    EXPECT_TRUE(w.layer->IsClosed(P::Timeline));
    EXPECT_FALSE(w.layer->IsClosed(P::Structure));
    EXPECT_EQ(w.Pages(P::Structure).size(), 8u);
    // The group's caption no longer names the closed pane.
    EXPECT_NE(w.layer->AuiPaneOf(P::Structure).caption, "Timeline");
    ExpectFixedPlaces();

    // The pin auto-hides.
    w.recorder.calls.clear();
    // Pinning records a hide but no OnPaneClosed: the pane is auto-hidden, not closed.
    w.PressCaptionButton(P::RequestView, wxAUI_BUTTON_PIN);
    EXPECT_EQ(w.recorder.calls, (Calls{"RelayoutAndRedraw", "OnViewPaneHidden 1011"}));
    EXPECT_TRUE(w.layer->IsAutoHidden(P::RequestView));
    w.Pump();
    EXPECT_FALSE(w.Displayed(P::RequestView));
    ExpectFixedPlaces();

    // The left action pane cannot be closed or pinned.
    w.recorder.calls.clear();
    // Both buttons are ignored on the left action pane: nothing is recorded and the pane stays
    // displayed.
    w.PressCaptionButton(P::LeftActionPane, wxAUI_BUTTON_CLOSE);
    w.PressCaptionButton(P::LeftActionPane, wxAUI_BUTTON_PIN);
    EXPECT_TRUE(w.recorder.calls.empty());
    EXPECT_TRUE(w.Displayed(P::LeftActionPane));

    // Torn off by the user, then its floating window closed.
    w.layer->AuiPaneOf(P::ResponseView).Float();
    // Floating the pane through its AUI info, then Update, stands in for the user's tear-off; only
    // a relayout is reported for it.
    w.layer->Manager().Update();
    w.Pump();
    EXPECT_EQ(w.recorder.calls, Calls{"RelayoutAndRedraw"});
    w.recorder.calls.clear();
    // The event the floating window's close button would send. It is vetoable, so the layer can
    // veto AUI's own close and close the pane through its own path.
    wxAuiManagerEvent close(wxEVT_AUI_PANE_CLOSE);
    close.SetManager(&w.layer->Manager());
    close.SetPane(&w.layer->AuiPaneOf(P::ResponseView));
    close.SetCanVeto(true);
    w.frame->GetEventHandler()->ProcessEvent(close);
    EXPECT_TRUE(close.GetVeto()) << "the layer closes the pane itself";
    w.Pump();
    // After pumping, the pane is closed and the same four reactions as for the caption's close
    // button are recorded, with 1012.
    EXPECT_TRUE(w.layer->IsClosed(P::ResponseView));
    EXPECT_EQ(w.recorder.calls, (Calls{"RelayoutAndRedraw", "OnViewPaneHidden 1012", "OnPaneClosed 1012",
                                          "PostFixLeftPane"}));
    ExpectFixedPlaces();
}

TEST_F(UserEventsTest, SashDragStartsAndEndsSizing) {
    DockingWindow& w = *win_;
    sessionsLeft_ = w.ClientRect(w.sessions).x;
    w.recorder.calls.clear();
    // The sash on the inner side of the views' dock at the right edge.
    wxAuiDockArt* art = w.layer->Manager().GetArtProvider();
    const wxRect request = w.ClientRect(P::RequestView);
    const int border = art->GetMetric(wxAUI_DOCKART_PANE_BORDER_SIZE);
    const int sash = art->GetMetric(wxAUI_DOCKART_SASH_SIZE);
    // The point lies half a sash to the left of RequestView's border, halfway down the pane: x =
    // left − border − (sash + 1) / 2. For left 600, border 1 and sash 4, that is 600 − 1 − 2 =
    // 597.
    const wxPoint at(request.x - border - (sash + 1) / 2, request.y + request.height / 2);

    wxMouseEvent down(wxEVT_LEFT_DOWN);
    down.SetPosition(at);
    down.SetEventObject(w.frame);
    w.frame->GetEventHandler()->ProcessEvent(down);
    // Pressing on the sash starts sizing at once, before any move.
    EXPECT_EQ(w.recorder.calls, Calls{"EnterSizing"});

    wxMouseEvent up(wxEVT_LEFT_UP);
    // Releasing 40 pixels further left moves the sash left, so the dock at the right edge grows
    // and RequestView's client width with it.
    up.SetPosition(at - wxPoint(40, 0));
    up.SetEventObject(w.frame);
    w.frame->GetEventHandler()->ProcessEvent(up);
    w.Pump();
    EXPECT_EQ(w.recorder.calls, (Calls{"EnterSizing", "ExitSizing"}));
    EXPECT_GT(w.ClientRect(P::RequestView).width, request.width) << "the dock took the new size";
    ExpectFixedPlaces();

    // A click elsewhere starts nothing.
    w.recorder.calls.clear();
    // A press and release 20 pixels inside the sessions area hit no sash, so nothing may be
    // recorded.
    wxMouseEvent inside(wxEVT_LEFT_DOWN);
    inside.SetPosition(w.ClientRect(w.sessions).GetTopLeft() + wxPoint(20, 20));
    w.frame->GetEventHandler()->ProcessEvent(inside);
    wxMouseEvent release(wxEVT_LEFT_UP);
    release.SetPosition(inside.GetPosition());
    w.frame->GetEventHandler()->ProcessEvent(release);
    w.Pump();
    EXPECT_TRUE(w.recorder.calls.empty());
}

}  // namespace

// The two presets, ReopenPane and the saved layout, carried out by the real
// tab-group layer.
#include <wx/aui/aui.h>

#include "docking_window.h"
#include "shell/core/dock_layout_store.h"

using namespace velmora::ui;
using namespace velmora::platform;

namespace {

using P = PaneId;

// The order the right preset gives the analysis group's tabs.
const std::initializer_list<PaneId> kStructureGroup = {P::Structure,       P::Timeline,        P::TopDomains,
                                                      P::LargestRequests, P::LongestRequests, P::TopContentTypes,
                                                      P::Summary,         P::MessagesEvents,  P::Converter};

TEST_F(DockingGuiTest, RightPresetStacksTheViewsAndOpensTheAnalysisGroup) {
    Start();
    DockingWindow& w = *win_;
    // Preset 1, the right preset, without keeping the currently open panes.
    w.panes->ApplyLayoutPreset(1, false);
    w.Pump();

    // The views on the right, the response below the request.
    const wxRect request = w.ClientRect(P::RequestView);
    const wxRect response = w.ClientRect(P::ResponseView);
    EXPECT_EQ(w.layer->AuiPaneOf(P::RequestView).dock_direction, wxAUI_DOCK_RIGHT);
    EXPECT_EQ(request.x, response.x);
    EXPECT_GT(response.y, request.GetBottom());
    EXPECT_GT(request.x, w.ClientRect(w.sessions).GetRight());

    // One group of the analysis panes, in order, Structure in front.
    wxAuiNotebook* analysis = w.layer->TabGroupOf(P::Structure);
    ASSERT_NE(analysis, nullptr);
    // Tab pages match the holders one for one, in kStructureGroup's order.
    EXPECT_EQ(w.Pages(P::Structure), w.HoldersOf(kStructureGroup));
    EXPECT_EQ(analysis->GetSelection(), 0);
    EXPECT_EQ(w.layer->AuiPaneOf(P::Structure).caption, "Structure");
    // The group's AUI pane takes a group name, not the member's own name, and the caption of the
    // front tab.
    EXPECT_EQ(w.layer->AuiPaneOf(P::Structure).name, "group1005");
    EXPECT_TRUE(w.Displayed(P::Structure));
    EXPECT_FALSE(w.Displayed(P::Timeline)) << "a tab behind the front one";
    EXPECT_EQ(w.Made(P::Structure), 1);
    // Timeline has a tab but no content yet.
    EXPECT_EQ(w.Made(P::Timeline), 0) << "content comes when the tab first shows";

    // The rule group is there but closed, and hidden with all its members;
    // the highlighting rule editor stands alone, closed.
    ASSERT_NE(w.layer->TabGroupOf(P::Filter), nullptr);
    // The rule group exists but is hidden and holds no pages.
    EXPECT_FALSE(w.layer->AuiPaneOf(P::Filter).IsShown());
    EXPECT_TRUE(w.Pages(P::Filter).empty());
    EXPECT_EQ(w.layer->TabGroupOf(P::HighlightingRule), nullptr);
    EXPECT_FALSE(w.layer->AuiPaneOf(P::HighlightingRule).IsShown());

    std::set<PaneId> shown(kStructureGroup);
    shown.erase(P::Structure);
    std::set<PaneId> displayed = w.DisplayedPanes();
    EXPECT_EQ(displayed, (std::set<PaneId>{P::LeftActionPane, P::RequestView, P::ResponseView, P::Structure}));
    EXPECT_EQ(w.ClientRect(P::LeftActionPane).width, 58);
}

TEST_F(DockingGuiTest, BottomPresetKeepingThePanes) {
    Start();
    DockingWindow& w = *win_;
    w.panes->ApplyLayoutPreset(1, false);
    // Sets up one auto-hidden and one closed member before switching presets.
    w.layer->AutoHide(P::Summary);
    w.layer->Close(P::Converter);
    // Preset 0 with true keeps the panes as they are; the assertions below check which ones.
    w.panes->ApplyLayoutPreset(0, true);
    w.Pump();

    // Views side by side at the bottom again.
    EXPECT_EQ(w.layer->AuiPaneOf(P::RequestView).dock_direction, wxAUI_DOCK_BOTTOM);
    EXPECT_EQ(w.ClientRect(P::RequestView).y, w.ClientRect(P::ResponseView).y);
    // The open panes stay open, gathered again in one group in the order
    // they are brought back; the closed one stays closed, the auto-hidden
    // one auto-hidden.
    EXPECT_TRUE(w.layer->IsAutoHidden(P::Summary));
    EXPECT_TRUE(w.layer->IsClosed(P::Converter));
    // Summary and Converter are absent, and TopDomains now follows TopContentTypes.
    EXPECT_EQ(w.Pages(P::Structure),
              w.HoldersOf({P::Structure, P::Timeline, P::LargestRequests, P::LongestRequests, P::TopContentTypes,
                           P::TopDomains, P::MessagesEvents}));
    EXPECT_FALSE(w.Displayed(P::Summary));
    EXPECT_FALSE(w.Displayed(P::Converter));
    EXPECT_TRUE(w.layer->AuiPaneOf(P::Structure).IsShown());
    EXPECT_EQ(w.ClientRect(P::LeftActionPane).width, 58);
}

TEST_F(DockingGuiTest, ReopenPaneDocksRightThenJoinsTheOpenGroup) {
    Start();
    DockingWindow& w = *win_;
    // With no tool pane open, the reopened pane docks alone on the right.
    w.panes->ReopenPane(ToInt(P::Timeline));
    w.Pump();
    EXPECT_EQ(w.layer->TabGroupOf(P::Timeline), nullptr);
    EXPECT_EQ(w.layer->AuiPaneOf(P::Timeline).dock_direction, wxAUI_DOCK_RIGHT);
    EXPECT_TRUE(w.Displayed(P::Timeline));
    EXPECT_GT(w.ClientRect(P::Timeline).x, w.ClientRect(w.sessions).GetRight());

    // A second tool pane joins the open group as a new last tab and becomes the selected one
    // (index 1).
    w.panes->ReopenPane(ToInt(P::Filter));
    w.Pump();
    ASSERT_NE(w.layer->TabGroupOf(P::Filter), nullptr);
    EXPECT_EQ(w.layer->TabGroupOf(P::Filter), w.layer->TabGroupOf(P::Timeline));
    EXPECT_EQ(w.Pages(P::Filter), w.HoldersOf({P::Timeline, P::Filter}));
    EXPECT_EQ(w.layer->TabGroupOf(P::Filter)->GetSelection(), 1);
    EXPECT_EQ(w.layer->AuiPaneOf(P::Filter).caption, "HTTP Filter Rules");
    EXPECT_TRUE(w.Displayed(P::Filter));
    EXPECT_FALSE(w.Displayed(P::Timeline));

    // Not a tool pane: nothing happens.
    w.layer->Close(P::RequestView);
    // Captured to prove the two ignored reopen requests below change nothing.
    const std::string before = w.layer->CaptureLayout().perspective;
    w.panes->ReopenPane(ToInt(P::RequestView));
    // A bare integer id that is not a tool pane, passed without ToInt.
    w.panes->ReopenPane(1006);
    EXPECT_TRUE(w.layer->IsClosed(P::RequestView));
    EXPECT_EQ(w.layer->CaptureLayout().perspective, before);
}

TEST_F(DockingGuiTest, SavedLayoutComesBackAtTheNextStart) {
    DockLayerState atExit;
    wxRect requestAtExit;
    {
        // Lives only in this block, so it is destroyed before the fixture's window starts from the
        // saved profile.
        DockingWindow first;
        first.panes->CreateDockingPanes(profile_);
        first.panes->ApplyLayoutPreset(1, false);
        first.panes->ReopenPane(ToInt(P::Composer));
        first.layer->AutoHide(P::Timeline);
        first.layer->BringToFront(P::Summary);
        first.layer->Close(P::ResponseView);
        first.Pump();
        ASSERT_TRUE(first.panes->SaveNormalLayout(profile_));
        atExit = first.layer->State();
        requestAtExit = first.ClientRect(P::RequestView);
    }
    // A fresh profile read from disk, so the layout comes from storage and not from profile_ in
    // memory.
    velmora::platform::Profile reread;
    ASSERT_TRUE(reread.Open(velmora::platform::Profile::UserProfilePath()));
    DockingWindow& next = *win_;
    next.panes->CreateDockingPanes(reread);
    next.Pump();

    // The whole layer state must equal what it was at exit, not just the checked panes.
    EXPECT_EQ(next.layer->State(), atExit);
    EXPECT_TRUE(next.layer->IsAutoHidden(P::Timeline));
    EXPECT_TRUE(next.layer->IsClosed(P::ResponseView));
    EXPECT_EQ(next.layer->AuiPaneOf(P::RequestView).dock_direction, wxAUI_DOCK_RIGHT);
    // The request view's rectangle must be restored pixel for pixel.
    EXPECT_EQ(next.ClientRect(P::RequestView), requestAtExit);
    wxAuiNotebook* analysis = next.layer->TabGroupOf(P::Summary);
    ASSERT_NE(analysis, nullptr);
    EXPECT_EQ(analysis->GetPage(static_cast<size_t>(analysis->GetSelection())), next.Holder(P::Summary));
    EXPECT_EQ(next.layer->AuiPaneOf(P::Summary).caption, "Summary");
    EXPECT_TRUE(next.Displayed(P::Summary));
    EXPECT_EQ(next.Made(P::Summary), 1);
    // Only the front tab's content is made at start.
    EXPECT_EQ(next.Made(P::Structure), 0);
    EXPECT_EQ(next.layer->TabGroupOf(P::Composer), analysis) << "it joined the first open tool pane's group";
}

TEST_F(DockingGuiTest, ALayoutThatDoesNotFitChangesNothing) {
    Start();
    DockingWindow& w = *win_;
    w.panes->ApplyLayoutPreset(1, false);
    const DockLayout before = w.layer->CaptureLayout();
    // Each perspective is refused: too few panes, an unknown prefix in place of its first 8
    // characters, and one pane named twice.
    std::vector<std::string> perspectives = {
        "layout2|name=1011;dir=3|",                                    // misses panes
        "layoutX|" + before.perspective.substr(8),                    // another format
        before.perspective + "name=1005;dir=2|",                       // names a pane twice
    };
    DockLayout otherGroups = before;
    // The group state no longer fits the unchanged perspective.
    otherGroups.layer.Detach(P::Timeline);  // groups that the perspective does not place
    for (const std::string& perspective : perspectives) {
        SCOPED_TRACE(perspective);
        EXPECT_FALSE(w.layer->RestoreLayout({perspective, before.layer}));
    }
    EXPECT_FALSE(w.layer->RestoreLayout(otherGroups));
    // After all refusals the captured layout is exactly the one from before.
    EXPECT_EQ(w.layer->CaptureLayout(), before);

    // A damaged saved value gives the bottom preset at the next start.
    profile_.WriteString(kDockingLayoutsSection, kNormalLayoutName, "{\"version\":1");
    // Created alongside the fixture's window and built from the same profile.
    DockingWindow next;
    next.panes->CreateDockingPanes(profile_);
    next.Pump();
    EXPECT_EQ(next.DisplayedPanes(), (std::set<PaneId>{P::LeftActionPane, P::RequestView, P::ResponseView}));
}

}  // namespace

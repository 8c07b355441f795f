// Creation, the first start layout, lazy content and the pinned left pane,
// over the real docking manager.
#include <wx/aui/aui.h>
#include "docking_window.h"

using namespace velmora::platform;
using namespace velmora::ui;

namespace {

using P = PaneId;

TEST_F(DockingGuiTest, CreationMakesTheTwentyThreePanesAndContentOnlyOnFirstShow) {
    Start();
    DockingWindow& w = *win_;

    std::vector<PaneId> table;
    for (const DockPaneSpec& spec : DockingPaneTable()) table.push_back(spec.id);
    EXPECT_EQ(w.layer->PanesInOrder(), table);

    // Only the panes the first start shows have content, each made once,
    // in its holder, under the pane's id and window name.
    const std::set<PaneId> shown = {P::LeftActionPane, P::RequestView, P::ResponseView};
    for (const DockPaneSpec& spec : DockingPaneTable()) {
        SCOPED_TRACE(ToInt(spec.id));
        ASSERT_NE(w.Holder(spec.id), nullptr);
        const int expected = shown.count(spec.id) ? 1 : 0;
        EXPECT_EQ(w.Made(spec.id), expected);
        EXPECT_EQ(w.attached[spec.id], expected);
        wxWindow* content = w.layer->ContentWindow(spec.id);
        ASSERT_EQ(content != nullptr, expected == 1);
        if (!content) continue;
        EXPECT_EQ(content->GetParent(), w.Holder(spec.id));
        EXPECT_EQ(content->GetId(), ToInt(spec.id));
        EXPECT_EQ(content->GetName().utf8_string(), spec.windowName);
        EXPECT_EQ(w.layer->Content(spec.id)->side, PaneSideOf(spec.id));
    }

    // A second show makes nothing; a lost heap pane is made again.
    w.layer->Show(P::RequestView);
    w.panes->ReopenPane(ToInt(P::Summary));
    EXPECT_EQ(w.Made(P::RequestView), 1);
    EXPECT_EQ(w.Made(P::Summary), 1);
    w.layer->Content(P::Summary)->DestroyPane();
    EXPECT_EQ(w.layer->ContentWindow(P::Summary), nullptr);
    EXPECT_EQ(w.layer->Content(P::Summary), nullptr);
    w.layer->Show(P::Summary);
    EXPECT_EQ(w.Made(P::Summary), 2);
    ASSERT_NE(w.layer->ContentWindow(P::Summary), nullptr);
    EXPECT_EQ(w.layer->ContentWindow(P::Summary)->GetParent(), w.Holder(P::Summary));
}

TEST_F(DockingGuiTest, WhatAContentDoesToThePanesWhenAttachedJoinsTheBatch) {
    Start();
    DockingWindow& w = *win_;
    w.layer->RegisterPaneContent(P::Summary, {[] { return std::make_unique<CEmptyPane>(0); },
                                              [&w](CPaneBase&) { w.panes->ReopenPane(ToInt(P::Converter)); }});
    w.panes->ReopenPane(ToInt(P::Summary));
    w.Pump();
    EXPECT_NE(w.layer->ContentWindow(P::Summary), nullptr);
    EXPECT_EQ(w.layer->TabGroupOf(P::Converter), w.layer->TabGroupOf(P::Summary));
    EXPECT_EQ(w.Made(P::Converter), 1) << "the new front tab got its content in the same batch";
    EXPECT_TRUE(w.Displayed(P::Converter));
}

TEST_F(DockingGuiTest, PaneOptionsAndNames) {
    Start();
    DockingWindow& w = *win_;
    // Standing alone, a pane's AUI pane is named by its id and shows its title.
    const wxAuiPaneInfo& request = w.layer->AuiPaneOf(P::RequestView);
    EXPECT_EQ(request.name, "1011");
    EXPECT_EQ(request.caption, "HTTP Request");
    EXPECT_TRUE(request.HasCloseButton() && request.HasPinButton() && request.IsFloatable());

    const wxAuiPaneInfo& left = w.layer->AuiPaneOf(P::LeftActionPane);
    EXPECT_EQ(left.name, "1031");
    EXPECT_FALSE(left.HasCaption());
    EXPECT_FALSE(left.HasCloseButton() || left.HasPinButton() || left.HasMaximizeButton());
    EXPECT_FALSE(left.IsFloatable());
    EXPECT_FALSE(left.IsMovable());
    EXPECT_TRUE(left.IsFixed());
    EXPECT_EQ(left.min_size, wxSize(58, 0));
    EXPECT_EQ(left.max_size, wxSize(58, 32000));

    // The composer's minimum tracking size holds in the rule group it joins.
    const wxAuiPaneInfo& rules = w.layer->AuiPaneOf(P::Composer);
    EXPECT_EQ(rules.name, "group1019");
    EXPECT_EQ(rules.min_size, wxSize(300, 120));

    // Nothing joins the left action pane as a tab, nor does it join a group.
    w.layer->AttachAsTab(P::Filter, P::LeftActionPane);
    w.layer->AttachAsTab(P::LeftActionPane, P::RequestView);
    EXPECT_EQ(w.layer->TabGroupOf(P::LeftActionPane), nullptr);
    EXPECT_EQ(w.layer->TabGroupOf(P::RequestView), nullptr);
    EXPECT_EQ(w.layer->AuiPaneOf(P::Filter).name, "group1019");

    // The relayout after a docking change starts with the frame's client area.
    w.recorder.calls.clear();
    w.layer->RelayoutAndRedraw();
    EXPECT_EQ(w.recorder.calls, std::vector<std::string>{"LayoutClientArea"});
}

TEST_F(DockingGuiTest, FirstStartShowsTheViewsSideBySideAtTheBottomAndTheLeftPane) {
    Start();
    DockingWindow& w = *win_;
    ASSERT_TRUE(testsupport::PumpEventsUntil([&w] { return w.Displayed(P::ResponseView); }));
    EXPECT_EQ(w.DisplayedPanes(), (std::set<PaneId>{P::LeftActionPane, P::RequestView, P::ResponseView}));

    const wxSize client = w.frame->GetClientSize();
    const wxRect left = w.ClientRect(P::LeftActionPane);
    const wxRect request = w.ClientRect(P::RequestView);
    const wxRect response = w.ClientRect(P::ResponseView);
    const wxRect sessions = w.ClientRect(w.sessions);
    EXPECT_EQ(left.x, 0);
    EXPECT_EQ(left.width, 58);
    EXPECT_GE(left.height, client.y - 2) << "along the whole left edge";
    EXPECT_EQ(request.y, response.y);
    EXPECT_GT(response.x, request.GetRight());
    EXPECT_GT(request.x, left.GetRight());
    EXPECT_GE(request.GetBottom(), client.y - 4);
    EXPECT_GT(request.y, sessions.GetBottom());
    EXPECT_GT(sessions.x, left.GetRight());
}

TEST_F(DockingGuiTest, LeftPaneReturnsTo58PixelsAfterAPaneCloses) {
    Start();
    DockingWindow& w = *win_;
    // A layout that left the pane wider.
    DockLayout widened = w.layer->CaptureLayout();
    const std::string size = "dock_size(4,20,0)=58|";
    const size_t at = widened.perspective.find(size);
    ASSERT_NE(at, std::string::npos) << widened.perspective;
    widened.perspective.replace(at, size.size(), "dock_size(4,20,0)=140|");
    ASSERT_TRUE(w.layer->RestoreLayout(widened));
    w.Pump();
    ASSERT_EQ(w.ClientRect(P::LeftActionPane).width, 140);
    w.recorder.calls.clear();

    w.PressCaptionButton(P::ResponseView, wxAUI_BUTTON_CLOSE);
    EXPECT_TRUE(w.layer->IsClosed(P::ResponseView));
    ASSERT_EQ(w.recorder.calls,
              (std::vector<std::string>{"RelayoutAndRedraw", "OnViewPaneHidden 1012", "OnPaneClosed 1012",
                                        "PostFixLeftPane"}));
    w.panes->FixLeftPaneWidth();  // what the posted WM_FIX_LEFT_PANE runs
    w.Pump();
    const wxRect left = w.ClientRect(P::LeftActionPane);
    EXPECT_EQ(left.x, 0);
    EXPECT_EQ(left.width, 58);
    EXPECT_GT(w.ClientRect(w.sessions).x, left.GetRight());
}

}  // namespace

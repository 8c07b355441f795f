// The pane table, the id groups, the refusal rule, the reactions to the
// layer's events and the tab-group layer's own state.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "fake_dock.h"
#include "shell/core/dock_rules.h"
#include "shell/core/pane_table.h"

using namespace velmora::ui;

using dockfake::RecordingFrame;
using P = PaneId;

namespace {

// Checks each table row in creation order against its id, side and size, and checks that only
// Composer has a minimum track size.
TEST(PaneTableTest, CreationOrderSidesAndSizes) {
    struct Row {
        int id;
        DockSide side;
        int width, height;
    };
    const std::vector<Row> expected = {
        {1031, DockSide::Left, 58, 400},   {1011, DockSide::Bottom, 520, 300}, {1012, DockSide::Bottom, 520, 300},
        {1019, DockSide::Right, 420, 400}, {1020, DockSide::Right, 420, 400},  {1021, DockSide::Right, 420, 400},
        {1022, DockSide::Right, 420, 400}, {1023, DockSide::Right, 420, 400},  {1024, DockSide::Right, 420, 400},
        {1025, DockSide::Right, 420, 400}, {1026, DockSide::Right, 420, 400},  {1027, DockSide::Right, 420, 400},
        {1028, DockSide::Right, 420, 400}, {1029, DockSide::Right, 420, 400},  {1030, DockSide::Right, 420, 400},
        {1005, DockSide::Right, 360, 400}, {1014, DockSide::Right, 360, 400},  {1015, DockSide::Right, 360, 400},
        {1016, DockSide::Right, 360, 400}, {1017, DockSide::Right, 360, 400},  {1018, DockSide::Right, 360, 400},
        {1013, DockSide::Right, 360, 400}, {1032, DockSide::Right, 360, 400},
    };
    auto table = DockingPaneTable();
    // Size is asserted first so the indexed loop cannot read past either vector.
    ASSERT_EQ(table.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(expected[i].id);
        EXPECT_EQ(ToInt(table[i].id), expected[i].id);
        EXPECT_EQ(table[i].side, expected[i].side);
        EXPECT_EQ(table[i].width, expected[i].width);
        EXPECT_EQ(table[i].height, expected[i].height);
        bool composer = table[i].id == P::Composer;
        // Composer alone has a minimum track size, 300 by 120; every other row has 0 in both.
        EXPECT_EQ(table[i].minTrackWidth, composer ? 300 : 0);
        EXPECT_EQ(table[i].minTrackHeight, composer ? 120 : 0);
        // DockPaneSpecOf must return a reference into the same table, so its address equals the
        // row's address.
        EXPECT_EQ(&DockPaneSpecOf(table[i].id), &table[i]);
    }
}

TEST(PaneTableTest, CaptionsWindowNamesAndContents) {
    // Exactly these twelve panes carry a tab title; their caption is the title, a line feed and
    // the tab title, so title T and tab title U give "T\nU".
    const std::set<P> twoPart = {P::RequestView,  P::ResponseView,      P::Highlighting,  P::Filter,
                                 P::AutoResponder, P::Modifier,         P::TcpRedirector, P::HighlightingRule,
                                 P::FilterRule,    P::AutoResponderRule, P::ModifierRule, P::TcpRedirectorRule};
    std::set<std::string> titles;
    for (const DockPaneSpec& spec : DockingPaneTable()) {
        SCOPED_TRACE(ToInt(spec.id));
        EXPECT_FALSE(spec.title.empty());
        EXPECT_FALSE(spec.windowName.empty());
        // set::insert returns false in .second for a repeat, so a duplicated title fails here.
        EXPECT_TRUE(titles.insert(std::string(spec.title)).second) << "titles tell the panes apart";
        std::string caption = PaneCaption(spec);
        if (twoPart.count(spec.id)) {
            // Asserted so an empty tab title stops the case before the caption is compared.
            ASSERT_FALSE(spec.tabTitle.empty());
            EXPECT_EQ(caption, std::string(spec.title) + "\n" + std::string(spec.tabTitle));
            EXPECT_EQ(PaneTabTitle(spec), spec.tabTitle);
        } else {
            EXPECT_TRUE(spec.tabTitle.empty());
            EXPECT_EQ(caption, spec.title);
            // A pane without a tab title shows its plain title on the tab as well.
            EXPECT_EQ(PaneTabTitle(spec), spec.title);
        }
    }
    EXPECT_EQ(DockPaneSpecOf(P::RequestView).windowName, "Request");
    EXPECT_EQ(DockPaneSpecOf(P::ResponseView).windowName, "Response");
    EXPECT_EQ(DockPaneSpecOf(P::Highlighting).windowName, "Highlight");
    EXPECT_EQ(DockPaneSpecOf(P::TcpRedirector).windowName, "Redirect");
    EXPECT_EQ(DockPaneSpecOf(P::LeftActionPane).windowName, "LeftActionPane");

    EXPECT_EQ(DockPaneSpecOf(P::Summary).content, PaneContent::HeapPane);
    EXPECT_EQ(DockPaneSpecOf(P::MessagesEvents).content, PaneContent::HeapPane);
    EXPECT_EQ(DockPaneSpecOf(P::RequestView).content, PaneContent::HttpView);
    EXPECT_EQ(DockPaneSpecOf(P::ResponseView).content, PaneContent::HttpView);
    EXPECT_EQ(DockPaneSpecOf(P::LeftActionPane).content, PaneContent::LeftActionPane);
    EXPECT_EQ(DockPaneSpecOf(P::Structure).content, PaneContent::ToolHost);
    EXPECT_EQ(DockPaneSpecOf(P::TcpRedirectorRule).content, PaneContent::ToolHost);
}

TEST(PaneTableTest, IdGroups) {
    std::set<int> tools;
    // Scanning 990 to 1040 also checks ids just outside the tool range; the expected tool ids are
    // 1005, 1013 through 1030, and 1032, which leaves out 1011, 1012 and 1031.
    for (int id = 990; id <= 1040; ++id)
        if (IsToolPaneId(id)) tools.insert(id);
    std::set<int> expected = {1005, 1032};
    for (int id = 1013; id <= 1030; ++id) expected.insert(id);
    EXPECT_EQ(tools, expected);
    EXPECT_FALSE(IsToolPaneId(P::LeftActionPane));
    EXPECT_TRUE(IsToolPaneId(P::MessagesEvents));

    // Ids that fall between known panes, like 1006, or past the last one, like 1033, map to no
    // pane.
    EXPECT_EQ(PaneIdFromInt(1006), std::nullopt);
    EXPECT_EQ(PaneIdFromInt(1033), std::nullopt);
    EXPECT_EQ(PaneIdFromInt(1024), P::Converter);

    // Building a set means a repeated id would shrink the count below 22; the table has 23 panes,
    // and the left action pane has no state record.
    std::set<P> stateIds(kPaneStateIds.begin(), kPaneStateIds.end());
    EXPECT_EQ(stateIds.size(), 22u);
    EXPECT_FALSE(stateIds.count(P::LeftActionPane));

    // A container counts as the left pane's when the left action pane is among its members; an
    // empty container does not.
    EXPECT_TRUE(IsLeftPaneContainer(std::vector<PaneId>{P::Structure, P::LeftActionPane}));
    EXPECT_FALSE(IsLeftPaneContainer(std::vector<PaneId>{P::Structure, P::Summary}));
    EXPECT_FALSE(IsLeftPaneContainer({}));

    // The second field follows the height passed in, 180 gives 180, and a negative height is
    // raised to 0, so -5 gives 0; the other three fields stay fixed.
    EXPECT_EQ(LeftPaneLimits(180), (PaneLimits{58, 180, 58, 32000}));
    EXPECT_EQ(LeftPaneLimits(-5), (PaneLimits{58, 0, 58, 32000}));
}

// Each row pairs a move with whether IsDockMoveRefused rejects it. The trailing bool marks moves
// whose other pane is the left action pane.
TEST(DockRefusalTest, RuleAsATable) {
    using A = DockAction;
    using S = DockSide;
    struct Case {
        DockMove move;
        bool refused;
    };
    const std::vector<Case> cases = {
        // The left action pane stays where it is.
        {{A::Float, P::LeftActionPane}, true},
        {{A::Move, P::LeftActionPane}, true},
        {{A::AutoHide, P::LeftActionPane}, true},
        {{A::Close, P::LeftActionPane}, true},
        {{A::DockAtEdge, P::LeftActionPane, S::Left}, true},
        {{A::AttachAsTab, P::LeftActionPane, S::Right, false}, true},
        // Other panes float, move, hide and close freely.
        {{A::Float, P::Structure}, false},
        {{A::Move, P::RequestView}, false},
        {{A::AutoHide, P::Summary}, false},
        {{A::Close, P::Composer}, false},
        // New docks only at the right edge.
        {{A::DockAtEdge, P::Structure, S::Left}, true},
        {{A::DockAtEdge, P::Structure, S::Top}, true},
        {{A::DockAtEdge, P::Structure, S::Bottom}, true},
        {{A::DockAtEdge, P::Structure, S::Right}, false},
        // Beside another pane: anywhere; beside the left pane: only on its right.
        {{A::DockBeside, P::Timeline, S::Left, false}, false},
        {{A::DockBeside, P::Timeline, S::Top, false}, false},
        {{A::DockBeside, P::ResponseView, S::Bottom, false}, false},
        {{A::DockBeside, P::Timeline, S::Left, true}, true},
        {{A::DockBeside, P::Timeline, S::Top, true}, true},
        {{A::DockBeside, P::Timeline, S::Bottom, true}, true},
        {{A::DockBeside, P::Timeline, S::Right, true}, false},
        // Tabs: never with the left pane.
        {{A::AttachAsTab, P::Timeline, S::Right, false}, false},
        {{A::AttachAsTab, P::Timeline, S::Right, true}, true},
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        // The index is traced because a DockMove has no printed form.
        SCOPED_TRACE(i);
        EXPECT_EQ(IsDockMoveRefused(cases[i].move), cases[i].refused);
    }
}

TEST(DockReactionTest, EachEventCallsItsFrameOperations) {
    using E = DockEvent;
    struct Case {
        E event;
        PaneId pane;
        std::vector<std::string> calls;
    };
    // Closing the left action pane leaves out PostFixLeftPane, which other closes add last;
    // auto-hiding reports the view hidden but not closed.
    const std::vector<Case> cases = {
        {E::Docked, P::Timeline, {"RelayoutAndRedraw"}},
        {E::Floated, P::Timeline, {"RelayoutAndRedraw"}},
        {E::Moved, P::Timeline, {"RelayoutAndRedraw"}},
        {E::Attached, P::Timeline, {"RelayoutAndRedraw"}},
        {E::Closed, P::RequestView, {"RelayoutAndRedraw", "OnViewPaneHidden 1011", "OnPaneClosed 1011", "PostFixLeftPane"}},
        {E::Closed, P::LeftActionPane, {"RelayoutAndRedraw", "OnViewPaneHidden 1031", "OnPaneClosed 1031"}},
        {E::AutoHidden, P::ResponseView, {"RelayoutAndRedraw", "OnViewPaneHidden 1012"}},
        {E::Shown, P::Summary, {"ArmRefreshTimers true"}},
        {E::BroughtToFront, P::Summary, {"ArmRefreshTimers true"}},
        {E::SashDragStarted, P::Summary, {"EnterSizing"}},
        {E::SashDragEnded, P::Summary, {"ExitSizing"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.event));
        // A fresh frame for each case means calls holds only that one event's operations.
        RecordingFrame frame;
        ReactToDockEvent(c.event, c.pane, frame);
        EXPECT_EQ(frame.calls, c.calls);
    }
}

// Builds a state holding the given panes, each alone and open, in the order given.
DockLayerState Panes(std::initializer_list<PaneId> ids) {
    DockLayerState state;
    for (PaneId id : ids) state.AddPane(id);
    return state;
}

TEST(DockLayerStateTest, GroupsFormGrowAndGoAway) {
    DockLayerState state = Panes({P::Structure, P::Timeline, P::Summary, P::LeftActionPane});
    EXPECT_EQ(state.GroupOf(P::Structure), nullptr);
    EXPECT_EQ(state.ContainerOf(P::Structure), std::vector<PaneId>{P::Structure});

    ASSERT_TRUE(state.AttachAsTab(P::Timeline, P::Structure));
    // Attaching to a pane already in a group adds to that group instead of forming a new one; the
    // newcomer goes last and becomes the front.
    ASSERT_TRUE(state.AttachAsTab(P::Summary, P::Timeline));  // joins the target's group
    ASSERT_EQ(state.Groups().size(), 1u);
    EXPECT_EQ(state.Groups()[0], (DockTabGroup{{P::Structure, P::Timeline, P::Summary}, P::Summary}));

    // Attaching to a member of its own group keeps the pane's place.
    ASSERT_TRUE(state.AttachAsTab(P::Structure, P::Summary));
    // Member order stays Structure, Timeline, Summary; only the front moves.
    EXPECT_EQ(state.Groups()[0], (DockTabGroup{{P::Structure, P::Timeline, P::Summary}, P::Structure}));

    // Refused, missing or self: nothing changes.
    EXPECT_FALSE(state.AttachAsTab(P::Timeline, P::LeftActionPane));
    EXPECT_FALSE(state.AttachAsTab(P::LeftActionPane, P::Timeline));
    EXPECT_FALSE(state.AttachAsTab(P::Timeline, P::Composer));
    EXPECT_FALSE(state.AttachAsTab(P::Timeline, P::Timeline));
    // Still three members: none of the four failed calls changed the group.
    EXPECT_EQ(state.Groups()[0].members.size(), 3u);

    state.Detach(P::Structure);  // the front leaves: the next visible member comes forward
    EXPECT_EQ(state.Groups()[0], (DockTabGroup{{P::Timeline, P::Summary}, P::Timeline}));
    state.Detach(P::Timeline);
    // Once every member has left, no group remains.
    state.Detach(P::Summary);
    EXPECT_TRUE(state.Groups().empty());
}

TEST(DockLayerStateTest, MarksAndTheFrontTab) {
    DockLayerState state = Panes({P::Structure, P::Timeline, P::Summary});
    state.AttachAsTab(P::Timeline, P::Structure);
    state.AttachAsTab(P::Summary, P::Structure);
    state.BringToFront(P::Timeline);
    // Structure's group was joined by Timeline and then Summary, so the order is Structure,
    // Timeline, Summary with Timeline now in front.
    EXPECT_EQ(state.Groups()[0].front, P::Timeline);

    state.Close(P::Timeline);  // the tab after it comes forward
    EXPECT_TRUE(state.IsClosed(P::Timeline));
    EXPECT_EQ(state.Groups()[0].front, P::Summary);
    state.AutoHide(P::Summary);  // then the one before it
    EXPECT_TRUE(state.IsAutoHidden(P::Summary));
    EXPECT_EQ(state.Groups()[0].front, P::Structure);
    state.BringToFront(P::Timeline);  // a closed pane cannot come forward
    EXPECT_EQ(state.Groups()[0].front, P::Structure);

    state.AutoHide(P::Timeline);  // a closed pane stays closed
    EXPECT_TRUE(state.IsClosed(P::Timeline));
    EXPECT_FALSE(state.IsAutoHidden(P::Timeline));
    state.Close(P::Summary);  // closing clears the auto-hidden mark
    EXPECT_TRUE(state.IsClosed(P::Summary));
    EXPECT_FALSE(state.IsAutoHidden(P::Summary));

    state.Show(P::Summary);  // shown where it was, in front
    EXPECT_TRUE(state.IsVisible(P::Summary));
    EXPECT_EQ(state.Groups()[0], (DockTabGroup{{P::Structure, P::Timeline, P::Summary}, P::Summary}));

    // The group keeps its closed members and the emptied group remembers its front.
    state.Close(P::Structure);
    state.Close(P::Summary);
    EXPECT_EQ(state.Groups()[0].members.size(), 3u);
    // front still names a pane even when every member is closed; it is not cleared.
    EXPECT_FALSE(state.IsVisible(state.Groups()[0].front));
}

// Each refused case breaks one rule: a pane listed twice, both marks set on one pane, an empty
// group, a member the marks lack, the left pane in a group, a member repeated in a group, a pane
// in two groups, or a front outside its group.
TEST(DockLayerStateTest, FromPartsRefusesWhatTheLayerCannotHold) {
    auto marks = [](std::initializer_list<PaneId> ids) {
        std::vector<DockPaneMarks> v;
        for (PaneId id : ids) v.push_back({id, false, false});
        return v;
    };
    const auto three = marks({P::Structure, P::Timeline, P::LeftActionPane});
    // A valid layout gives an engaged result; the mended case below reads it through ->.
    EXPECT_TRUE(DockLayerState::FromParts(three, {{{P::Structure, P::Timeline}, P::Timeline}}));

    EXPECT_FALSE(DockLayerState::FromParts(marks({P::Structure, P::Structure}), {}));
    EXPECT_FALSE(DockLayerState::FromParts({{P::Structure, true, true}}, {}));
    EXPECT_FALSE(DockLayerState::FromParts(three, {{{}, P::Structure}}));
    EXPECT_FALSE(DockLayerState::FromParts(three, {{{P::Structure, P::Summary}, P::Structure}}));
    EXPECT_FALSE(DockLayerState::FromParts(three, {{{P::Structure, P::LeftActionPane}, P::Structure}}));
    EXPECT_FALSE(DockLayerState::FromParts(three, {{{P::Structure, P::Structure}, P::Structure}}));
    EXPECT_FALSE(DockLayerState::FromParts(three, {{{P::Structure}, P::Structure}, {{P::Structure}, P::Structure}}));
    EXPECT_FALSE(DockLayerState::FromParts(three, {{{P::Structure}, P::Timeline}}));

    // A hidden front while another member shows is mended, not refused.
    auto mended = DockLayerState::FromParts(
        {{P::Structure, true, false}, {P::Timeline, false, false}, {P::LeftActionPane, false, false}},
        {{{P::Structure, P::Timeline}, P::Structure}});
    ASSERT_TRUE(mended);
    EXPECT_EQ(mended->Groups()[0].front, P::Timeline);
}

}  // namespace

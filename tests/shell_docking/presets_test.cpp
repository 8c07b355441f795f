// Creation, the start layout, the two presets with and without keeping the
// panes, ReopenPane and the pinned left pane, driven over the fake layer.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "fake_dock.h"
#include "grid/core/grid_row_entry.h"
#include "shell/core/docking_panes.h"

using namespace velmora::ui;
using namespace velmora::platform;

using dockfake::FakeDockHost;
using dockfake::RecordingFrame;
using P = PaneId;

namespace {

// An initializer list converts straight to a set, so tests can list expected panes in any order.
std::set<PaneId> Set(std::initializer_list<PaneId> ids) { return ids; }

std::set<PaneId> Visible(const FakeDockHost& host) {
    auto v = host.VisiblePanes();
    return {v.begin(), v.end()};
}

// A pane in no group gives an empty member list.
std::vector<PaneId> Members(const FakeDockHost& host, PaneId pane) {
    const DockTabGroup* group = host.state.GroupOf(pane);
    return group ? group->members : std::vector<PaneId>{};
}

// The member order expected for the tool group that both presets build around Structure.
const std::vector<PaneId> kStructureGroup = {P::Structure,       P::Timeline,        P::TopDomains,
                                             P::LargestRequests, P::LongestRequests, P::TopContentTypes,
                                             P::Summary,         P::MessagesEvents,  P::Converter};

struct Docking {
    FakeDockHost host;
    RecordingFrame frame;
    // Members are built in declaration order, and panes keeps host and frame, so both are declared
    // before it.
    DockingPanes panes{host, frame};

    // The minimum height is set in the body, after panes is built but before any creation reads
    // it.
    explicit Docking(int leftPaneMinHeight = 0) { frame.leftPaneMinHeight = leftPaneMinHeight; }

    void Start(const std::optional<DockLayout>& saved = std::nullopt) {
        panes.CreateDockingPanes(saved);
        // Records are cleared after creation so each test sees only the calls it makes itself.
        ForgetCalls();
    }
    void ForgetCalls() {
        // Only the records are cleared; places, state and limits stay as creation left them.
        host.log.clear();
        host.updates = 0;
        host.changesOutsideBatch = 0;
        frame.calls.clear();
    }
};

TEST(DockCreationTest, FirstStartShowsOnlyTheViewsSideBySideAndTheLeftPane) {
    Docking d(212);
    // Called directly instead of through Start so the creation calls stay in the records.
    d.panes.CreateDockingPanes(std::nullopt);

    std::vector<PaneId> created;
    for (const DockPaneSpec& spec : d.host.added) created.push_back(spec.id);
    std::vector<PaneId> table;
    for (const DockPaneSpec& spec : DockingPaneTable()) table.push_back(spec.id);
    EXPECT_EQ(created, table);
    // The left action pane is the first row of the table, so log[0] is its add and its limits come
    // right after.
    EXPECT_EQ(d.host.log[1], "limits 1031") << "the left pane's limits follow its creation";

    EXPECT_EQ(Visible(d.host), Set({P::LeftActionPane, P::RequestView, P::ResponseView}));
    EXPECT_EQ(d.host.PlaceOf(P::RequestView), "edge 3");
    EXPECT_EQ(d.host.PlaceOf(P::ResponseView), "beside 1011 1");
    EXPECT_EQ(d.host.PlaceOf(P::LeftActionPane), "edge 0");
    // The second limit field is the 212 given to the constructor.
    EXPECT_EQ(d.host.limits.at(P::LeftActionPane), (PaneLimits{58, 212, 58, 32000}));
    // Zero means every creation call ran inside a BeginChanges batch.
    EXPECT_EQ(d.host.changesOutsideBatch, 0);
    EXPECT_EQ(d.frame.calls, std::vector<std::string>{"LayoutClientArea"});

    // The default layout is the creation arrangement: every pane alone and open.
    ASSERT_TRUE(d.panes.PanesCreated());
    const DockLayerState& creation = d.panes.DefaultLayout().layer;
    EXPECT_TRUE(creation.Groups().empty());
    EXPECT_EQ(creation.Panes().size(), 23u);
    for (const DockPaneMarks& marks : creation.Panes()) EXPECT_FALSE(marks.closed || marks.autoHidden);
}

TEST(DockCreationTest, SavedLayoutAppliesAndClosesTheRuleEditors) {
    Docking first;
    first.Start();
    // Every rule editor is opened before capture, so the saved layout has them open.
    for (P editor : kRuleEditorPaneIds) first.panes.ReopenPane(ToInt(editor));
    first.panes.ReopenPane(ToInt(P::Highlighting));
    first.panes.ReopenPane(ToInt(P::Timeline));
    first.host.AutoHide(P::RequestView);
    DockLayout saved = first.host.CaptureLayout();

    Docking next;
    next.Start(saved);
    EXPECT_EQ(Visible(next.host), Set({P::LeftActionPane, P::ResponseView, P::Highlighting, P::Timeline}));
    EXPECT_TRUE(next.host.IsAutoHidden(P::RequestView));
    // Rule editors open in the saved layout are still closed after the start.
    for (P editor : kRuleEditorPaneIds) EXPECT_TRUE(next.host.IsClosed(editor));
    EXPECT_EQ(next.host.state.Groups(), first.host.state.Groups()) << "groups and order come back";
    EXPECT_EQ(next.host.places, first.host.places);
    // The default layout is still the creation arrangement, not the saved one.
    EXPECT_TRUE(next.panes.DefaultLayout().layer.Groups().empty());
}

TEST(DockCreationTest, ALayoutTheLayerCannotTakeGivesTheBottomPreset) {
    Docking d;
    DockLayout foreign;
    foreign.perspective = "layout2|name=1011;dir=3|";
    // This perspective lacks the fake host's head, so RestoreLayout refuses it and the start falls
    // back to preset 0's arrangement.
    d.Start(foreign);
    EXPECT_EQ(Visible(d.host), Set({P::LeftActionPane, P::RequestView, P::ResponseView}));
    EXPECT_EQ(d.host.PlaceOf(P::ResponseView), "beside 1011 1");
}

TEST(DockPresetTest, BottomPresetPlan) {
    Docking d;
    d.Start();
    d.panes.ReopenPane(ToInt(P::Composer));
    // Composer open and ResponseView tabbed beside Summary are both undone by the preset.
    d.host.AttachAsTab(P::ResponseView, P::Summary);
    d.ForgetCalls();
    d.panes.ApplyLayoutPreset(0, false);

    EXPECT_EQ(Visible(d.host), Set({P::LeftActionPane, P::RequestView, P::ResponseView}));
    // The rule editors sit in the Highlighting group but stay closed, since only the views and the
    // left pane are visible.
    EXPECT_EQ(Members(d.host, P::Highlighting),
              (std::vector<PaneId>{P::Highlighting, P::HighlightingRule, P::Filter, P::FilterRule, P::Composer,
                                   P::AutoResponder, P::AutoResponderRule, P::Modifier, P::ModifierRule,
                                   P::TcpRedirector, P::TcpRedirectorRule}));
    EXPECT_EQ(Members(d.host, P::Structure), kStructureGroup);
    EXPECT_EQ(d.host.state.Groups().size(), 2u);
    EXPECT_EQ(d.host.PlaceOf(P::RequestView), "edge 3");
    EXPECT_EQ(d.host.PlaceOf(P::ResponseView), "beside 1011 1");
    EXPECT_EQ(d.host.PlaceOf(P::LeftActionPane), "edge 0");
    EXPECT_EQ(d.host.updates, 1) << "one update for the whole preset";
    EXPECT_EQ(d.host.changesOutsideBatch, 0);
    // The frame calls come in this order: store the preset, place the view tabs, reset columns,
    // lay out, redraw.
    EXPECT_EQ(d.frame.calls, (std::vector<std::string>{"StoreLayoutPreset 0", "ApplyViewTabPositions 0",
                                                       "ResetGridColumns", "LayoutClientArea", "RedrawNow"}));
}

TEST(DockPresetTest, RightPresetPlan) {
    Docking d;
    d.Start();
    d.panes.ApplyLayoutPreset(1, false);

    std::set<PaneId> open(kStructureGroup.begin(), kStructureGroup.end());
    open.insert({P::LeftActionPane, P::RequestView, P::ResponseView});
    EXPECT_EQ(Visible(d.host), open);
    EXPECT_EQ(Members(d.host, P::Highlighting),
              (std::vector<PaneId>{P::Highlighting, P::Filter, P::FilterRule, P::Composer, P::AutoResponder,
                                   P::AutoResponderRule, P::Modifier, P::ModifierRule, P::TcpRedirector,
                                   P::TcpRedirectorRule}));
    // Preset 1 keeps HighlightingRule out of the group and closes it.
    EXPECT_EQ(d.host.state.GroupOf(P::HighlightingRule), nullptr) << "left out of the group";
    EXPECT_TRUE(d.host.IsClosed(P::HighlightingRule));
    ASSERT_EQ(Members(d.host, P::Structure), kStructureGroup);
    EXPECT_EQ(d.host.state.GroupOf(P::Structure)->front, P::Structure);
    EXPECT_EQ(d.host.PlaceOf(P::RequestView), "edge 1");
    EXPECT_EQ(d.host.PlaceOf(P::ResponseView), "beside 1011 3");
    EXPECT_EQ(d.host.updates, 1);
    EXPECT_EQ(d.frame.calls.front(), "StoreLayoutPreset 1");
    EXPECT_EQ(d.frame.calls[1], "ApplyViewTabPositions 1");

    // Back to preset 0: each preset starts from the creation arrangement.
    d.panes.ApplyLayoutPreset(0, false);
    EXPECT_EQ(Visible(d.host), Set({P::LeftActionPane, P::RequestView, P::ResponseView}));
    EXPECT_EQ(d.host.PlaceOf(P::RequestView), "edge 3");
    // Preset 0 puts HighlightingRule back into a group.
    EXPECT_TRUE(d.host.state.GroupOf(P::HighlightingRule) != nullptr);
}

TEST(DockPresetTest, UnknownPresetOnlyRestoresTheCreationArrangement) {
    Docking d;
    d.Start();
    d.panes.ApplyLayoutPreset(7, false);
    // Preset 7 matches no plan, so the state equals the creation layer, while the number is still
    // stored.
    EXPECT_EQ(d.host.state, d.panes.DefaultLayout().layer);
    EXPECT_EQ(d.frame.calls.front(), "StoreLayoutPreset 7");
}

TEST(DockPresetTest, KeepPanesKeepsClosedPanesClosed) {
    Docking d;
    d.Start();  // views and the left pane only
    d.panes.ApplyLayoutPreset(1, true);
    // Keeping panes does not open panes that were closed before the preset.
    EXPECT_EQ(Visible(d.host), Set({P::LeftActionPane, P::RequestView, P::ResponseView}));
    EXPECT_EQ(d.host.PlaceOf(P::ResponseView), "beside 1011 3") << "the arrangement is still preset 1's";
}

TEST(DockPresetTest, KeepPanesKeepsOpenAndAutoHiddenPanes) {
    Docking d;
    d.Start();
    d.panes.ReopenPane(ToInt(P::Filter));
    d.panes.ReopenPane(ToInt(P::Summary));
    d.host.AutoHide(P::Summary);
    d.host.AutoHide(P::RequestView);
    // The outbound selection repeats 7 and holds the connection row id, so it shows both being
    // dropped.
    d.frame.outboundSelection = {7, 3, 7, kConnectionRowId, 9};
    d.frame.inboundSelection = {};
    d.ForgetCalls();

    d.panes.ApplyLayoutPreset(1, true);

    EXPECT_EQ(Visible(d.host), Set({P::LeftActionPane, P::ResponseView, P::Filter}));
    EXPECT_TRUE(d.host.IsAutoHidden(P::Summary));
    EXPECT_TRUE(d.host.IsAutoHidden(P::RequestView));
    // Filter, closed by the preset, joined the only visible tool pane's group.
    EXPECT_EQ(d.host.state.GroupOf(P::Filter), d.host.state.GroupOf(P::Summary));

    // Duplicates and the connection row are gone, and the first-seen order is kept.
    EXPECT_EQ(d.frame.selected[SessionGrid::Outbound], (std::vector<uint32_t>{7, 3, 9}));
    EXPECT_TRUE(d.frame.selected[SessionGrid::Inbound].empty());
    EXPECT_EQ(d.frame.calls,
              (std::vector<std::string>{"StoreLayoutPreset 1", "OnViewPaneHidden 1011", "ApplyViewTabPositions 1",
                                        "ResetGridColumns", "SelectTransactions outbound",
                                        "SelectTransactions inbound", "ArmRefreshTimers true", "LayoutClientArea",
                                        "RedrawNow"}));
    EXPECT_EQ(d.host.updates, 1);
}

TEST(DockPresetTest, KeepPanesBringsBackPanesThePresetCloses) {
    Docking d;
    d.Start();
    d.panes.ApplyLayoutPreset(1, false);
    d.host.AutoHide(P::Summary);
    d.host.Close(P::Converter);
    // Records taken after preset 1, with Summary auto-hidden and Converter closed.
    std::vector<PaneStateRecord> before = d.panes.CollectPaneStates();

    d.panes.ApplyLayoutPreset(0, true);  // preset 0 alone would close all of them

    // Keeping panes restores every record exactly, even though preset 0 alone would close these
    // panes.
    EXPECT_EQ(d.panes.CollectPaneStates(), before);
    std::set<PaneId> open = {P::LeftActionPane, P::RequestView, P::ResponseView, P::Structure, P::Timeline,
                             P::TopDomains,     P::LargestRequests, P::LongestRequests, P::TopContentTypes,
                             P::MessagesEvents};
    EXPECT_EQ(Visible(d.host), open);
    EXPECT_TRUE(d.host.IsAutoHidden(P::Summary));
}

TEST(DockPresetTest, PaneStateRecordsCoverTheTwentyTwoPanes) {
    Docking d;
    d.Start();
    d.host.AutoHide(P::ResponseView);
    std::vector<PaneStateRecord> records = d.panes.CollectPaneStates();
    // One record per state id, in kPaneStateIds order; the left action pane has none.
    ASSERT_EQ(records.size(), kPaneStateIds.size());
    for (size_t i = 0; i < records.size(); ++i) {
        SCOPED_TRACE(ToInt(records[i].id));
        EXPECT_EQ(records[i].id, kPaneStateIds[i]);
        // After Start only the two views are open among the recorded panes.
        bool open = records[i].id == P::RequestView || records[i].id == P::ResponseView;
        EXPECT_EQ(records[i].open, open);
        EXPECT_EQ(records[i].autoHidden, records[i].id == P::ResponseView);
    }

    // A missing pane counts as not open, and restoring leaves it alone.
    FakeDockHost bare;
    // A host holding only RequestView, so every other recorded pane is absent from the layer.
    bare.AddPane(DockPaneSpecOf(P::RequestView));
    RecordingFrame frame;
    DockingPanes partial(bare, frame);
    auto states = partial.CollectPaneStates();
    EXPECT_TRUE(std::all_of(states.begin(), states.end(), [](const PaneStateRecord& r) {
        return r.open == (r.id == P::RequestView) && !r.autoHidden;
    }));
    partial.RestorePaneStates(states);
    // Restoring the records leaves RequestView as the only visible pane.
    EXPECT_EQ(bare.VisiblePanes(), std::vector<PaneId>{P::RequestView});
}

TEST(ReopenPaneTest, JoinsTheFirstVisibleToolPaneOrDocksRight) {
    Docking d;
    d.Start();
    // No tool pane is open: the first one docks on the right.
    d.panes.ReopenPane(ToInt(P::Timeline));
    EXPECT_TRUE(d.host.state.IsVisible(P::Timeline));
    // With no tool pane visible, the reopened pane docks alone on an edge and joins no group.
    EXPECT_EQ(d.host.PlaceOf(P::Timeline), "edge 1");
    EXPECT_EQ(d.host.state.GroupOf(P::Timeline), nullptr);

    // A closed one joins it; so does an auto-hidden one.
    d.panes.ReopenPane(ToInt(P::Composer));
    d.panes.ReopenPane(ToInt(P::MessagesEvents));
    d.host.AutoHide(P::MessagesEvents);
    // Reopening an auto-hidden pane brings it back in its group, in front.
    d.panes.ReopenPane(ToInt(P::MessagesEvents));
    EXPECT_EQ(Members(d.host, P::Timeline), (std::vector<PaneId>{P::Timeline, P::Composer, P::MessagesEvents}));
    EXPECT_EQ(d.host.state.GroupOf(P::Timeline)->front, P::MessagesEvents);

    // The first visible tool pane in the layer's order wins, not the group
    // opened first: Composer is made before Converter, Converter before Timeline.
    d.host.DockAtEdge(P::Converter, DockSide::Right);
    d.host.Show(P::Converter);
    // The first visible tool pane in layer order is Composer, a member of Timeline's group, so
    // Summary joins that group.
    d.panes.ReopenPane(ToInt(P::Summary));
    EXPECT_EQ(Members(d.host, P::Timeline),
              (std::vector<PaneId>{P::Timeline, P::Composer, P::MessagesEvents, P::Summary}));
    d.host.Close(P::Composer);
    d.host.Close(P::Summary);
    // With Composer and Summary closed, Converter is now the first visible tool pane, so Summary
    // joins Converter.
    d.panes.ReopenPane(ToInt(P::Summary));
    EXPECT_EQ(Members(d.host, P::Converter), (std::vector<PaneId>{P::Converter, P::Summary}));

    // An open pane is only brought forward.
    d.host.log.clear();
    d.panes.ReopenPane(ToInt(P::Timeline));
    // Timeline is already open, so the only call logged is a show.
    EXPECT_EQ(d.host.log, std::vector<std::string>{"show 1014"});
}

TEST(ReopenPaneTest, OtherIdsAndMissingPanesChangeNothing) {
    Docking d;
    d.Start();
    d.host.Close(P::RequestView);
    d.host.log.clear();
    // View ids, the left pane, an unknown id, zero and a negative id are all ignored: nothing is
    // logged and RequestView stays closed.
    for (int id : {ToInt(P::RequestView), ToInt(P::ResponseView), ToInt(P::LeftActionPane), 1006, 0, -1})
        d.panes.ReopenPane(id);
    EXPECT_TRUE(d.host.log.empty());
    EXPECT_TRUE(d.host.IsClosed(P::RequestView));

    FakeDockHost bare;
    RecordingFrame frame;
    DockingPanes none(bare, frame);
    // A host with no panes gets no calls at all.
    none.ReopenPane(ToInt(P::Summary));
    EXPECT_TRUE(bare.log.empty());
}

TEST(LeftPaneTest, FixLeftPaneWidthPinsItBack) {
    Docking d(150);
    d.Start();
    d.host.DockAtEdge(P::LeftActionPane, DockSide::Bottom);  // as if it had been pushed elsewhere
    d.host.AutoHide(P::LeftActionPane);
    d.host.SetPaneLimits(P::LeftActionPane, {10, 10, 500, 500});
    // The limits are read when the fix runs, so 240 replaces the 150 given at start.
    d.frame.leftPaneMinHeight = 240;

    d.panes.FixLeftPaneWidth();
    // The pane goes back to its edge and is visible again, though it had been moved and
    // auto-hidden.
    EXPECT_EQ(d.host.PlaceOf(P::LeftActionPane), "edge 0");
    EXPECT_TRUE(d.host.state.IsVisible(P::LeftActionPane));
    EXPECT_EQ(d.host.limits.at(P::LeftActionPane), (PaneLimits{58, 240, 58, 32000}));
    EXPECT_EQ(d.frame.calls, std::vector<std::string>{"LayoutClientArea"});
    // The whole fix counts as one batch.
    EXPECT_EQ(d.host.updates, 1);

    // Without the pane there is nothing to pin.
    FakeDockHost bare;
    RecordingFrame frame;
    DockingPanes none(bare, frame);
    none.FixLeftPaneWidth();
    EXPECT_TRUE(bare.log.empty());
    EXPECT_TRUE(frame.calls.empty());
}

TEST(SelectedIdsTest, DistinctInFirstSeenOrderWithoutConnectionRows) {
    // 5, 2, 5, the connection row, 2, 0 gives 5, 2, 0: repeats and the connection row are dropped,
    // and 0 is kept.
    EXPECT_EQ(CollectSelectedIds(std::vector<uint32_t>{5, 2, 5, kConnectionRowId, 2, 0}),
              (std::vector<uint32_t>{5, 2, 0}));
    EXPECT_TRUE(CollectSelectedIds({}).empty());
}

}  // namespace

// Refusals through the docking manager's drop hook, driven with pane
// descriptions instead of the mouse.
#include <wx/aui/aui.h>

#include "docking_window.h"

using namespace velmora::platform;
using namespace velmora::ui;

namespace {

using P = PaneId;

// Where a drop would put `pane`: wxAUI proposes a changed copy of the pane.
struct Drop {
    // Describes where a proposed drop puts a pane; Of applies it to a copy.
    int direction = 0, layer = 0, row = 0, pos = 0;
    bool floating = false;
    bool centre = false;
    wxAuiPaneInfo Of(const wxAuiPaneInfo& pane) const {
        wxAuiPaneInfo place = pane;
        // Floating takes precedence over centre, and centre over the direction fields.
        if (floating) return place.Float();
        if (centre) return place.Dock().Center().Layer(0).Row(0).Position(0);
        return place.Dock().Direction(direction).Layer(layer).Row(row).Position(pos);
    }
};
const Drop kFloat{0, 0, 0, 0, true};
// The trailing true selects the centre; the zeros are ignored.
const Drop kCentre{0, 0, 0, 0, false, true};

TEST_F(DockingGuiTest, DropsThatTheFrameRefuses) {
    Start();
    DockingWindow& w = *win_;
    CDockManager& manager = w.layer->Manager();
    // Cases use leftLayer + 1 for a new dock outside the left pane's layer.
    const int leftLayer = CDockManager::kLeftPaneLayer;
    w.recorder.calls.clear();
    struct Case {
        const char* what;
        Drop drop;
        bool accepted;
    };
    // Each case pairs a proposed drop with whether ProcessDockResult should accept it.
    const std::vector<Case> cases = {
        {"a new dock at the left edge", Drop{wxAUI_DOCK_LEFT, leftLayer + 1, 0}, false},
        {"a new dock at the top edge", Drop{wxAUI_DOCK_TOP, leftLayer + 1, 0}, false},
        {"a new dock at the bottom edge", Drop{wxAUI_DOCK_BOTTOM, leftLayer + 1, 0}, false},
        {"a new row under the sessions area", Drop{wxAUI_DOCK_BOTTOM, 0, 1}, false},
        {"into the left pane's dock", Drop{wxAUI_DOCK_LEFT, leftLayer, 0, 1}, false},
        {"a new row beside the left pane", Drop{wxAUI_DOCK_LEFT, leftLayer, 1}, false},
        {"into the centre", kCentre, false},
        {"a new dock at the right edge", Drop{wxAUI_DOCK_RIGHT, 1, 0}, true},
        {"into the views' dock", Drop{wxAUI_DOCK_BOTTOM, 0, 0, 1}, true},
        {"floating", kFloat, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A copy of a rule group's pane, as wxAUI hands one over while it
        // works out the drop hint.
        wxAuiPaneInfo target = w.layer->AuiPaneOf(P::Filter);
        // Kept to show that a refused drop leaves the pane's placement unchanged.
        const wxAuiPaneInfo before = target;
        const wxAuiPaneInfo newPos = c.drop.Of(target);
        EXPECT_EQ(manager.ProcessDockResult(target, newPos), c.accepted);
        // On acceptance the target takes newPos's direction, layer, row and floating state; on
        // refusal they stay as before.
        const wxAuiPaneInfo& expected = c.accepted ? newPos : before;
        EXPECT_EQ(target.dock_direction, expected.dock_direction);
        EXPECT_EQ(target.dock_layer, expected.dock_layer);
        EXPECT_EQ(target.dock_row, expected.dock_row);
        EXPECT_EQ(target.IsFloating(), expected.IsFloating());
    }
    // The left action pane moves nowhere.
    for (const Drop& drop : {kFloat, Drop{wxAUI_DOCK_RIGHT, 1, 0}, Drop{wxAUI_DOCK_LEFT, leftLayer, 0, 0}}) {
        wxAuiPaneInfo left = w.layer->AuiPaneOf(P::LeftActionPane);
        EXPECT_FALSE(manager.ProcessDockResult(left, drop.Of(left)));
    }
    // Pumped first so any deferred report would have arrived before the recorder is checked.
    w.Pump();
    EXPECT_TRUE(w.recorder.calls.empty()) << "nothing is reported while a hint is worked out";
}

TEST_F(DockingGuiTest, ARealDropIsReportedOnceWxAuiIsDone) {
    Start();
    DockingWindow& w = *win_;
    CDockManager& manager = w.layer->Manager();
    w.recorder.calls.clear();

    // A reference to the managed pane itself, so an accepted drop changes the live pane.
    wxAuiPaneInfo& response = w.layer->AuiPaneOf(P::ResponseView);
    EXPECT_FALSE(manager.ProcessDockResult(response, Drop{wxAUI_DOCK_TOP, 1, 0}.Of(response)));
    // The refused top drop left the pane in its bottom dock.
    EXPECT_EQ(response.dock_direction, wxAUI_DOCK_BOTTOM);

    ASSERT_TRUE(manager.ProcessDockResult(response, Drop{wxAUI_DOCK_RIGHT, 1, 0}.Of(response)));
    EXPECT_TRUE(w.recorder.calls.empty()) << "not while wxAUI is still moving the pane";
    // The reaction is recorded only after the manager applies the move and events are pumped, and
    // exactly once.
    manager.Update();
    w.Pump();
    EXPECT_EQ(w.recorder.calls, std::vector<std::string>{"RelayoutAndRedraw"});
    EXPECT_GT(w.ClientRect(P::ResponseView).x, w.ClientRect(w.sessions).GetRight());
    // Moving a view does not widen the left pane.
    EXPECT_EQ(w.ClientRect(P::LeftActionPane).width, 58);
}

}  // namespace

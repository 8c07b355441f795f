/*
 * Lets the docking code run without windows. FakeDockHost passes each pane call on to a
 * DockLayerState, which holds the tab groups and the closed and auto-hidden marks. A separate
 * places map records, as text the tests compare, where each pane was last docked on its own. Every
 * host call that changes panes goes through Note, which logs it and counts it when no BeginChanges
 * is open, so tests can require a whole operation to run in one batch. CaptureLayout and
 * RestoreLayout round-trip places through a text perspective and copy the state with it.
 * RecordingFrame logs each frame call and hands back the selections and minimum height a test
 * sets.
 */
#pragma once
// A docking layer without windows: the layer's state, where each pane stands
// (its own edge or beside another pane) and a log of every call; and a frame
// that records what the docking code asks of it.
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "shell/core/dock_host.h"

using namespace velmora::ui;

namespace dockfake {

// Writes a pane id as its integer, so log lines and place text read like "beside 1011 1".
inline std::string Id(PaneId id) { return std::to_string(ToInt(id)); }

// Where a pane stands when it is not in a group: "edge <side>" or
// "beside <neighbour> <side>".
struct Place {
    std::string text;
    // Defaulted equality lets tests compare two hosts' places maps with a single ==.
    bool operator==(const Place&) const = default;
};

// Each changing call is noted before it acts, so the log also lists calls the state ignores or
// refuses.
class FakeDockHost : public IDockHost {
public:
    DockLayerState state;
    std::map<PaneId, Place> places;
    std::map<PaneId, PaneLimits> limits;
    std::vector<DockPaneSpec> added;
    std::vector<std::string> log;
    // Count of BeginChanges calls not yet matched by EndChanges; Note counts a call as outside a
    // batch while this is zero.
    int depth = 0;
    int updates = 0;       // outermost EndChanges
    // Calls noted while depth is zero; the creation and preset tests expect this to stay 0.
    int changesOutsideBatch = 0;

    void AddPane(const DockPaneSpec& spec) override {
        Note("add " + Id(spec.id));
        added.push_back(spec);
        state.AddPane(spec.id);
        // A new pane's place starts as the edge its spec names, so PlaceOf has an answer before
        // any dock call.
        places[spec.id] = {"edge " + std::to_string(static_cast<int>(spec.side))};
    }
    void SetPaneLimits(PaneId pane, const PaneLimits& l) override {
        Note("limits " + Id(pane));
        // Limits for a pane the state does not hold are dropped, so limits.at on that pane throws
        // std::out_of_range.
        if (state.Contains(pane)) limits[pane] = l;
    }
    void AttachAsTab(PaneId pane, PaneId target) override {
        Note("attach " + Id(pane) + " " + Id(target));
        state.AttachAsTab(pane, target);
    }
    void DockAtEdge(PaneId pane, DockSide side) override {
        Note("edge " + Id(pane) + " " + std::to_string(static_cast<int>(side)));
        // A dock call on a pane the state lacks is logged and then leaves state and places
        // unchanged.
        if (!state.Contains(pane)) return;
        // The pane leaves any tab group before it gets a place of its own, because a pane docked
        // alone is no longer a tab.
        state.Detach(pane);
        places[pane] = {"edge " + std::to_string(static_cast<int>(side))};
    }
    void DockBeside(PaneId pane, PaneId neighbour, DockSide side) override {
        Note("beside " + Id(pane) + " " + Id(neighbour) + " " + std::to_string(static_cast<int>(side)));
        // Both panes must be held; if either is absent the call is only logged.
        if (!state.Contains(pane) || !state.Contains(neighbour)) return;
        state.Detach(pane);
        places[pane] = {"beside " + Id(neighbour) + " " + std::to_string(static_cast<int>(side))};
    }
    void Show(PaneId pane) override {
        Note("show " + Id(pane));
        state.Show(pane);
    }
    void BringToFront(PaneId pane) override {
        Note("front " + Id(pane));
        state.BringToFront(pane);
    }
    void Close(PaneId pane) override {
        Note("close " + Id(pane));
        state.Close(pane);
    }
    void AutoHide(PaneId pane) override {
        Note("autohide " + Id(pane));
        state.AutoHide(pane);
    }
    bool HasPane(PaneId pane) const override { return state.Contains(pane); }
    bool IsClosed(PaneId pane) const override { return state.IsClosed(pane); }
    bool IsAutoHidden(PaneId pane) const override { return state.IsAutoHidden(pane); }
    // The order is the one the state lists its panes in, which the ReopenPane tests rely on to
    // find the first visible tool pane.
    std::vector<PaneId> PanesInOrder() const override {
        std::vector<PaneId> order;
        for (const DockPaneMarks& marks : state.Panes()) order.push_back(marks.id);
        return order;
    }

    // The perspective names every pane by its id, with the delimiters and a
    // line feed that a real perspective may carry.
    DockLayout CaptureLayout() const override {
        std::string text = "fake-perspective|";
        for (const auto& [id, place] : places) text += Id(id) + "=" + place.text + ";";
        // The tail after the last ';' has no '=', so RestoreLayout stops reading there.
        text += "|\"end\"\n";
        return {text, state};
    }
    bool RestoreLayout(const DockLayout& layout) override {
        Note("restore");
        const std::string head = "fake-perspective|";
        // Text without the fake head, such as a real "layout2|..." perspective, is refused, after
        // "restore" has already been logged.
        if (layout.perspective.compare(0, head.size(), head) != 0) return false;
        std::map<PaneId, Place> parsed;
        std::istringstream in(layout.perspective.substr(head.size()));
        std::string entry;
        while (std::getline(in, entry, ';')) {
            size_t eq = entry.find('=');
            // An entry such as "1011=edge 3" gives key 1011 and place "edge 3"; the first piece
            // without '=' ends the loop.
            if (eq == std::string::npos) break;
            std::optional<PaneId> id = PaneIdFromInt(std::stoi(entry.substr(0, eq)));
            // A key that PaneIdFromInt rejects fails the restore while places and state are still
            // unchanged, because entries go into a local map first.
            if (!id) return false;
            parsed[*id] = {entry.substr(eq + 1)};
        }
        // Places and state are replaced together, and only after every entry has been read.
        places = parsed;
        state = layout.layer;
        return true;
    }
    void BeginChanges() override { ++depth; }
    void EndChanges() override {
        // Only the EndChanges that closes the outermost batch counts as an update. BeginChanges
        // and EndChanges are not logged themselves.
        if (--depth == 0) ++updates;
    }

    // Test views.
    std::vector<PaneId> VisiblePanes() const {
        // A pane counts as visible when it is neither closed nor auto-hidden; the result follows
        // the state's pane order.
        std::vector<PaneId> visible;
        for (const DockPaneMarks& marks : state.Panes())
            if (!marks.closed && !marks.autoHidden) visible.push_back(marks.id);
        return visible;
    }
    std::string PlaceOf(PaneId pane) const {
        auto it = places.find(pane);
        // A pane with no recorded place gives empty text.
        return it == places.end() ? std::string() : it->second.text;
    }

private:
    void Note(const std::string& call) {
        log.push_back(call);
        // The batch check uses depth at the moment of the call, so calls inside nested batches
        // also count as inside.
        if (depth == 0) ++changesOutsideBatch;
    }
};

class RecordingFrame : public IDockingFrame {
public:
    std::vector<std::string> calls;
    // Returned by LeftPaneMinHeight; tests set it to check the limits given to the left pane.
    int leftPaneMinHeight = 0;
    std::vector<uint32_t> outboundSelection;
    std::vector<uint32_t> inboundSelection;
    // Holds the latest ids passed to SelectTransactions for each grid, replacing any earlier ones.
    std::map<SessionGrid, std::vector<uint32_t>> selected;

    void RelayoutAndRedraw() override { calls.push_back("RelayoutAndRedraw"); }
    void OnViewPaneHidden(PaneId pane) override { calls.push_back("OnViewPaneHidden " + Id(pane)); }
    void OnPaneClosed(PaneId pane) override { calls.push_back("OnPaneClosed " + Id(pane)); }
    void PostFixLeftPane() override { calls.push_back("PostFixLeftPane"); }
    void ArmRefreshTimers(bool force) override {
        calls.push_back(std::string("ArmRefreshTimers ") + (force ? "true" : "false"));
    }
    void EnterSizing() override { calls.push_back("EnterSizing"); }
    void ExitSizing() override { calls.push_back("ExitSizing"); }
    int LeftPaneMinHeight() const override { return leftPaneMinHeight; }
    void LayoutClientArea() override { calls.push_back("LayoutClientArea"); }
    void RedrawNow() override { calls.push_back("RedrawNow"); }
    std::vector<uint32_t> SelectedRowIds(SessionGrid grid) const override {
        // Any grid other than Outbound gets inboundSelection.
        return grid == SessionGrid::Outbound ? outboundSelection : inboundSelection;
    }
    void StoreLayoutPreset(int layout) override { calls.push_back("StoreLayoutPreset " + std::to_string(layout)); }
    void ApplyViewTabPositions(int layout) override {
        calls.push_back("ApplyViewTabPositions " + std::to_string(layout));
    }
    void ResetGridColumns() override { calls.push_back("ResetGridColumns"); }
    void SelectTransactions(SessionGrid grid, const std::vector<uint32_t>& ids) override {
        calls.push_back(grid == SessionGrid::Outbound ? "SelectTransactions outbound" : "SelectTransactions inbound");
        selected[grid] = ids;
    }
};

}  // namespace dockfake

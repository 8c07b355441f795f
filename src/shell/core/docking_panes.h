#pragma once
// The main window's docking panes as arrangements: creation, the start
// layout, the two layout presets, reopening a tool pane, pinning the left
// action pane and the saved layout. It drives the docking layer and the frame
// through their interfaces and owns the creation arrangement that every
// preset starts from.
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "platform/profile.h"
#include "shell/core/dock_host.h"

namespace velmora::ui {

// What a preset that keeps the panes remembers of one pane.
struct PaneStateRecord {
    PaneId id = PaneId::Structure;
    bool open = false;        // the pane exists and is not closed
    bool autoHidden = false;  // only meaningful when open
    bool operator==(const PaneStateRecord&) const = default;
};

// The distinct transaction ids among a grid's selected rows, in first-seen
// order, without the id of connection rows (kConnectionRowId).
std::vector<uint32_t> CollectSelectedIds(std::span<const uint32_t> selectedRowIds);

class DockingPanes {
public:
    DockingPanes(IDockHost& host, IDockingFrame& frame) : host_(host), frame_(frame) {}

    // Creates the 23 panes in table order (the left action pane with its
    // limits), keeps the creation arrangement as the default layout, then
    // applies the saved "NormalLayout" and closes the five rule editors, or,
    // when none loads, the bottom preset; the left pane is pinned either way.
    void CreateDockingPanes(const velmora::platform::Profile& profile);
    void CreateDockingPanes(const std::optional<DockLayout>& savedLayout);
    bool PanesCreated() const { return defaultLayout_.has_value(); }
    // The creation arrangement; only valid once the panes were created.
    const DockLayout& DefaultLayout() const { return *defaultLayout_; }

    // Writes the current arrangement as "NormalLayout". Nothing is written, and
    // false returned, when the panes were never created, so that a start that
    // failed early cannot leave an empty layout for every later start.
    bool SaveNormalLayout(velmora::platform::Profile& profile) const;

    // The left action pane's minimum and maximum tracking size.
    void SetLeftPaneLimits();
    // Pins the left action pane: its limits, docked at the far left, shown;
    // then the frame lays out its client area. The handler of WM_FIX_LEFT_PANE.
    void FixLeftPaneWidth();

    // Makes a closed or auto-hidden tool pane visible again: it joins, as a
    // tab, the first other tool pane in the layer's order that is visible, or
    // docks on the right when there is none; then it is shown. Ids that are no
    // tool pane and panes that do not exist change nothing.
    void ReopenPane(int paneId);

    // Layout 0 (views side by side at the bottom) or 1 (views stacked on the
    // right); other values only restore the creation arrangement. With
    // keepPanes the open, closed and auto-hidden states of the 22 panes and
    // both grids' selections survive. Stores the preset, places the views' tab
    // strips and resets the grids' columns.
    void ApplyLayoutPreset(int layout, bool keepPanes);
    void ApplyLayoutBottom();
    void ApplyLayoutRight();

    // The states of the 22 panes of kPaneStateIds, in that order.
    std::vector<PaneStateRecord> CollectPaneStates() const;
    void RestorePaneStates(std::span<const PaneStateRecord> records);

private:
    void PinLeftPane();
    void Arrange(int layout);

    IDockHost& host_;
    IDockingFrame& frame_;
    std::optional<DockLayout> defaultLayout_;
};

}  // namespace velmora::ui

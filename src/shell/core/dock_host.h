#pragma once
// The two sides the layout code drives: the docking layer (panes, tab groups
// and the docking manager under them) and the main window.
#include <cstdint>
#include <vector>

#include "shell/core/dock_layer.h"
#include "shell/core/pane_table.h"

namespace velmora::ui {

// The tab-group layer over the docking manager. Its marks and groups follow
// DockLayerState. Operations on a pane that does not exist do nothing. The
// operations report no DockEvent: events come only from what the user does.
class IDockHost {
public:
    virtual ~IDockHost() = default;

    // Creates the pane docked on spec.side at spec's size (and minimum
    // tracking size), standing alone and open; its content comes on first show.
    // The left action pane is fixed: no caption or buttons, no floating, no move.
    virtual void AddPane(const DockPaneSpec& spec) = 0;
    virtual void SetPaneLimits(PaneId pane, const PaneLimits& limits) = 0;

    // DockLayerState::AttachAsTab; the layer refuses what IsDockMoveRefused refuses.
    virtual void AttachAsTab(PaneId pane, PaneId target) = 0;
    // The pane leaves its group and docks alone at the frame's edge (for the
    // left action pane: its pinned place at the far left).
    virtual void DockAtEdge(PaneId pane, DockSide side) = 0;
    // The pane leaves its group and docks alone next to `neighbour`'s container.
    virtual void DockBeside(PaneId pane, PaneId neighbour, DockSide side) = 0;
    virtual void Show(PaneId pane) = 0;          // DockLayerState::Show; makes content on first show
    virtual void BringToFront(PaneId pane) = 0;  // DockLayerState::BringToFront
    virtual void Close(PaneId pane) = 0;         // DockLayerState::Close
    virtual void AutoHide(PaneId pane) = 0;      // DockLayerState::AutoHide

    virtual bool HasPane(PaneId pane) const = 0;
    virtual bool IsClosed(PaneId pane) const = 0;
    virtual bool IsAutoHidden(PaneId pane) const = 0;
    // The panes in the order the layer created them.
    virtual std::vector<PaneId> PanesInOrder() const = 0;

    // The whole arrangement, and putting one back. RestoreLayout either applies
    // all of it or, when the perspective does not fit the panes, nothing and
    // returns false.
    virtual DockLayout CaptureLayout() const = 0;
    virtual bool RestoreLayout(const DockLayout& layout) = 0;

    // Changes between BeginChanges and the matching EndChanges are shown
    // together: the frame is frozen and the docking manager updated once, when
    // the outermost EndChanges comes. Calls nest.
    virtual void BeginChanges() = 0;
    virtual void EndChanges() = 0;
};

// Holds a batch of changes open for the life of the object.
class DockChangeBatch {
public:
    explicit DockChangeBatch(IDockHost& host) : host_(host) { host_.BeginChanges(); }
    ~DockChangeBatch() { host_.EndChanges(); }
    DockChangeBatch(const DockChangeBatch&) = delete;
    DockChangeBatch& operator=(const DockChangeBatch&) = delete;

private:
    IDockHost& host_;
};

enum class SessionGrid { Outbound, Inbound };

// What the docking code needs of the main window.
class IDockingFrame {
public:
    virtual ~IDockingFrame() = default;

    // Reactions to the user's docking moves (ReactToDockEvent).
    virtual void RelayoutAndRedraw() = 0;
    virtual void OnViewPaneHidden(PaneId pane) = 0;
    // The user closed `pane` (not when it only hid itself at an edge).
    virtual void OnPaneClosed(PaneId pane) {}
    virtual void PostFixLeftPane() = 0;  // posts WM_FIX_LEFT_PANE to the frame
    virtual void ArmRefreshTimers(bool force) = 0;
    virtual void EnterSizing() = 0;
    virtual void ExitSizing() = 0;

    // The left action pane's minimum height; 0 while it has no content.
    virtual int LeftPaneMinHeight() const = 0;
    virtual void LayoutClientArea() = 0;
    // Redraws the frame at once with all its children.
    virtual void RedrawNow() = 0;

    // The frame's part of a layout preset.
    // Transaction ids of the grid's selected rows as the grid hands them out
    // (repeats and connection rows included); empty when there is no grid.
    virtual std::vector<uint32_t> SelectedRowIds(SessionGrid grid) const = 0;
    virtual void StoreLayoutPreset(int layout) = 0;      // root "Layout" and the application's cache
    virtual void ApplyViewTabPositions(int layout) = 0;  // both HTTP views
    virtual void ResetGridColumns() = 0;                 // both sessions grids
    virtual void SelectTransactions(SessionGrid grid, const std::vector<uint32_t>& ids) = 0;
};

}  // namespace velmora::ui

#pragma once
// Which docking moves the main window refuses, and how the frame reacts to
// the moves and changes the user makes in the docking layer.
#include "shell/core/pane_table.h"

namespace velmora::ui {

class IDockingFrame;

// A move the user asks of a pane: by a drag, a caption button or a tab drop.
enum class DockAction {
    Float,        // tear the pane off into a floating window
    Move,         // start dragging the pane
    AutoHide,     // the caption's pin button
    Close,        // the caption's close button
    DockAtEdge,   // open a new dock at a frame edge
    DockBeside,   // dock next to (or into the dock of) a target container
    AttachAsTab,  // join a target container as a tab
};

struct DockMove {
    DockAction action = DockAction::Move;
    PaneId pane = PaneId::Structure;
    DockSide side = DockSide::Right;   // DockAtEdge: the edge; DockBeside: the side of the target
    bool targetHoldsLeftPane = false;  // DockBeside, AttachAsTab: IsLeftPaneContainer of the target
};

// The left action pane cannot float, move, hide or close; no other pane may
// open a dock at the frame's left, top or bottom edge, dock at those sides of
// the left pane's container or join it as a tab. The right side is always
// allowed.
bool IsDockMoveRefused(const DockMove& move);

// What the docking layer reports after a move or change made by the user
// (the layer's own operations, called by the layout code, report nothing).
enum class DockEvent {
    Docked,
    Floated,
    Moved,
    Attached,
    Closed,
    AutoHidden,
    Shown,
    BroughtToFront,
    SashDragStarted,
    SashDragEnded,
};

// Calls the frame operations that answer `event` on `pane`:
//   Docked, Floated, Moved, Attached: RelayoutAndRedraw
//   Closed: RelayoutAndRedraw, OnViewPaneHidden, OnPaneClosed, and PostFixLeftPane unless
//           the pane is the left action pane
//   AutoHidden: RelayoutAndRedraw, OnViewPaneHidden
//   Shown, BroughtToFront: ArmRefreshTimers(true)
//   SashDragStarted: EnterSizing; SashDragEnded: ExitSizing
void ReactToDockEvent(DockEvent event, PaneId pane, IDockingFrame& frame);

}  // namespace velmora::ui

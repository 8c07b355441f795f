/*
 * Answers the two docking questions without keeping any state. One switch decides from a DockMove
 * alone whether a requested move is refused. The other maps each DockEvent to the frame calls that
 * answer it.
 */
#include "shell/core/dock_rules.h"

#include "shell/core/dock_host.h"

namespace velmora::ui {

bool IsDockMoveRefused(const DockMove& move) {
    // The pane is checked before the action, so every action on the left action pane is refused,
    // Float and Close included, whatever the side.
    if (move.pane == PaneId::LeftActionPane) return true;
    switch (move.action) {
        case DockAction::DockAtEdge:
            return move.side != DockSide::Right;
        case DockAction::DockBeside:
            // Beside a container without the left pane any side passes; beside the left pane's
            // container only Right does.
            return move.targetHoldsLeftPane && move.side != DockSide::Right;
        case DockAction::AttachAsTab:
            return move.targetHoldsLeftPane;
        case DockAction::Float:
        case DockAction::Move:
        case DockAction::AutoHide:
        case DockAction::Close:
            return false;
    }
    return false;
}

void ReactToDockEvent(DockEvent event, PaneId pane, IDockingFrame& frame) {
    switch (event) {
        case DockEvent::Docked:
        case DockEvent::Floated:
        case DockEvent::Moved:
        case DockEvent::Attached:
            frame.RelayoutAndRedraw();
            break;
        case DockEvent::Closed:
            frame.RelayoutAndRedraw();
            frame.OnViewPaneHidden(pane);
            frame.OnPaneClosed(pane);
            // Closing any other pane also posts the left-pane fix; closing the left action pane
            // itself posts nothing more.
            if (pane != PaneId::LeftActionPane) frame.PostFixLeftPane();
            break;
        case DockEvent::AutoHidden:
            frame.RelayoutAndRedraw();
            frame.OnViewPaneHidden(pane);
            break;
        case DockEvent::Shown:
        case DockEvent::BroughtToFront:
            frame.ArmRefreshTimers(true);
            break;
        case DockEvent::SashDragStarted:
            frame.EnterSizing();
            break;
        case DockEvent::SashDragEnded:
            frame.ExitSizing();
            break;
    }
}

}  // namespace velmora::ui

#pragma once
// The state of the tab-group layer over the docking manager: which panes are
// gathered as tabs in which group, in which order, which tab is in front, and
// which panes are closed or auto-hidden. Where each pane or group stands in
// the frame is the docking manager's business (its perspective).
//
// A pane stands either alone or in exactly one group. A pane is visible when
// it is neither closed nor auto-hidden; an auto-hidden pane is hidden and
// remembered, and showing it again brings it back where it was. A group shows
// the tabs of its visible members in member order and hides while none is
// visible; its front tab is a visible member whenever one exists. A group
// goes away only when its last member leaves it.
#include <optional>
#include <string>
#include <vector>

#include "panes/core/pane_ids.h"

namespace velmora::ui {

struct DockPaneMarks {
    PaneId id = PaneId::Structure;
    bool closed = false;
    bool autoHidden = false;  // never together with closed
    bool operator==(const DockPaneMarks&) const = default;
};

struct DockTabGroup {
    std::vector<PaneId> members;  // tab order
    PaneId front = PaneId::Structure;
    bool operator==(const DockTabGroup&) const = default;
};

class DockLayerState {
public:
    // Builds a state from saved parts; none when they do not fit together: a
    // pane named twice or marked both closed and auto-hidden, an empty group,
    // a group member that is no pane of the state, is in two groups or is the
    // left action pane, or a front tab that is no member of its group.
    static std::optional<DockLayerState> FromParts(std::vector<DockPaneMarks> panes,
                                                   std::vector<DockTabGroup> groups);

    // Adds a pane that stands alone and is open; nothing when it is there.
    void AddPane(PaneId pane);

    bool Contains(PaneId pane) const;
    bool IsClosed(PaneId pane) const;      // false for a missing pane
    bool IsAutoHidden(PaneId pane) const;  // false for a missing pane
    bool IsVisible(PaneId pane) const;     // there, neither closed nor auto-hidden
    // The group holding `pane`; none when it stands alone or is missing.
    const DockTabGroup* GroupOf(PaneId pane) const;
    // The panes of the container `pane` is in: its group's members, or itself
    // alone; empty for a missing pane.
    std::vector<PaneId> ContainerOf(PaneId pane) const;

    // `pane` leaves its place and joins the group of `target` as its last tab
    // (a target that stands alone first becomes a group of its own); a pane
    // already in that group keeps its place. A visible pane becomes the front
    // tab. False, and nothing changes, when either pane is missing, they are
    // the same pane, or the move is refused (IsDockMoveRefused).
    bool AttachAsTab(PaneId pane, PaneId target);
    // `pane` leaves its group, if any, and stands alone.
    void Detach(PaneId pane);
    // Clears both marks and brings the pane to the front of its group.
    void Show(PaneId pane);
    // A visible pane becomes its group's front tab.
    void BringToFront(PaneId pane);
    // Marks the pane closed (no longer auto-hidden).
    void Close(PaneId pane);
    // Marks an open pane auto-hidden; a closed pane stays closed.
    void AutoHide(PaneId pane);

    // Every pane with its marks, in the order the panes were added.
    const std::vector<DockPaneMarks>& Panes() const { return panes_; }
    const std::vector<DockTabGroup>& Groups() const { return groups_; }

    bool operator==(const DockLayerState&) const = default;

private:
    DockPaneMarks* Marks(PaneId pane);
    const DockPaneMarks* Marks(PaneId pane) const;
    DockTabGroup* MutableGroupOf(PaneId pane);
    // A visible pane near `pane` in its group becomes the front when `pane` was.
    void MoveFrontAwayFrom(DockTabGroup& group, PaneId pane);

    std::vector<DockPaneMarks> panes_;
    std::vector<DockTabGroup> groups_;
};

// The whole arrangement: the docking manager's perspective (panes named by
// PaneId) and the layer's state.
struct DockLayout {
    std::string perspective;
    DockLayerState layer;
    bool operator==(const DockLayout&) const = default;
};

}  // namespace velmora::ui

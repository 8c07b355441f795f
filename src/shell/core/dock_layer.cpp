/*
 * Models the tab-group layer as two vectors: per-pane marks in the order panes were added, and tab
 * groups with their members and front tab. Every lookup is a linear search. Each mutator keeps a
 * group's front on a visible member where one exists, through MoveFrontAwayFrom. A group is erased
 * once its last member leaves. FromParts checks saved parts against these rules before building a
 * state from them.
 */
#include "shell/core/dock_layer.h"

#include <algorithm>
#include <set>

#include "shell/core/dock_rules.h"

namespace velmora::ui {

namespace {

bool Holds(const std::vector<PaneId>& panes, PaneId pane) {
    return std::find(panes.begin(), panes.end(), pane) != panes.end();
}

}  // namespace

std::optional<DockLayerState> DockLayerState::FromParts(std::vector<DockPaneMarks> panes,
                                                        std::vector<DockTabGroup> groups) {
    // `named` catches a pane listed twice, and `grouped` below catches a pane sitting in two
    // groups.
    std::set<PaneId> named;
    for (const DockPaneMarks& marks : panes) {
        if (!named.insert(marks.id).second) return std::nullopt;
        if (marks.closed && marks.autoHidden) return std::nullopt;
    }
    std::set<PaneId> grouped;
    for (const DockTabGroup& group : groups) {
        if (group.members.empty() || !Holds(group.members, group.front)) return std::nullopt;
        for (PaneId member : group.members) {
            if (member == PaneId::LeftActionPane || !named.count(member)) return std::nullopt;
            if (!grouped.insert(member).second) return std::nullopt;
        }
    }
    DockLayerState state;
    state.panes_ = std::move(panes);
    state.groups_ = std::move(groups);
    // A hidden front tab while another member shows cannot come from the layer;
    // put the first visible member in front rather than refuse the layout.
    for (DockTabGroup& group : state.groups_) {
        if (state.IsVisible(group.front)) continue;
        auto visible = std::find_if(group.members.begin(), group.members.end(),
                                    [&state](PaneId member) { return state.IsVisible(member); });
        // When no member is visible, the saved front is kept as it is.
        if (visible != group.members.end()) group.front = *visible;
    }
    return state;
}

void DockLayerState::AddPane(PaneId pane) {
    if (!Contains(pane)) panes_.push_back({pane, false, false});
}

// The returned pointer points into panes_, so it becomes invalid after AddPane pushes a new pane.
DockPaneMarks* DockLayerState::Marks(PaneId pane) {
    auto it = std::find_if(panes_.begin(), panes_.end(), [pane](const DockPaneMarks& m) { return m.id == pane; });
    return it == panes_.end() ? nullptr : &*it;
}

const DockPaneMarks* DockLayerState::Marks(PaneId pane) const {
    // The const overload reuses the non-const search and changes nothing.
    return const_cast<DockLayerState*>(this)->Marks(pane);
}

bool DockLayerState::Contains(PaneId pane) const { return Marks(pane) != nullptr; }

bool DockLayerState::IsClosed(PaneId pane) const {
    const DockPaneMarks* marks = Marks(pane);
    return marks && marks->closed;
}

bool DockLayerState::IsAutoHidden(PaneId pane) const {
    const DockPaneMarks* marks = Marks(pane);
    return marks && marks->autoHidden;
}

bool DockLayerState::IsVisible(PaneId pane) const {
    const DockPaneMarks* marks = Marks(pane);
    return marks && !marks->closed && !marks->autoHidden;
}

DockTabGroup* DockLayerState::MutableGroupOf(PaneId pane) {
    for (DockTabGroup& group : groups_)
        if (Holds(group.members, pane)) return &group;
    return nullptr;
}

const DockTabGroup* DockLayerState::GroupOf(PaneId pane) const {
    return const_cast<DockLayerState*>(this)->MutableGroupOf(pane);
}

// For example, a pane in group {A, B} gives {A, B}, and a pane standing alone gives just that
// pane.
std::vector<PaneId> DockLayerState::ContainerOf(PaneId pane) const {
    if (const DockTabGroup* group = GroupOf(pane)) return group->members;
    if (Contains(pane)) return {pane};
    return {};
}

// Looks forward from the pane's tab first, then backward, skipping the pane itself. With members
// {A, B, C, D} where C is the front and D is hidden, the front moves to B. When no other member is
// visible, the front stays on the pane.
void DockLayerState::MoveFrontAwayFrom(DockTabGroup& group, PaneId pane) {
    if (group.front != pane) return;
    auto at = std::find(group.members.begin(), group.members.end(), pane);
    auto visible = [this, pane](PaneId member) { return member != pane && IsVisible(member); };
    auto after = std::find_if(at, group.members.end(), visible);
    if (after != group.members.end()) {
        group.front = *after;
        return;
    }
    auto before = std::find_if(std::make_reverse_iterator(at), group.members.rend(), visible);
    if (before != group.members.rend()) group.front = *before;
}

bool DockLayerState::AttachAsTab(PaneId pane, PaneId target) {
    if (pane == target || !Contains(pane) || !Contains(target)) return false;
    // The refusal check is told whether the target's container is the left action pane's.
    DockMove move{DockAction::AttachAsTab, pane, DockSide::Right, IsLeftPaneContainer(ContainerOf(target))};
    if (IsDockMoveRefused(move)) return false;

    DockTabGroup* group = MutableGroupOf(target);
    // A pane already in the target's group keeps its place; only the front may change below.
    if (!group || !Holds(group->members, pane)) {
        Detach(pane);
        group = MutableGroupOf(target);  // Detach may have moved the groups
        if (!group) {
            // A target that stood alone becomes the first tab of a new group, so the pane becomes
            // the second tab.
            groups_.push_back({{target}, target});
            group = &groups_.back();
        }
        group->members.push_back(pane);
    }
    // A closed or auto-hidden pane joins the group without taking the front tab.
    if (IsVisible(pane)) group->front = pane;
    return true;
}

void DockLayerState::Detach(PaneId pane) {
    DockTabGroup* group = MutableGroupOf(pane);
    if (!group) return;
    // The front is moved while the pane is still a member, so MoveFrontAwayFrom can look at the
    // pane's neighbours.
    MoveFrontAwayFrom(*group, pane);
    auto at = std::find(group->members.begin(), group->members.end(), pane);
    size_t index = static_cast<size_t>(at - group->members.begin());
    group->members.erase(at);
    if (group->members.empty()) {
        // The group's index is worked out from its pointer, because erasing needs an iterator into
        // groups_.
        groups_.erase(groups_.begin() + (group - groups_.data()));
        return;
    }
    // Here no other member was visible, so the front falls to the member now at the pane's old
    // index, or to the last member. With {A, B, C} and B leaving, C becomes the front.
    if (group->front == pane) group->front = group->members[std::min(index, group->members.size() - 1)];
}

void DockLayerState::Show(PaneId pane) {
    DockPaneMarks* marks = Marks(pane);
    if (!marks) return;
    marks->closed = false;
    marks->autoHidden = false;
    if (DockTabGroup* group = MutableGroupOf(pane)) group->front = pane;
}

void DockLayerState::BringToFront(PaneId pane) {
    if (!IsVisible(pane)) return;
    if (DockTabGroup* group = MutableGroupOf(pane)) group->front = pane;
}

void DockLayerState::Close(PaneId pane) {
    DockPaneMarks* marks = Marks(pane);
    if (!marks) return;
    marks->closed = true;
    // Clearing autoHidden keeps the two marks from ever holding together.
    marks->autoHidden = false;
    if (DockTabGroup* group = MutableGroupOf(pane)) MoveFrontAwayFrom(*group, pane);
}

void DockLayerState::AutoHide(PaneId pane) {
    DockPaneMarks* marks = Marks(pane);
    // A closed pane stays closed, and a missing pane is ignored.
    if (!marks || marks->closed) return;
    marks->autoHidden = true;
    if (DockTabGroup* group = MutableGroupOf(pane)) MoveFrontAwayFrom(*group, pane);
}

}  // namespace velmora::ui

#pragma once
// What a grid with an outside scroll bar remembers of that bar after each
// layout, so that it asks its parent to lay out again only when the bar
// changed (it appeared or went, or its range or page moved).
namespace velmora::ui {

struct OutsideBarState {
    bool visible = false;
    int minimum = 0;
    int maximum = 0;
    int page = 0;

    bool operator==(const OutsideBarState&) const = default;
};

// Stores `now` in `last` and tells whether it differed.
inline bool UpdateOutsideBarState(OutsideBarState& last, const OutsideBarState& now) {
    if (last == now) return false;
    last = now;
    return true;
}

}  // namespace velmora::ui

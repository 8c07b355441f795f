/*
 * Computes the value picker list's item height, keyboard and wheel steps and per-item drawing
 * style as pure functions of their arguments. No state is kept: the caller passes the current
 * selection, top item, flags and palette, and applies the result itself. Selectability is the
 * kPickerSelectable bit, which both the keyboard step and the style test.
 */
#include "grid/core/picker_list.h"

#include <algorithm>
#include <cstdlib>

#include "grid/core/value_picker.h"

namespace velmora::ui {

namespace {

constexpr int kMinItemHeight = 20;
constexpr int kItemTextPadding = 8;
constexpr int kDefaultWheelLines = 3;
constexpr int kWheelDelta = 120;
constexpr int kTextIndent = 8;
constexpr int kMemberIndent = 18;

bool IsSelectable(int flags) { return (flags & kPickerSelectable) != 0; }

}  // namespace

// A text height of 10 gives max(18, 20) = 20; 16 gives 24.
int MeasurePickerItem(int textHeight) { return std::max(textHeight + kItemTextPadding, kMinItemHeight); }

std::optional<PickerStep> StepSelection(std::span<const int> flags, int selected, int step) {
    const int count = static_cast<int>(flags.size());
    if (count == 0 || (step != 1 && step != -1)) return std::nullopt;
    // With no valid selection the start item itself is tested; otherwise the walk starts one step
    // past it (5 items, selected 2, step 1: tries 3, then 4).
    int index = selected >= 0 && selected < count ? selected + step : (step < 0 ? count - 1 : 0);
    for (; index >= 0 && index < count; index += step) {
        if (IsSelectable(flags[index])) return PickerStep{index, std::max(0, index - 3)};
    }
    return std::nullopt;
}

int WheelLinesPerAction(int systemLines, bool pageScrolling, int visible) {
    // Page scrolling with nothing visible still moves one line.
    if (pageScrolling) return std::max(visible, 1);
    return std::max(systemLines > 0 ? systemLines : kDefaultWheelLines, 1);
}

PickerWheel StepWheel(int count, int visible, int topItem, int rotation, int delta, int linesPerAction) {
    PickerWheel wheel;
    wheel.topItem = topItem;
    if (visible >= count) return wheel;
    // A delta of 0 or less falls back to 120 per notch; a partial turn (rotation 60) still counts
    // as one notch.
    const int notches = std::max(std::abs(rotation) / (delta > 0 ? delta : kWheelDelta), 1);
    const int distance = std::max(linesPerAction, 1) * notches;
    // Example: count 50, visible 10, top 38, rotation -120, 3 lines: 41 is clamped to 40, the last
    // full page.
    const int top = std::clamp(rotation > 0 ? topItem - distance : topItem + distance, 0, count - visible);
    wheel.moved = top != topItem;
    wheel.topItem = top;
    // The parent is told even when the clamp left the top item where it was.
    wheel.notify = true;
    return wheel;
}

PickerItemStyle ChoosePickerItemStyle(const StyleColorLookup& palette, ThemeId theme, int flags, int index,
                                      bool selected, bool hovered) {
    const COLORREF back = StyleColor(palette, "GroupBoxBack", GetThemeBackColor(theme));
    const COLORREF text = StyleColor(palette, "WindowText", GetThemeTextColor(theme));
    const COLORREF hoverBack = StyleColor(palette, "SelectedRow", back);
    const COLORREF hoverText = StyleColor(palette, "SelectedRowText", text);
    const COLORREF muted = StyleColor(palette, "GroupRowText", GetThemeMutedTextColor(theme));
    const bool caption = (flags & kPickerGroupCaption) != 0;
    const bool member = (flags & kPickerGroupMember) != 0 && !caption;
    const bool isSelected = selected && IsSelectable(flags);
    const bool isHovered = hovered && IsSelectable(flags) && !isSelected;

    PickerItemStyle style{};
    style.back = back;
    // Captions and unselectable items take the muted text colour.
    style.text = !caption && IsSelectable(flags) ? text : muted;
    if (isSelected) {
        style.back = StyleColor(palette, "Highlight", hoverBack);
        style.text = StyleColor(palette, "HighlightText", hoverText);
    } else if (isHovered) {
        style.back = hoverBack;
        style.text = hoverText;
    }
    style.bold = caption;
    style.textLeft = member ? kMemberIndent : kTextIndent;
    // No line separates a group's members, so the group reads as one block under its caption.
    style.separator = index > 0 && !member;
    style.separatorColor = StyleColor(palette, "ControlBack", back);
    return style;
}

}  // namespace velmora::ui

/*
 * Tracks the hot and pressed flags of an icon button from mouse, enable, focus and capture events.
 * Each handler returns whether a redraw is needed, and LeftUp reports a click only for a press
 * that began inside an enabled button and was released inside it.
 */
#include "shell/core/svg_icon_button_state.h"

#include <algorithm>

namespace velmora::ui {

// Returns true only when the hot flag actually flips, so repeated moves inside the button cause no
// redraw.
bool SvgIconButtonState::MouseMove(bool inside) {
    const bool changed = hot_ != inside;
    hot_ = inside;
    return changed;
}

bool SvgIconButtonState::MouseLeave() { return MouseMove(false); }

bool SvgIconButtonState::LeftDown(bool inside) {
    pressed_ = inside;
    return inside;
}

// Always asks for a redraw, since the press ends and the hot flag is reset to where the pointer
// is.
bool SvgIconButtonState::LeftUp(bool inside, bool enabled, bool& click) {
    click = pressed_ && enabled && inside;
    pressed_ = false;
    hot_ = inside;
    return true;
}

// Disabling clears hot as well; enabling leaves hot as it was.
bool SvgIconButtonState::Enable(bool enabled) {
    pressed_ = false;
    if (!enabled) hot_ = false;
    return true;
}

bool SvgIconButtonState::LoseFocus() {
    pressed_ = false;
    return true;
}

// Counts as a change only when a press was actually lost.
bool SvgIconButtonState::LoseCapture() {
    const bool changed = pressed_;
    pressed_ = false;
    return changed;
}

SvgIconFace SvgIconButtonState::Face(bool enabled) const {
    if (!enabled) return SvgIconFace::Disabled;
    return hot_ ? SvgIconFace::Hot : SvgIconFace::Normal;
}

// Only the first line feed splits the text. For example, "a\nb\nc" gives the title "a" and the
// description "b\nc".
IconToolTip SplitIconToolTip(std::string_view text) {
    const size_t lineFeed = text.find('\n');
    if (lineFeed == std::string_view::npos) return {std::string(text), {}};
    return {std::string(text.substr(0, lineFeed)), std::string(text.substr(lineFeed + 1))};
}

std::string IconToolTipText(const IconToolTip& tip) {
    return tip.description.empty() ? tip.title : tip.title + "\n" + tip.description;
}

// Each inset is capped at half the side. For example, width 10 with inset 8 gives dx 5 and an icon
// width of 0; the size never goes negative.
IconRect SvgIconButtonIconRect(int width, int height, int inset) {
    const int dx = std::min(inset, width / 2);
    const int dy = std::min(inset, height / 2);
    return {dx, dy, width - 2 * dx, height - 2 * dy};
}

}  // namespace velmora::ui

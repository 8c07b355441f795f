/*
 * Keeps five flags (enabled, read-only, has text, hover, pressed) and turns each abstract window
 * event into an EditWithIconReaction that the window carries out. Whether the clear button is
 * shown is derived from the first three flags and never stored. Most handlers that can hide the
 * button or end an interaction go through Drop, which clears hover and pressed and gives back a
 * held capture. The window must report capture loss through OnCaptureLost, which clears the state
 * without asking for a release.
 */
#include "widgets/core/edit_with_icon_state.h"

namespace velmora::ui {

// Asks for a repaint only when some highlight was actually visible, so repeated drops cost
// nothing.
void EditWithIconState::Drop(EditWithIconReaction& reaction) {
    if (hover_ || pressed_) reaction.repaint = true;
    // The capture is taken with pressed and never outlives it.
    if (pressed_) reaction.releaseMouse = true;
    hover_ = false;
    pressed_ = false;
}

// While the button is hidden, a move clears any hover or press left over from when it was shown.
// Otherwise the code asks for a repaint only when hover flips.
EditWithIconReaction EditWithIconState::OnMouseMove(bool inButton) {
    EditWithIconReaction reaction;
    if (!IsClearButtonShown()) {
        Drop(reaction);
        return reaction;
    }
    if (hover_ != inButton) {
        hover_ = inButton;
        reaction.repaint = true;
    }
    reaction.arrowCursor = inButton;
    return reaction;
}

// Every left press focuses the entry, on the button or not. A press outside the shown button only
// repaints.
EditWithIconReaction EditWithIconState::OnLeftDown(bool inButton) {
    EditWithIconReaction reaction;
    reaction.focusEntry = true;
    if (!(IsClearButtonShown() && inButton)) {
        reaction.repaint = true;
        return reaction;
    }
    // Capture is asked for only on the first press, so a second down while pressed does not
    // capture twice. The repaint is skipped when both flags were already set.
    if (!pressed_) reaction.captureMouse = true;
    reaction.repaint = !(hover_ && pressed_);
    reaction.arrowCursor = true;
    hover_ = true;
    pressed_ = true;
    return reaction;
}

// A release counts as a click only if a press on the button started it and the point is still
// inside the shown button. Releasing outside releases the capture and clears the press without
// clearing the text.
EditWithIconReaction EditWithIconState::OnLeftUp(bool inButton) {
    EditWithIconReaction reaction;
    reaction.repaint = true;
    if (!pressed_) return reaction;
    const bool hit = IsClearButtonShown() && inButton;
    reaction.releaseMouse = true;
    hover_ = hit;
    pressed_ = false;
    if (hit) {
        reaction.clearText = true;
        reaction.focusEntry = true;
    }
    return reaction;
}

EditWithIconReaction EditWithIconState::OnMouseLeave() {
    EditWithIconReaction reaction;
    Drop(reaction);
    return reaction;
}

EditWithIconReaction EditWithIconState::OnCaptureLost() {
    EditWithIconReaction reaction;
    if (hover_ || pressed_) reaction.repaint = true;
    hover_ = false;
    pressed_ = false;  // the capture is gone already
    return reaction;
}

// Compares the button's visibility before and after the change, so relayout is asked for only when
// margins really move. Drop runs after the flag changes, dropping any press even when the button
// stays shown.
EditWithIconReaction EditWithIconState::OnEnable(bool enabled) {
    EditWithIconReaction reaction;
    const bool shown = IsClearButtonShown();
    enabled_ = enabled;
    Drop(reaction);
    reaction.repaint = true;
    reaction.relayout = shown != IsClearButtonShown();
    return reaction;
}

EditWithIconReaction EditWithIconState::OnReadOnly(bool readOnly) {
    EditWithIconReaction reaction;
    const bool shown = IsClearButtonShown();
    readOnly_ = readOnly;
    Drop(reaction);
    reaction.repaint = true;
    reaction.relayout = shown != IsClearButtonShown();
    return reaction;
}

// Losing focus drops any hover or press, and the repaint is asked for even when nothing was
// highlighted.
EditWithIconReaction EditWithIconState::OnKillFocus() {
    EditWithIconReaction reaction;
    Drop(reaction);
    reaction.repaint = true;
    return reaction;
}

EditWithIconReaction EditWithIconState::OnTextChanged(bool hasText) {
    EditWithIconReaction reaction;
    // The entry narrows to its caret while empty, so every change of emptiness moves it.
    reaction.relayout = hasText != hasText_;
    hasText_ = hasText;
    reaction.repaint = true;
    return reaction;
}

}  // namespace velmora::ui

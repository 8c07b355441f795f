#pragma once
// The search and filter box's clear button as a state machine over abstract
// events: whether it is shown, whether the mouse hovers over it, whether it
// is held down, and what the window has to do after each event.
namespace velmora::ui {

// What the window does after an event, besides the event's ordinary handling.
struct EditWithIconReaction {
    bool repaint = false;         // repaint the decorations
    bool relayout = false;        // the clear button appeared or went: margins and entry move
    bool captureMouse = false;
    bool releaseMouse = false;    // give back the capture this box holds
    bool focusEntry = false;
    bool clearText = false;       // empty the text, sending one change notice
    bool arrowCursor = false;     // over the shown clear button (else the text cursor)
};

class EditWithIconState {
public:
    // The clear button shows while the box is enabled, not read-only and
    // holds at least one character.
    bool IsClearButtonShown() const { return enabled_ && !readOnly_ && hasText_; }
    bool IsHover() const { return hover_; }
    bool IsPressed() const { return pressed_; }

    // Mouse events; `inButton` tells whether the point lies in the clear
    // button's rectangle (it counts only while the button is shown).
    EditWithIconReaction OnMouseMove(bool inButton);
    EditWithIconReaction OnLeftDown(bool inButton);
    EditWithIconReaction OnLeftUp(bool inButton);
    EditWithIconReaction OnMouseLeave();
    EditWithIconReaction OnCaptureLost();

    EditWithIconReaction OnEnable(bool enabled);
    EditWithIconReaction OnReadOnly(bool readOnly);
    EditWithIconReaction OnKillFocus();
    // The text changed (typed, set, or emptied by the clear button).
    EditWithIconReaction OnTextChanged(bool hasText);

private:
    // Clears hover and pressed; a held capture is given back.
    void Drop(EditWithIconReaction& reaction);

    bool enabled_ = true;
    bool readOnly_ = false;
    bool hasText_ = false;
    bool hover_ = false;
    bool pressed_ = false;        // held down on the button, with the mouse captured
};

}  // namespace velmora::ui

#pragma once
// What the SVG icon button (shell/svg_icon_button.h) knows of the mouse: hot
// while the pointer is over it, pressed from a left press inside until the
// release. A click is a release inside an enabled button that was pressed.
#include <string>
#include <string_view>

namespace velmora::ui {

enum class SvgIconFace { Normal, Hot, Disabled };

class SvgIconButtonState {
public:
    // Each returns whether the drawing changes.
    bool MouseMove(bool inside);
    bool MouseLeave();
    bool LeftDown(bool inside);
    // Ends a press; true in `click` when it was one.
    bool LeftUp(bool inside, bool enabled, bool& click);
    bool Enable(bool enabled);
    bool LoseFocus();
    bool LoseCapture();

    bool IsHot() const { return hot_; }
    bool IsPressed() const { return pressed_; }
    // The icon to draw: the disabled one when disabled, the hot one while hot
    // or pressed (a press away from the button shows normal), else normal.
    SvgIconFace Face(bool enabled) const;

private:
    bool hot_ = false;
    bool pressed_ = false;
};

// A title and a description separated by the first line feed; without one
// the whole text is the title.
struct IconToolTip {
    std::string title;
    std::string description;
};
IconToolTip SplitIconToolTip(std::string_view text);
// The text shown: the title, and the description on the next line when there is one.
std::string IconToolTipText(const IconToolTip& tip);

// The icon's rectangle in a button of width x height: `inset` in from each
// side, or half the side when that is smaller.
struct IconRect {
    int x = 0, y = 0, width = 0, height = 0;
};
IconRect SvgIconButtonIconRect(int width, int height, int inset);

}  // namespace velmora::ui

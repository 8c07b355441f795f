/*
 * Tests the edit-with-icon control's pure layout functions, its theme colours and its clear-button
 * state machine. Layout cases give a client size and a horizontal and vertical DPI, then compare
 * margins and the icon, clear-button and cross rectangles; the cross is computed from the button
 * rectangle returned just before it. The state tests feed Ev values through Apply into a fresh
 * EditWithIconState per sequence and, after every step, check the hover, pressed and shown flags
 * alongside the clear, capture and release flags of the returned reaction.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <vector>

#include "widgets/core/edit_with_icon_layout.h"
#include "widgets/core/edit_with_icon_state.h"

using namespace velmora::ui;

namespace velmora::ui {
// Lets gtest print an EditRect when an EXPECT_EQ fails; it is placed in velmora::ui so
// argument-dependent lookup finds it.
std::ostream& operator<<(std::ostream& out, const EditRect& r) {
    return out << "{" << r.x << ", " << r.y << ", " << r.width << ", " << r.height << "}";
}
}  // namespace velmora::ui

namespace {

// Worked at 96 DPI and height 30: the button is 16 wide, x = 200 - 6 - 16 = 178 and y = (30 - 16)
// / 2 = 7, and the cross is 16 - 6 = 10 inset by 3. At height 19 the button is 19 - 4 = 15 at x
// 179. Sides follow the vertical DPI and horizontal offsets the horizontal DPI, as the two
// mixed-DPI cases show.
TEST(EditWithIconLayoutTest, GeometryOverClientSizesAndDpis) {
    const struct {
        int width, height;
        EditDpi dpi;
        int left, rightPlain, rightWithButton;
        EditRect icon, button, cross;
    } cases[] = {
        // 96 DPI: the button's side is 16 below its cap, the room (height - 4) at and above it.
        {200, 30, {96, 96}, 20, 6, 26, {3, 8, 14, 14}, {178, 7, 16, 16}, {181, 10, 10, 10}},
        {200, 21, {96, 96}, 20, 6, 26, {3, 3, 14, 14}, {178, 2, 16, 16}, {181, 5, 10, 10}},
        {200, 20, {96, 96}, 20, 6, 26, {3, 3, 14, 14}, {178, 2, 16, 16}, {181, 5, 10, 10}},
        {200, 19, {96, 96}, 20, 6, 26, {3, 2, 14, 14}, {179, 2, 15, 15}, {182, 5, 9, 9}},
        {200, 18, {96, 96}, 20, 6, 26, {3, 2, 14, 14}, {180, 2, 14, 14}, {183, 5, 8, 8}},
        // The cross keeps its floor of 8 once the button is smaller than 14.
        {200, 17, {96, 96}, 20, 6, 26, {3, 1, 14, 14}, {181, 2, 13, 13}, {183, 4, 8, 8}},
        {200, 16, {96, 96}, 20, 6, 26, {3, 1, 14, 14}, {182, 2, 12, 12}, {184, 4, 8, 8}},
        // A client lower than the icon: the icon's top stays at the client's top.
        {200, 12, {96, 96}, 20, 6, 26, {3, 0, 14, 14}, {186, 2, 8, 8}, {186, 2, 8, 8}},
        // Too narrow for the button: its left is clamped to the client's left.
        {10, 30, {96, 96}, 20, 6, 26, {3, 8, 14, 14}, {0, 7, 16, 16}, {3, 10, 10, 10}},
        {22, 30, {96, 96}, 20, 6, 26, {3, 8, 14, 14}, {0, 7, 16, 16}, {3, 10, 10, 10}},
        {23, 30, {96, 96}, 20, 6, 26, {3, 8, 14, 14}, {1, 7, 16, 16}, {4, 10, 10, 10}},
        // 144 DPI: margins 30 and 9 (+30), icon 21 at x 5 (4.5 rounds up), button cap 24.
        {300, 45, {144, 144}, 30, 9, 39, {5, 12, 21, 21}, {267, 10, 24, 24}, {271, 14, 15, 15}},
        {300, 27, {144, 144}, 30, 9, 39, {5, 3, 21, 21}, {270, 3, 21, 21}, {274, 7, 12, 12}},
        {300, 20, {144, 144}, 30, 9, 39, {5, 0, 21, 21}, {277, 3, 14, 14}, {278, 4, 12, 12}},
        // Horizontal and vertical DPI apart.
        {200, 30, {144, 96}, 30, 9, 39, {5, 8, 14, 14}, {175, 7, 16, 16}, {178, 10, 10, 10}},
        {200, 45, {96, 144}, 20, 6, 26, {3, 12, 21, 21}, {170, 10, 24, 24}, {174, 14, 15, 15}},
    };
    // Each case checks the margins, icon and button independently, then passes the computed button
    // into GetClearCrossRect, so a wrong button also shows up as a wrong cross.
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " at " << c.dpi.x << "/" << c.dpi.y);
        EXPECT_EQ(EditLeftMargin(c.dpi), c.left);
        EXPECT_EQ(EditRightMargin(false, c.dpi), c.rightPlain);
        EXPECT_EQ(EditRightMargin(true, c.dpi), c.rightWithButton);
        EXPECT_EQ(GetIconRect(c.width, c.height, c.dpi), c.icon);
        const EditRect button = GetClearButtonRect(c.width, c.height, c.dpi);
        EXPECT_EQ(button, c.button);
        EXPECT_EQ(GetClearCrossRect(button, c.dpi), c.cross);
    }
}

// Worked: a width of 200 minus the margins 20 and 6 gives 174, or 154 with the button's 26; a
// height of 22 in a client of 30 is centred at y 4, and a requested height of 40 is cut to 30 at y
// 0.
TEST(EditWithIconLayoutTest, EntryCueAndDecorationAreas) {
    const EditDpi dpi96;
    // The entry spans the margins, its height capped by the client and centred.
    EXPECT_EQ(GetEntryRect(200, 30, 22, false, false, dpi96), (EditRect{20, 4, 174, 22}));
    EXPECT_EQ(GetEntryRect(200, 30, 22, false, true, dpi96), (EditRect{20, 4, 154, 22}));
    EXPECT_EQ(GetEntryRect(200, 30, 40, false, true, dpi96), (EditRect{20, 0, 154, 30}));
    // A negative width, 40 - 20 - 26 = -6, is clamped to 0.
    EXPECT_EQ(GetEntryRect(40, 30, 22, false, true, dpi96), (EditRect{20, 4, 0, 22}));
    // While empty only the caret's room, and the cue beside it up to the right margin.
    EXPECT_EQ(GetEntryRect(200, 30, 22, true, false, dpi96), (EditRect{20, 4, 20, 22}));
    EXPECT_EQ(GetEntryRect(23, 30, 22, true, false, dpi96), (EditRect{20, 4, 0, 22}));
    // The cue starts after the left margin plus the caret's room, 20 + 20 = 40, and runs to 200 -
    // 6, giving width 154, over the full client height.
    EXPECT_EQ(GetCueRect(200, 30, dpi96), (EditRect{40, 0, 154, 30}));
    EXPECT_EQ(GetCueRect(20, 30, dpi96).width, 0);
    EXPECT_EQ(GetEntryRect(300, 45, 33, true, false, {144, 144}), (EditRect{30, 6, 30, 33}));
    EXPECT_EQ(GetCueRect(300, 45, {144, 144}), (EditRect{60, 0, 231, 45}));
    // The icon grown by 2 on every side, united with the button.
    EXPECT_EQ(GetDecorationsRect(200, 30, dpi96), (EditRect{1, 6, 193, 18}));
    EXPECT_EQ(GetDecorationsRect(300, 45, {144, 144}), (EditRect{2, 9, 289, 27}));
}

TEST(EditWithIconLayoutTest, ThemeColoursTakeExactlyTwoAsDark) {
    // Id 5 is no named theme, and the table expects the light colours for it.
    const CFilterEditTheme light(ThemeId::Light), dark(ThemeId::Dark), odd(static_cast<ThemeId>(5));
    const struct {
        const CFilterEditTheme* theme;
        COLORREF back, text, hot, border, disabled, cue, hover, pressed;
    } cases[] = {
        {&light, 0xFFFFFF, 0x0C0C0C, 0x0C0C0C, 0xA0A0A0, 0xA0A0A0, 0xA0A0A0, 0xF6F1EB, 0xEEE5DD},
        {&odd, 0xFFFFFF, 0x0C0C0C, 0x0C0C0C, 0xA0A0A0, 0xA0A0A0, 0xA0A0A0, 0xF6F1EB, 0xEEE5DD},
        {&dark, 0x252525, 0xE1E1E1, 0xE1E1E1, 0x787878, 0x787878, 0x787878, 0x473B33, 0x584C43},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.theme->back, c.back);
        EXPECT_EQ(c.theme->text, c.text);
        EXPECT_EQ(c.theme->borderHotOrFocused, c.hot);
        EXPECT_EQ(c.theme->border, c.border);
        EXPECT_EQ(c.theme->borderDisabled, c.disabled);
        EXPECT_EQ(c.theme->cue, c.cue);
        EXPECT_EQ(c.theme->clearHover, c.hover);
        EXPECT_EQ(c.theme->clearPressed, c.pressed);
        // Disabled wins over hot and focus; either of those wins over normal.
        EXPECT_EQ(c.theme->BorderColor(false, true, true), c.disabled);
        EXPECT_EQ(c.theme->BorderColor(true, true, false), c.hot);
        EXPECT_EQ(c.theme->BorderColor(true, false, true), c.hot);
        EXPECT_EQ(c.theme->BorderColor(true, false, false), c.border);
    }
}

// Each value stands for one handler call; the plain and Off forms pass true or false for whether
// the pointer is over the button.
enum class Ev { Text, Empty, Move, MoveOff, Down, DownOff, Up, UpOff, Leave, CaptureLost, Disable, Enable,
                ReadOnly, Writable, KillFocus };

// The expected flags after the event; the three reaction flags default to false, so most steps
// name only the event and the state.
struct Step {
    Ev event;
    bool hover, pressed, shown;
    bool clears = false;    // the text is emptied (one change notice)
    bool captures = false;
    bool releases = false;
};

// The return after the switch is reached only for a value outside the enum.
EditWithIconReaction Apply(EditWithIconState& s, Ev e) {
    switch (e) {
        case Ev::Text: return s.OnTextChanged(true);
        case Ev::Empty: return s.OnTextChanged(false);
        case Ev::Move: return s.OnMouseMove(true);
        case Ev::MoveOff: return s.OnMouseMove(false);
        case Ev::Down: return s.OnLeftDown(true);
        case Ev::DownOff: return s.OnLeftDown(false);
        case Ev::Up: return s.OnLeftUp(true);
        case Ev::UpOff: return s.OnLeftUp(false);
        case Ev::Leave: return s.OnMouseLeave();
        case Ev::CaptureLost: return s.OnCaptureLost();
        case Ev::Disable: return s.OnEnable(false);
        case Ev::Enable: return s.OnEnable(true);
        case Ev::ReadOnly: return s.OnReadOnly(true);
        case Ev::Writable: return s.OnReadOnly(false);
        case Ev::KillFocus: return s.OnKillFocus();
    }
    return {};
}

// Capture is taken only by a press that starts pressed, and given back on release, leave, lost
// focus or disable; a press that moves off stays pressed without hover, and only a release while
// hovered with the button shown clears the text.
TEST(EditWithIconStateTest, ClearButtonOverEventSequences) {
    const struct {
        const char* name;
        std::vector<Step> steps;
    } cases[] = {
        {"press and release on the button clears",
         {{Ev::Text, false, false, true}, {Ev::Move, true, false, true},
          {Ev::Down, true, true, true, false, true}, {Ev::Up, true, false, true, true, false, true},
          {Ev::Empty, true, false, false}, {Ev::Move, false, false, false}}},
        {"press on it, move off, release off keeps the text",
         {{Ev::Text, false, false, true}, {Ev::Down, true, true, true, false, true},
          {Ev::MoveOff, false, true, true}, {Ev::UpOff, false, false, true, false, false, true}}},
        {"press on it, move off and back, release on it clears",
         {{Ev::Text, false, false, true}, {Ev::Down, true, true, true, false, true},
          {Ev::MoveOff, false, true, true}, {Ev::Move, true, true, true},
          {Ev::Up, true, false, true, true, false, true}}},
        {"press off the button, release on it does nothing",
         {{Ev::Text, false, false, true}, {Ev::DownOff, false, false, true}, {Ev::Up, false, false, true}}},
        {"no button without text",
         {{Ev::Move, false, false, false}, {Ev::Down, false, false, false}, {Ev::Up, false, false, false}}},
        {"a lost capture drops the press",
         {{Ev::Text, false, false, true}, {Ev::Down, true, true, true, false, true},
          {Ev::CaptureLost, false, false, true}, {Ev::Up, false, false, true}}},
        {"leaving drops hover and the press, and gives the capture back",
         {{Ev::Text, false, false, true}, {Ev::Move, true, false, true}, {Ev::Leave, false, false, true},
          {Ev::Down, true, true, true, false, true}, {Ev::Leave, false, false, true, false, false, true},
          {Ev::Up, false, false, true}}},
        {"disabling hides the button and drops the press",
         {{Ev::Text, false, false, true}, {Ev::Down, true, true, true, false, true},
          {Ev::Disable, false, false, false, false, false, true}, {Ev::Move, false, false, false},
          {Ev::Down, false, false, false}, {Ev::Enable, false, false, true}}},
        {"read-only hides the button",
         {{Ev::Text, false, false, true}, {Ev::Move, true, false, true}, {Ev::ReadOnly, false, false, false},
          {Ev::Down, false, false, false}, {Ev::Up, false, false, false}, {Ev::Writable, false, false, true}}},
        {"text emptied while held: release on the spot clears nothing",
         {{Ev::Text, false, false, true}, {Ev::Down, true, true, true, false, true},
          {Ev::Empty, true, true, false}, {Ev::Up, false, false, false, false, false, true}}},
        {"focus lost while held",
         {{Ev::Text, false, false, true}, {Ev::Down, true, true, true, false, true},
          {Ev::KillFocus, false, false, true, false, false, true}}},
        {"a second press while held takes no second capture",
         {{Ev::Text, false, false, true}, {Ev::Down, true, true, true, false, true},
          {Ev::Down, true, true, true, false, false}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh state for each sequence, so no case's flags leak into the next.
        EditWithIconState state;
        for (size_t i = 0; i < c.steps.size(); ++i) {
            const Step& step = c.steps[i];
            SCOPED_TRACE(testing::Message() << "step " << i);
            // The checked flags are those of this step's reaction alone, not an accumulation over
            // earlier steps.
            const EditWithIconReaction r = Apply(state, step.event);
            EXPECT_EQ(state.IsHover(), step.hover);
            EXPECT_EQ(state.IsPressed(), step.pressed);
            EXPECT_EQ(state.IsClearButtonShown(), step.shown);
            EXPECT_EQ(r.clearText, step.clears);
            EXPECT_EQ(r.captureMouse, step.captures);
            EXPECT_EQ(r.releaseMouse, step.releases);
        }
    }
}

// Relayout is signalled only when the button's visibility flips, and repaint only when hover or
// pressed changes; moving onto the button also asks for the arrow cursor.
TEST(EditWithIconStateTest, RepaintRelayoutAndCursor) {
    EditWithIconState state;
    EXPECT_TRUE(state.OnTextChanged(true).relayout);    // the button appears
    EXPECT_FALSE(state.OnTextChanged(true).relayout);   // more text: nothing moves
    auto r = state.OnMouseMove(false);
    EXPECT_FALSE(r.repaint);
    EXPECT_FALSE(r.arrowCursor);
    r = state.OnMouseMove(true);
    EXPECT_TRUE(r.repaint);
    EXPECT_TRUE(r.arrowCursor);
    EXPECT_FALSE(state.OnMouseMove(true).repaint);
    r = state.OnLeftDown(true);
    EXPECT_TRUE(r.repaint);  // pressed is new
    EXPECT_TRUE(r.focusEntry);
    // The second press changes neither flag, so there is nothing to repaint.
    EXPECT_FALSE(state.OnLeftDown(true).repaint);  // hover and pressed were both set
    EXPECT_TRUE(state.OnMouseLeave().releaseMouse);  // held: the capture goes back
    EXPECT_TRUE(state.OnReadOnly(true).relayout);
    // Read-only already hides the button, so disabling moves nothing; leaving read-only while
    // disabled keeps it hidden, and enabling shows it again.
    EXPECT_FALSE(state.OnEnable(false).relayout);  // already hidden
    EXPECT_FALSE(state.OnReadOnly(false).relayout);
    EXPECT_TRUE(state.OnEnable(true).relayout);
    EXPECT_TRUE(state.OnTextChanged(false).relayout);
}

}  // namespace

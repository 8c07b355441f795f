// The icon button's mouse state, tooltip text and icon rectangle.
#include <gtest/gtest.h>

#include "shell/core/svg_icon_button_state.h"

using namespace velmora::ui;

namespace {

TEST(SvgIconButtonState, OnlyAPressAndReleaseInsideAnEnabledButtonClick) {
    struct Case {
        const char* what;
        bool downInside, upInside, enabled, click;
    };
    const Case cases[] = {{"inside", true, true, true, true},
                          {"released outside", true, false, true, false},
                          {"pressed outside", false, true, true, false},
                          {"disabled", true, true, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SvgIconButtonState state;
        state.MouseMove(c.downInside);
        state.LeftDown(c.downInside);
        EXPECT_EQ(state.IsPressed(), c.downInside);
        // Starting at true makes the false cases prove that LeftUp writes the flag instead of
        // leaving it as it was.
        bool click = true;
        state.LeftUp(c.upInside, c.enabled, click);
        EXPECT_EQ(click, c.click);
        EXPECT_FALSE(state.IsPressed());
        EXPECT_EQ(state.IsHot(), c.upInside);
    }
}

// The three phases share one state. After LoseFocus the pointer has not left, so hot survives;
// Enable(false) clears both pressed and hot.
TEST(SvgIconButtonState, DisablingAndLosingFocusOrCaptureEndAPress) {
    SvgIconButtonState state;
    state.MouseMove(true);
    state.LeftDown(true);
    state.LoseFocus();
    EXPECT_FALSE(state.IsPressed());
    EXPECT_TRUE(state.IsHot());

    state.LeftDown(true);
    EXPECT_TRUE(state.LoseCapture());
    EXPECT_FALSE(state.IsPressed());

    state.LeftDown(true);
    state.Enable(false);
    EXPECT_FALSE(state.IsPressed());
    EXPECT_FALSE(state.IsHot());
    EXPECT_EQ(state.Face(false), SvgIconFace::Disabled);
    bool click = true;
    // Disabling dropped the press, so even a release reported inside and enabled has no press to
    // complete and gives no click.
    state.LeftUp(true, true, click);  // the release after re-enabling
    EXPECT_FALSE(click);
}

// MouseMove returns true only when hot changes, so the second move inside returns false. Face's
// argument is the enabled flag, and false wins over hot.
TEST(SvgIconButtonState, FaceFollowsHotAndEnabled) {
    SvgIconButtonState state;
    EXPECT_EQ(state.Face(true), SvgIconFace::Normal);
    EXPECT_TRUE(state.MouseMove(true));
    EXPECT_FALSE(state.MouseMove(true));
    EXPECT_EQ(state.Face(true), SvgIconFace::Hot);
    EXPECT_EQ(state.Face(false), SvgIconFace::Disabled);
    EXPECT_TRUE(state.MouseLeave());
    EXPECT_EQ(state.Face(true), SvgIconFace::Normal);
}

// Only the first line feed splits: "A\nB\nC" keeps "B\nC" as the description. "A\n" gives an empty
// description, and the shown text then drops the line feed, so IconToolTipText adds "\n" only
// before a non-empty description.
TEST(SplitIconToolTip, SplitsAtTheFirstLineFeed) {
    struct Case {
        const char* text;
        const char* title;
        const char* description;
        const char* shown;
    };
    const Case cases[] = {{"", "", "", ""},
                          {"Title only", "Title only", "", "Title only"},
                          {"Filter\nHides sessions", "Filter", "Hides sessions", "Filter\nHides sessions"},
                          {"A\nB\nC", "A", "B\nC", "A\nB\nC"},
                          {"A\n", "A", "", "A"}};
    for (const Case& c : cases) {
        const IconToolTip tip = SplitIconToolTip(c.text);
        EXPECT_EQ(tip.title, c.title);
        EXPECT_EQ(tip.description, c.description);
        EXPECT_EQ(IconToolTipText(tip), c.shown);
    }
}

// Traced: a 40 by 32 button with inset 4 gives x = y = 4, width 40 - 8 = 32 and height 32 - 8 =
// 24. A 6-wide button cannot lose 8, so x becomes half the side, 3, and the width 6 - 2 * 3 = 0,
// while the 20-high side still takes the inset: y 4, height 12.
TEST(SvgIconButtonIconRect, InsetOrHalfTheSide) {
    const IconRect normal = SvgIconButtonIconRect(40, 32, 4);
    EXPECT_EQ((std::vector<int>{normal.x, normal.y, normal.width, normal.height}), (std::vector<int>{4, 4, 32, 24}));
    const IconRect narrow = SvgIconButtonIconRect(6, 20, 4);
    EXPECT_EQ((std::vector<int>{narrow.x, narrow.y, narrow.width, narrow.height}), (std::vector<int>{3, 4, 0, 12}));
}

}  // namespace

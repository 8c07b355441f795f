#include "shell/core/window_placement.h"

#include <gtest/gtest.h>

#include <cstdint>

using namespace velmora::ui;

namespace {

TEST(WindowPlacementTest, RecordRoundTripsAsFortyFourLittleEndianBytes) {
    for (const uint32_t show : {kShowNormal, kShowMaximized}) {
        WindowPlacement p;
        p.showCmd = show;
        p.normal = {-10, 20, 1270, 820};
        const auto bytes = EncodePlacement(p);
        ASSERT_EQ(bytes.size(), 44u);
        EXPECT_EQ(bytes[0], 44);  // length first, little-endian
        EXPECT_EQ(bytes[8], show);
        EXPECT_EQ(bytes[28], 0xF6);  // -10 as two's complement
        EXPECT_EQ(bytes[31], 0xFF);
        EXPECT_EQ(DecodePlacement(bytes), p);
    }
}

TEST(WindowPlacementTest, AnyOtherSizeOrLengthFieldIsIgnored) {
    auto bytes = EncodePlacement(WindowPlacement{});
    auto longer = bytes;
    longer.push_back(0);
    auto shorter = bytes;
    shorter.pop_back();
    auto wrongLength = bytes;
    wrongLength[0] = 40;
    for (const auto& candidate : {longer, shorter, wrongLength, std::vector<uint8_t>{}})
        EXPECT_FALSE(DecodePlacement(candidate).has_value());
}

// A rectangle whose edges lie beyond any desktop, or whose right or bottom
// edge comes before its left or top, is no placement: the default size is
// used. An empty one at the limits still is.
TEST(WindowPlacementTest, ARectangleOutsideTheCoordinateRangeIsNoPlacement) {
    constexpr int32_t kLimit = kPlacementCoordinateLimit;
    const struct Case {
        PlacementRect normal;
        bool read;
    } cases[] = {
        {{-kLimit, -kLimit, kLimit, kLimit}, true},
        {{kLimit, kLimit, kLimit, kLimit}, true},
        {{-kLimit - 1, 0, 100, 100}, false},
        {{0, -kLimit - 1, 100, 100}, false},
        {{0, 0, kLimit + 1, 100}, false},
        {{0, 0, 100, kLimit + 1}, false},
        {{INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX}, false},  // its width overflows int32
        {{0, 0, INT32_MAX, 100}, false},
        {{100, 100, 99, 200}, false},
        {{100, 100, 200, 99}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.normal.left << "," << c.normal.top << "," << c.normal.right << ","
                                          << c.normal.bottom);
        WindowPlacement p;
        p.normal = c.normal;
        const auto decoded = DecodePlacement(EncodePlacement(p));
        EXPECT_EQ(decoded.has_value(), c.read);
        if (decoded) {
            EXPECT_EQ(*decoded, p);
        }
    }
}

TEST(WindowPlacementTest, MinimisedWindowStoresNothingMaximisedKeepsItsNormalRectangle) {
    const PlacementRect normal{100, 100, 900, 700};
    EXPECT_FALSE(PlacementToStore(true, false, normal).has_value());
    EXPECT_FALSE(PlacementToStore(true, true, normal).has_value());
    const auto maximised = PlacementToStore(false, true, normal);
    ASSERT_TRUE(maximised);
    EXPECT_EQ(maximised->showCmd, kShowMaximized);
    EXPECT_EQ(maximised->normal, normal);
    EXPECT_EQ(PlacementToStore(false, false, normal)->showCmd, kShowNormal);
}

TEST(WindowPlacementTest, ARectangleNotWhollyOnTheDisplaysMovesWhollyOntoOne) {
    const std::vector<PlacementRect> displays = {{0, 0, 1920, 1200}, {1920, 0, 3200, 1024}};
    struct Case {
        PlacementRect in, out;
    } cases[] = {
        {{100, 100, 900, 700}, {100, 100, 900, 700}},            // on screen: stays
        {{1800, 50, 2400, 650}, {1800, 50, 2400, 650}},          // across two displays: stays
        {{-5000, 100, -4200, 700}, {0, 100, 800, 700}},          // far left: first display
        {{4000, 2000, 4800, 2600}, {2400, 424, 3200, 1024}},     // far right below: second display
        {{-3000, -3000, 0, 0}, {0, 0, 1920, 1200}},              // larger than the display: cut to it
        {{120, 515, 1120, 1215}, {120, 500, 1120, 1200}},        // bottom 15 px off: up by 15
        {{-100, 100, 700, 700}, {0, 100, 800, 700}},             // partly off the left edge
        {{1500, 900, 2000, 1300}, {1420, 800, 1920, 1200}},      // off two edges: onto the display it overlaps most
        {{2500, 900, 3300, 1100}, {2400, 824, 3200, 1024}},      // off the second display's corner
        {{0, 0, 0, 0}, {0, 0, 0, 0}},                            // empty, at the corner: stays put
    };
    for (const auto& c : cases) EXPECT_EQ(MoveOntoDisplays(c.in, displays), c.out) << c.in.left << "," << c.in.top;
    EXPECT_EQ(MoveOntoDisplays({-5000, 0, -4000, 10}, {}), (PlacementRect{-5000, 0, -4000, 10}));
}

TEST(WindowPlacementTest, MinimumWidthIsSixHundredAtNinetySixDpi) {
    EXPECT_EQ(MinFrameWidth(96), 600);
    EXPECT_EQ(MinFrameWidth(120), 750);
    EXPECT_EQ(MinFrameWidth(144), 900);
    EXPECT_EQ(MinFrameWidth(192), 1200);
}

TEST(WindowPlacementTest, MinimumFrameHeight) {
    struct Case {
        const char* what;
        int minHeight;
        std::optional<int> pane;
        int frame, decorations, expected;
    } cases[] = {
        {"no pane window, no decorations", 500, std::nullopt, 800, 0, 500},
        {"no pane window, decorations", 500, std::nullopt, 800, 37, 537},
        {"pane shorter than the frame", 500, 700, 800, 37, 600},
        {"pane as tall as the frame", 500, 800, 800, 37, 537},
        {"pane taller than the frame", 500, 900, 800, 0, 500},
        {"pane without height", 500, 0, 800, 20, 520},
    };
    for (const auto& c : cases)
        EXPECT_EQ(GetMinFrameHeight(c.minHeight, c.pane, c.frame, c.decorations), c.expected) << c.what;
}

}  // namespace

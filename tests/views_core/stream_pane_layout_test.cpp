#include "views/core/stream_pane_layout.h"

#include <gtest/gtest.h>

using namespace velmora::ui;

namespace velmora::ui {
void PrintTo(const ViewRect& r, std::ostream* out) {
    *out << "(" << r.x << "," << r.y << " " << r.width << "x" << r.height << ")";
}
}  // namespace velmora::ui

namespace {

TEST(StreamPaneLayoutTest, FilterRowListAndDetailsByTheirRules) {
    const struct {
        const char* name;
        StreamPaneLayoutInput input;
        ViewRect type, direction, search, list, bar, strip, details;
    } cases[] = {
        // Narrow: both combos at their least width, the detail area 45%.
        {"wide rest", {212, 640, false, 16, 25},
         {6, 6, 60, 22}, {70, 6, 76, 22}, {150, 6, 56, 22}, {6, 34, 200, 326}, {}, {6, 364, 200, 25},
         {6, 389, 200, 245}},
        // A quarter and a third of the width; the detail area at its least
        // height; the bar beside the list at the system width less 4.
        {"bar of 16", {312, 340, true, 16, 25},
         {6, 6, 75, 22}, {85, 6, 100, 22}, {189, 6, 117, 22}, {6, 34, 287, 146}, {294, 34, 12, 146},
         {6, 184, 300, 25}, {6, 209, 300, 125}},
        // Both combos at their widest; the list at its least height, taken
        // from the detail area; a narrow system bar counts as 14.
        {"list at 130", {512, 290, true, 10, 25},
         {6, 6, 90, 22}, {100, 6, 104, 22}, {208, 6, 298, 22}, {6, 34, 489, 130}, {496, 34, 10, 130},
         {6, 168, 500, 25}, {6, 193, 500, 91}},
        // The search box keeps 40 pixels past the right edge; the list takes
        // all but 4 pixels of a short rest, the details nothing.
        {"short", {112, 140, false, 16, 25},
         {6, 6, 60, 22}, {70, 6, 76, 22}, {150, 6, 40, 22}, {6, 34, 100, 96}, {}, {6, 134, 100, 0},
         {6, 134, 100, 0}},
        {"one-pixel list", {112, 43, false, 16, 25},
         {6, 6, 60, 22}, {70, 6, 76, 22}, {150, 6, 40, 22}, {6, 34, 100, 1}, {}, {6, 39, 100, 0}, {6, 39, 100, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const StreamPaneLayout l = ComputeStreamPaneLayout(c.input);
        EXPECT_TRUE(l.placed);
        EXPECT_EQ(l.typeCombo, c.type);
        EXPECT_EQ(l.directionCombo, c.direction);
        EXPECT_EQ(l.search, c.search);
        EXPECT_EQ(l.list, c.list);
        EXPECT_EQ(l.bar, c.bar);
        EXPECT_EQ(l.tabStrip, c.strip);
        EXPECT_EQ(l.details, c.details);
    }
}

TEST(StreamPaneLayoutTest, NothingIsPlacedInsideTheMarginsAlone) {
    for (auto [w, h] : {std::pair{12, 400}, {400, 12}, {0, 0}, {5, 300}})
        EXPECT_FALSE(ComputeStreamPaneLayout({w, h, true, 16, 25}).placed) << w << "x" << h;
    // A bar wider than the list leaves the list no width.
    const StreamPaneLayout l = ComputeStreamPaneLayout({20, 400, true, 30, 25});
    EXPECT_EQ(l.list.width, 0);
    EXPECT_EQ(l.bar.width, 26);
}

}  // namespace

// The themed property grid's whole-row scrolling, the find window's search
// range and the outside bar's change test, without a window.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "views/core/find_text.h"
#include "views/core/outside_bar_state.h"
#include "views/core/property_grid_scroll.h"

using namespace velmora::ui;
using Cmd = PropertyBarCommand;

namespace {

TEST(PropertyGridScroll, RowsPerPageBarNeedAndListEdge) {
    struct Case {
        int clientHeight, itemHeight, rowsPerPage;
    };
    for (const Case& c : {Case{200, 20, 10}, Case{219, 20, 10}, Case{200, 0, 10}, Case{200, -5, 10},
                          Case{10, 20, 1}, Case{0, 20, 1}, Case{100, 30, 3}}) {
        SCOPED_TRACE(std::to_string(c.clientHeight) + "/" + std::to_string(c.itemHeight));
        // Only whole rows count: 219 / 20 gives 10, with the part row dropped. A height under one
        // row still gives 1, and a zero or negative item height gives 10 for 200 pixels.
        EXPECT_EQ(PropertyRowsPerPage(c.clientHeight, c.itemHeight), c.rowsPerPage);
    }
    // A bar is asked for only when the second number is larger than the first, so equal counts
    // need none.
    EXPECT_FALSE(IsPropertyBarNeeded(10, 9));
    EXPECT_FALSE(IsPropertyBarNeeded(10, 10));
    EXPECT_TRUE(IsPropertyBarNeeded(10, 11));
    EXPECT_EQ(PropertyListRightEdge(300, false, 10), 300);
    // With the bar shown, the edge drops by the bar width and one pixel more: 300 - 10 - 1 = 289.
    EXPECT_EQ(PropertyListRightEdge(300, true, 10), 289);
}

TEST(PropertyGridScroll, ScrollInfoClampsThePositionToTheLastFullPage) {
    struct Case {
        int count, page, top;
        PropertyScrollInfo info;
    };
    // The fourth value is the top held to count less page, so 25 becomes 30 - 10 = 20. The second
    // value is the last row index, which is 0 when there are no rows.
    for (const Case& c : {Case{30, 10, 5, {0, 29, 10, 5}}, Case{30, 10, 25, {0, 29, 10, 20}},
                          Case{5, 10, 3, {0, 4, 10, 0}}, Case{0, 10, 0, {0, 0, 10, 0}}}) {
        SCOPED_TRACE(std::to_string(c.count) + " rows, top " + std::to_string(c.top));
        EXPECT_EQ(PropertyScrollInfoFor(c.count, c.page, c.top), c.info);
    }
}

TEST(PropertyGridScroll, EachBarCommandMovesTheTopWithinTheRows) {
    // 30 rows, 10 to a page: tops 0 to 20.
    struct Case {
        const char* name;
        Cmd command;
        int position, page, thumb, top;
    };
    // Page steps move a page less one row, as in 15 - 9 = 6 and 5 + 9 = 14, but at least one row
    // on a one-row page. Thumb commands take the thumb value, held to 20, and end scroll keeps the
    // position.
    const Case cases[] = {
        {"line up", Cmd::LineUp, 5, 10, 0, 4},
        {"line up at the top", Cmd::LineUp, 0, 10, 0, 0},
        {"line down", Cmd::LineDown, 5, 10, 0, 6},
        {"line down at the bottom", Cmd::LineDown, 20, 10, 0, 20},
        {"page up", Cmd::PageUp, 15, 10, 0, 6},
        {"page down", Cmd::PageDown, 5, 10, 0, 14},
        {"page down past the end", Cmd::PageDown, 18, 10, 0, 20},
        {"page down, one-row page", Cmd::PageDown, 5, 1, 0, 6},
        {"page up, one-row page", Cmd::PageUp, 5, 1, 0, 4},
        {"top", Cmd::Top, 12, 10, 0, 0},
        {"bottom", Cmd::Bottom, 3, 10, 0, 20},
        {"thumb position", Cmd::ThumbPosition, 3, 10, 17, 17},
        {"thumb track past the end", Cmd::ThumbTrack, 3, 10, 29, 20},
        {"end scroll", Cmd::EndScroll, 7, 10, 0, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const PropertyScrollInfo bar{0, 29, c.page, c.position};
        EXPECT_EQ(PropertyTopAfterBarCommand(c.command, bar, c.thumb, 30, 10), c.top);
    }
}

TEST(PropertyGridScroll, TheWheelAddsUpSmallDeltasAndScrollsWholeRows) {
    // 30 rows, 10 to a page, the top at 10, a notch of 120 scrolling 3 rows.
    PropertyWheel wheel;
    EXPECT_EQ(wheel.Scroll(40, 120, 3, false, 10, 30, 10), std::nullopt);
    EXPECT_EQ(wheel.Scroll(40, 120, 3, false, 10, 30, 10), std::nullopt);
    // 40 + 40 + 50 = 130 passes the notch of 120, so 3 rows scroll up from 10 to 7 and 130 - 120 =
    // 10 is carried.
    EXPECT_EQ(wheel.Scroll(50, 120, 3, false, 10, 30, 10), std::optional<int>(7)) << "a whole notch up";
    EXPECT_EQ(wheel.Remainder(), 10);
    EXPECT_EQ(wheel.Scroll(-10, 120, 3, false, 7, 30, 10), std::nullopt);
    EXPECT_EQ(wheel.Remainder(), 0) << "the opposite sign cancels";
    EXPECT_EQ(wheel.Scroll(-240, 120, 3, false, 7, 30, 10), std::optional<int>(13)) << "two notches down";
    // In page mode a notch moves a page less a row, which is 9 rows, so 13 + 9 = 22 is held to the
    // last top, 20.
    EXPECT_EQ(wheel.Scroll(-120, 120, 3, true, 13, 30, 10), std::optional<int>(20)) << "page mode, clamped";
    EXPECT_EQ(wheel.Scroll(120, 120, 3, true, 20, 30, 10), std::optional<int>(11)) << "page mode: a page less a row";
    // With no lines per notch nothing scrolls, and the 120 is not carried either.
    EXPECT_EQ(wheel.Scroll(120, 120, 0, false, 11, 30, 10), std::nullopt) << "zero lines";
    EXPECT_EQ(wheel.Remainder(), 0);
    EXPECT_EQ(wheel.Scroll(360, 120, 3, false, 2, 30, 10), std::optional<int>(0)) << "clamped at the top";
    // A scroll that leaves the top where it was gives no value, not the same top.
    EXPECT_EQ(wheel.Scroll(120, 120, 3, false, 0, 30, 10), std::nullopt) << "nothing moves at the top";
    EXPECT_EQ(wheel.Scroll(-120, 120, 3, true, 0, 30, 1), std::optional<int>(1)) << "a one-row page moves one row";
}

TEST(FindText, FlagsAndTheRangeOfOneStep) {
    // The two flags add as separate bits, 4 for the first and 2 for the second.
    EXPECT_EQ(FindTextFlags(false, false), 0);
    EXPECT_EQ(FindTextFlags(true, false), 4);
    EXPECT_EQ(FindTextFlags(false, true), 2);
    EXPECT_EQ(FindTextFlags(true, true), 6);
    struct Case {
        const char* name;
        bool down;
        int current, selectionStart, length;
        FindTextRange range;
    };
    // Forward ranges run from one past the caret to the length. Backward ranges run from one
    // before the selection start, or one before the caret when the start is -1, down to 0 and
    // never below.
    const Case cases[] = {
        {"forward from the caret at 0 skips a hit there", true, 0, 0, 50, {1, 50}},
        {"forward after a hit starts past its end", true, 12, 8, 50, {13, 50}},
        {"backward from a selection's start", false, 12, 8, 50, {7, 0}},
        {"backward without a selection start", false, 12, -1, 50, {11, 0}},
        {"backward at the start", false, 0, 0, 50, {0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(FindTextRangeFor(c.down, c.current, c.selectionStart, c.length), c.range);
    }
}

TEST(OutsideBar, OnlyAChangeOfTheFourValuesAsksForALayout) {
    OutsideBarState last;
    // A default state equals the default last state, so no layout is asked for.
    EXPECT_FALSE(UpdateOutsideBarState(last, {}));
    EXPECT_TRUE(UpdateOutsideBarState(last, {true, 0, 40, 10}));
    EXPECT_FALSE(UpdateOutsideBarState(last, {true, 0, 40, 10}));
    // Each state differs from the one before it in just one of the four values, so each asks for a
    // layout on its own and is stored in last.
    for (const OutsideBarState& changed : {OutsideBarState{false, 0, 40, 10}, OutsideBarState{false, 1, 40, 10},
                                           OutsideBarState{false, 1, 41, 10}, OutsideBarState{false, 1, 41, 11}}) {
        EXPECT_TRUE(UpdateOutsideBarState(last, changed));
        EXPECT_EQ(last, changed);
    }
}

}  // namespace

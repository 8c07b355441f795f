/*
 * Tests the free functions that drive CThemedScrollBar: creation, showing, moving, scroll info,
 * mouse handling and theme painting. SetUp makes an unparented bar and records in events_ every
 * wxEVT_SCROLL_* event that reaches panel_. The tests therefore see what a created bar sends to
 * its parent. Most tests create the bar on panel_ first. The Mouse helper feeds synthetic events
 * straight into the bar's handlers, so events_ is already filled when it returns.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <vector>

#include "widgets/themed_scroll_bar.h"
#include "theme_fixture.h"

using namespace velmora::ui;
using namespace velmora::platform;

using testsupport::PixelAt;

namespace {

class ThemedScrollBarTest : public ThemeFixture {
protected:
    // Checked both on the bar and on each recorded event.
    static constexpr int kId = 5150;

    void SetUp() override {
        ThemeFixture::SetUp();
        bar_ = new CThemedScrollBar;
        for (const auto& type : {wxEVT_SCROLL_TOP, wxEVT_SCROLL_BOTTOM, wxEVT_SCROLL_LINEUP,
                                 wxEVT_SCROLL_LINEDOWN, wxEVT_SCROLL_PAGEUP, wxEVT_SCROLL_PAGEDOWN,
                                 wxEVT_SCROLL_THUMBTRACK, wxEVT_SCROLL_THUMBRELEASE, wxEVT_SCROLL_CHANGED})
            panel_->Bind(type, [this](wxScrollEvent& e) {
                // Stores type, id, position and orientation, the fields the expected lists
                // compare.
                events_.push_back({e.GetEventType(), e.GetId(), e.GetPosition(), e.GetOrientation()});
            });
    }

    void TearDown() override {
        // Once created, the bar belongs to panel_ and goes away with the fixture's frame.
        if (!bar_->GetHandle()) delete bar_;  // never created: not owned by a parent
        ThemeFixture::TearDown();
    }

    // x is fixed at 5, inside the 13-pixel-wide bar. Only y varies.
    void Mouse(wxEventType type, int y) {
        wxMouseEvent event(type);
        event.SetPosition(wxPoint(5, y));
        event.SetEventObject(bar_);
        bar_->HandleWindowEvent(event);
    }

    struct Seen {
        wxEventType type;
        int id, position, orientation;
        // Defaulted equality and PrintTo let EXPECT_EQ on events_ show readable differences.
        bool operator==(const Seen&) const = default;
        friend void PrintTo(const Seen& s, std::ostream* os) {
            *os << "{type " << s.type << ", id " << s.id << ", pos " << s.position << ", orient "
                << s.orientation << "}";
        }
    };

    CThemedScrollBar* bar_ = nullptr;
    std::vector<Seen> events_;
};

TEST_F(ThemedScrollBarTest, CreationIsIdempotentAndHidden) {
    // A null parent fails and leaves the bar without a window.
    EXPECT_FALSE(CreateThemedScrollBar(*bar_, nullptr, kId));
    EXPECT_FALSE(bar_->GetHandle());
    EXPECT_FALSE(IsScrollBarVisible(*bar_));
    // Without a window every operation does nothing.
    SetScrollBarVisible(*bar_, true);
    MoveScrollBar(*bar_, wxRect(1, 2, 3, 4));
    EXPECT_FALSE(bar_->GetHandle());

    // The child count proves that a second create adds no window.
    const size_t children = panel_->GetChildren().size();
    ASSERT_TRUE(CreateThemedScrollBar(*bar_, panel_, kId));
    const WXWidget handle = bar_->GetHandle();
    EXPECT_TRUE(handle);
    EXPECT_EQ(bar_->GetId(), kId);
    EXPECT_FALSE(IsScrollBarVisible(*bar_));
    // A new bar starts hidden with an empty rect.
    EXPECT_TRUE(bar_->GetRect().IsEmpty());
    // A repeated create returns true but keeps the first handle and the first id, kId.
    EXPECT_TRUE(CreateThemedScrollBar(*bar_, panel_, kId + 1));
    EXPECT_EQ(bar_->GetHandle(), handle);
    EXPECT_EQ(bar_->GetId(), kId);
    EXPECT_EQ(panel_->GetChildren().size(), children + 1);
}

TEST_F(ThemedScrollBarTest, MovingAndShowingActOnlyOnAChange) {
    ASSERT_TRUE(CreateThemedScrollBar(*bar_, panel_, kId));
    int shows = 0, sizes = 0;
    bar_->Bind(wxEVT_SHOW, [&shows](wxShowEvent& e) { ++shows; e.Skip(); });
    bar_->Bind(wxEVT_SIZE, [&sizes](wxSizeEvent& e) { ++sizes; e.Skip(); });

    // Hiding a bar that is already hidden sends no show event. Only real changes count.
    SetScrollBarVisible(*bar_, false);
    EXPECT_EQ(shows, 0);
    SetScrollBarVisible(*bar_, true);
    EXPECT_EQ(shows, 1);
    EXPECT_TRUE(IsScrollBarVisible(*bar_));
    SetScrollBarVisible(*bar_, true);
    EXPECT_EQ(shows, 1);

    const wxRect place(100, 10, 13, 200);
    MoveScrollBar(*bar_, place);
    // Size events may arrive asynchronously, so events are pumped before checking.
    testsupport::PumpEventsUntil([&sizes] { return sizes > 0; });
    EXPECT_EQ(bar_->GetRect(), place);
    const int sizesAfterMove = sizes;
    EXPECT_GT(sizesAfterMove, 0);
    // Moving to the same rect must produce no size event even after pumping.
    MoveScrollBar(*bar_, place);
    testsupport::PumpPendingEvents();
    EXPECT_EQ(sizes, sizesAfterMove);
    MoveScrollBar(*bar_, wxRect(100, 10, 13, 150));
    EXPECT_TRUE(testsupport::PumpEventsUntil([&] { return sizes > sizesAfterMove; }));

    SetScrollBarVisible(*bar_, false);
    EXPECT_EQ(shows, 2);
    EXPECT_FALSE(IsScrollBarVisible(*bar_));
}

TEST_F(ThemedScrollBarTest, TroughClicksAndThumbDragsRaiseScrollEvents) {
    ASSERT_TRUE(CreateThemedScrollBar(*bar_, panel_, kId));
    SetScrollBarVisible(*bar_, true);
    MoveScrollBar(*bar_, wxRect(0, 0, 13, 200));
    // 100 units, 10 visible: a 20-pixel thumb travelling 180 pixels.
    SetScrollBarInfo(*bar_, 0, 10, 100, 10);
    ASSERT_EQ(bar_->GetThumbRect().y, 0);
    ASSERT_EQ(bar_->GetThumbRect().height, 20);

    // A trough click below the thumb pages down by 10, so PAGEDOWN and then CHANGED are sent at
    // position 10.
    Mouse(wxEVT_LEFT_DOWN, 150);  // below the thumb
    Mouse(wxEVT_LEFT_UP, 150);
    EXPECT_EQ(bar_->GetThumbPosition(), 10);
    Mouse(wxEVT_LEFT_DOWN, 2);    // above the thumb
    Mouse(wxEVT_LEFT_UP, 2);
    EXPECT_EQ(bar_->GetThumbPosition(), 0);
    Mouse(wxEVT_LEFT_DOWN, 5);    // a click on the thumb that does not move it: no events
    Mouse(wxEVT_LEFT_UP, 5);

    Mouse(wxEVT_LEFT_DOWN, 10);   // on the thumb
    // 90 of 180 pixels of travel gives position 45 of 90.
    Mouse(wxEVT_MOTION, 10 + 90); // half the travel
    // Dragging past the end clamps to 90.
    Mouse(wxEVT_MOTION, 10 + 500);  // beyond the end
    // The release sends only THUMBRELEASE. The expected list has no CHANGED after the drag.
    Mouse(wxEVT_LEFT_UP, 10 + 500);
    EXPECT_EQ(bar_->GetThumbPosition(), 90);

    const std::vector<Seen> expected = {
        {wxEVT_SCROLL_PAGEDOWN, kId, 10, wxVERTICAL},  {wxEVT_SCROLL_CHANGED, kId, 10, wxVERTICAL},
        {wxEVT_SCROLL_PAGEUP, kId, 0, wxVERTICAL},     {wxEVT_SCROLL_CHANGED, kId, 0, wxVERTICAL},
        {wxEVT_SCROLL_THUMBTRACK, kId, 45, wxVERTICAL}, {wxEVT_SCROLL_THUMBTRACK, kId, 90, wxVERTICAL},
        {wxEVT_SCROLL_THUMBRELEASE, kId, 90, wxVERTICAL},
    };
    EXPECT_EQ(events_, expected);
}

TEST_F(ThemedScrollBarTest, ThemeChangeRecolours) {
    ASSERT_TRUE(CreateThemedScrollBar(*bar_, panel_, kId));
    MoveScrollBar(*bar_, wxRect(0, 0, 13, 100));
    SetScrollBarInfo(*bar_, 0, 10, 100, 10);
    // Renders over black, so any pixel the bar left unpainted would read 0.
    auto render = [this] {
        return testsupport::RenderToImage(bar_->GetClientSize(), 0x000000,
                                          [this](wxDC& dc) { bar_->DrawTo(dc); });
    };
    struct Case {
        ThemeId theme;
        COLORREF trough, thumb;
    } const cases[] = {
        {ThemeId::Light, 0xF5F5F5, 0xC6C6C6},
        {ThemeId::Dark, 0x2A2A2A, 0x4D4D4D},
        {kOdd, 0xF5F5F5, 0xC6C6C6},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.theme));
        SetTheme(c.theme);
        ApplyScrollBarTheme(*bar_);
        const wxImage image = render();
        // The bar is now 100 high, so the thumb is 100*10/100 = 10 pixels and y=5 lies on it. The
        // check at x=0 shows the thumb is narrower than the bar.
        EXPECT_EQ(PixelAt(image, 6, 5), c.thumb);
        EXPECT_EQ(PixelAt(image, 0, 5), c.trough);   // beside the thumb
        EXPECT_EQ(PixelAt(image, 6, 90), c.trough);  // below it
    }
}

}  // namespace

/*
 * Checks the GUI test helpers. PumpEventsUntil runs queued work and returns true once its
 * condition holds, or false after its timeout. RenderToImage, PixelAt and InkBounds read drawn
 * pixels back.
 */
#include <gtest/gtest.h>
#include <wx/app.h>

#include <chrono>

#include "support/gui/gui_test.h"

using namespace velmora::ui;

namespace {

TEST(GuiHarnessTest, PumpRunsQueuedWorkUntilTheConditionHolds) {
    bool ran = false;
    // CallAfter only queues the lambda, so ran stays false until events are pumped.
    wxTheApp->CallAfter([&ran] { ran = true; });
    EXPECT_FALSE(ran);
    EXPECT_TRUE(testsupport::PumpEventsUntil([&ran] { return ran; }));
}

TEST(GuiHarnessTest, PumpGivesUpAfterTheTimeout) {
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(testsupport::PumpEventsUntil([] { return false; }, std::chrono::milliseconds(50)));
    // The false result must not come before the full 50 ms have passed.
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(50));
}

TEST(GuiHarnessTest, RenderedPixelsReadBackAsColorRef) {
    const wxImage image = testsupport::RenderToImage(wxSize(4, 3), 0x123456, [](wxDC& dc) {
        dc.SetPen(*wxTRANSPARENT_PEN);
        dc.SetBrush(wxBrush(wxColour(0x01, 0x02, 0x03)));
        dc.DrawRectangle(1, 1, 2, 1);
    });
    EXPECT_EQ(testsupport::PixelAt(image, 0, 0), 0x123456u);
    // A brush with red 01, green 02 and blue 03 reads back as 0x030201, with red in the lowest
    // byte.
    EXPECT_EQ(testsupport::PixelAt(image, 1, 1), 0x030201u);
    // Only the 2x1 rectangle at (1,1) differs from the fill colour.
    EXPECT_EQ(testsupport::InkBounds(image, 0x123456), wxRect(1, 1, 2, 1));
}

}  // namespace

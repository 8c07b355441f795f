// The main window's placement across restarts on a desktop: openbox frames
// the window, so the rectangle stored at exit and the one the window takes
// at the next start are measured with real window decorations.
#include <gtest/gtest.h>
#include <wx/display.h>

#include <chrono>
#include <sstream>
#include <vector>

#include "frame_fixture.h"
#include "shell/core/window_placement.h"
#include "support/gui/desktop_session.h"

using std::chrono::milliseconds;
using std::chrono::seconds;

namespace {

class PlacementOnADesktop : public MainFrameWithTestEngine {
protected:
    void SetUp() override {
        MainFrameWithTestEngine::SetUp();
        ASSERT_TRUE(wm_.Managing()) << wm_.Failure();
    }
    void TearDown() override {
        if (frame_ != nullptr) CloseFrame(frame_);
        frame_ = nullptr;
    }
    // Starts the window as the program does and waits until the window
    // manager has placed it and the frame's rectangle has settled.
    wxRect StartAndSettle() {
        frame_ = CreateShownFrame(false, profile_, client_);
        if (frame_ == nullptr) return {};
        return Settled();
    }
    // The frame's rectangle once it has stayed the same for a while.
    wxRect Settled() {
        wxRect last = frame_->GetRect();
        auto stableSince = std::chrono::steady_clock::now();
        testsupport::PumpEventsUntil(
            [&] {
                const wxRect now = frame_->GetRect();
                if (now != last) {
                    last = now;
                    stableSince = std::chrono::steady_clock::now();
                }
                return std::chrono::steady_clock::now() - stableSince > milliseconds(700);
            },
            seconds(20));
        return last;
    }
    std::optional<PlacementRect> Stored() {
        const auto bytes = profile_.GetBinary("Layout\\CMainFrame", "WindowPlacement");
        const auto placement = bytes ? DecodePlacement(*bytes) : std::nullopt;
        if (!placement) return std::nullopt;
        return placement->normal;
    }

    testsupport::WindowManager wm_;
    CMainFrame* frame_ = nullptr;
};

std::string Describe(const wxRect& r) {
    std::ostringstream out;
    out << r.x << "," << r.y << " " << r.width << "x" << r.height;
    return out.str();
}

// The user places the window low on the screen, closes it and starts the
// program three times: every start shows it at the rectangle it was left
// at, and that rectangle lies wholly on the screen.
TEST_F(PlacementOnADesktop, ThreeRestartsComeBackAtTheSameRectangleOnTheScreen) {
    const wxRect screen = wxDisplay(0u).GetClientArea();
    ASSERT_TRUE(StartAndSettle().width > 0);
    // Low on the screen: a decoration counted twice would put its bottom
    // edge off the screen.
    const wxRect placed(120, screen.GetBottom() + 1 - 900 - 10, 1100, 900);
    frame_->SetSize(placed);
    const wxRect left = Settled();
    ASSERT_EQ(Describe(left), Describe(placed));
    CloseFrame(frame_);
    frame_ = nullptr;

    for (int start = 1; start <= 3; ++start) {
        SCOPED_TRACE(start);
        const std::optional<PlacementRect> stored = Stored();
        ASSERT_TRUE(stored);
        EXPECT_EQ(*stored, (PlacementRect{placed.x, placed.y, placed.GetRight() + 1, placed.GetBottom() + 1}));
        const wxRect shown = StartAndSettle();
        ASSERT_NE(frame_, nullptr);
        EXPECT_EQ(Describe(shown), Describe(placed));
        EXPECT_TRUE(screen.Contains(shown)) << Describe(shown) << " on " << Describe(screen);
        CloseFrame(frame_);
        frame_ = nullptr;
    }
}

}  // namespace

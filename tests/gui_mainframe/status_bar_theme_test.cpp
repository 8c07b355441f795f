// The main window's status bar follows the stored theme, as drawn on screen.
#include <gtest/gtest.h>
#include <wx/statusbr.h>

#include "frame_fixture.h"
#include "widgets/core/theme.h"
#include "support/gui/desktop_session.h"
#include "support/gui/gui_test.h"

using namespace velmora::ui;

namespace {

class StatusBarTheme : public MainFrameWithTestEngine {
protected:
    void TearDown() override { SetCurrentThemeCache(nullptr); }
};

// The share of the image's pixels that have exactly `color`.
double ShareOf(const wxImage& image, COLORREF color) {
    size_t same = 0;
    for (int y = 0; y < image.GetHeight(); ++y)
        for (int x = 0; x < image.GetWidth(); ++x) same += testsupport::PixelAt(image, x, y) == color;
    return static_cast<double>(same) / (static_cast<double>(image.GetWidth()) * image.GetHeight());
}

// Shows the window under `theme` and checks the screen's status bar, as the
// X server shows it (the toolkit's screen device context gave a second window
// in the same process the first one's pixels).
void ExpectStatusBarDrawnIn(ThemeId theme, ThemeCache& cache, Profile& profile, IPCControllerClient& client) {
    ASSERT_TRUE(cache.StoreTheme(theme));
    SetCurrentThemeCache(&cache);
    CMainFrame* frame = CreateShownFrame(false, profile, client);
    ASSERT_NE(frame, nullptr);
    frame->SetStatusPaneText(kStatusRequestCountPane, "12 requests");
    wxStatusBar* bar = frame->GetStatusBar();
    ASSERT_NE(bar, nullptr);
    // The screen may still show what was there before the bar painted.
    const COLORREF back = GetThemeBackColor(theme);
    wxImage image;
    testsupport::PumpEventsUntil([&] {
        image = testsupport::ScreenPixels(bar->GetScreenRect());
        return image.IsOk() && ShareOf(image, back) > 0.7;
    });
    CloseFrame(frame);
    ASSERT_TRUE(image.IsOk());
    // Mostly the theme's background; the text and the grip are the rest.
    EXPECT_GT(ShareOf(image, back), 0.7);
    const COLORREF middle = testsupport::PixelAt(image, image.GetWidth() / 2, image.GetHeight() / 2);
    const int brightness = ColorRefRed(middle) + ColorRefGreen(middle) + ColorRefBlue(middle);
    if (theme == ThemeId::Dark)
        EXPECT_LT(brightness, 3 * 0x60) << std::hex << middle;
    else
        EXPECT_GT(brightness, 3 * 0xC0) << std::hex << middle;
}

TEST_F(StatusBarTheme, UnderTheDarkThemeTheStatusBarIsDark) {
    ExpectStatusBarDrawnIn(ThemeId::Dark, themeCache_, profile_, client_);
}

TEST_F(StatusBarTheme, UnderTheLightThemeTheStatusBarIsLight) {
    ExpectStatusBarDrawnIn(ThemeId::Light, themeCache_, profile_, client_);
}

}  // namespace

// The SVG icon button under a display: its drawing per state, and clicks made
// with the toolkit's input simulator.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/panel.h>
#include <wx/tooltip.h>
#include <wx/uiaction.h>

#include <chrono>
#include <cstring>

#include "platform/profile.h"
#include "shell/core/svg_icons.h"
#include "shell/rgba_bitmap.h"
#include "shell/svg_icon_button.h"
#include "support/gui/gui_test.h"
#include "support/test_env.h"
#include "widgets/core/theme.h"
#include "same_image.h"

using namespace velmora::ui;
using testsupport::PumpEventsUntil;

namespace {

// The id given to the button; the click tests check that each button event reaching the panel
// carries it.
constexpr int kButtonId = 4711;
constexpr char kIcon[] = "RIBBON_SVG_CAPTURE_START";  // has a filled shape

// Each test gets a frame holding a panel with a 32 x 32 button at (40, 40) that shows kIcon. Every
// button event that reaches the panel is counted, and the id of the last one is kept.
class SvgIconButtonTest : public testing::Test {
protected:
    // The theme cache is made current before the button is created, and TearDown clears it only
    // after the frame is destroyed. The button therefore never exists without a current cache.
    void SetUp() override {
        ASSERT_TRUE(profile_.Open(velmora::platform::Profile::UserProfilePath()));
        SetCurrentThemeCache(&cache_);
        frame_ = new wxFrame(nullptr, wxID_ANY, "icon button test", wxPoint(20, 20), wxSize(400, 300));
        panel_ = new wxPanel(frame_);
        button_ = new CSvgIconButton(panel_, kButtonId, wxPoint(40, 40), wxSize(32, 32));
        button_->SetSvgResourceName(kIcon);
        button_->ReloadIcons();
        // The handler is bound on the panel, not the button, so it sees the button's command
        // events as they propagate upward.
        panel_->Bind(wxEVT_BUTTON, [this](wxCommandEvent& event) {
            ++clicks_;
            lastId_ = event.GetId();
        });
        frame_->Show();
        // Simulated input only reaches a window that is shown on screen, so the test waits for
        // that before moving the pointer.
        ASSERT_TRUE(PumpEventsUntil([this] { return frame_->IsShownOnScreen(); }));
        // Panel point (300, 250) lies well outside the button, which spans 40 to 72 on both axes,
        // so no test starts with the button hot.
        sim_.MouseMove(panel_->ClientToScreen(wxPoint(300, 250)));
        Settle();
    }
    void TearDown() override {
        testsupport::DestroyTopLevel(frame_);
        SetCurrentThemeCache(nullptr);
    }

    // The predicate never holds, so this always pumps events for the full 150 ms, giving the
    // toolkit time to deliver simulated input.
    static void Settle() { PumpEventsUntil([] { return false; }, std::chrono::milliseconds(150)); }
    // Both points are in the button's client coordinates. A settle after each step makes move,
    // down, move and up arrive as separate events, in that order.
    void Press(const wxPoint& down, const wxPoint& up) {
        sim_.MouseMove(button_->ClientToScreen(down));
        Settle();
        sim_.MouseDown();
        Settle();
        sim_.MouseMove(button_->ClientToScreen(up));
        Settle();
        sim_.MouseUp();
        Settle();
    }
    // Renders whatever DrawTo paints into an image the size of the button's client area. The
    // drawing tests read pixels from this image.
    wxImage Drawn() const {
        return testsupport::RenderToImage(button_->GetClientSize(), 0x3366CC,
                                          [this](wxDC& dc) { button_->DrawTo(dc); });
    }

    // Members are built in declaration order, so profile_ exists before cache_, which is
    // constructed from it.
    testsupport::TestEnvironment env_;
    velmora::platform::Profile profile_;
    ThemeCache cache_{profile_};
    wxFrame* frame_ = nullptr;
    wxPanel* panel_ = nullptr;
    CSvgIconButton* button_ = nullptr;
    wxUIActionSimulator sim_;
    int clicks_ = 0;
    int lastId_ = 0;
};

// The icon of each state is the document rendered in that state's colour,
// drawn into the rectangle inset by 4 pixels over the theme's back colour.
TEST_F(SvgIconButtonTest, DrawsEachStatesIconInItsColourOverTheBackColour) {
    for (const ThemeId theme : {ThemeId::Light, ThemeId::Dark}) {
        SCOPED_TRACE(static_cast<int>(theme));
        // ReloadIcons follows StoreTheme so the state bitmaps are rebuilt in the newly stored
        // theme's colours before they are compared.
        cache_.StoreTheme(theme);
        button_->ReloadIcons();
        const SvgButtonColors colors = GetSvgButtonColors(theme);
        const auto expected = [&](COLORREF colour) {
            // The reference bitmap loads the same icon in the given colour at 24 pixels, the
            // 32-pixel button less 4 on each side.
            return ToWxBitmap(*LoadSvgIcon(kIcon, SvgIconStyle{colour, 1.4f, 1.0f, 24})).ConvertToImage();
        };
        EXPECT_TRUE(SameImage(button_->NormalBitmap().ConvertToImage(), expected(colors.normal)));
        EXPECT_TRUE(SameImage(button_->HotBitmap().ConvertToImage(), expected(colors.hot)));
        EXPECT_TRUE(SameImage(button_->DisabledBitmap().ConvertToImage(), expected(colors.disabled)));

        const wxRect icon(4, 4, 24, 24);  // 32 x 32 inset by 4
        wxImage drawn = Drawn();
        // Points (1, 1) and (30, 30) fall outside the 4..27 icon area, so they must still show the
        // theme's back colour.
        EXPECT_EQ(testsupport::PixelAt(drawn, 1, 1), GetThemeBackColor(theme));
        EXPECT_EQ(testsupport::PixelAt(drawn, 30, 30), GetThemeBackColor(theme));
        EXPECT_FALSE(testsupport::InkBounds(drawn, GetThemeBackColor(theme)).IsEmpty());
        // Every pixel that differs from the back colour must lie inside the inset rectangle. The
        // line above ensures there is at least one such pixel.
        EXPECT_TRUE(icon.Contains(testsupport::InkBounds(drawn, GetThemeBackColor(theme))));
        EXPECT_TRUE(testsupport::AreaHasColor(drawn, icon, colors.normal));

        // Pointing at the centre makes the button hot. The test then waits on IsHot instead of a
        // fixed delay.
        sim_.MouseMove(button_->ClientToScreen(wxPoint(16, 16)));
        ASSERT_TRUE(PumpEventsUntil([this] { return button_->IsHot(); }));
        const wxImage normal = drawn;
        drawn = Drawn();
        EXPECT_TRUE(testsupport::AreaHasColor(drawn, icon, colors.hot));
        // 32 * 32 * 3 = 3072 bytes covers every RGB byte of the image, so the hot drawing must
        // differ somewhere from the normal one.
        EXPECT_NE(memcmp(drawn.GetData(), normal.GetData(), 32 * 32 * 3), 0);

        // The pointer is still over the button. The disabled drawing must win over the hot colour.
        button_->Disable();
        drawn = Drawn();
        EXPECT_TRUE(testsupport::AreaHasColor(drawn, icon, colors.disabled));
        EXPECT_FALSE(testsupport::AreaHasColor(drawn, icon, colors.hot));
        button_->Enable();
        // The pointer is moved off and the test waits until the button is no longer hot, so the
        // next theme starts from the normal state.
        sim_.MouseMove(panel_->ClientToScreen(wxPoint(300, 250)));
        ASSERT_TRUE(PumpEventsUntil([this] { return !button_->IsHot(); }));
    }
}

TEST_F(SvgIconButtonTest, WithoutAResourceNameOnlyTheBackgroundIsDrawn) {
    // An empty name leaves the button with no icon bitmaps. Drawing must then paint only the
    // current theme's back colour, with no ink anywhere.
    button_->SetSvgResourceName("");
    button_->ReloadIcons();
    EXPECT_FALSE(button_->NormalBitmap().IsOk());
    const wxImage drawn = Drawn();
    EXPECT_TRUE(testsupport::InkBounds(drawn, GetThemeBackColor()).IsEmpty());
    EXPECT_EQ(testsupport::PixelAt(drawn, 16, 16), GetThemeBackColor());
}

TEST_F(SvgIconButtonTest, APressAndReleaseInsideSendsOneButtonEventWithItsId) {
    // Both (10, 10) and (30, 30) lie inside the 32 x 32 button. The pointer stays on it after
    // release, so the button is hot but no longer pressed.
    Press({10, 10}, {30, 30});
    EXPECT_EQ(clicks_, 1);
    EXPECT_EQ(lastId_, kButtonId);
    EXPECT_FALSE(button_->IsPressed());
    EXPECT_TRUE(button_->IsHot());
}

TEST_F(SvgIconButtonTest, AReleaseOutsideAPressOutsideOrADisabledButtonSendNothing) {
    // x = 80 is past the button's 32-pixel width. Leaving it both cancels the press and clears the
    // hot state.
    Press({10, 10}, {80, 10});  // released outside
    EXPECT_EQ(clicks_, 0);
    EXPECT_FALSE(button_->IsPressed());
    EXPECT_FALSE(button_->IsHot());

    // A press that starts at x = -20, beside the button, does not count even though the release
    // lands on it.
    Press({-20, 10}, {10, 10});  // pressed beside the button, released on it
    EXPECT_EQ(clicks_, 0);

    button_->Disable();
    Press({10, 10}, {12, 12});
    EXPECT_EQ(clicks_, 0);
    button_->Enable();
    Press({10, 10}, {12, 12});
    // Reaching exactly 1 here also shows that none of the three earlier presses sent an event.
    EXPECT_EQ(clicks_, 1);
}

TEST_F(SvgIconButtonTest, DisablingOrLosingTheFocusClearsThePress) {
    sim_.MouseMove(button_->ClientToScreen(wxPoint(10, 10)));
    Settle();
    sim_.MouseDown();
    ASSERT_TRUE(PumpEventsUntil([this] { return button_->IsPressed(); }));
    // Disabling in the middle of a press clears both pressed and hot. The release after
    // re-enabling must therefore send nothing.
    button_->Disable();
    EXPECT_FALSE(button_->IsPressed());
    EXPECT_FALSE(button_->IsHot());
    button_->Enable();
    sim_.MouseUp();
    Settle();
    EXPECT_EQ(clicks_, 0);

    // The pointer is still at (10, 10) from the first press.
    sim_.MouseDown();
    ASSERT_TRUE(PumpEventsUntil([this] { return button_->IsPressed(); }));
    // The focus loss is delivered straight to the button's handlers, with the button as the
    // event's object, rather than by moving focus.
    wxFocusEvent lost(wxEVT_KILL_FOCUS, kButtonId);
    lost.SetEventObject(button_);
    button_->HandleWindowEvent(lost);
    EXPECT_FALSE(button_->IsPressed());
    sim_.MouseUp();
    Settle();
    EXPECT_EQ(clicks_, 0);
}

TEST_F(SvgIconButtonTest, ShowsTheHandCursorAndATitleAndDescriptionTip) {
    ASSERT_TRUE(button_->GetCursor().IsOk());
    // The toolkit keeps the cursor's kind in GDK, which the process has loaded.
    using CursorType = int (*)(GdkCursor*);
    // The cursor's kind is read through GDK's own function, looked up by name in the already
    // loaded libraries.
    const auto cursorType = reinterpret_cast<CursorType>(dlsym(RTLD_DEFAULT, "gdk_cursor_get_cursor_type"));
    ASSERT_NE(cursorType, nullptr);
    constexpr int kGdkHand2 = 60;
    EXPECT_EQ(cursorType(button_->GetCursor().GetCursor()), kGdkHand2);
    // Each text is set as the tip and then read back. Multi-line texts are expected to come back
    // unchanged.
    const struct {
        const char* text;
        const char* shown;
    } cases[] = {{"Summary\nThe selected session at a glance", "Summary\nThe selected session at a glance"},
                 {"Summary", "Summary"},
                 {"Title\nfirst\nsecond", "Title\nfirst\nsecond"}};
    for (const auto& c : cases) {
        button_->SetToolTipText(c.text);
        ASSERT_NE(button_->GetToolTip(), nullptr);
        EXPECT_EQ(button_->GetToolTip()->GetTip(), wxString::FromUTF8(c.shown));
    }
    // An empty text removes the tip altogether instead of leaving an empty one.
    button_->SetToolTipText("");
    EXPECT_EQ(button_->GetToolTip(), nullptr);
}

}  // namespace

/*
 * Exercises the filter strip's buttons by sending mouse, key and capture-loss events straight to
 * each widget and by reading off-screen renders of its DrawTo output. The fixture puts every
 * button on a coloured strip panel that records WM_FILTER_CHILD_NOTIFY notices and wxEVT_BUTTON
 * clicks. Handlers on panel_ and frame_ above it count any message that gets past the strip.
 * Rendering checks compare pixels against known fill colours. HasInk asks whether any pixel of a
 * rectangle differs from the fill, and InkBrightness averages those pixels, so light ink can be
 * told from dark without naming glyph colours. Chip buttons are covered the same way for each
 * state and theme.
 */
#include <gtest/gtest.h>
#include <wx/panel.h>

#include <vector>

#include "grid/core/grid_commands.h"
#include "grid/filter_button.h"
#include "gui_theme/theme_fixture.h"
#include "widgets/vmsg.h"

using testsupport::InkBounds;
using testsupport::PixelAt;
using testsupport::RenderToImage;

namespace {

// The id the notices must carry back in wParam, checked against the recorded notice in the Delete
// and clear-area tests.
constexpr int kButtonId = 1169;
// Every strip button is 200 by 26. kInClear, kOutsideClear and the slot rectangles further down
// are all measured against this size.
const wxSize kButtonSize{200, 26};
// The clear area of a 200-pixel button: x from 152 up to 172.
const wxPoint kInClear{160, 13};
// x 60 lies left of the clear area but still inside the button, so a press there acts as an
// ordinary button press.
const wxPoint kOutsideClear{60, 13};
// The strip's own background. ChipInEachStateAndTheme expects it at a chip's corner pixel, which
// shows the rounded corner is painted from the parent.
constexpr COLORREF kStripBack = 0x204060;

// One notice as the strip received it: wParam is the button id and lParam the button pointer, as
// the first test checks.
struct Notice {
    uintptr_t wParam;
    intptr_t lParam;
};

class FilterButtonTest : public ThemeFixture {
protected:
    // Builds a 400 by 40 strip inside the theme fixture's panel and makes it the parent of every
    // button. A notice a button sends to its parent therefore lands in notices_, and seenAbove_
    // counts any notice that reaches panel_ or frame_.
    void SetUp() override {
        ThemeFixture::SetUp();
        strip_ = new wxPanel(panel_, wxID_ANY, wxPoint(0, 0), wxSize(400, 40));
        strip_->SetBackgroundColour(ToWxColour(kStripBack));
        // Only WM_FILTER_CHILD_NOTIFY is recorded; other message numbers reaching the strip are
        // ignored.
        strip_->Bind(wxEVT_VMSG, [this](VMsgEvent& e) {
            if (e.GetNumber() == WM_FILTER_CHILD_NOTIFY) notices_.push_back({e.GetWParam(), e.GetLParam()});
        });
        // Nothing above the parent may see the notice.
        panel_->Bind(wxEVT_VMSG, [this](VMsgEvent&) { ++seenAbove_; });
        // The same counter serves both panel_ and frame_, so any nonzero seenAbove_ means a notice
        // went past the strip.
        frame_->Bind(wxEVT_VMSG, [this](VMsgEvent&) { ++seenAbove_; });
        // Counts ordinary clicks, which lets the tests tell a body press (a click) from a
        // clear-area press (a notice).
        strip_->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { ++clicks_; });
    }

    // Places the button at the strip's origin with kButtonSize and sets its active state before
    // returning. The strip owns it as its wx parent.
    CFilterStripButton* MakeButton(const wxString& label = "Domains", bool active = true) {
        auto* button = new CFilterStripButton(strip_, kButtonId, label, wxPoint(0, 0), kButtonSize);
        button->SetActive(active);
        return button;
    }

    // Drives the button's own handlers directly, without the system, so any mouse capture seen
    // afterwards was taken by the button's handlers.
    static void Mouse(wxWindow* button, wxEventType type, wxPoint at) {
        wxMouseEvent event(type);
        event.SetPosition(at);
        event.SetEventObject(button);
        button->HandleWindowEvent(event);
    }

    // Only the key code is set; the modifiers keep their defaults, so these are plain key presses.
    static void Key(wxWindow* button, int code) {
        wxKeyEvent event(wxEVT_KEY_DOWN);
        event.m_keyCode = code;
        event.SetEventObject(button);
        button->HandleWindowEvent(event);
    }

    // Simulates the system taking the capture away in the middle of a press. The clear-area test
    // expects this to cancel the clear press.
    static void LoseCapture(wxWindow* button) {
        wxMouseCaptureLostEvent event(button->GetId());
        event.SetEventObject(button);
        button->HandleWindowEvent(event);
    }

    // Draws through DrawTo into an image the size of the client area over kParentBack, so pixels
    // can be read without the window being on screen.
    static wxImage Render(const CThemedButton* button) {
        return RenderToImage(button->GetClientSize(), kParentBack, [button](wxDC& dc) { button->DrawTo(dc); });
    }

    // Whether any pixel of `area` differs from `fill`.
    static bool HasInk(const wxImage& image, const wxRect& area, COLORREF fill) {
        // InkBounds gives an empty rectangle when every pixel of the sub-image equals fill, which
        // makes the result false.
        return !InkBounds(image.GetSubImage(area), fill).IsEmpty();
    }

    // The mean brightness of the pixels of `area` that differ from `fill`; -1 for none.
    static int InkBrightness(const wxImage& image, const wxRect& area, COLORREF fill) {
        // Sums R+G+B over the ink pixels and divides by 3 × count. For example, pixels
        // (0x30,0x30,0x30) and (0x90,0x90,0x90) give (144 + 432) / 6 = 96.
        long sum = 0, count = 0;
        for (int y = area.y; y < area.GetBottom(); ++y) {
            for (int x = area.x; x < area.GetRight(); ++x) {
                const COLORREF pixel = PixelAt(image, x, y);
                if (pixel == fill) continue;
                sum += ColorRefRed(pixel) + ColorRefGreen(pixel) + ColorRefBlue(pixel);
                ++count;
            }
        }
        // With no ink pixels the result is -1 rather than a division by zero.
        return count == 0 ? -1 : static_cast<int>(sum / (3 * count));
    }

    wxPanel* strip_ = nullptr;
    std::vector<Notice> notices_;
    int seenAbove_ = 0;
    int clicks_ = 0;
};

// Slots of a 200 by 26 button in render coordinates: the drop arrow, the clear picture and the
// leading icon.
const wxRect kArrowSlot{180, 0, 12, 26};
const wxRect kClearSlot{152, 0, 20, 26};
const wxRect kIconSlot{8, 0, 16, 26};

// On an active button, Delete sends exactly one notice to the strip with the button's id and
// pointer. It neither clicks the button nor reaches panel_ or frame_.
TEST_F(FilterButtonTest, DeleteOnAnActiveButtonNotifiesTheParentAlone) {
    CFilterStripButton* button = MakeButton();
    Key(button, WXK_DELETE);
    ASSERT_EQ(notices_.size(), 1u);
    EXPECT_EQ(notices_[0].wParam, static_cast<uintptr_t>(kButtonId));
    EXPECT_EQ(notices_[0].lParam, reinterpret_cast<intptr_t>(button));
    EXPECT_EQ(seenAbove_, 0);
    EXPECT_EQ(clicks_, 0);

    // Inactive: Delete is an ordinary key, Enter still clicks.
    button->SetActive(false);
    // After SetActive(false), Delete adds no notice and Enter raises one wxEVT_BUTTON, leaving one
    // notice and one click.
    Key(button, WXK_DELETE);
    Key(button, WXK_RETURN);
    EXPECT_EQ(notices_.size(), 1u);
    EXPECT_EQ(clicks_, 1);
}

// A press in the clear area captures the mouse and sets IsPressingClear without pushing the
// button. The release at (165, 3) is still within x 152 to 172, so it notifies once and lets go of
// the capture.
TEST_F(FilterButtonTest, PressAndReleaseInTheClearAreaNotifyOnceAndNeverPressTheButton) {
    CFilterStripButton* button = MakeButton();
    Mouse(button, wxEVT_LEFT_DOWN, kInClear);
    EXPECT_TRUE(button->IsPressingClear());
    EXPECT_FALSE(button->IsPushed());
    EXPECT_TRUE(button->HasCapture());
    Mouse(button, wxEVT_LEFT_UP, {165, 3});
    EXPECT_FALSE(button->IsPressingClear());
    EXPECT_FALSE(button->IsPushed());
    EXPECT_FALSE(button->HasCapture());
    ASSERT_EQ(notices_.size(), 1u);
    EXPECT_EQ(notices_[0].wParam, static_cast<uintptr_t>(kButtonId));
    EXPECT_EQ(clicks_, 0);
    EXPECT_EQ(seenAbove_, 0);

    // Press inside, release outside the clear area (still over the button).
    Mouse(button, wxEVT_LEFT_DOWN, kInClear);
    // A release over the button but outside the clear area sends nothing. The count check below
    // shows only the first notice exists.
    Mouse(button, wxEVT_LEFT_UP, kOutsideClear);
    // Press inside, the capture lost, then a release in the clear area.
    Mouse(button, wxEVT_LEFT_DOWN, kInClear);
    // Losing the capture ends the clear press, so the later release inside the clear area sends no
    // notice either.
    LoseCapture(button);
    EXPECT_FALSE(button->IsPressingClear());
    // The capture is released here only if the button still holds it, so the following release
    // does not run with a leftover capture.
    if (button->HasCapture()) button->ReleaseMouse();
    Mouse(button, wxEVT_LEFT_UP, kInClear);
    EXPECT_EQ(notices_.size(), 1u);
    EXPECT_EQ(clicks_, 0);
    EXPECT_FALSE(button->IsPushed());

    // Outside the clear area the button is an ordinary button.
    Mouse(button, wxEVT_LEFT_DOWN, kOutsideClear);
    // A press at kOutsideClear pushes the button normally, and its release emits a click rather
    // than a notice.
    EXPECT_TRUE(button->IsPushed());
    Mouse(button, wxEVT_LEFT_UP, kOutsideClear);
    EXPECT_EQ(clicks_, 1);
    EXPECT_EQ(notices_.size(), 1u);
}

// When inactive, the clear slot is plain button body: no hand cursor, a press there pushes the
// button, the release clicks, and no notice is sent.
TEST_F(FilterButtonTest, AnInactiveButtonHasNoClearArea) {
    CFilterStripButton* button = MakeButton("Domains", false);
    Mouse(button, wxEVT_MOTION, kInClear);
    // An unset cursor means the default pointer; IsOk is true only while the button has set its
    // hand cursor.
    EXPECT_FALSE(button->GetCursor().IsOk());
    Mouse(button, wxEVT_LEFT_DOWN, kInClear);
    EXPECT_FALSE(button->IsPressingClear());
    EXPECT_TRUE(button->IsPushed());
    Mouse(button, wxEVT_LEFT_UP, kInClear);
    EXPECT_EQ(clicks_, 1);
    EXPECT_TRUE(notices_.empty());

    // Active: the hand over the clear area only.
    button->SetActive(true);
    Mouse(button, wxEVT_MOTION, kInClear);
    EXPECT_TRUE(button->GetCursor().IsOk());
    Mouse(button, wxEVT_MOTION, kOutsideClear);
    EXPECT_FALSE(button->GetCursor().IsOk());
    // The pointer is left over the clear area before deactivating, so the next check shows
    // SetActive(false) itself drops the hand without a motion event.
    Mouse(button, wxEVT_MOTION, kInClear);
    button->SetActive(false);
    EXPECT_FALSE(button->GetCursor().IsOk());
}

// For a button with no window, and for nullptr, MeasureFilterButton returns 0 and
// MeasureCaptionFit returns false, even for a 500-character caption.
TEST_F(FilterButtonTest, MeasuresComeFromTheButtonsFont) {
    CFilterStripButton windowless;
    EXPECT_EQ(MeasureFilterButton(&windowless), 0);
    EXPECT_FALSE(MeasureCaptionFit(&windowless, std::string(500, 'W')));
    EXPECT_EQ(MeasureFilterButton(nullptr), 0);

    CFilterStripButton* button = MakeButton("Domains", false);
    const int caption = button->GetTextExtent("Domains").x;
    ASSERT_GT(caption, 0);
    // Widths build up from the caption: inactive is caption + 24 + 12, active adds 28, and icons
    // add 22. A 50-pixel caption would give 86, 114 and 136.
    EXPECT_EQ(MeasureFilterButton(button), caption + 24 + 12);
    button->SetActive(true);
    EXPECT_EQ(MeasureFilterButton(button), caption + 24 + 12 + 28);
    button->SetIconIds(2030, 2031);
    EXPECT_EQ(MeasureFilterButton(button), caption + 24 + 12 + 28 + 22);
    // At this button's width the result flips between its own short caption (false) and a caption
    // of 100 wide letters (true).
    EXPECT_FALSE(MeasureCaptionFit(button, "Domains"));
    EXPECT_TRUE(MeasureCaptionFit(button, std::string(100, 'W')));
}

// For each theme, an active button fills with the highlight colour and draws both the clear
// picture and the drop arrow. An inactive one fills with the idle colour and draws only the arrow.
TEST_F(FilterButtonTest, ActiveButtonShowsTheClearPictureInTheHighlightColours) {
    for (ThemeId theme : {ThemeId::Light, ThemeId::Dark}) {
        SCOPED_TRACE(static_cast<int>(theme));
        SetTheme(theme);
        const bool dark = theme == ThemeId::Dark;
        const COLORREF highlight = dark ? 0x6B4A26 : 0xF7D9BF;
        const COLORREF idle = dark ? 0x2B2B2B : 0xF0F0F0;

        CFilterStripButton* active = MakeButton("x", true);
        wxImage image = Render(active);
        EXPECT_EQ(PixelAt(image, 0, 0), highlight);
        EXPECT_EQ(PixelAt(image, 100, 2), highlight);
        EXPECT_TRUE(HasInk(image, kClearSlot, highlight));
        EXPECT_TRUE(HasInk(image, kArrowSlot, highlight));
        // Light ink on the dark theme, dark ink on the light one.
        const int ink = InkBrightness(image, kClearSlot, highlight);
        // 0x90 splits light from dark. The dark theme must draw the clear picture brighter than
        // that, the light theme darker.
        EXPECT_TRUE(dark ? ink > 0x90 : ink < 0x90) << ink;

        CFilterStripButton* inactive = MakeButton("x", false);
        image = Render(inactive);
        EXPECT_EQ(PixelAt(image, 0, 0), idle);
        EXPECT_EQ(PixelAt(image, 100, 2), idle);
        EXPECT_FALSE(HasInk(image, kClearSlot, idle));
        EXPECT_TRUE(HasInk(image, kArrowSlot, idle));
        const int arrowInk = InkBrightness(image, kArrowSlot, idle);
        // The arrow of an inactive button follows the same rule as the clear picture, against the
        // idle fill.
        EXPECT_TRUE(dark ? arrowInk > 0x90 : arrowInk < 0x90) << arrowInk;
        // Checked (its picker open) and hot.
        inactive->SetChecked(true);
        // A checked inactive button takes the same highlight fill as an active one.
        EXPECT_EQ(PixelAt(Render(inactive), 100, 2), highlight);
        inactive->SetChecked(false);
        // Entering the window makes the button hot, which gives it a separate hover fill in each
        // theme.
        Mouse(inactive, wxEVT_ENTER_WINDOW, kOutsideClear);
        EXPECT_EQ(PixelAt(Render(inactive), 100, 2), dark ? 0x3F3F3Fu : 0xE0E0E0u);

        // Each theme pass makes two more buttons on the same strip, so both are destroyed before
        // the next pass.
        active->Destroy();
        inactive->Destroy();
    }
}

TEST_F(FilterButtonTest, PicturesFollowTheThemeAndAMissingOneDrawsNothing) {
    SetTheme(ThemeId::Light);
    CFilterStripButton* button = MakeButton(wxString(), false);
    button->SetDropArrow(false);
    const COLORREF lightIdle = 0xF0F0F0, darkIdle = 0x2B2B2B;
    // With no caption, no drop arrow and no icons, the whole render is the idle fill.
    EXPECT_FALSE(HasInk(Render(button), wxRect(kButtonSize), lightIdle));

    // After SetIconIds the icon slot gains ink: darker than 0x90 on the light theme and, after the
    // theme switch, brighter on the dark one.
    button->SetIconIds(2030, 2031);
    wxImage image = Render(button);
    ASSERT_TRUE(HasInk(image, kIconSlot, lightIdle));
    EXPECT_LT(InkBrightness(image, kIconSlot, lightIdle), 0x90);
    SetTheme(ThemeId::Dark);
    image = Render(button);
    ASSERT_TRUE(HasInk(image, kIconSlot, darkIdle));
    EXPECT_GT(InkBrightness(image, kIconSlot, darkIdle), 0x90);

    // Ids the resource table lacks: no picture, and the caption keeps its place.
    button->SetIconIds(65001, 65002);
    // Ids missing from the resource table draw nothing, and GetShape reports no icon.
    EXPECT_FALSE(HasInk(Render(button), wxRect(kButtonSize), darkIdle));
    EXPECT_FALSE(button->GetShape("x").hasIcon);
    HeldImage held;
    // LoadPngImage leaves held empty with id 0 for a missing id and for id 0, and keeps the id
    // when the image loads.
    LoadPngImage(held, 65001);
    EXPECT_FALSE(held.image.IsOk());
    EXPECT_EQ(held.id, 0);
    LoadPngImage(held, 2018);
    EXPECT_TRUE(held.image.IsOk());
    EXPECT_EQ(held.id, 2018);
    LoadPngImage(held, 0);
    EXPECT_FALSE(held.image.IsOk());
    EXPECT_EQ(held.id, 0);

    // The menu button's icon at the caption's start, in its own size.
    button->SetKitIcon(191);
    // The kit icon is 12 pixels wide and drawn at (8, 7) as a 12 by 12 square; on the dark theme
    // it shows light ink.
    const FilterButtonShape shape = button->GetShape("x");
    EXPECT_TRUE(shape.hasKitIcon);
    EXPECT_EQ(shape.kitIconWidth, 12);
    EXPECT_GT(InkBrightness(Render(button), wxRect(8, 7, 12, 12), darkIdle), 0x90);
}

// DrawImageCentered shrinks a 32 by 32 picture so its ink fills a 16 by 24 slot exactly. It
// centres the same picture unscaled in a 40 by 40 slot at (40 − 32) / 2 = 4, and draws nothing for
// an invalid image.
TEST_F(FilterButtonTest, ImagesAreShrunkToTheirSlotOrCentred) {
    const COLORREF back = 0x000000;
    wxImage picture(32, 32);
    picture.SetRGB(wxRect(0, 0, 32, 32), 255, 255, 255);
    wxImage drawn = RenderToImage({40, 40}, back, [&](wxDC& dc) { DrawImageCentered(dc, {4, 4, 16, 24}, picture); });
    EXPECT_EQ(InkBounds(drawn, back), wxRect(4, 4, 16, 24));
    drawn = RenderToImage({40, 40}, back, [&](wxDC& dc) { DrawImageCentered(dc, {0, 0, 40, 40}, picture); });
    EXPECT_EQ(InkBounds(drawn, back), wxRect(4, 4, 32, 32));
    drawn = RenderToImage({40, 40}, back, [&](wxDC& dc) { DrawImageCentered(dc, {0, 0, 40, 40}, wxImage()); });
    EXPECT_TRUE(InkBounds(drawn, back).IsEmpty());
}

// Each chip state in each theme must fill both the centre (30, 12) and a point near the left edge
// (6, 12), while the corner (0, 0) outside the rounding keeps kStripBack.
TEST_F(FilterButtonTest, ChipInEachStateAndTheme) {
    struct Case {
        ThemeId theme;
        const char* state;
        COLORREF fill;
    };
    const Case cases[] = {
        {ThemeId::Light, "idle", 0xE4E4E4},    {ThemeId::Light, "hot", 0xD6D6D6},
        {ThemeId::Light, "checked", 0xF4E1D0}, {ThemeId::Light, "pressed", 0xF4E1D0},
        {ThemeId::Dark, "idle", 0x343434},     {ThemeId::Dark, "hot", 0x3F3F3F},
        {ThemeId::Dark, "checked", 0x403529},  {ThemeId::Dark, "pressed", 0x403529},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << static_cast<int>(c.theme) << " " << c.state);
        SetTheme(c.theme);
        auto* chip = new CFilterChipButton(strip_, 5000, wxString(), wxPoint(0, 0), wxSize(60, 24));
        const std::string state = c.state;
        // Each state comes from its own event or call: hot from entering the window, checked from
        // SetChecked, pressed from a left press.
        if (state == "hot") Mouse(chip, wxEVT_ENTER_WINDOW, {5, 5});
        if (state == "checked") chip->SetChecked(true);
        if (state == "pressed") Mouse(chip, wxEVT_LEFT_DOWN, {5, 5});
        const wxImage image = Render(chip);
        EXPECT_EQ(PixelAt(image, 30, 12), c.fill);
        EXPECT_EQ(PixelAt(image, 6, 12), c.fill);
        // The corner outside the rounding shows the parent's background.
        EXPECT_EQ(PixelAt(image, 0, 0), kStripBack);
        // A pressed chip may have captured the mouse, so the capture is released here before the
        // chip is destroyed.
        if (chip->HasCapture()) chip->ReleaseMouse();
        chip->Destroy();
    }
}

// The caption is drawn in the theme's text colour, a different one when checked, and centred. Its
// ink midpoint in the 72-wide sub-image starting at x 4 must lie within 2 pixels of 36, which is x
// 40 on the 80-wide chip.
TEST_F(FilterButtonTest, ChipCaptionIsCentredInTheTextColour) {
    SetTheme(ThemeId::Light);
    // Full blocks give pixels that the glyphs cover completely.
    auto* chip = new CFilterChipButton(strip_, 5000, wxString::FromUTF8("\u2588\u2588"), wxPoint(0, 0),
                                       wxSize(80, 24));
    // A fixed font makes the glyph size independent of the system's default font.
    chip->SetFont(wxFont(wxFontInfo(12).Family(wxFONTFAMILY_SWISS)));
    wxImage image = Render(chip);
    EXPECT_EQ(PixelAt(image, 40, 12), 0x0C0C0Cu);
    const wxRect ink = InkBounds(image.GetSubImage({4, 4, 72, 16}), 0xE4E4E4);
    EXPECT_NEAR(ink.x + ink.width / 2.0, 36.0, 2.0);
    chip->SetChecked(true);
    EXPECT_EQ(PixelAt(Render(chip), 40, 12), 0x151515u);
}

}  // namespace

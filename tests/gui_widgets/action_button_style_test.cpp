// ApplyActionButtonStyle: the accent palette of the theme and the icon before
// the caption, drawn into a memory DC.
#include <gtest/gtest.h>

#include <cstdlib>

#include "widgets/action_button.h"
#include "widgets/core/common_widget_palettes.h"
#include "widgets_fixture.h"

using namespace velmora::ui;

namespace {

// Ids handed to ApplyActionButtonStyle: the first is one these tests treat as having no icon, so a
// button styled with it draws its caption alone, and the other two are the icons used for the
// light and the dark theme.
constexpr int kNoSuchIcon = 1;
constexpr int kLightIcon = 2026;
constexpr int kDarkIcon = 2027;

// Hot is reached by a simulated pointer entering the button, Pushed by entering and then pressing
// the left button, and Normal sends no event at all.
enum class State { Normal, Hot, Pushed };

// Builds buttons on the fixture's panel_, draws each into an offscreen image and compares pixels,
// so no result depends on what the screen shows.
class ActionButtonStyleTest : public WidgetsTest {
protected:
    // Every button has this size, so (0, 0) and (kSize.x - 1, kSize.y - 1) are the outer frame
    // corners in every image, and (1, 1) and (kSize.x - 2, kSize.y - 2) are the first face pixels
    // inside them.
    inline static const wxSize kSize{140, 32};

    CThemedButton* MakeButton(const wxString& label) {
        return new CThemedButton(panel_, wxID_ANY, label, wxPoint(10, 10), kSize);
    }
    // Paints the client area over kParentBack through DrawTo, the same path for every button.
    static wxImage Draw(CThemedButton* button) {
        return testsupport::RenderToImage(button->GetClientSize(), kParentBack,
                                          [button](wxDC& dc) { button->DrawTo(dc); });
    }
    // A new button with `label`, styled with `iconId`, drawn in `state`.
    wxImage DrawStyled(const wxString& label, int iconId, State state) {
        CThemedButton* button = MakeButton(label);
        ApplyActionButtonStyle(button, iconId);
        // The enter event comes before the press, so a pushed button has also been hot, as with a
        // real pointer.
        if (state != State::Normal) Mouse(button, wxEVT_ENTER_WINDOW);
        if (state == State::Pushed) Mouse(button, wxEVT_LEFT_DOWN);
        // The image is taken before the release, so it shows the pushed face; the release then
        // ends the press before the button goes.
        const wxImage image = Draw(button);
        if (state == State::Pushed) Mouse(button, wxEVT_LEFT_UP);
        // Each call makes and destroys its own button, so three drawings in a row share no hover
        // or press state.
        button->Destroy();
        return image;
    }
    // Inside the button's one-pixel frame.
    static wxRect Interior() { return wxRect(kSize).Deflate(2); }
    // What is drawn on the face, in the button's coordinates.
    static wxRect InkOf(const wxImage& image, COLORREF fill) {
        // InkBounds measures within the sub-image, so a found box is moved back by the interior's
        // (2, 2); an empty result stays empty rather than becoming a box at (2, 2).
        wxRect ink = testsupport::InkBounds(image.GetSubImage(Interior()), fill);
        if (!ink.IsEmpty()) ink.Offset(Interior().GetPosition());
        return ink;
    }
    // Compares two equally sized regions pixel by pixel, possibly at different places in two
    // images; differing sizes fail at once.
    static bool SamePixels(const wxImage& a, const wxRect& inA, const wxImage& b, const wxRect& inB) {
        if (inA.GetSize() != inB.GetSize()) return false;
        for (int y = 0; y < inA.height; ++y)
            for (int x = 0; x < inA.width; ++x)
                if (testsupport::PixelAt(a, inA.x + x, inA.y + y) != testsupport::PixelAt(b, inB.x + x, inB.y + y))
                    return false;
        return true;
    }
    static bool SameImage(const wxImage& a, const wxImage& b) {
        return a.GetSize() == b.GetSize() && SamePixels(a, wxRect(a.GetSize()), b, wxRect(b.GetSize()));
    }

};

TEST_F(ActionButtonStyleTest, AccentPaletteWithTheIconBeforeTheCaptionInBothThemes) {
    for (const ThemeId theme : {ThemeId::Light, ThemeId::Dark}) {
        // The theme is stored before any button is styled in it, and the expected colours below
        // come from the palette of that same theme.
        ASSERT_TRUE(cache_.StoreTheme(theme));
        const CActionButtonTheme palette(theme);
        const int iconId = theme == ThemeId::Dark ? kDarkIcon : kLightIcon;
        for (const State state : {State::Normal, State::Hot, State::Pushed}) {
            SCOPED_TRACE(testing::Message() << "theme " << int(theme) << " state " << int(state));
            const COLORREF fill = state == State::Normal ? palette.back
                                  : state == State::Hot  ? palette.backHot
                                                         : palette.backPushed;
            const COLORREF frame = state == State::Normal ? palette.border
                                   : state == State::Hot  ? palette.borderHot
                                                          : palette.borderPushed;
            // The same button with the icon and the caption, the icon alone, the caption alone.
            const wxImage both = DrawStyled("Save", iconId, state);
            const wxImage iconOnly = DrawStyled("", iconId, state);
            const wxImage captionOnly = DrawStyled("Save", kNoSuchIcon, state);
            for (const wxImage* image : {&both, &iconOnly, &captionOnly}) {
                EXPECT_EQ(testsupport::PixelAt(*image, 0, 0), frame);
                EXPECT_EQ(testsupport::PixelAt(*image, kSize.x - 1, kSize.y - 1), frame);
                EXPECT_EQ(testsupport::PixelAt(*image, 1, 1), fill);
                EXPECT_EQ(testsupport::PixelAt(*image, kSize.x - 2, kSize.y - 2), fill);
            }
            // Only the caption-only image is checked for the text colour, since the icon's pixels
            // need not use it.
            EXPECT_TRUE(testsupport::AreaHasColor(captionOnly, Interior(), palette.text));
            // Left in `both`: exactly the icon; right of it: exactly the caption.
            const wxRect iconInk = InkOf(iconOnly, fill);
            const wxRect captionInk = InkOf(captionOnly, fill);
            const wxRect allInk = InkOf(both, fill);
            ASSERT_FALSE(iconInk.IsEmpty());
            ASSERT_FALSE(captionInk.IsEmpty());
            // The combined ink is wider than icon plus caption, so there is a gap between the two.
            EXPECT_GT(allInk.width, iconInk.width + captionInk.width);
            // The icon starts at the left edge of the combined ink and keeps the height it has
            // when drawn alone.
            EXPECT_TRUE(SamePixels(both, wxRect(allInk.x, iconInk.y, iconInk.width, iconInk.height), iconOnly, iconInk));
            // The caption ends at the right edge of the combined ink: its left column is the
            // combined right edge plus one, minus its own width.
            EXPECT_TRUE(SamePixels(both, wxRect(allInk.GetRight() + 1 - captionInk.width, captionInk.y,
                                                captionInk.width, captionInk.height),
                                   captionOnly, captionInk));
        }
    }
}

// A missing icon leaves the caption alone, centred as on a button without one.
TEST_F(ActionButtonStyleTest, AMissingIconLeavesTheCaptionAlone) {
    ASSERT_TRUE(cache_.StoreTheme(ThemeId::Light));
    const COLORREF fill = CActionButtonTheme(ThemeId::Light).back;
    const wxImage captionOnly = DrawStyled("Save", kNoSuchIcon, State::Normal);
    const wxImage withIcon = DrawStyled("Save", kLightIcon, State::Normal);
    const wxRect captionInk = InkOf(captionOnly, fill);
    const wxRect allInk = InkOf(withIcon, fill);
    // The icon-less caption is narrower than icon plus caption, so no icon ink was drawn.
    EXPECT_LT(captionInk.width, allInk.width);
    // captionInk.x + GetRight() is twice the ink's centre and kSize.x - 1 = 139 is twice the
    // button's centre, so a caption inked from 50 to 90 gives |140 - 139| = 1 and passes.
    EXPECT_LE(std::abs((captionInk.x + captionInk.GetRight()) - (kSize.x - 1)), 2) << "centred";
}

// A second call replaces the palette and the icon: the button then looks
// exactly like one styled once in the second way.
TEST_F(ActionButtonStyleTest, ASecondCallReplacesPaletteAndIcon) {
    ASSERT_TRUE(cache_.StoreTheme(ThemeId::Dark));
    CThemedButton* button = MakeButton("Save");
    ApplyActionButtonStyle(button, kDarkIcon);
    // The theme changes between the calls, so the second call must replace the palette as well as
    // the icon.
    ASSERT_TRUE(cache_.StoreTheme(ThemeId::Light));
    ApplyActionButtonStyle(button, kLightIcon);
    // The reference is a fresh button styled only once, in the second way.
    EXPECT_TRUE(SameImage(Draw(button), DrawStyled("Save", kLightIcon, State::Normal)));
    ApplyActionButtonStyle(button, kNoSuchIcon);
    EXPECT_TRUE(SameImage(Draw(button), DrawStyled("Save", kNoSuchIcon, State::Normal))) << "the old icon goes";
    // The two references differ, so the check before could not pass just because the icon had no
    // effect on the drawing.
    EXPECT_FALSE(SameImage(Draw(button), DrawStyled("Save", kLightIcon, State::Normal)));
}

}  // namespace

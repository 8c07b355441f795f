/*
 * Tests the colour tables chosen by theme and the rules that pick colours from them. Dark gets
 * dark values, while Light, NotLoaded and an id cast from 5 get light ones. The exception is the
 * tab colour set and the report text colour, which exist only for Light and Dark. Button faces,
 * text colours, the themed scroll-bar width and DPI scaling are checked as pure functions of their
 * inputs.
 */
#include "widgets/core/themed_palettes.h"

#include <gtest/gtest.h>

#include "widgets/core/dpi.h"

using namespace velmora::ui;

namespace {

// An id with no named value, used to show where a value other than Dark, Light and NotLoaded falls
// back to the light colours.
const ThemeId kOdd = static_cast<ThemeId>(5);

TEST(ThemedPalettesTest, ButtonPalettesTakeExactlyTwoAsDark) {
    const ThemedButtonPalette dark = ThemedButtonPaletteFor(ThemeId::Dark);
    EXPECT_EQ(dark.back, 0x252525u);
    EXPECT_EQ(dark.backHot, 0x404040u);
    EXPECT_EQ(dark.backPushed, 0x2F2F2Fu);
    EXPECT_EQ(dark.backDisabled, 0x252525u);
    EXPECT_EQ(dark.border, 0x555555u);
    EXPECT_EQ(dark.borderHot, 0x565656u);
    EXPECT_EQ(dark.borderPushed, 0x686868u);
    EXPECT_EQ(dark.borderDefault, 0x565656u);
    EXPECT_EQ(dark.borderDisabled, 0x555555u);
    EXPECT_EQ(dark.text, 0xD0D0D0u);
    EXPECT_EQ(dark.textDisabled, 0x808080u);

    for (ThemeId light : {ThemeId::Light, kOdd}) {
        EXPECT_EQ(ThemedButtonPaletteFor(light).text, 0x0C0C0Cu);
        EXPECT_EQ(ThemedIconButtonPaletteFor(light).backHot, 0xFFF6F0u);
    }
    EXPECT_EQ(ThemedIconButtonPaletteFor(ThemeId::Dark).backHot, 0x303030u);
}

TEST(ThemedPalettesTest, ButtonFaceFollowsTheState) {
    const ThemedButtonPalette plain = ThemedButtonPaletteFor(ThemeId::Dark);
    const ThemedButtonPalette icon = ThemedIconButtonPaletteFor(ThemeId::Light);
    // Plain buttons always draw a face. Default changes only the border, hot takes the hot pair,
    // pushed and checked share the pushed pair, and disabled ignores hot and keeps the idle
    // colours. Icon buttons draw a face only while enabled and also hot, pushed or checked.
    struct Case {
        const char* name;
        const ThemedButtonPalette* palette;
        ButtonVisualState state;
        ButtonFace face;
    } const cases[] = {
        {"plain idle", &plain, {}, {true, 0x252525, 0x555555}},
        {"plain default", &plain, {.isDefault = true}, {true, 0x252525, 0x565656}},
        {"plain hot", &plain, {.hot = true}, {true, 0x404040, 0x565656}},
        {"plain pushed", &plain, {.hot = true, .pushed = true}, {true, 0x2F2F2F, 0x686868}},
        {"plain checked", &plain, {.checked = true}, {true, 0x2F2F2F, 0x686868}},
        {"plain disabled", &plain, {.enabled = false, .hot = true}, {true, 0x252525, 0x555555}},
        {"icon idle", &icon, {}, {false, 0, 0}},
        {"icon default", &icon, {.isDefault = true}, {false, 0, 0}},
        {"icon hot", &icon, {.hot = true}, {true, 0xFFF6F0, 0xEFDAC9}},
        {"icon pushed", &icon, {.hot = true, .pushed = true}, {true, 0xFCF0E7, 0xEACFB8}},
        {"icon checked", &icon, {.checked = true}, {true, 0xFCF0E7, 0xEACFB8}},
        {"icon disabled hot", &icon, {.enabled = false, .hot = true}, {false, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ButtonFace face = ResolveButtonFace(*c.palette, c.state);
        EXPECT_EQ(face.drawn, c.face.drawn);
        // The zeros given for undrawn faces are never compared; only a drawn face's colours are
        // checked.
        if (c.face.drawn) {
            EXPECT_EQ(face.fill, c.face.fill);
            EXPECT_EQ(face.frame, c.face.frame);
        }
    }
}

TEST(ThemedPalettesTest, ButtonTextColourRule) {
    const ThemedButtonPalette dark = ThemedButtonPaletteFor(ThemeId::Dark);
    const ThemedButtonPalette odd = ThemedButtonPaletteFor(kOdd);
    // A disabled button always takes the disabled grey, even over an explicit colour. An enabled
    // one takes the explicit colour when one is given, and the palette's text colour otherwise.
    EXPECT_EQ(ThemedButtonTextColor(dark, true, std::nullopt), 0xD0D0D0u);
    EXPECT_EQ(ThemedButtonTextColor(odd, true, std::nullopt), 0x0C0C0Cu);
    EXPECT_EQ(ThemedButtonTextColor(dark, true, 0x0000FFu), 0x0000FFu);
    EXPECT_EQ(ThemedButtonTextColor(dark, false, std::nullopt), 0x808080u);
    EXPECT_EQ(ThemedButtonTextColor(dark, false, 0x0000FFu), 0x808080u);
}

TEST(ThemedPalettesTest, ThreeReadingsOfDark) {
    struct Case {
        ThemeId theme;
        COLORREF staticDisabled;
        bool tabSet;
        std::optional<COLORREF> reportText;
        COLORREF scrollThumb;
        COLORREF propertyCellBack;
    } const cases[] = {
        {ThemeId::Light, 0x707070, true, 0x0C0C0C, 0xC6C6C6, 0xFFFFFF},
        {ThemeId::Dark, 0x8A8A8A, true, 0xE1E1E1, 0x4D4D4D, 0x252525},
        {ThemeId::NotLoaded, 0x707070, false, std::nullopt, 0xC6C6C6, 0xFFFFFF},
        {kOdd, 0x707070, false, std::nullopt, 0xC6C6C6, 0xFFFFFF},
    };
    // NotLoaded and the unnamed id share Light's plain colours but get no tab set and no report
    // text colour; this is the third reading beside dark and light.
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.theme));
        EXPECT_EQ(ThemedStaticDisabledTextColor(c.theme), c.staticDisabled);
        EXPECT_EQ(TabColorSetFor(c.theme).has_value(), c.tabSet);
        EXPECT_EQ(ReportTextColorFor(c.theme), c.reportText);
        EXPECT_EQ(ScrollBarPaletteFor(c.theme).thumb, c.scrollThumb);
        EXPECT_EQ(PropertyGridPaletteFor(c.theme).cellBack, c.propertyCellBack);
    }
    EXPECT_EQ(TabColorSetFor(ThemeId::Light)->hot, 0xFAF4F0u);
    EXPECT_EQ(TabColorSetFor(ThemeId::Dark)->selectedHot, 0x606060u);
}

TEST(ThemedPalettesTest, ScrollBarWidthAroundItsFloor) {
    struct Case {
        int system, themed;
    } const cases[] = {{17, 13}, {15, 11}, {14, 10}, {13, 10}, {12, 10}, {0, 10}, {-5, 10}, {40, 36}};
    // The width is the system width less 4, with a floor of 10: 17 gives 13, 14 gives 10, and 13,
    // 0 and -5 all stay at 10.
    for (const auto& c : cases) EXPECT_EQ(GetThemedScrollBarWidth(c.system), c.themed) << c.system;
}

// Scales by dpi/96 and rounds halves away from zero: 2 at 120 is 2.5 and gives 3, -2 gives -3, and
// 6 at 72 is 4.5 and gives 5. The static_assert shows the function can run at compile time.
TEST(DpiTest, ScalesFrom96) {
    static_assert(ScaleByDpi(2, 96) == 2);
    EXPECT_EQ(ScaleByDpi(2, 144), 3);
    EXPECT_EQ(ScaleByDpi(2, 120), 3);   // 2.5 rounds up
    EXPECT_EQ(ScaleByDpi(1, 120), 1);   // 1.25
    EXPECT_EQ(ScaleByDpi(1, 192), 2);
    EXPECT_EQ(ScaleByDpi(6, 72), 5);    // 4.5 rounds up
    EXPECT_EQ(ScaleByDpi(-2, 120), -3);
    EXPECT_EQ(ScaleByDpi(0, 300), 0);
}

}  // namespace

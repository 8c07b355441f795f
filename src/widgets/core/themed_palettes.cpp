/*
 * Builds the colour tables of the themed controls from a theme id, and works out a button's look
 * from its palette and state. Most functions test for Dark alone and give the light table for
 * every other id. TabColorSetFor and ReportTextColorFor instead give nothing for ids other than
 * Light and Dark. ResolveButtonFace and ThemedButtonTextColor read the palettes that
 * ThemedButtonPaletteFor and ThemedIconButtonPaletteFor return, and nothing here keeps state
 * between calls.
 */
#include "widgets/core/themed_palettes.h"

#include <algorithm>

namespace velmora::ui {

ThemedButtonPalette ThemedButtonPaletteFor(ThemeId theme) {
    ThemedButtonPalette p;
    // Only Dark picks this table; every other id, Light included, falls to the else branch.
    if (theme == ThemeId::Dark) {
        p.back = 0x252525;
        p.backHot = 0x404040;
        p.backPushed = 0x2F2F2F;
        p.backDisabled = 0x252525;
        p.border = 0x555555;
        p.borderHot = 0x565656;
        p.borderPushed = 0x686868;
        p.borderDefault = 0x565656;
        p.borderDisabled = 0x555555;
        p.text = 0xD0D0D0;
        p.textDisabled = 0x808080;
    } else {
        p.back = 0xFDFDFD;
        p.backHot = 0xFBF1E5;         // pale blue
        p.backPushed = 0xF7E4CC;      // pale blue
        p.backDisabled = 0xF4F4F4;
        p.border = 0xABABAB;
        p.borderHot = 0xE8B27A;       // blue
        p.borderPushed = 0xD69A56;    // blue
        p.borderDefault = 0xD77800;   // blue
        p.borderDisabled = 0xCCCCCC;
        p.text = 0x0C0C0C;
        p.textDisabled = 0x8C8C8C;
    }
    return p;
}

ThemedButtonPalette ThemedIconButtonPaletteFor(ThemeId theme) {
    ThemedButtonPalette p;
    // Only the hot, pushed and text colours are filled. The idle and disabled fills and frames
    // stay 0, and ResolveButtonFace never reads them while drawsIdle is false.
    p.drawsIdle = false;
    p.showsFocus = false;
    const bool dark = theme == ThemeId::Dark;
    p.backPushed = dark ? 0x3A3A3A : 0xFCF0E7;
    p.borderPushed = dark ? 0x535353 : 0xEACFB8;
    p.backHot = dark ? 0x303030 : 0xFFF6F0;
    p.borderHot = dark ? 0x464646 : 0xEFDAC9;
    p.text = dark ? 0xD0D0D0 : 0x0C0C0C;
    p.textDisabled = dark ? 0x808080 : 0x8C8C8C;
    return p;
}

ButtonFace ResolveButtonFace(const ThemedButtonPalette& palette, const ButtonVisualState& state) {
    // The order of these tests sets precedence. A disabled drawn button wins over pushed and
    // checked, but a flat button skips this test, so a disabled checked icon button still shows
    // its pushed face.
    if (palette.drawsIdle && !state.enabled) return {true, palette.backDisabled, palette.borderDisabled};
    if (state.pushed || state.checked) return {true, palette.backPushed, palette.borderPushed};
    // Hot counts only when enabled, so a disabled flat button under the mouse falls through to the
    // empty face.
    if (state.hot && state.enabled) return {true, palette.backHot, palette.borderHot};
    if (!palette.drawsIdle) return {};
    // The default button keeps the idle fill and differs only by its frame colour.
    return {true, palette.back, state.isDefault ? palette.borderDefault : palette.border};
}

COLORREF ThemedButtonTextColor(const ThemedButtonPalette& palette, bool enabled,
                               std::optional<COLORREF> explicitColor, bool pushed) {
    // Disabled wins over an explicit colour. Neither palette function here sets textPushed, so
    // both of their palettes use text while pushed.
    if (!enabled) return palette.textDisabled;
    if (explicitColor) return *explicitColor;
    return pushed && palette.textPushed ? *palette.textPushed : palette.text;
}

COLORREF ThemedStaticDisabledTextColor(ThemeId theme) {
    return theme == ThemeId::Dark ? 0x8A8A8A : 0x707070;
}

TabColorSet LightTabColorSet() {
    TabColorSet c;
    c.normal = 0xF7F7F7;
    c.hot = 0xFAF4F0;       // pale blue
    c.selected = 0xFFFFFF;
    c.selectedHot = 0xFFFFFF;
    c.accent = 0xEB6325;    // blue
    c.separator = 0xD0D0D0;
    c.border = 0xD0D0D0;
    c.textNormal = 0x555555;
    c.textHot = 0x111111;
    c.textSelected = 0x111111;
    return c;
}

TabColorSet DarkTabColorSet() {
    TabColorSet c;
    c.normal = 0x202020;
    c.hot = 0x282828;
    c.selected = 0x404040;
    c.selectedHot = 0x606060;
    c.accent = 0xE2904A;    // light blue
    c.separator = 0x333333;
    c.border = 0x303030;
    c.textNormal = 0xB8B8B8;
    c.textHot = 0xE6E6E6;
    c.textSelected = 0xF2F2F2;
    return c;
}

std::optional<TabColorSet> TabColorSetFor(ThemeId theme) {
    if (theme == ThemeId::Light) return LightTabColorSet();
    if (theme == ThemeId::Dark) return DarkTabColorSet();
    return std::nullopt;
}

std::optional<COLORREF> ReportTextColorFor(ThemeId theme) {
    // The colour itself comes from GetThemeTextColor; this only limits it to the two named themes.
    if (theme == ThemeId::Light || theme == ThemeId::Dark) return GetThemeTextColor(theme);
    return std::nullopt;
}

ScrollBarPalette ScrollBarPaletteFor(ThemeId theme) {
    if (theme == ThemeId::Dark) return {0x2A2A2A, 0x4D4D4D, 0x5E5E5E, 0x6F6F6F};
    return {0xF5F5F5, 0xC6C6C6, 0xAEAEAE, 0x969696};
}

int GetThemedScrollBarWidth(int systemScrollBarWidth) {
    // For example, a system width of 17 gives 13, and 12 gives 10 because 8 is below the floor.
    return std::max(systemScrollBarWidth - 4, 10);
}

PropertyGridPalette PropertyGridPaletteFor(ThemeId theme) {
    PropertyGridPalette palette;
    // Dark returns early, and every other id gets the light values below.
    if (theme == ThemeId::Dark) {
        palette.captionBack = 0x333333;
        palette.captionText = 0xE1E1E1;
        palette.cellBack = 0x252525;
        palette.cellText = 0xE1E1E1;
        palette.margin = 0x333333;
        palette.line = 0x3F3F3F;
        palette.emptySpace = 0x252525;
        palette.selectionBack = 0x6F4A26;
        palette.selectionText = 0xFFFFFF;
        return palette;
    }
    palette.captionBack = 0xEEEEEE;
    palette.captionText = 0x0C0C0C;
    palette.cellBack = 0xFFFFFF;
    palette.cellText = 0x0C0C0C;
    palette.margin = 0xEEEEEE;
    palette.line = 0xE0E0E0;
    palette.emptySpace = 0xFFFFFF;
    palette.selectionBack = 0xF7E6CD;
    palette.selectionText = 0x0C0C0C;
    return palette;
}

}  // namespace velmora::ui

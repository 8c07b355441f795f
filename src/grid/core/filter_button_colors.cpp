/*
 * Derives the colours of the strip buttons and picker chips from a named-colour palette, with
 * theme colours as the last resort. Every key goes through StyleColor, so an empty lookup or a
 * missing key gives the fallback, and fallbacks chain. For a checked strip button, "Highlight"
 * falls back to "SelectedRow", which falls back to "GroupBoxBack", which falls back to the theme
 * background.
 */
#include "grid/core/filter_button_colors.h"

#include <memory>

#include "grid/core/report_view_colors.h"

namespace velmora::ui {

namespace {

constexpr COLORREF kWhite = 0xFFFFFF;

}  // namespace

StyleColorLookup ReportStyleColors(ThemeId theme) {
    // The shared_ptr lets every copy of the returned std::function share one palette object, which
    // stays alive while any copy does.
    auto colors = std::make_shared<const ReportViewColors>(theme);
    return [colors](std::string_view key) { return colors->GetColor(key); };
}

COLORREF StyleColor(const StyleColorLookup& palette, std::string_view key, COLORREF fallback) {
    if (!palette) return fallback;
    return palette(key).value_or(fallback);
}

FilterButtonColors ChooseFilterButtonColors(const StyleColorLookup& palette, ThemeId theme,
                                            FilterButtonState state) {
    const COLORREF back = StyleColor(palette, "GroupBoxBack", GetThemeBackColor(theme));
    const COLORREF text = StyleColor(palette, "WindowText", GetThemeTextColor(theme));
    // These states take precedence over hot. Fill and border get the same colour.
    if (state.checked || state.pressed || state.active) {
        const COLORREF hover = StyleColor(palette, "SelectedRow", back);
        const COLORREF hoverText = StyleColor(palette, "SelectedRowText", text);
        const COLORREF highlight = StyleColor(palette, "Highlight", hover);
        return {highlight, highlight, StyleColor(palette, "HighlightText", hoverText)};
    }
    if (state.hot) {
        const COLORREF hover = StyleColor(palette, "SelectedRow", back);
        return {hover, hover, StyleColor(palette, "SelectedRowText", text)};
    }
    // At rest only the border differs from the fill, taken from "ControlBack".
    return {back, StyleColor(palette, "ControlBack", back), text};
}

FilterButtonColors ChooseFilterChipColors(const StyleColorLookup& palette, ThemeId theme, FilterButtonState state) {
    const COLORREF text = StyleColor(palette, "WindowText", GetThemeTextColor(theme));
    const COLORREF back = StyleColor(palette, "GroupBoxBack", GetThemeBackColor(theme));
    if (state.pressed || state.checked) {
        // The chip's highlight chains "Highlight", then "SelectedRow", then a blend of text and
        // background with weight 11.
        const COLORREF highlight =
            StyleColor(palette, "Highlight", StyleColor(palette, "SelectedRow", BlendColor(text, back, 11)));
        // The dark theme blends with weight 34, every other theme with 64.
        const COLORREF fill = BlendColor(highlight, back, theme == ThemeId::Dark ? 34 : 64);
        return {fill, fill, BlendColor(text, kWhite, 96)};
    }
    if (state.hot) return {BlendColor(text, back, 11), BlendColor(text, back, 22), text};
    // A hot chip uses blend weights 11 and 22, a chip at rest 5 and 14.
    return {BlendColor(text, back, 5), BlendColor(text, back, 14), text};
}

}  // namespace velmora::ui

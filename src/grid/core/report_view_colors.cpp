/*
 * Blends colours by a clamped percentage, picks one of two fixed palettes by theme, and resolves
 * named colours for other controls. GetColor checks the custom map first and falls back to
 * StandardColor, whose key list is also the set of keys SetCustomColor accepts. The custom map
 * compares with std::less<>, so lookups take a string_view without building a std::string.
 * SetTheme swaps only the palette, so custom values set earlier stay in force.
 */
#include "grid/core/report_view_colors.h"

namespace velmora::ui {

COLORREF BlendColor(COLORREF first, COLORREF second, int percent) {
    // Out-of-range percents are clamped, so 150 acts as 100 and returns first unchanged, and -10
    // returns second.
    const unsigned p = static_cast<unsigned>(percent < 0 ? 0 : percent > 100 ? 100 : percent);
    // Integer division truncates: a=255, b=0, p=50 gives 12750 / 100 = 127.
    auto mix = [p](unsigned a, unsigned b) { return (a * p + b * (100 - p)) / 100; };
    return MakeColorRef(mix(ColorRefRed(first), ColorRefRed(second)), mix(ColorRefGreen(first), ColorRefGreen(second)),
                        mix(ColorRefBlue(first), ColorRefBlue(second)));
}

const ReportViewPalette& ReportViewPaletteFor(ThemeId theme) {
    // Function-local statics are built once, on the first call, so the returned references stay
    // valid for the rest of the program.
    static const ReportViewPalette kLight{
        .windowBack = 0xFFFFFF, .windowText = 0x0C0C0C, .headerBack = 0xF3F3F3, .headerText = 0x1F1F1F,
        .headerLine = 0xD5D5D5, .gridLine = 0xEBEBEB, .selectedRow = 0xE0E0E0, .selectedRowText = 0x0C0C0C,
        .highlight = 0xF7D9BF, .highlightText = 0x0C0C0C, .focusFrame = 0xD77800, .groupRowText = 0x8B4513,
        .groupBoxBack = 0xF0F0F0, .noGroupByText = 0x6D6D6D, .controlBack = 0xF0F0F0, .emptyText = 0x6D6D6D,
        .glyph = 0x606060, .accent = 0xD77800, .expandedGlyph = 0x5A5A5A, .collapsedGlyphFill = 0xC8C8C8,
        .collapsedGlyphBorder = 0x707070};
    static const ReportViewPalette kDark{
        .windowBack = 0x252525, .windowText = 0xE1E1E1, .headerBack = 0x2D2D2D, .headerText = 0xE1E1E1,
        .headerLine = 0x474747, .gridLine = 0x333333, .selectedRow = 0x3F3F3F, .selectedRowText = 0xF0F0F0,
        .highlight = 0x6B4A26, .highlightText = 0xFFFFFF, .focusFrame = 0xE0A060, .groupRowText = 0xE0B080,
        .groupBoxBack = 0x2B2B2B, .noGroupByText = 0x9A9A9A, .controlBack = 0x2B2B2B, .emptyText = 0x9A9A9A,
        .glyph = 0xB0B0B0, .accent = 0xF0A64C, .expandedGlyph = 0xC8C8C8, .collapsedGlyphFill = 0x5A5A5A,
        .collapsedGlyphBorder = 0xA8A8A8};
    // Any theme other than Dark gets the light palette.
    return theme == ThemeId::Dark ? kDark : kLight;
}

// Palette fields with no key here, such as headerBack or gridLine, can't be read by name or
// overridden.
std::optional<COLORREF> ReportViewColors::StandardColor(std::string_view key) const {
    const ReportViewPalette& p = palette_;
    if (key == "NoGroupByText") return p.noGroupByText;
    if (key == "GroupBoxBack") return p.groupBoxBack;
    if (key == "WindowText") return p.windowText;
    if (key == "WindowBack") return p.windowBack;
    if (key == "SelectedRow") return p.selectedRow;
    if (key == "SelectedRowText") return p.selectedRowText;
    if (key == "Highlight") return p.highlight;
    if (key == "HighlightText") return p.highlightText;
    if (key == "GroupRowText") return p.groupRowText;
    if (key == "ControlBack") return p.controlBack;
    if (key == "Accent") return p.accent;
    return std::nullopt;
}

std::optional<COLORREF> ReportViewColors::GetColor(std::string_view key) const {
    // A custom value wins over the palette, even after SetTheme changes the palette.
    const auto custom = custom_.find(key);
    if (custom != custom_.end()) return custom->second;
    return StandardColor(key);
}

bool ReportViewColors::SetCustomColor(std::string_view key, COLORREF color) {
    // Only keys with a standard colour can be overridden, so a custom entry never exists under an
    // unknown key.
    if (!StandardColor(key)) return false;
    custom_.insert_or_assign(std::string(key), color);
    return true;
}

void ReportViewColors::ClearCustomColor(std::string_view key) {
    // Clearing a key that has no custom value does nothing.
    const auto it = custom_.find(key);
    if (it != custom_.end()) custom_.erase(it);
}

}  // namespace velmora::ui

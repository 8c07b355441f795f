#pragma once
// The colours a report view paints with: a light and a dark palette, and the
// named colours that other controls read from the view's paint manager by key,
// each its custom value when one is set, else its standard one.
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "widgets/core/color.h"
#include "widgets/core/theme.h"

namespace velmora::ui {

// Mixes two colours: each of red, green and blue is
// (first x percent + second x (100 - percent)) / 100, the percent clamped to 0..100.
COLORREF BlendColor(COLORREF first, COLORREF second, int percent);

struct ReportViewPalette {
    COLORREF windowBack;
    COLORREF windowText;
    COLORREF headerBack;
    COLORREF headerText;
    COLORREF headerLine;
    COLORREF gridLine;
    COLORREF selectedRow;      // selected rows while the view has no focus
    COLORREF selectedRowText;
    COLORREF highlight;        // selected rows while the view has the focus
    COLORREF highlightText;
    COLORREF focusFrame;
    COLORREF groupRowText;
    COLORREF groupBoxBack;     // the band above the header
    COLORREF noGroupByText;
    COLORREF controlBack;
    COLORREF emptyText;
    COLORREF glyph;            // the tree's expand glyph and the sort arrow
    COLORREF accent;           // pressed buttons
    COLORREF expandedGlyph;    // the sessions grids' tree triangles
    COLORREF collapsedGlyphFill;
    COLORREF collapsedGlyphBorder;
};

// Dark for ThemeId::Dark, light for any other value.
const ReportViewPalette& ReportViewPaletteFor(ThemeId theme);

// Colours the editors placed over cells take.
struct EditorColors {
    COLORREF text;
    COLORREF back;
};

class ReportViewColors {
public:
    explicit ReportViewColors(ThemeId theme = ThemeId::Light) : palette_(ReportViewPaletteFor(theme)) {}

    void SetTheme(ThemeId theme) { palette_ = ReportViewPaletteFor(theme); }
    const ReportViewPalette& Standard() const { return palette_; }

    // Keys: "NoGroupByText", "GroupBoxBack", "WindowText", "WindowBack",
    // "SelectedRow", "SelectedRowText", "Highlight", "HighlightText",
    // "GroupRowText", "ControlBack", "Accent". None for any other key.
    std::optional<COLORREF> GetColor(std::string_view key) const;
    // False (and nothing set) for an unknown key.
    bool SetCustomColor(std::string_view key, COLORREF color);
    void ClearCustomColor(std::string_view key);

    // The named colour that must exist, by key (as GetColor, for the view's own keys).
    COLORREF Text() const { return *GetColor("WindowText"); }
    COLORREF Back() const { return *GetColor("WindowBack"); }
    EditorColors GetEditorColors() const { return {Text(), Back()}; }

private:
    std::optional<COLORREF> StandardColor(std::string_view key) const;

    ReportViewPalette palette_;
    std::map<std::string, COLORREF, std::less<>> custom_;
};

}  // namespace velmora::ui

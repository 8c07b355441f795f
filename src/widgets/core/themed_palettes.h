#pragma once
// The colour tables of the themed controls, as plain values. A control takes
// a whole palette; nothing here knows about windows.
#include <optional>

#include "widgets/core/color.h"
#include "widgets/core/theme.h"

namespace velmora::ui {

// The colours of one owner-drawn push button. `drawsIdle` false makes a flat
// icon button: it paints nothing while neither hot, pushed nor checked, so
// the parent shows through. `cornerRadius` above 0 draws the face as a
// rounded rectangle over the button's background; `textPushed` is the label's
// colour while the button is pushed (none: `text`).
struct ThemedButtonPalette {
    bool drawsIdle = true;
    bool showsFocus = true;
    COLORREF back = 0, backHot = 0, backPushed = 0, backDisabled = 0;
    COLORREF border = 0, borderHot = 0, borderPushed = 0, borderDefault = 0, borderDisabled = 0;
    COLORREF text = 0, textDisabled = 0;
    int cornerRadius = 0;
    std::optional<COLORREF> textPushed;
};

// The ordinary push button: the dark table for exactly Dark (2), our light
// palette for every other value.
ThemedButtonPalette ThemedButtonPaletteFor(ThemeId theme);
// The frameless icon button: pale blue fills and frames when light, greys
// when exactly Dark (2).
ThemedButtonPalette ThemedIconButtonPaletteFor(ThemeId theme);

struct ButtonVisualState {
    bool enabled = true;
    bool hot = false;       // under the mouse
    bool pushed = false;    // held down by the mouse or the space bar
    bool checked = false;
    bool isDefault = false; // the dialog's default button
};

// What the button's background shows: a fill with a one-pixel frame of
// another colour, or nothing at all.
struct ButtonFace {
    bool drawn = false;
    COLORREF fill = 0;
    COLORREF frame = 0;
};

ButtonFace ResolveButtonFace(const ThemedButtonPalette& palette, const ButtonVisualState& state);

// The label colour: the palette's text colour (its pushed text colour while
// pushed, when it has one) when the button is enabled and has no explicit
// colour, the explicit colour when it is enabled and has one, and the
// palette's disabled colour when it is disabled.
COLORREF ThemedButtonTextColor(const ThemedButtonPalette& palette, bool enabled,
                               std::optional<COLORREF> explicitColor, bool pushed = false);

// A disabled themed static: 0x8A8A8A for exactly Dark (2), else 0x707070.
COLORREF ThemedStaticDisabledTextColor(ThemeId theme);

// The colours of the tab strips.
struct TabColorSet {
    COLORREF normal = 0;       // tab in normal state, and the strip's background
    COLORREF hot = 0;          // tab under the mouse
    COLORREF selected = 0;
    COLORREF selectedHot = 0;  // selected tab under the mouse
    COLORREF accent = 0;       // bar on the selected tab's page side
    COLORREF separator = 0;    // between unselected tabs
    COLORREF border = 0;       // line along the strip's page side
    COLORREF textNormal = 0;
    COLORREF textHot = 0;
    COLORREF textSelected = 0;
};

TabColorSet LightTabColorSet();
TabColorSet DarkTabColorSet();
// The set for Light (0) or Dark (2); nothing for any other value, which
// leaves a strip's colours as they are.
std::optional<TabColorSet> TabColorSetFor(ThemeId theme);

// The report controls' text colour: 0xE1E1E1 for Dark (2), 0x0C0C0C for
// Light (0), nothing (unchanged) for any other value.
std::optional<COLORREF> ReportTextColorFor(ThemeId theme);

// The panes' own vertical scroll bars.
struct ScrollBarPalette {
    COLORREF trough = 0;
    COLORREF thumb = 0;
    COLORREF thumbHot = 0;
    COLORREF thumbPressed = 0;
};

// Dark for exactly Dark (2), light otherwise.
ScrollBarPalette ScrollBarPaletteFor(ThemeId theme);

// The width of a pane scroll bar: the system's vertical scroll-bar width
// minus 4, at least 10.
int GetThemedScrollBarWidth(int systemScrollBarWidth);

// The property grids' colours: category captions, value cells, the left
// margin, the lines between rows and the space below the last row.
struct PropertyGridPalette {
    COLORREF captionBack = 0;
    COLORREF captionText = 0;
    COLORREF cellBack = 0;
    COLORREF cellText = 0;
    COLORREF margin = 0;
    COLORREF line = 0;
    COLORREF emptySpace = 0;
    COLORREF selectionBack = 0;
    COLORREF selectionText = 0;
};
// Dark for exactly Dark (2), light otherwise.
PropertyGridPalette PropertyGridPaletteFor(ThemeId theme);

}  // namespace velmora::ui

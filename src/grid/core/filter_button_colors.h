#pragma once
// The colours of the filtering controls' buttons by state. They read the
// report palette's named colours ("WindowText", "GroupBoxBack", "Highlight",
// ...) through a lookup, each with its fallback when the palette lacks the key.
#include <functional>
#include <optional>
#include <string_view>

#include "widgets/core/color.h"
#include "widgets/core/theme.h"

namespace velmora::ui {

// A palette of named colours: the colour of a key, none when it lacks the key.
using StyleColorLookup = std::function<std::optional<COLORREF>(std::string_view key)>;

// The report palette of `theme` (the report view's light or dark one).
StyleColorLookup ReportStyleColors(ThemeId theme);

// The palette's colour for `key`, else `fallback`. A lookup that is empty
// gives the fallback.
COLORREF StyleColor(const StyleColorLookup& palette, std::string_view key, COLORREF fallback);

struct FilterButtonState {
    bool checked = false;
    bool pressed = false;
    bool active = false;  // the strip button's facet holds a value
    bool hot = false;     // the pointer is over it (a chip: or it holds the capture)
};

struct FilterButtonColors {
    COLORREF fill;
    COLORREF border;
    COLORREF text;
    friend bool operator==(const FilterButtonColors&, const FilterButtonColors&) = default;
};

// The strip button: checked, pressed or active in the highlight colours, hot
// in the hover colours, else the strip's background with the control border.
// `theme` gives the fallbacks of the text and background.
FilterButtonColors ChooseFilterButtonColors(const StyleColorLookup& palette, ThemeId theme,
                                            FilterButtonState state);

// The value picker's chip: mixed from the text and background colours, a
// pressed or checked chip from the highlight colour (34 % in the dark theme,
// 64 % otherwise). `active` is not read.
FilterButtonColors ChooseFilterChipColors(const StyleColorLookup& palette, ThemeId theme, FilterButtonState state);

}  // namespace velmora::ui

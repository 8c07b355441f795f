#pragma once
// Colours of the common widgets, as plain values.
#include <optional>

#include "widgets/core/color.h"
#include "widgets/core/theme.h"
#include "widgets/core/themed_palettes.h"

namespace velmora::ui {

// The accent push button's palette: the dark column for exactly Dark (2), the
// light one for every other value. Hot and pushed fills, frames and the label
// colour are fixed; the normal and disabled states are ours. It never shows a
// focus frame, and its default frame is its ordinary frame.
struct CActionButtonTheme : ThemedButtonPalette {
    explicit CActionButtonTheme(ThemeId theme);
};

// The themed combo box's entry and list colours.
struct ComboBoxColors {
    COLORREF text = 0;
    COLORREF back = 0;
};

// Light (0): 0C0C0C on FFFFFF; Dark (2): ABABAB on 252525; nothing for any other
// value, which leaves a combo box as it is.
std::optional<ComboBoxColors> ComboBoxColorsFor(ThemeId theme);

}  // namespace velmora::ui

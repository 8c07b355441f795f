#pragma once
// The colours of the input controls of the themed dialogs: text boxes, choice
// lists and colour pickers take the themed combo box's entry colours, so that
// every field of a dialog looks alike in either theme.
#include <wx/window.h>

#include "widgets/core/theme.h"

namespace velmora::ui {

// Gives `control` (and the parts of a picker) the input colours of `theme`;
// a theme without such colours leaves it as it is.
void ApplyInputControlTheme(wxWindow* control, ThemeId theme);

}  // namespace velmora::ui

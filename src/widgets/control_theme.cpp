/*
 * Colours an input control from the theme's combo box entry colours, reaching into a picker's own
 * control and text box so every piece matches.
 */
#include "widgets/control_theme.h"

#include <wx/pickerbase.h>
#include <wx/textctrl.h>

#include <optional>
#include <vector>

#include "widgets/core/common_widget_palettes.h"
#include "widgets/wx_color.h"

namespace velmora::ui {

void ApplyInputControlTheme(wxWindow* control, ThemeId theme) {
    const std::optional<ComboBoxColors> colors = ComboBoxColorsFor(theme);
    // The colours are looked up first; a null control or a theme without colours leaves everything
    // untouched.
    if (control == nullptr || !colors) return;
    const wxColour text = ToWxColour(colors->text), back = ToWxColour(colors->back);
    std::vector<wxWindow*> parts = {control};
    if (auto* picker = dynamic_cast<wxPickerBase*>(control)) {
        parts.push_back(picker->GetPickerCtrl());
        parts.push_back(picker->GetTextCtrl());
    }
    for (wxWindow* part : parts) {
        // A picker may lack one of its parts, so null parts are skipped.
        if (part == nullptr) continue;
        part->SetForegroundColour(text);
        part->SetBackgroundColour(back);
        part->Refresh();
    }
}

}  // namespace velmora::ui

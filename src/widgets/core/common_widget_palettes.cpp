/*
 * Fills the accent button palette and the combo box colours for a theme. The button takes one set
 * for Dark and the light set for every other theme; combo colours exist only for Light and Dark.
 */
#include "widgets/core/common_widget_palettes.h"

namespace velmora::ui {

CActionButtonTheme::CActionButtonTheme(ThemeId theme) {
    // The focus frame is off in every theme.
    showsFocus = false;
    if (theme == ThemeId::Dark) {
        backHot = 0x404040;
        borderHot = 0x565656;
        backPushed = 0x2F2F2F;
        borderPushed = 0x686868;
        text = 0xF0F0F0;
        back = 0x333333;
        border = 0x4A4A4A;
        backDisabled = 0x2A2A2A;
        borderDisabled = 0x3A3A3A;
        textDisabled = 0x7A7A7A;
    } else {
        backHot = 0xF0F0F0;
        borderHot = 0xBABABA;
        backPushed = 0xE6E6E6;
        borderPushed = 0xA8A8A8;
        text = 0x1F1F1F;
        back = 0xFAFAFA;
        border = 0xCCCCCC;
        backDisabled = 0xF4F4F4;
        borderDisabled = 0xDDDDDD;
        textDisabled = 0x9A9A9A;
    }
    // Set after the branch, so the default frame takes the ordinary frame colour of whichever
    // theme was chosen.
    borderDefault = border;
}

std::optional<ComboBoxColors> ComboBoxColorsFor(ThemeId theme) {
    switch (theme) {
    case ThemeId::Light: return ComboBoxColors{ParseHexColor("0C0C0C"), ParseHexColor("FFFFFF")};
    case ThemeId::Dark: return ComboBoxColors{ParseHexColor("ABABAB"), ParseHexColor("252525")};
    // Any other theme gives no colours, which ApplyInputControlTheme treats as leaving a control
    // unchanged.
    default: return std::nullopt;
    }
}

}  // namespace velmora::ui

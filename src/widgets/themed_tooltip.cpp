#include "widgets/themed_tooltip.h"

#include "widgets/core/tooltip_text.h"

namespace velmora::ui {

void SetupToolTipContext(ToolTipContext* context, const wxFont* font) {
    if (!context) return;
    context->themed = true;
    context->marginLeft = context->marginTop = context->marginRight = context->marginBottom =
        kThemedToolTipMargin;
    context->maxTipWidth = kThemedToolTipMaxWidth;
    if (font) context->font = *font;
}

void SetThemedToolTip(wxWindow* window, std::string_view text) {
    if (!window) return;
    if (text.empty()) {
        window->UnsetToolTip();
        return;
    }
    window->SetToolTip(wxString::FromUTF8(WrapToolTipText(text)));
}

}  // namespace velmora::ui

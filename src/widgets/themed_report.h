#pragma once
// The theming of report controls, over what such a control offers.
#include <wx/font.h>

#include "widgets/core/color.h"

namespace velmora::ui {

struct ToolTipContext;

class IThemedReportControl {
public:
    virtual ~IThemedReportControl() = default;
    // The context of the tips the control draws itself; null when it has none.
    virtual ToolTipContext* GetToolTipContext() = 0;
    // The font the control draws its rows with.
    virtual wxFont GetReportFont() const = 0;
    virtual void SetReportTextColor(COLORREF color) = 0;
};

// Sets up the control's tooltip context (when it has one) with its font, then
// sets its text colour: 0xE1E1E1 for Dark (2), 0x0C0C0C for Light (0); any
// other theme value leaves the colour unchanged. Nothing for null.
void ApplyReportControlTheme(IThemedReportControl* control);

}  // namespace velmora::ui

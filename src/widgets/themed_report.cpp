/*
 * Themes a report control through its interface. The tooltip context, when there is one, is set up
 * with the report font, then the theme's report text colour is applied if the theme defines one.
 */
#include "widgets/themed_report.h"

#include "widgets/core/themed_palettes.h"
#include "widgets/themed_tooltip.h"

namespace velmora::ui {

void ApplyReportControlTheme(IThemedReportControl* control) {
    if (!control) return;
    if (ToolTipContext* context = control->GetToolTipContext()) {
        const wxFont font = control->GetReportFont();
        SetupToolTipContext(context, &font);
    }
    if (const auto color = ReportTextColorFor(GetTheme())) control->SetReportTextColor(*color);
}

}  // namespace velmora::ui

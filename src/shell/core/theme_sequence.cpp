#include "shell/core/theme_sequence.h"

namespace velmora::ui {

RibbonStyle RibbonStyleFor(ThemeId theme) {
    // The scheme shades the dark tab row from dark to light grey, under which
    // the light captions of the tabs and of the row's buttons fade, and writes
    // the groups' captions dark on dark.
    if (theme == ThemeId::Dark)
        return {"OFFICE2016WORDBLACK_INI", 0x363636, 0x1F1F1F, 0xE1E1E1, RibbonOverrides{0x1F1F1F, 0xE1E1E1}};
    return {"OFFICE2016WORDWHITE_INI", 0xF3F3F3, 0x9A572B, 0x0C0C0C, std::nullopt};
}

void ApplyThemeSequence(IThemeTargets& targets, ThemeId theme) {
    const bool shown = targets.IsFrameShown();
    if (shown) targets.Apply(ThemeStep::FreezeFrame, theme);
    targets.Apply(ThemeStep::StoreTheme, theme);
    targets.Apply(ThemeStep::RibbonImages, theme);
    if (theme != ThemeId::Light && theme != ThemeId::Dark) {
        if (shown) targets.Apply(ThemeStep::ThawFrame, theme);
        return;
    }
    for (ThemeStep step : {ThemeStep::RibbonStyle, ThemeStep::DockTheme, ThemeStep::SessionTabs, ThemeStep::Views})
        targets.Apply(step, theme);
    for (PaneId dialog : kThemedToolDialogs) targets.ApplyToolDialog(dialog);
    for (ThemeStep step : {ThemeStep::LeftPane, ThemeStep::SummaryPane, ThemeStep::MessagesPane})
        if (targets.HasWindow(step)) targets.Apply(step, theme);
    targets.Apply(ThemeStep::Grids, theme);
    for (ThemeStep step : {ThemeStep::MessageBar, ThemeStep::FindDialog})
        if (targets.HasWindow(step)) targets.Apply(step, theme);
    if (shown) targets.Apply(ThemeStep::ThawFrame, theme);
    for (ThemeStep step : {ThemeStep::RefreshDockAndRibbon, ThemeStep::HighlightingTheme, ThemeStep::RedrawFrame})
        targets.Apply(step, theme);
}

}  // namespace velmora::ui

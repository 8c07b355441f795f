#pragma once
// The application as the panes see it (panes/core/pane_application.h): the
// main window makes one and hands it to every pane it makes.
#include "panes/core/pane_application.h"

namespace velmora::ui {

class UsageCounters;

class CShellPaneApplication final : public IPaneApplication {
public:
    // `profile` and `usage` are the main window's and outlive this object.
    CShellPaneApplication(velmora::platform::Profile& profile, UsageCounters& usage)
        : profile_(profile), usage_(usage) {}

    velmora::platform::Profile& Profile() override { return profile_; }
    ThemeId Theme() override;
    int LayoutPreset() override;
    bool DiagnosticsEnabled() override;
    intptr_t SendToMainWindow(uint32_t number, uintptr_t wParam, intptr_t lParam) override;
    bool PostToMainWindow(uint32_t number, uintptr_t wParam, intptr_t lParam) override;
    // Counted while the application object has its state; otherwise (a main
    // window made without it) nothing is counted.
    void MarkStreamMessagesSeen(int kind) override;
    // Noted in the main window's counters.
    void MarkFilterRuleSaved() override;
    void MarkComposerUsed() override;

private:
    velmora::platform::Profile& profile_;
    UsageCounters& usage_;
};

}  // namespace velmora::ui

#pragma once
// The application as the panes see it (panes/core/pane_application.h): the
// main window makes one and hands it to every pane it makes.
#include "panes/core/pane_application.h"

namespace velmora::ui {

class CShellPaneApplication final : public IPaneApplication {
public:
    // `profile` is the main window's and outlives this object.
    explicit CShellPaneApplication(velmora::platform::Profile& profile) : profile_(profile) {}

    velmora::platform::Profile& Profile() override { return profile_; }
    ThemeId Theme() override;
    int LayoutPreset() override;
    bool DiagnosticsEnabled() override;
    intptr_t SendToMainWindow(uint32_t number, uintptr_t wParam, intptr_t lParam) override;
    bool PostToMainWindow(uint32_t number, uintptr_t wParam, intptr_t lParam) override;
    // Counted while the application object has its state; otherwise (a main
    // window made without it) nothing is counted.
    void MarkStreamMessagesSeen(int kind) override;

private:
    velmora::platform::Profile& profile_;
};

}  // namespace velmora::ui

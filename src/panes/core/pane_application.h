#pragma once
// What a docking pane needs of the application, handed to it when it is made:
// the profile that holds its settings section, the theme and layout preset it
// draws with, the diagnostics switch, messages to the main window, and the
// usage counters. The shell implements it; panes, views and tools include
// nothing of the shell for these.
#include <cstdint>

#include "widgets/core/theme.h"

namespace velmora::platform {
class Profile;
}

namespace velmora::ui {

class IPaneApplication {
public:
    // The user's profile; a pane keeps its own values in its settings
    // section (CPaneBaseDlg::GetSettingsSection).
    virtual velmora::platform::Profile& Profile() = 0;
    // The current theme: Light (0), or dark for every other value.
    virtual ThemeId Theme() = 0;
    // The layout preset: 0 the view panes below the grid, 1 beside it.
    virtual int LayoutPreset() = 0;
    // Whether diagnostics lines are written (the user's switch or the
    // machine-wide one).
    virtual bool DiagnosticsEnabled() = 0;
    // A private message to the main window, handled at once (its result;
    // 0 when there is no main window).
    virtual intptr_t SendToMainWindow(uint32_t number, uintptr_t wParam, intptr_t lParam) = 0;
    // A private message queued for the main window; false when it was not.
    virtual bool PostToMainWindow(uint32_t number, uintptr_t wParam, intptr_t lParam) = 0;
    // The usage counters: the stream-messages pane showed a stream of `kind`.
    virtual void MarkStreamMessagesSeen(int kind) = 0;
    // The usage counters: the filter rule editor saved a new rule.
    virtual void MarkFilterRuleSaved() = 0;
    // The usage counters: the composer sent a request.
    virtual void MarkComposerUsed() = 0;

protected:
    ~IPaneApplication() = default;
};

}  // namespace velmora::ui

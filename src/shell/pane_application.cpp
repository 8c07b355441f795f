/*
 * Implements the panes' view of the application by forwarding to the main window's profile and
 * usage counters, to free functions for theme, layout and main-window messages, and to the running
 * application object for stream counts.
 */
#include "shell/pane_application.h"

#include "platform/diag_log.h"
#include "shell/app.h"
#include "shell/core/layout_preset.h"
#include "shell/core/usage_counters.h"
#include "widgets/core/main_window_messages.h"

namespace velmora::ui {
using namespace velmora::platform;

ThemeId CShellPaneApplication::Theme() { return GetTheme(); }

int CShellPaneApplication::LayoutPreset() { return GetLayoutPreset(); }

bool CShellPaneApplication::DiagnosticsEnabled() {
    // On when the diagnostic log is enabled for either the current user or the local machine.
    return IsDiagnosticLogEnabled(DiagnosticRoot::CurrentUser) || IsDiagnosticLogEnabled(DiagnosticRoot::LocalMachine);
}

intptr_t CShellPaneApplication::SendToMainWindow(uint32_t number, uintptr_t wParam, intptr_t lParam) {
    return ui::SendToMainWindow(number, wParam, lParam);
}

bool CShellPaneApplication::PostToMainWindow(uint32_t number, uintptr_t wParam, intptr_t lParam) {
    return ui::PostToMainWindow(number, wParam, lParam);
}

void CShellPaneApplication::MarkStreamMessagesSeen(int kind) {
    CCorvantisApp* app = CurrentCorvantisApp();
    // Skipped when there is no application object or it has no core yet.
    if (app != nullptr && app->HasCore()) app->Core().Usage().MarkStreamMessagesSeen(kind);
}

void CShellPaneApplication::MarkFilterRuleSaved() { usage_.MarkFeatureUsed(UsageFeature::FilterOut); }

void CShellPaneApplication::MarkComposerUsed() { usage_.MarkFeatureUsed(UsageFeature::Composer); }

}  // namespace velmora::ui

#pragma once
// The dialogs that the main window's tool and rule panes host. A
// dialog that is not built yet stands here as a placeholder of its template id
// and profile section that shows nothing and keeps the pane protocol's
// defaults; each dialog's own header replaces its line. Every dialog is made
// with the main window and the application (panes/core/pane_application.h).
#include <string>

#include "panes/pane_base_dlg.h"
#include "rules/rule_records.h"
#include "tools/auto_responder_rule_dlg.h"
#include "tools/charts_dlg.h"
#include "tools/data_converter_dlg.h"
#include "tools/filter_rule_dlg.h"
#include "tools/highlighting_rule_dlg.h"
#include "tools/modifier_rule_dlg.h"
#include "tools/rule_lists_dlg.h"
#include "tools/tcp_redirector_rule_dlg.h"

namespace velmora::ui {

template <int Template>
class CPlaceholderPaneDlg : public CPaneBaseDlg {
public:
    static constexpr int kTemplateId = Template;
    CPlaceholderPaneDlg(wxWindow* mainWindow, IPaneApplication* application, const char* settingsSection)
        : CPaneBaseDlg(Template, mainWindow, application), settingsSection_(settingsSection) {}
    std::string GetSettingsSection() const override { return settingsSection_; }
    void OnThemeChanged() override { UpdateThemeColors(); }

private:
    const char* settingsSection_;
};

// clang-format off
class CHttpSubmitterDlg final : public CPlaceholderPaneDlg<132> { public: CHttpSubmitterDlg(wxWindow* w, IPaneApplication* a) : CPlaceholderPaneDlg(w, a, "Settings\\HTTPSubmitter") {} };
// clang-format on

}  // namespace velmora::ui

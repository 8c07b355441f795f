#pragma once
// The dialogs that the main window's tool and rule panes host. A
// dialog that is not built yet stands here as a placeholder of its template id
// and profile section that shows nothing and keeps the pane protocol's
// defaults; each dialog's own header replaces its line. Every dialog is made
// with the main window and the application (panes/core/pane_application.h).
#include <string>
#include <variant>

#include "panes/pane_base_dlg.h"
#include "rules/rule_records.h"
#include "tools/charts_dlg.h"
#include "tools/data_converter_dlg.h"
#include "tools/rule_lists_dlg.h"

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

// A rule editor not built yet: it keeps the last rule it was handed and the
// last index it was asked to edit.
template <int Template>
class CPlaceholderRuleEditorDlg : public CPlaceholderPaneDlg<Template> {
public:
    using LoadedRule = std::variant<std::monostate, rules::UrlRule, rules::HighlightRule, rules::ModifierRule,
                                    rules::TcpRedirectRule>;
    using CPlaceholderPaneDlg<Template>::CPlaceholderPaneDlg;
    void LoadRule(const rules::UrlRule& rule) override { loaded_ = rule; }
    void LoadRule(const rules::HighlightRule& rule) override { loaded_ = rule; }
    void LoadRule(const rules::ModifierRule& rule) override { loaded_ = rule; }
    void LoadRule(const rules::TcpRedirectRule& rule) override { loaded_ = rule; }
    const LoadedRule& Loaded() const { return loaded_; }
    void EditRule(int index) override { edited_ = index; }
    int EditedIndex() const { return edited_; }

private:
    LoadedRule loaded_;
    int edited_ = -1;
};

// clang-format off
class CHighlightingRuleDlg final : public CPlaceholderRuleEditorDlg<178> { public: CHighlightingRuleDlg(wxWindow* w, IPaneApplication* a) : CPlaceholderRuleEditorDlg(w, a, "Settings\\HighlightingRule") {} };
class CHttpFilterRuleDlg final : public CPlaceholderRuleEditorDlg<175> { public: CHttpFilterRuleDlg(wxWindow* w, IPaneApplication* a) : CPlaceholderRuleEditorDlg(w, a, "Settings\\HttpFilterRule") {} };
class CHttpSubmitterDlg final : public CPlaceholderPaneDlg<132> { public: CHttpSubmitterDlg(wxWindow* w, IPaneApplication* a) : CPlaceholderPaneDlg(w, a, "Settings\\HTTPSubmitter") {} };
class CAutoResponderRuleDlg final : public CPlaceholderRuleEditorDlg<167> { public: CAutoResponderRuleDlg(wxWindow* w, IPaneApplication* a) : CPlaceholderRuleEditorDlg(w, a, "Settings\\AutoResponderRule") {} };
class CHttpModifierRuleDlg final : public CPlaceholderRuleEditorDlg<171> { public: CHttpModifierRuleDlg(wxWindow* w, IPaneApplication* a) : CPlaceholderRuleEditorDlg(w, a, "Settings\\HttpModifierRule") {} };
class CTcpRedirectorRuleDlg final : public CPlaceholderRuleEditorDlg<169> { public: CTcpRedirectorRuleDlg(wxWindow* w, IPaneApplication* a) : CPlaceholderRuleEditorDlg(w, a, "Settings\\RedirectorRule") {} };
// clang-format on

}  // namespace velmora::ui

#pragma once
// The TCP redirector rule editor (pane 1030): the name and the two addresses
// of one rule of the TCP redirect list; OK checks and saves it
// (tools/core/tcp_redirect_rule_editor.h).
#include <string>

#include "rules/rule_records.h"
#include "tools/core/rule_edit_index.h"
#include "tools/rule_editor_dlg.h"

namespace velmora::ui {

class CTcpRedirectorRuleDlg final : public CRuleEditorDlg {
public:
    static constexpr int kTemplateId = 169;
    // Control ids.
    static constexpr int kNameId = 1157;
    static constexpr int kFromId = 1109;
    static constexpr int kToId = 1110;

    CTcpRedirectorRuleDlg(wxWindow* mainWindow, IPaneApplication* application);
    using CPaneBaseDlg::LoadRule;

    std::string GetSettingsSection() const override { return "Settings\\RedirectorRule"; }
    // A new rule prefilled from `rule`.
    void LoadRule(const rules::TcpRedirectRule& rule) override;
    // Rule `index` of the TCP redirect list; an index outside the list changes nothing.
    void EditRule(int index) override;

    const rules::TcpRedirectRule& Loaded() const { return loaded_; }
    const RuleEditIndex<rules::TcpRedirectRule>& EditIndex() const { return index_; }

    // Null until the window is made.
    wxTextCtrl* NameField() const { return name_; }
    wxTextCtrl* FromField() const { return from_; }
    wxTextCtrl* ToField() const { return to_; }

protected:
    bool BuildControls() override;
    void Ok() override;

private:
    void ShowRule(const rules::TcpRedirectRule& rule);
    void ShowLoaded();

    rules::TcpRedirectRule loaded_;
    RuleEditIndex<rules::TcpRedirectRule> index_;
    wxTextCtrl* name_ = nullptr;
    wxTextCtrl* from_ = nullptr;
    wxTextCtrl* to_ = nullptr;
};

}  // namespace velmora::ui

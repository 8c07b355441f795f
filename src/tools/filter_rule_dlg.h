#pragma once
// The HTTP filter rule editor (pane 1022): name, URL condition, application,
// method and remote address of one rule of the HTTP filter list; OK checks
// and saves it (tools/core/filter_rule_editor.h).
#include <string>

#include "rules/rule_records.h"
#include "tools/core/rule_edit_index.h"
#include "tools/rule_editor_dlg.h"

namespace velmora::ui {

class CMyComboBox;

class CHttpFilterRuleDlg final : public CRuleEditorDlg {
public:
    static constexpr int kTemplateId = 175;
    // Control ids.
    static constexpr int kNameId = 1135;
    static constexpr int kApplicationId = 1136;
    static constexpr int kMethodId = 1220;
    static constexpr int kIpAddressId = 1158;

    CHttpFilterRuleDlg(wxWindow* mainWindow, IPaneApplication* application);
    using CPaneBaseDlg::LoadRule;

    std::string GetSettingsSection() const override { return "Settings\\HttpFilterRule"; }
    void OnThemeChanged() override;
    // A new rule prefilled from `rule`.
    void LoadRule(const rules::UrlRule& rule) override;
    // Rule `index` of the HTTP filter list; an index outside the list changes nothing.
    void EditRule(int index) override;

    // The rule as loaded or last saved, and where OK writes it.
    const rules::UrlRule& Loaded() const { return loaded_; }
    const RuleEditIndex<rules::UrlRule>& EditIndex() const { return index_; }

    // Null until the window is made.
    wxTextCtrl* NameField() const { return name_; }
    wxChoice* MatchModeList() const { return matchMode_; }
    wxTextCtrl* UrlField() const { return url_; }
    CMyComboBox* ApplicationBox() const { return application_; }
    CMyComboBox* MethodBox() const { return method_; }
    wxTextCtrl* IpAddressField() const { return ipAddress_; }

protected:
    bool BuildControls() override;
    void Ok() override;

private:
    void ShowRule(const rules::UrlRule& rule);
    void ShowLoaded();

    rules::UrlRule loaded_;
    RuleEditIndex<rules::UrlRule> index_;
    wxTextCtrl* name_ = nullptr;
    wxChoice* matchMode_ = nullptr;
    wxTextCtrl* url_ = nullptr;
    CMyComboBox* application_ = nullptr;
    CMyComboBox* method_ = nullptr;
    wxTextCtrl* ipAddress_ = nullptr;
};

}  // namespace velmora::ui

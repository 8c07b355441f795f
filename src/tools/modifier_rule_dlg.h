#pragma once
// The HTTP modifier rule editor (pane 1028): the name and URL condition of
// one rule of the HTTP modifier list and its two lists of header changes,
// each in a header-edit grid on a tab of its own; OK checks and saves it
// (tools/core/modifier_rule_editor.h).
#include <wx/aui/auibook.h>

#include <string>
#include <vector>

#include "rules/rule_records.h"
#include "tools/core/header_edit_rows.h"
#include "tools/core/rule_edit_index.h"
#include "tools/rule_editor_dlg.h"

namespace velmora::ui {

class CPropertyGridControl;

class CHttpModifierRuleDlg final : public CRuleEditorDlg {
public:
    static constexpr int kTemplateId = 171;
    // Control ids.
    static constexpr int kNameId = 1080;
    static constexpr int kTabsId = 1027;
    static constexpr int kRequestGridId = 2006;
    static constexpr int kResponseGridId = 2009;

    CHttpModifierRuleDlg(wxWindow* mainWindow, IPaneApplication* application);
    using CPaneBaseDlg::LoadRule;

    std::string GetSettingsSection() const override { return "Settings\\HttpModifierRule"; }
    void OnThemeChanged() override;
    // A new rule prefilled from `rule`.
    void LoadRule(const rules::ModifierRule& rule) override;
    // Rule `index` of the HTTP modifier list; an index outside the list changes nothing.
    void EditRule(int index) override;

    const rules::ModifierRule& Loaded() const { return loaded_; }
    const RuleEditIndex<rules::ModifierRule>& EditIndex() const { return index_; }

    // Null until the window is made.
    wxTextCtrl* NameField() const { return name_; }
    wxChoice* MatchModeList() const { return matchMode_; }
    wxTextCtrl* UrlField() const { return url_; }
    wxAuiNotebook* Tabs() const { return tabs_; }
    CPropertyGridControl* RequestGrid() const { return requestGrid_; }
    CPropertyGridControl* ResponseGrid() const { return responseGrid_; }

protected:
    bool BuildControls() override;
    void Ok() override;

private:
    void ShowRule(const rules::ModifierRule& rule);
    void ShowLoaded();

    rules::ModifierRule loaded_;
    RuleEditIndex<rules::ModifierRule> index_;
    std::vector<HeaderEditRow> shownRequest_;
    std::vector<HeaderEditRow> shownResponse_;
    wxTextCtrl* name_ = nullptr;
    wxChoice* matchMode_ = nullptr;
    wxTextCtrl* url_ = nullptr;
    wxAuiNotebook* tabs_ = nullptr;
    CPropertyGridControl* requestGrid_ = nullptr;
    CPropertyGridControl* responseGrid_ = nullptr;
};

}  // namespace velmora::ui

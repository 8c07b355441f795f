/*
 * Runs the HTTP modifier rule editor. It holds a name field, a URL with its match mode, and two
 * header-edit grids on tabs, one for request changes and one for response changes. A rule reaches
 * the controls through loaded_: LoadRule and EditRule pass it through the edit index to ShowRule,
 * which stores it and calls ShowLoaded. Ok reads the controls back into a form and saves it
 * through the rules store. If the store accepts it, Ok reloads the rule from the store, and it
 * hands every outcome to CarrySave. ShowLoaded does nothing until BuildControls has made the tabs,
 * and BuildControls calls it last so a rule loaded earlier still appears.
 */
#include "tools/modifier_rule_dlg.h"

#include "rules/rules_store.h"
#include "session/session_item.h"
#include "tools/core/modifier_rule_editor.h"
#include "tools/header_edit_grid.h"
#include "views/property_grid_control.h"
#include "widgets/themed_tab_art.h"

namespace velmora::ui {

CHttpModifierRuleDlg::CHttpModifierRuleDlg(wxWindow* mainWindow, IPaneApplication* application)
    : CRuleEditorDlg(kTemplateId, kModifierRuleHelpTerm, mainWindow, application) {}

bool CHttpModifierRuleDlg::BuildControls() {
    StartForm();
    name_ = MakeTextField(kNameId);
    AddRow("Name", name_);
    url_ = MakeTextField(kUrlId);
    matchMode_ = MakeMatchModeChoice();
    // On rows of their own: beside the mode list a narrow pane left the URL no room.
    AddRow("URL", url_);
    AddRow("Match", matchMode_);

    tabs_ = new wxAuiNotebook(this, kTabsId, wxDefaultPosition, wxDefaultSize, wxAUI_NB_TOP | wxCLIP_CHILDREN);
    InstallThemedTabPaintManager(tabs_);
    requestGrid_ = CPropertyGridControl::Create(tabs_, kRequestGridId, session::kSessionHeaderElement,
                                                PropertyGridMode::HeaderEdit);
    responseGrid_ = CPropertyGridControl::Create(tabs_, kResponseGridId, session::kSessionHeaderElement,
                                                 PropertyGridMode::HeaderEdit);
    // If either grid fails to be made, the whole build fails, because the border loop and the
    // pages below would use a null grid.
    if (requestGrid_ == nullptr || responseGrid_ == nullptr) return false;
    for (CPropertyGridControl* grid : {requestGrid_, responseGrid_})
        grid->SetWindowStyleFlag(grid->GetWindowStyleFlag() | wxBORDER_SIMPLE);
    tabs_->AddPage(requestGrid_, wxString::FromUTF8(kModifierRequestTab.data(), kModifierRequestTab.size()));
    tabs_->AddPage(responseGrid_, wxString::FromUTF8(kModifierResponseTab.data(), kModifierResponseTab.size()));
    FinishForm(tabs_);
    ShowLoaded();
    return true;
}

void CHttpModifierRuleDlg::OnThemeChanged() {
    // A theme change can arrive before BuildControls; a null tabs_ means none of the controls
    // exist yet.
    if (tabs_ == nullptr) return;
    CRuleEditorDlg::OnThemeChanged();
    // Installed again after the base's theme pass so the tabs pick up the new theme.
    InstallThemedTabPaintManager(tabs_);
    requestGrid_->ApplyTheme();
    responseGrid_->ApplyTheme();
    tabs_->Refresh();
}

void CHttpModifierRuleDlg::LoadRule(const rules::ModifierRule& rule) {
    index_.ShowUntracked(rule, [this](const rules::ModifierRule& shown) { ShowRule(shown); });
}

void CHttpModifierRuleDlg::EditRule(int index) {
    index_.TrackRuleAt(rules::RulesStore::Instance().HttpModifierRules, index,
                       [this](const rules::ModifierRule& shown) { ShowRule(shown); });
}

void CHttpModifierRuleDlg::ShowRule(const rules::ModifierRule& rule) {
    loaded_ = rule;
    ShowLoaded();
}

void CHttpModifierRuleDlg::ShowLoaded() {
    if (tabs_ == nullptr) return;
    const ModifierRuleForm form = ModifierFormOf(loaded_);
    ShowBytes(name_, form.name);
    ShowMatchMode(matchMode_, form.urlMatch);
    ShowBytes(url_, form.url);
    // The rows are kept as shown so Ok can read each grid back against the rows it was filled
    // from.
    shownRequest_ = form.requestRows;
    shownResponse_ = form.responseRows;
    ShowHeaderEditRows(*requestGrid_, shownRequest_);
    ShowHeaderEditRows(*responseGrid_, shownResponse_);
    // Opens on whichever tab ModifierRuleFirstTab picks for the loaded rule.
    tabs_->SetSelection(static_cast<size_t>(ModifierRuleFirstTab(loaded_)));
}

void CHttpModifierRuleDlg::Ok() {
    ModifierRuleForm shown;
    // FieldBytes gets both the field's text and the loaded value, and decides from the two which
    // bytes to save.
    shown.name = BytesOf(name_, loaded_.Name);
    shown.urlMatch = matchMode_->GetSelection();
    shown.url = BytesOf(url_, loaded_.Url);
    shown.requestRows = ReadHeaderEditRows(*requestGrid_, shownRequest_);
    shown.responseRows = ReadHeaderEditRows(*responseGrid_, shownResponse_);
    rules::RulesStore& store = rules::RulesStore::Instance();
    const RuleEditorSave save = SaveModifierRule(store, index_, shown);
    // On a refused save, loaded_ and the controls stay as typed. On an accepted save, the dialog
    // shows the rule as the store now holds it at save.index.
    if (!save.Refused()) {
        loaded_ = store.HttpModifierRules[static_cast<size_t>(save.index)];
        ShowLoaded();
    }
    // Runs on refusal as well as success, so every outcome reaches the outlets.
    CarrySave(save);
}

}  // namespace velmora::ui

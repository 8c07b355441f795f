/*
 * Drives the HTTP filter rule editor. BuildControls lays out rows for name, URL, match mode,
 * application, method and remote address, then shows whatever rule is already held. LoadRule and
 * EditRule pass a rule through index_ to ShowRule, which keeps it in loaded_ and copies it into
 * the controls once they exist. Ok reads the controls back next to loaded_'s values and saves
 * through SaveFilterRule. Unless the save is refused, it then reloads loaded_ from the store at
 * the saved index.
 */
#include "tools/filter_rule_dlg.h"

#include <span>

#include "rules/rules_store.h"
#include "tools/core/filter_rule_editor.h"
#include "widgets/themed_combo_box.h"

namespace velmora::ui {

namespace {

// Builds a drop-down whose list is `presets` decoded as UTF-8. With wxCB_DROPDOWN rather than
// read-only, the user can still type a value that is not in the list.
CMyComboBox* MakePresetBox(wxWindow* parent, int id, std::span<const std::string_view> presets) {
    wxArrayString choices;
    for (std::string_view preset : presets) choices.Add(wxString::FromUTF8(preset.data(), preset.size()));
    return new CMyComboBox(parent, id, wxString(), wxDefaultPosition, wxDefaultSize, choices, wxCB_DROPDOWN);
}

}  // namespace

CHttpFilterRuleDlg::CHttpFilterRuleDlg(wxWindow* mainWindow, IPaneApplication* application)
    : CRuleEditorDlg(kTemplateId, kFilterRuleHelpTerm, mainWindow, application) {}

bool CHttpFilterRuleDlg::BuildControls() {
    StartForm();
    name_ = MakeTextField(kNameId);
    AddRow("Name", name_);
    url_ = MakeTextField(kUrlId);
    matchMode_ = MakeMatchModeChoice();
    // On rows of their own: beside the mode list a narrow pane left the URL no room.
    AddRow("URL", url_);
    AddRow("Match", matchMode_);
    application_ = MakePresetBox(this, kApplicationId, kFilterRuleApplications);
    AddRow("Application", application_);
    method_ = MakePresetBox(this, kMethodId, kFilterRuleMethods);
    AddRow("Method", method_);
    ipAddress_ = MakeTextField(kIpAddressId);
    AddRow("Remote IP address", ipAddress_);
    FinishForm();
    // Shows a rule given to LoadRule or EditRule before the window existed; ShowLoaded skipped the
    // controls then, so without this call the form would start empty.
    ShowLoaded();
    return true;
}

void CHttpFilterRuleDlg::OnThemeChanged() {
    // The theme can change before BuildControls runs. name_ is the first control made there, so
    // null means none of the controls exist yet.
    if (name_ == nullptr) return;
    CRuleEditorDlg::OnThemeChanged();
    application_->ApplyTheme(PaneTheme());
    method_->ApplyTheme(PaneTheme());
}

void CHttpFilterRuleDlg::LoadRule(const rules::UrlRule& rule) {
    index_.ShowUntracked(rule, [this](const rules::UrlRule& shown) { ShowRule(shown); });
}

void CHttpFilterRuleDlg::EditRule(int index) {
    index_.TrackRuleAt(rules::RulesStore::Instance().HttpFilterRules, index,
                       [this](const rules::UrlRule& shown) { ShowRule(shown); });
}

void CHttpFilterRuleDlg::ShowRule(const rules::UrlRule& rule) {
    loaded_ = rule;
    ShowLoaded();
}

void CHttpFilterRuleDlg::ShowLoaded() {
    // ShowRule can run before the window is made; loaded_ then keeps the rule, and BuildControls
    // shows it later.
    if (name_ == nullptr) return;
    ShowBytes(name_, loaded_.Name);
    ShowMatchMode(matchMode_, loaded_.UrlMatch);
    ShowBytes(url_, loaded_.Url);
    ShowBytes(application_, loaded_.App);
    ShowBytes(method_, loaded_.Method);
    ShowBytes(ipAddress_, loaded_.IpAddr);
}

void CHttpFilterRuleDlg::Ok() {
    rules::UrlRule shown;
    shown.Name = BytesOf(name_, loaded_.Name);
    shown.UrlMatch = matchMode_->GetSelection();
    shown.Url = BytesOf(url_, loaded_.Url);
    shown.App = BytesOf(application_, loaded_.App);
    shown.Method = BytesOf(method_, loaded_.Method);
    shown.IpAddr = BytesOf(ipAddress_, loaded_.IpAddr);
    rules::RulesStore& store = rules::RulesStore::Instance();
    const RuleEditorSave save = SaveFilterRule(store, index_, shown);
    // A refused save leaves loaded_ as it was. Otherwise loaded_ takes the store's copy at
    // save.index, so a later OK compares against what was actually stored.
    if (!save.Refused()) loaded_ = store.HttpFilterRules[static_cast<size_t>(save.index)];
    CarrySave(save);
}

}  // namespace velmora::ui

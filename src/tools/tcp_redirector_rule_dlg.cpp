/*
 * Edits one TCP redirect rule in three text fields. A rule arrives either untracked through
 * LoadRule or tracked by its index in the store's list through EditRule, and both paths end in
 * ShowRule, which keeps it in loaded_. Ok reads the fields back, saves them through
 * SaveTcpRedirectRule with the edit index, and on success reloads what the store kept.
 */
#include "tools/tcp_redirector_rule_dlg.h"

#include "rules/rules_store.h"
#include "tools/core/tcp_redirect_rule_editor.h"

namespace velmora::ui {

CTcpRedirectorRuleDlg::CTcpRedirectorRuleDlg(wxWindow* mainWindow, IPaneApplication* application)
    : CRuleEditorDlg(kTemplateId, kTcpRedirectRuleHelpTerm, mainWindow, application) {}

bool CTcpRedirectorRuleDlg::BuildControls() {
    StartForm();
    name_ = MakeTextField(kNameId);
    AddRow("Name", name_);
    from_ = MakeTextField(kFromId);
    AddRow("Redirect From", from_);
    to_ = MakeTextField(kToId);
    AddRow("Redirect To", to_);
    FinishForm();
    // Shows a rule that was loaded before the window existed.
    ShowLoaded();
    return true;
}

void CTcpRedirectorRuleDlg::LoadRule(const rules::TcpRedirectRule& rule) {
    // The index is told the rule is untracked and calls back into ShowRule with the rule it shows.
    index_.ShowUntracked(rule, [this](const rules::TcpRedirectRule& shown) { ShowRule(shown); });
}

void CTcpRedirectorRuleDlg::EditRule(int index) {
    // The index tracks this position of the store's list and shows that rule through the same
    // callback.
    index_.TrackRuleAt(rules::RulesStore::Instance().TcpRedirectRules, index,
                       [this](const rules::TcpRedirectRule& shown) { ShowRule(shown); });
}

void CTcpRedirectorRuleDlg::ShowRule(const rules::TcpRedirectRule& rule) {
    loaded_ = rule;
    ShowLoaded();
}

void CTcpRedirectorRuleDlg::ShowLoaded() {
    // Until BuildControls runs, the rule only waits in loaded_; all three fields are created
    // together, so checking name_ covers them.
    if (name_ == nullptr) return;
    ShowBytes(name_, loaded_.Name);
    ShowBytes(from_, loaded_.FromAddr);
    ShowBytes(to_, loaded_.ToAddr);
}

void CTcpRedirectorRuleDlg::Ok() {
    rules::TcpRedirectRule shown;
    // Each field is read with the loaded value passed alongside it.
    shown.Name = BytesOf(name_, loaded_.Name);
    shown.FromAddr = BytesOf(from_, loaded_.FromAddr);
    shown.ToAddr = BytesOf(to_, loaded_.ToAddr);
    rules::RulesStore& store = rules::RulesStore::Instance();
    const RuleEditorSave save = SaveTcpRedirectRule(store, index_, shown);
    // After a successful save, the rule stored at the returned index replaces loaded_, so the
    // fields show exactly what the store holds.
    if (!save.Refused()) {
        loaded_ = store.TcpRedirectRules[static_cast<size_t>(save.index)];
        ShowLoaded();
    }
    // Runs whether or not the save was refused.
    CarrySave(save);
}

}  // namespace velmora::ui

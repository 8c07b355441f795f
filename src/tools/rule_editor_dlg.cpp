/*
 * Base for the rule editor panes. A subclass builds its form row by row between StartForm and
 * FinishForm. FinishForm adds an optional growing control, a Help link and an OK button, whose
 * clicks the constructor binds by id. PressOk reaches the subclass's Ok only once FinishForm has
 * made the button. A subclass's save ends in CarrySave, which hands the outcome to
 * CarryRuleEditorSave with the IPC client, a modal presenter, this pane and callbacks into the
 * application or main window. The byte helpers move field text between stored bytes and the
 * controls.
 */
#include "tools/rule_editor_dlg.h"

#include <wx/textentry.h>

#include "link/ipc_client.h"
#include "platform/text_bytes.h"
#include "rules/rules_store.h"
#include "widgets/action_button.h"
#include "widgets/core/main_window_messages.h"
#include "widgets/shell_services.h"
#include "widgets/themed_static.h"
#include "widgets/toolkit_modal.h"
#include "widgets/wx_text.h"

namespace velmora::ui {

namespace {

constexpr int kGap = 6;

}  // namespace

CRuleEditorDlg::CRuleEditorDlg(int templateId, std::string_view helpTerm, wxWindow* mainWindow,
                               IPaneApplication* application)
    : CPaneBaseDlg(templateId, mainWindow, application), helpPage_(RuleEditorHelpPage(helpTerm)) {
    // Bound by id before the controls exist; the handlers start to fire once FinishForm makes
    // controls with kOkId and kHelpLinkId.
    Bind(wxEVT_BUTTON, &CRuleEditorDlg::OnOk, this, kOkId);
    Bind(wxEVT_BUTTON, &CRuleEditorDlg::OnHelp, this, kHelpLinkId);
}

void CRuleEditorDlg::StartForm() {
    // Two columns: labels on the left and controls on the right, with only the control column
    // growing.
    form_ = new wxFlexGridSizer(2, wxSize(kGap, kGap));
    form_->AddGrowableCol(1);
}

void CRuleEditorDlg::AddRow(const wxString& label, wxWindow* control) {
    form_->Add(new CThemedStatic(this, wxID_ANY, label), 0, wxALIGN_CENTER_VERTICAL);
    form_->Add(control, 1, wxEXPAND);
}

void CRuleEditorDlg::AddRow(const wxString& label, wxSizer* controls) {
    form_->Add(new CThemedStatic(this, wxID_ANY, label), 0, wxALIGN_CENTER_VERTICAL);
    form_->Add(controls, 1, wxEXPAND);
}

void CRuleEditorDlg::FinishForm(wxWindow* growing) {
    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(form_, 0, wxEXPAND | wxALL, kGap);
    // Only the growing control takes extra height; the form rows keep their natural height.
    if (growing != nullptr) column->Add(growing, 1, wxEXPAND | wxLEFT | wxRIGHT, kGap);
    helpLink_ = new CThemedStatic(this, kHelpLinkId, "Help", wxDefaultPosition, wxDefaultSize,
                                  CThemedStatic::kClickable | CThemedStatic::kNoPrefix);
    ok_ = new CActionButton(this, kOkId, "OK");
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->Add(helpLink_, 0, wxALIGN_CENTER_VERTICAL);
    buttons->AddStretchSpacer();
    buttons->Add(ok_, 0, wxALIGN_CENTER_VERTICAL);
    column->Add(buttons, 0, wxEXPAND | wxALL, kGap);
    SetSizer(column);
    Layout();
}

wxTextCtrl* CRuleEditorDlg::MakeTextField(int id) { return new wxTextCtrl(this, id); }

wxChoice* CRuleEditorDlg::MakeMatchModeChoice() {
    auto* choice = new wxChoice(this, kMatchModeId);
    for (std::string_view name : kMatchModeNames) choice->Append(wxString::FromUTF8(name.data(), name.size()));
    // Starts on the first mode so the choice has a selection before any rule is shown.
    choice->SetSelection(0);
    return choice;
}

void CRuleEditorDlg::OnThemeChanged() {
    // A theme change before FinishForm has no button to style.
    if (ok_ == nullptr) return;
    UpdateThemeColors();
    ApplyActionButtonStyle(ok_, PaneTheme() == ThemeId::Light ? kOkIconLight : kOkIconDark);
}

void CRuleEditorDlg::PressOk() {
    // Presses that come before FinishForm are ignored, so Ok never runs on controls that have not
    // been made.
    if (ok_ != nullptr) Ok();
}

void CRuleEditorDlg::OnOk(wxCommandEvent&) { PressOk(); }

void CRuleEditorDlg::OnHelp(wxCommandEvent&) { OpenWebPage(helpPage_); }

void CRuleEditorDlg::CarrySave(const RuleEditorSave& save) {
    IPaneApplication* application = Application();
    RuleEditorOutlets outlets{link::IPCControllerClient::Instance(), ToolkitModalPresenter(), this,
                              [application](uint32_t number, uintptr_t wParam, intptr_t lParam) {
                                  // Sends through the application when there is one, and otherwise
                                  // through the global SendToMainWindow.
                                  if (application != nullptr)
                                      return application->SendToMainWindow(number, wParam, lParam);
                                  return SendToMainWindow(number, wParam, lParam);
                              },
                              [application] {
                                  if (application != nullptr) application->MarkFilterRuleSaved();
                              }};
    CarryRuleEditorSave(save, rules::RulesStore::Instance(), outlets);
}

void CRuleEditorDlg::ShowBytes(wxTextEntry* field, const std::string& bytes) {
    // ChangeValue, unlike SetValue, sends no text-change event.
    field->ChangeValue(BytesToWx(bytes));
}

std::string CRuleEditorDlg::BytesOf(const wxTextEntry* field, const std::string& loaded) {
    // FieldBytes gets the field's text as UTF-8 along with the loaded bytes.
    return FieldBytes(field->GetValue().utf8_string(), loaded);
}

void CRuleEditorDlg::ShowMatchMode(wxChoice* choice, int32_t mode) {
    // A mode outside the list, for example -1, or 5 with three entries, shows the first mode.
    choice->SetSelection(mode >= 0 && mode < static_cast<int32_t>(choice->GetCount()) ? mode : 0);
}

}  // namespace velmora::ui

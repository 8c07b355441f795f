/*
 * Implements the highlighting rule editor pane. BuildControls makes the controls, lays them out in
 * a two-column grid with Help and OK below, binds the handlers, and shows any rule received before
 * the window existed. The expression list, its labels, the tester button and the second value box
 * follow regexMode_ and expressionShown_. Rebuild recomputes them through RebuildExpressionCombo
 * and clears the list, so a selection is always set after it. ShowRule and ReadForm convert
 * between a rule and a HighlightRuleForm, and Save stores the form, publishes the rules and
 * notifies the main window.
 */
#include "tools/highlighting_rule_dlg.h"

#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/clrpicker.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include "panes/core/main_ids.h"
#include "rules/rules_store.h"
#include "widgets/action_button.h"
#include "widgets/control_theme.h"
#include "widgets/core/main_window_messages.h"
#include "widgets/core/modal_seam.h"
#include "widgets/message_box.h"
#include "widgets/rules_publish.h"
#include "widgets/shell_services.h"
#include "widgets/themed_button.h"
#include "widgets/themed_combo_box.h"
#include "widgets/themed_static.h"
#include "widgets/wx_color.h"

namespace velmora::ui {

namespace {

// Copies the view into a std::string to use FromUTF8's string overload.
wxString Text(std::string_view text) { return wxString::FromUTF8(std::string(text)); }

}  // namespace

CHighlightingRuleDlg::CHighlightingRuleDlg(wxWindow* mainWindow, IPaneApplication* application,
                                           SelectedTransactionLookup selected)
    : CPaneBaseDlg(kTemplateId, mainWindow, application),
      selected_(std::move(selected)),
      runTester_([](CRegexTesterDlg& tester) { return tester.ShowModal(); }) {}

bool CHighlightingRuleDlg::BuildControls() {
    const int gap = FromDIP(6);
    name_.Attach(new wxTextCtrl(this, kNameId));
    column_ = new wxChoice(this, kColumnId);
    for (const HighlightColumnEntry& entry : HighlightColumnEntries())
        column_->Append(Text(entry.caption), reinterpret_cast<void*>(static_cast<intptr_t>(entry.kind)));
    useRegex_ = new wxCheckBox(this, kUseRegexId, "Use a regular expression");
    listLabel_ = new wxStaticText(this, kListLabelId, wxEmptyString);
    expression_ = new CMyComboBox(this, kExpressionId, wxString(), wxDefaultPosition, wxDefaultSize, {},
                                  wxCB_READONLY);
    valueLabel_ = new wxStaticText(this, kValueLabelId, wxEmptyString);
    val1_.Attach(new wxTextCtrl(this, kFirstValueId));
    between_ = new wxStaticText(this, kBetweenTextId, Text(kHighlightBetweenText));
    val2_.Attach(new wxTextCtrl(this, kSecondValueId));
    tester_ = new CThemedButton(this, kTesterId, "Test Regex...");
    dark_ = new wxColourPickerCtrl(this, kDarkColorId);
    light_ = new wxColourPickerCtrl(this, kLightColorId);
    bold_ = new wxCheckBox(this, kBoldId, "Bold");
    entireRow_ = new wxCheckBox(this, kEntireRowId, "Colour the entire row");
    help_ = new CThemedStatic(this, kHelpLinkId, "Help", wxDefaultPosition, wxDefaultSize,
                              CThemedStatic::kClickable | CThemedStatic::kNoPrefix);
    ok_ = new CActionButton(this, wxID_OK, "OK");

    auto* fields = new wxFlexGridSizer(2, gap, gap);
    fields->AddGrowableCol(1);
    const auto addRow = [&](wxWindow* label, wxWindow* control) {
        fields->Add(label, 0, wxALIGN_CENTER_VERTICAL);
        fields->Add(control, 1, wxEXPAND);
    };
    const auto addSizerRow = [&](wxWindow* label, wxSizer* row) {
        fields->Add(label, 0, wxALIGN_CENTER_VERTICAL);
        fields->Add(row, 1, wxEXPAND);
    };
    addRow(new wxStaticText(this, wxID_ANY, "Rule name:"), name_.Box());
    addRow(new wxStaticText(this, wxID_ANY, "Column:"), column_);
    // Each spacer fills the label column, so the check box or button that follows sits under the
    // controls.
    fields->AddSpacer(0);
    fields->Add(useRegex_);
    addRow(listLabel_, expression_);
    // The first value box is wide alone and narrow beside the second.
    valuesRow_ = new wxBoxSizer(wxHORIZONTAL);
    valuesRow_->Add(val1_.Box(), 1, wxALIGN_CENTER_VERTICAL);
    valuesRow_->Add(between_, 0, wxALIGN_CENTER_VERTICAL | wxLEFT | wxRIGHT, gap);
    valuesRow_->Add(val2_.Box(), 1, wxALIGN_CENTER_VERTICAL);
    addSizerRow(valueLabel_, valuesRow_);
    fields->AddSpacer(0);
    fields->Add(tester_, 0, wxALIGN_LEFT);
    addRow(new wxStaticText(this, wxID_ANY, "Dark theme colour:"), dark_);
    addRow(new wxStaticText(this, wxID_ANY, "Light theme colour:"), light_);
    fields->AddSpacer(0);
    fields->Add(bold_);
    fields->AddSpacer(0);
    fields->Add(entireRow_);
    auto* bottom = new wxBoxSizer(wxHORIZONTAL);
    bottom->Add(help_, 0, wxALIGN_CENTER_VERTICAL);
    bottom->AddStretchSpacer();
    bottom->Add(ok_);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(fields, 0, wxEXPAND | wxALL, gap * 2);
    sizer->AddStretchSpacer();
    sizer->Add(bottom, 0, wxEXPAND | wxALL, gap * 2);
    SetSizer(sizer);

    useRegex_->Bind(wxEVT_CHECKBOX, [this](wxCommandEvent&) { OnUseRegexClicked(); });
    expression_->Bind(wxEVT_COMBOBOX, [this](wxCommandEvent&) { OnExpressionChanged(); });
    tester_->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnTestRegex(); });
    help_->Bind(wxEVT_BUTTON, [](wxCommandEvent&) { OpenWebPage(kHelpPage); });
    // OK is bound to Save directly, so the button's standard OK id does not by itself end anything
    // here.
    ok_->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { Save(); });

    // Rebuild fills the list for the current mode before ShowForm selects an item in it. hasShown_
    // is true only if ShowRule ran earlier, and shown_ holds that form.
    Rebuild();
    if (hasShown_) ShowForm(shown_);
    Layout();
    return true;
}

void CHighlightingRuleDlg::Rebuild() {
    // Before BuildControls there is no list to fill. regexMode_ and expressionShown_ are still
    // kept, so the Rebuild call in BuildControls uses them.
    if (expression_ == nullptr) return;
    const ExpressionComboLayout layout = RebuildExpressionCombo(regexMode_, expressionShown_);
    // Clearing drops the selection; ShowRule, OnUseRegexClicked and OnExpressionChanged each set
    // it again after calling Rebuild.
    expression_->Clear();
    for (std::string_view entry : layout.entries) expression_->Append(Text(entry));
    listLabel_->SetLabel(Text(layout.listLabel));
    valueLabel_->SetLabel(Text(layout.valueLabel));
    tester_->Show(layout.testerShown);
    // Hiding the between text and the second box leaves val1_, with proportion 1, the whole row.
    valuesRow_->Show(between_, layout.secondValueShown);
    valuesRow_->Show(val2_.Box(), layout.secondValueShown);
    Layout();
}

void CHighlightingRuleDlg::ShowRule(const rules::HighlightRule& rule) {
    regexMode_ = rule.UseRegex != 0;
    expressionShown_ = rule.Expression;
    // The column index comes from the list when it exists, otherwise from the last form shown.
    shown_ = FormOfRule(rule, column_ != nullptr ? column_->GetSelection() : shown_.columnIndex);
    hasShown_ = true;
    Rebuild();
    ShowForm(shown_);
}

void CHighlightingRuleDlg::ShowForm(const HighlightRuleForm& form) {
    // Without controls there is nothing to fill; shown_ already holds the form for BuildControls.
    if (column_ == nullptr) return;
    name_.Show(form.name);
    column_->SetSelection(form.columnIndex);
    dark_->SetColour(ToWxColour(form.darkColor));
    light_->SetColour(ToWxColour(form.lightColor));
    bold_->SetValue(form.bold);
    entireRow_->SetValue(form.entireRow);
    // This index refers to the list Rebuild just filled for this rule's mode.
    expression_->SetSelection(form.expressionIndex);
    val1_.Show(form.val1);
    val2_.Show(form.val2);
    useRegex_->SetValue(form.useRegex);
}

void CHighlightingRuleDlg::LoadRule(const rules::HighlightRule& rule) {
    editIndex_.ShowUntracked(rule, [this](const rules::HighlightRule& shown) { ShowRule(shown); });
}

void CHighlightingRuleDlg::EditRule(int index) {
    editIndex_.TrackRuleAt(rules::RulesStore::Instance().HighlightRules, index,
                           [this](const rules::HighlightRule& shown) { ShowRule(shown); });
}

HighlightRuleForm CHighlightingRuleDlg::ReadForm() const {
    // Before the window exists, the form is the last rule shown, so Save can still store a whole
    // form.
    if (column_ == nullptr) return shown_;
    HighlightRuleForm form;
    form.name = name_.Read();
    form.columnIndex = column_->GetSelection();
    form.useRegex = useRegex_->GetValue();
    form.expressionIndex = expression_->GetSelection();
    form.val1 = val1_.Read();
    form.val2 = val2_.Read();
    form.darkColor = ToColorRef(dark_->GetColour());
    form.lightColor = ToColorRef(light_->GetColour());
    form.bold = bold_->GetValue();
    form.entireRow = entireRow_->GetValue();
    return form;
}

bool CHighlightingRuleDlg::Save() {
    const HighlightRuleForm form = ReadForm();
    // An empty name stops the save before the store changes, and nothing is published or sent.
    if (form.name.empty()) {
        ShowMessageBox(Text(kHighlightNameRequired), this, false, MB_ICONINFORMATION);
        return false;
    }
    // The returned index is the rule's place in the list and goes to the main window below.
    const int index = SaveHighlightRule(form, rules::RulesStore::Instance().HighlightRules, editIndex_);
    // A store too large to send is reported by the publish; the rule stays.
    PublishRules(1, this);
    // The main window is told first that the editor is done, with the index, and then that the
    // highlighting rules changed.
    SendToMainWindow(WM_RULE_EDITOR_DONE, static_cast<uintptr_t>(RuleToolId::Highlighting), index);
    SendToMainWindow(WM_RULES_CHANGED, kRulesChangedHighlighting, 0);
    return true;
}

void CHighlightingRuleDlg::OnUseRegexClicked() {
    // A mode switch starts again at the list's first entry, because the old index belongs to the
    // other mode's list.
    expressionShown_ = 0;
    regexMode_ = useRegex_->GetValue();
    Rebuild();
    expression_->SetSelection(0);
}

void CHighlightingRuleDlg::OnExpressionChanged() {
    regexMode_ = useRegex_->GetValue();
    // The selection is read before Rebuild refills the list, then restored afterwards.
    expressionShown_ = expression_->GetSelection();
    Rebuild();
    expression_->SetSelection(expressionShown_);
}

void CHighlightingRuleDlg::OnTestRegex() {
    // The value box is null until BuildControls runs.
    if (val1_.Box() == nullptr) return;
    CRegexTesterDlg tester(this, selected_, RegexTextSourceOfSide(expression_->GetSelection()), val1_.Read());
    // Any result other than OK leaves the first value as it was.
    if (runTester_(tester) == wxID_OK) {
        val1_.Show(tester.Pattern());
    }
}

void CHighlightingRuleDlg::OnThemeChanged() {
    // A null list means the controls are not made yet; BuildControls does not call this.
    if (expression_ == nullptr) return;
    UpdateThemeColors();
    const ThemeId theme = PaneTheme();
    // The check boxes and the labels took the dialog's colours above; the
    // boxes, the column list and the colour pickers take the input colours.
    for (wxWindow* input : {static_cast<wxWindow*>(name_.Box()), static_cast<wxWindow*>(val1_.Box()),
                            static_cast<wxWindow*>(val2_.Box()), static_cast<wxWindow*>(column_),
                            static_cast<wxWindow*>(dark_), static_cast<wxWindow*>(light_)})
        ApplyInputControlTheme(input, theme);
    expression_->ApplyTheme(theme);
    ApplyThemedButtonTheme(tester_);
    ok_->ApplyTheme(theme);
    // The OK icon is picked per theme after the button has taken the theme's colours.
    ApplyActionButtonStyle(ok_, theme == ThemeId::Dark ? kOkIconDark : kOkIconLight);
}

}  // namespace velmora::ui

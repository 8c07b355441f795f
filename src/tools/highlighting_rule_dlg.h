#pragma once
// The highlighting rule editor (pane 1020): one rule of the rules store's
// highlighting list, with its column, a text or number comparison or a
// regular expression searched in a head (with the tester), its two colours,
// bold and entire row. OK stores it, publishes the store and makes the main
// window highlight both grids again; the logic is tools/core/highlighting_rule_form.h.
#include <functional>
#include <string>

#include "panes/pane_base_dlg.h"
#include "rules/rule_records.h"
#include "tools/byte_text.h"
#include "tools/core/highlighting_rule_form.h"
#include "tools/core/rule_edit_index.h"
#include "tools/regex_tester_dlg.h"

class wxCheckBox;
class wxChoice;
class wxColourPickerCtrl;
class wxStaticText;
class wxSizer;

namespace velmora::ui {

class CActionButton;
class CMyComboBox;
class CThemedButton;
class CThemedStatic;

class CHighlightingRuleDlg final : public CPaneBaseDlg {
public:
    static constexpr int kTemplateId = 178;
    static constexpr int kNameId = 1148;
    static constexpr int kColumnId = 1106;
    static constexpr int kUseRegexId = 1153;
    static constexpr int kListLabelId = 1154;
    static constexpr int kExpressionId = 1107;
    static constexpr int kValueLabelId = 1155;
    static constexpr int kFirstValueId = 1079;
    static constexpr int kBetweenTextId = 1151;
    static constexpr int kSecondValueId = 1080;
    static constexpr int kTesterId = 1152;
    static constexpr int kDarkColorId = 1142;
    static constexpr int kLightColorId = 1141;
    static constexpr int kBoldId = 1111;
    static constexpr int kEntireRowId = 1199;
    static constexpr int kHelpLinkId = 1118;
    static constexpr int kOkIconLight = 2026;
    static constexpr int kOkIconDark = 2027;
    // The maker's manual page of this editor.
    static constexpr const char* kHelpPage =
        "/manual/highlighting.html?utm_source=app&utm_medium=ruledlg&utm_term=highlighting&utm_campaign=desktop";

    // `selected` gives the regex tester the selected session.
    CHighlightingRuleDlg(wxWindow* mainWindow, IPaneApplication* application, SelectedTransactionLookup selected = {});

    std::string GetSettingsSection() const override { return "Settings\\HighlightingRule"; }
    using CPaneBaseDlg::LoadRule;
    // A new rule prefilled from `rule`.
    void LoadRule(const rules::HighlightRule& rule) override;
    // A copy of rule `index` of the highlighting list.
    void EditRule(int index) override;
    void OnThemeChanged() override;

    // The controls as values (the rule last shown while the window does not exist).
    HighlightRuleForm ReadForm() const;
    // OK: stores the rule, publishes the store and tells the main window;
    // false (with a message) for an empty name.
    bool Save();
    // The regex check box and list 1107 as the user changes them.
    void OnUseRegexClicked();
    void OnExpressionChanged();
    // Opens the tester on the first value and the chosen head; OK there puts
    // its pattern into the first value box.
    void OnTestRegex();
    // How the tester is run: its modal loop unless a test says otherwise.
    using TesterRunner = std::function<int(CRegexTesterDlg&)>;
    void SetTesterRunner(TesterRunner runner) { runTester_ = std::move(runner); }

    int EditIndex() const { return editIndex_.Index(); }
    wxTextCtrl* NameBox() const { return name_.Box(); }
    wxChoice* ColumnList() const { return column_; }
    wxCheckBox* UseRegexBox() const { return useRegex_; }
    wxStaticText* ListLabel() const { return listLabel_; }
    CMyComboBox* ExpressionList() const { return expression_; }
    wxStaticText* ValueLabel() const { return valueLabel_; }
    wxTextCtrl* FirstValueBox() const { return val1_.Box(); }
    wxStaticText* BetweenText() const { return between_; }
    wxTextCtrl* SecondValueBox() const { return val2_.Box(); }
    CThemedButton* TesterButton() const { return tester_; }
    wxColourPickerCtrl* DarkColorPicker() const { return dark_; }
    wxColourPickerCtrl* LightColorPicker() const { return light_; }
    wxCheckBox* BoldBox() const { return bold_; }
    wxCheckBox* EntireRowBox() const { return entireRow_; }
    CActionButton* OkButton() const { return ok_; }

protected:
    bool BuildControls() override;

private:
    void ShowRule(const rules::HighlightRule& rule);
    void ShowForm(const HighlightRuleForm& form);
    // Fills list 1107 and shows the labels and boxes of the mode shown.
    void Rebuild();

    SelectedTransactionLookup selected_;
    RuleEditIndex<rules::HighlightRule> editIndex_;
    bool regexMode_ = false;
    int expressionShown_ = 0;
    HighlightRuleForm shown_;  // the last rule shown, for a window made later
    bool hasShown_ = false;
    TesterRunner runTester_;

    ByteTextBox name_;
    wxChoice* column_ = nullptr;
    wxCheckBox* useRegex_ = nullptr;
    wxStaticText* listLabel_ = nullptr;
    CMyComboBox* expression_ = nullptr;
    wxStaticText* valueLabel_ = nullptr;
    ByteTextBox val1_;
    wxStaticText* between_ = nullptr;
    ByteTextBox val2_;
    wxSizer* valuesRow_ = nullptr;
    CThemedButton* tester_ = nullptr;
    wxColourPickerCtrl* dark_ = nullptr;
    wxColourPickerCtrl* light_ = nullptr;
    wxCheckBox* bold_ = nullptr;
    wxCheckBox* entireRow_ = nullptr;
    CThemedStatic* help_ = nullptr;
    CActionButton* ok_ = nullptr;
};

}  // namespace velmora::ui

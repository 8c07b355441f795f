#pragma once
// The highlighting rule editor's logic: its column list, the operator or
// header-side list with the labels and boxes each mode shows, the form's
// values for a rule shown, and its OK into the rules store's list.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "grid/core/column_kind.h"
#include "rules/rule_records.h"
#include "tools/core/rule_edit_index.h"
#include "widgets/core/color.h"

namespace velmora::ui {

// One entry of the column list: the column's kind and the grids' caption.
struct HighlightColumnEntry {
    ColumnKind kind;
    std::string_view caption;
};
inline constexpr size_t kHighlightColumnCount = 12;
const std::array<HighlightColumnEntry, kHighlightColumnCount>& HighlightColumnEntries();

// The column list's entry to select for `column`: the last entry of that
// kind, or `previous` when no entry has it.
int HighlightColumnIndex(int32_t column, int previous);

inline constexpr std::string_view kHighlightBetweenText = "and";
inline constexpr std::string_view kHighlightNameRequired = "The rule name cannot be empty.";

// What the operator list and its neighbours show in one mode.
struct ExpressionComboLayout {
    std::vector<std::string_view> entries;  // list 1107, item index = operator or header side
    std::string_view listLabel;             // label 1154
    std::string_view valueLabel;            // label 1155
    bool testerShown = false;               // the regex tester button
    bool secondValueShown = false;          // the second value box and the text between the values
    bool firstValueWide = true;             // the first value box reaches over the second's place
};

// The list and boxes for `regexMode` and the expression shown: in regex mode
// the two header sides and the tester button; otherwise the eight operators,
// with the second value box only for the between operator (7).
ExpressionComboLayout RebuildExpressionCombo(bool regexMode, int expression);

// The editor's controls as values. A list index of -1 means no selection.
struct HighlightRuleForm {
    std::string name;
    int columnIndex = -1;
    bool useRegex = false;
    int expressionIndex = -1;
    std::string val1;
    std::string val2;
    COLORREF darkColor = 0;
    COLORREF lightColor = 0;
    bool bold = false;
    bool entireRow = false;
};

// The form showing `rule`; the column list keeps `previousColumnIndex` when
// the rule's column is not one of its entries, and list 1107 selects nothing
// when the rule's expression is not one of the mode's entries.
HighlightRuleForm FormOfRule(const rules::HighlightRule& rule, int previousColumnIndex);

// The ten values OK stores, taken from `form` onto `rule` untrimmed; a list
// without a selection gives a new rule's value (column Status, expression 1).
void TakeFormValues(const HighlightRuleForm& form, rules::HighlightRule& rule);

// OK: the index of the stored rule in `list`, or -1 (nothing changed) for an
// empty name. The rule `editIndex` names is overwritten, keeping its Enabled;
// otherwise a new, enabled rule is appended. `editIndex` then tracks it.
int SaveHighlightRule(const HighlightRuleForm& form, std::vector<rules::HighlightRule>& list,
                      RuleEditIndex<rules::HighlightRule>& editIndex);

}  // namespace velmora::ui

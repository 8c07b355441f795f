/*
 * Maps a highlighting rule to and from the editor's control values. The fixed column list
 * translates between a rule's column kind and a list position. The expression list changes with
 * the regex mode, and FormOfRule uses that mode's entry count to decide whether the stored
 * expression can be selected. SaveHighlightRule refuses an empty name, then either overwrites the
 * rule the edit index still finds or appends a default-constructed one, and copies the form onto
 * it through TakeFormValues.
 */
#include "tools/core/highlighting_rule_form.h"

#include "grid/core/session_grid_columns.h"

namespace velmora::ui {

namespace {

// The list position of the between operator equals its enum value, because the list index is the
// operator itself.
constexpr int kBetweenOperator = static_cast<int>(rules::HighlightOperator::NumberBetween);

}  // namespace

// Built once on first call; the array order is the column list's order, so list positions and
// these indices must stay in step.
const std::array<HighlightColumnEntry, kHighlightColumnCount>& HighlightColumnEntries() {
    static const std::array<HighlightColumnEntry, kHighlightColumnCount> entries = {{
        {ColumnKind::Status, kStatusCaption},
        {ColumnKind::Method, kMethodCaption},
        {ColumnKind::Type, kTypeCaption},
        {ColumnKind::Url, kUrlCaption},
        {ColumnKind::Domain, kDomainCaption},
        {ColumnKind::IpAddress, kIpAddressCaption},
        {ColumnKind::Size, kSizeCaption},
        {ColumnKind::Duration, kDurationCaption},
        {ColumnKind::Speed, kSpeedCaption},
        {ColumnKind::Application, kApplicationCaption},
        {ColumnKind::User, kUserCaption},
        {ColumnKind::Version, kVersionCaption},
    }};
    return entries;
}

int HighlightColumnIndex(int32_t column, int previous) {
    int selected = previous;
    const auto& entries = HighlightColumnEntries();
    // The loop does not stop at a hit, so a repeated kind selects its last entry; for example,
    // column Url gives 3, and a kind not in the list leaves previous.
    for (size_t i = 0; i < entries.size(); ++i)
        if (static_cast<int32_t>(entries[i].kind) == column) selected = static_cast<int>(i);
    return selected;
}

ExpressionComboLayout RebuildExpressionCombo(bool regexMode, int expression) {
    ExpressionComboLayout layout;
    // In regex mode the expression argument is ignored, and the two entries' indices 0 and 1 name
    // the header side.
    if (regexMode) {
        layout.entries = {"Request headers", "Response headers"};
        layout.listLabel = "Search in:";
        layout.valueLabel = "Regular expression:";
        layout.testerShown = true;
        return layout;
    }
    layout.entries = {"equals (text)",   "starts with", "ends with",    "contains",
                      "equals (number)", "less than",   "greater than", "between"};
    layout.listLabel = "Condition:";
    layout.valueLabel = "Value:";
    // Only index 7 shows the second box; expression 3 ("contains") gives a single wide value box.
    layout.secondValueShown = expression == kBetweenOperator;
    layout.firstValueWide = !layout.secondValueShown;
    return layout;
}

HighlightRuleForm FormOfRule(const rules::HighlightRule& rule, int previousColumnIndex) {
    HighlightRuleForm form;
    form.name = rule.Name;
    form.columnIndex = HighlightColumnIndex(rule.Column, previousColumnIndex);
    form.useRegex = rule.UseRegex != 0;
    // The mode decides the entry count: a regex rule with expression 5 has only two entries, so
    // nothing is selected, while the same value without regex selects "less than".
    const size_t entries = RebuildExpressionCombo(form.useRegex, rule.Expression).entries.size();
    form.expressionIndex =
        rule.Expression >= 0 && static_cast<size_t>(rule.Expression) < entries ? rule.Expression : -1;
    form.val1 = rule.Val1;
    form.val2 = rule.Val2;
    form.darkColor = rule.DarkThemeColor;
    form.lightColor = rule.WhiteThemeColor;
    form.bold = rule.Bold == 1;
    form.entireRow = rule.EntireRow != 0;
    return form;
}

void TakeFormValues(const HighlightRuleForm& form, rules::HighlightRule& rule) {
    // A default-constructed rule supplies the fallback column and expression, so a list without a
    // selection stores what a new rule would hold.
    const rules::HighlightRule fresh;
    const auto& columns = HighlightColumnEntries();
    rule.Name = form.name;
    // Any out-of-range index, -1 included, falls back to the default column instead of reading
    // past the array.
    rule.Column = form.columnIndex >= 0 && static_cast<size_t>(form.columnIndex) < columns.size()
                      ? static_cast<int32_t>(columns[static_cast<size_t>(form.columnIndex)].kind)
                      : fresh.Column;
    rule.DarkThemeColor = form.darkColor;
    rule.WhiteThemeColor = form.lightColor;
    rule.Bold = form.bold ? 1 : 0;
    rule.EntireRow = form.entireRow ? 1 : 0;
    // Only negative indices fall back; an index beyond the current mode's list is stored as given.
    rule.Expression = form.expressionIndex >= 0 ? form.expressionIndex : fresh.Expression;
    rule.Val1 = form.val1;
    rule.Val2 = form.val2;
    rule.UseRegex = form.useRegex ? 1 : 0;
}

int SaveHighlightRule(const HighlightRuleForm& form, std::vector<rules::HighlightRule>& list,
                      RuleEditIndex<rules::HighlightRule>& editIndex) {
    if (form.name.empty()) return -1;
    int index = editIndex.TargetIn(list);
    if (index < 0) {
        // The appended rule is default-constructed, so it keeps the record's default Enabled;
        // TakeFormValues sets only the form's ten values.
        list.emplace_back();
        index = static_cast<int>(list.size() - 1);
    }
    rules::HighlightRule& rule = list[static_cast<size_t>(index)];
    TakeFormValues(form, rule);
    editIndex.Track(index, rule);
    return index;
}

}  // namespace velmora::ui

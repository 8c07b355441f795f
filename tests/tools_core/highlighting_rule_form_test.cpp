/*
 * Checks the highlighting-rule form's helpers: the fixed column list and how a rule's column maps
 * to a list position, what each matching mode shows, copying a rule into a form and back, and
 * saving a form into a rule list. Form indexes are list positions with -1 for no selection, and
 * storing a form with nothing selected falls back to the new rule's column and expression. A
 * RuleEditIndex remembers the list entry being edited, so OK overwrites it while it is unchanged
 * and appends otherwise.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "rules/rule_records.h"
#include "tools/core/highlighting_rule_form.h"

using namespace velmora::ui;
using velmora::rules::HighlightRule;

namespace {

// Kinds and captions pair by position, so 13 is Status and 15 is Version. A listed column gives
// its position, so 15 gives 11; any other column gives back the previous index, so 1 with 4 gives
// 4 and 16 with -1 gives -1.
TEST(HighlightingRuleForm, ColumnListAndTheColumnShown) {
    const auto& entries = HighlightColumnEntries();
    std::vector<int> kinds;
    std::vector<std::string> captions;
    for (const HighlightColumnEntry& entry : entries) {
        kinds.push_back(static_cast<int>(entry.kind));
        captions.emplace_back(entry.caption);
    }
    EXPECT_EQ(kinds, (std::vector<int>{13, 8, 12, 9, 10, 11, 5, 4, 14, 7, 6, 15}));
    EXPECT_EQ(captions, (std::vector<std::string>{"Status", "Method", "Type", "Url", "Domain", "IP Address", "Size",
                                                  "Duration", "Speed", "Application", "User", "Version"}));
    struct Case {
        int32_t column;
        int previous;
        int selected;
    };
    for (const Case& c : std::vector<Case>{{13, -1, 0}, {15, 3, 11}, {5, 0, 6}, {1, 4, 4}, {16, -1, -1}, {17, 2, 2}, {0, 7, 7}})
        EXPECT_EQ(HighlightColumnIndex(c.column, c.previous), c.selected) << c.column;
}

// Plain mode lists eight expressions and regex mode two, and only regex mode shows the tester.
// Only plain expression 7, "between", shows the second value box and narrows the first; in regex
// mode 7 lies outside the two entries and gets the usual single wide box.
TEST(HighlightingRuleForm, ModesShowTheirEntriesLabelsAndBoxes) {
    struct Case {
        bool regex;
        int expression;
        size_t entries;
        bool tester;
        bool second;
        bool wide;
    };
    const std::vector<Case> cases = {
        {false, 0, 8, false, false, true}, {false, 6, 8, false, false, true}, {false, 7, 8, false, true, false},
        {true, 0, 2, true, false, true},   {true, 7, 2, true, false, true},
    };
    for (const Case& c : cases) {
        const ExpressionComboLayout layout = RebuildExpressionCombo(c.regex, c.expression);
        EXPECT_EQ(layout.entries.size(), c.entries);
        EXPECT_EQ(layout.testerShown, c.tester);
        EXPECT_EQ(layout.secondValueShown, c.second);
        EXPECT_EQ(layout.firstValueWide, c.wide);
    }
    const ExpressionComboLayout plain = RebuildExpressionCombo(false, 0);
    const ExpressionComboLayout regex = RebuildExpressionCombo(true, 0);
    EXPECT_NE(plain.listLabel, regex.listLabel);
    EXPECT_NE(plain.valueLabel, regex.valueLabel);
    EXPECT_EQ(plain.entries[7], "between");
    EXPECT_EQ(regex.entries[1], "Response headers");
}

// Values with blanks at their ends, Enabled 0 and distinct colours, so a round trip shows that
// nothing is trimmed or lost and that Enabled comes from the stored record.
HighlightRule SampleRule() {
    HighlightRule rule;
    rule.Name = " POST rows ";
    rule.Enabled = 0;
    rule.UseRegex = 0;
    rule.DarkThemeColor = 0x123456;
    rule.WhiteThemeColor = 0xABCDEF;
    rule.Bold = 1;
    rule.EntireRow = 1;
    rule.Column = 8;
    rule.Expression = 7;
    rule.Val1 = " 1 ";
    rule.Val2 = "2 ";
    return rule;
}

TEST(HighlightingRuleForm, ShowingAndStoringKeepTheValuesAsTyped) {
    const HighlightRule rule = SampleRule();
    HighlightRuleForm form = FormOfRule(rule, 3);
    // Column 8 is Method, at position 1 of the list.
    EXPECT_EQ(form.columnIndex, 1);
    EXPECT_EQ(form.expressionIndex, 7);
    HighlightRule stored;
    TakeFormValues(form, stored);
    HighlightRule expected = rule;
    expected.Enabled = 1;  // not shown: the stored record keeps its own
    EXPECT_EQ(stored, expected);

    // Regex mode keeps the hidden second value; an expression outside the
    // mode's entries selects nothing and stores the new rule's value.
    HighlightRule regex = rule;
    regex.UseRegex = 1;
    regex.Column = 16;  // not listed: the previous choice stays
    form = FormOfRule(regex, 5);
    EXPECT_EQ(form.columnIndex, 5);
    EXPECT_EQ(form.expressionIndex, -1);
    TakeFormValues(form, stored);
    EXPECT_EQ(stored.Column, 11);  // entry 5, IP Address
    EXPECT_EQ(stored.Expression, 1);
    EXPECT_EQ(stored.Val2, "2 ");
    EXPECT_EQ(stored.UseRegex, 1);

    // OK before any rule was shown: nothing selected, the defaults stored.
    HighlightRuleForm blank;
    blank.name = "typed";
    TakeFormValues(blank, stored);
    EXPECT_EQ(stored.Column, 13);
    EXPECT_EQ(stored.Expression, 1);
    EXPECT_EQ(stored.Name, "typed");
}

// SaveHighlightRule returns -1 when nothing was stored, and otherwise the position written. Saving
// overwrites the tracked entry while the list still holds the tracked rule, and the tracked copy
// then follows the saved values, so a second save hits the same position. Once the entry changes
// under the editor, the form is appended as a new enabled rule and the index moves to it.
TEST(HighlightingRuleForm, OkAppendsOrOverwritesTheTrackedRule) {
    std::vector<HighlightRule> list = {SampleRule(), SampleRule()};
    list[1].Name = "second";
    RuleEditIndex<HighlightRule> index;

    HighlightRuleForm form = FormOfRule(list[1], -1);
    form.name.clear();
    EXPECT_EQ(SaveHighlightRule(form, list, index), -1);  // empty name: nothing stored
    EXPECT_EQ(list.size(), 2u);

    // An edited rule is overwritten and keeps its Enabled.
    index.Track(1, list[1]);
    form.name = "renamed";
    form.val1 = "9";
    EXPECT_EQ(SaveHighlightRule(form, list, index), 1);
    EXPECT_EQ(list.size(), 2u);
    EXPECT_EQ(list[1].Name, "renamed");
    EXPECT_EQ(list[1].Val1, "9");
    EXPECT_EQ(list[1].Enabled, 0);
    // Saved again: still the same rule.
    EXPECT_EQ(SaveHighlightRule(form, list, index), 1);

    // The rule was replaced under the editor: OK appends a new, enabled one.
    list[1].Name = "someone else's";
    EXPECT_EQ(SaveHighlightRule(form, list, index), 2);
    EXPECT_EQ(list[2].Name, "renamed");
    EXPECT_EQ(list[2].Enabled, 1);
    EXPECT_EQ(list[1].Name, "someone else's");
    EXPECT_EQ(index.Index(), 2);
}

}  // namespace

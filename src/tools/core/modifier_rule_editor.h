#pragma once
// The HTTP modifier rule editor's form and its OK over the rules store.
#include <string>
#include <string_view>
#include <vector>

#include "rules/rule_records.h"
#include "tools/core/header_edit_rows.h"
#include "tools/core/rule_edit_index.h"
#include "tools/core/rule_editor.h"

namespace velmora::rules {
class RulesStore;
}

namespace velmora::ui {

inline constexpr std::string_view kModifierRuleHelpTerm = "httpmodifier";
inline constexpr std::string_view kModifierUrlRequired = "Please enter the URL the rule applies to.";
inline constexpr std::string_view kModifierRequestTab = "Request headers";
inline constexpr std::string_view kModifierResponseTab = "Response headers";

// What the editor shows: the texts as typed and the two grids' rows.
struct ModifierRuleForm {
    std::string name;
    int32_t urlMatch = 0;
    std::string url;
    std::vector<HeaderEditRow> requestRows;
    std::vector<HeaderEditRow> responseRows;
};

// The form showing `rule`.
ModifierRuleForm ModifierFormOf(const rules::ModifierRule& rule);

// The tab a rule opens on: 1 (response headers) when it changes only
// response headers, else 0.
int ModifierRuleFirstTab(const rules::ModifierRule& rule);

// Saves the form into the HTTP modifier list (the grids read by
// ReadHeaderEditGrid): refused for an empty name or URL. A new rule takes the
// list's next Id; a rule `index` no longer names is saved as a new rule.
// `index` then tracks the saved rule. No change message.
RuleEditorSave SaveModifierRule(rules::RulesStore& store, RuleEditIndex<rules::ModifierRule>& index,
                                const ModifierRuleForm& shown);

}  // namespace velmora::ui

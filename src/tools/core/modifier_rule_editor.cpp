/*
 * Converts an HTTP modifier rule to the editor's form and saves the form back into the store's
 * HttpModifierRules list. The two header grids pass through FillHeaderEditGrid and
 * ReadHeaderEditGrid, so blank and incomplete rows vanish on save. A save runs the name and URL
 * checks, then overwrites the tracked rule or appends one with the store's next modifier Id.
 */
#include "tools/core/modifier_rule_editor.h"

#include "rules/rules_store.h"

namespace velmora::ui {

ModifierRuleForm ModifierFormOf(const rules::ModifierRule& rule) {
    return {rule.Name, rule.UrlMatch, rule.Url, FillHeaderEditGrid(rule.RequestHeaders),
            FillHeaderEditGrid(rule.ResponseHeaders)};
}

int ModifierRuleFirstTab(const rules::ModifierRule& rule) {
    // The editor opens on the response tab only when the rule has response edits and no request
    // edits; a rule with neither opens on 0.
    return rule.RequestHeaders.empty() && !rule.ResponseHeaders.empty() ? 1 : 0;
}

RuleEditorSave SaveModifierRule(rules::RulesStore& store, RuleEditIndex<rules::ModifierRule>& index,
                                const ModifierRuleForm& shown) {
    RuleEditorSave save;
    save.tool = RuleToolId::HttpModifier;
    if (shown.name.empty()) {
        save.message = kRuleNameRequired;
        return save;
    }
    // The URL is checked after the name, so a form lacking both reports the missing name.
    if (shown.url.empty()) {
        save.message = kModifierUrlRequired;
        return save;
    }
    std::vector<rules::ModifierRule>& list = store.HttpModifierRules;
    int target = index.TargetIn(list);
    if (target < 0) {
        rules::ModifierRule rule;
        rule.Id = store.NextHttpModifierId++;
        list.push_back(rule);
        target = static_cast<int>(list.size()) - 1;
        save.newRule = true;
    }
    rules::ModifierRule& rule = list[static_cast<size_t>(target)];
    rule.Name = shown.name;
    rule.UrlMatch = shown.urlMatch;
    rule.Url = shown.url;
    // Both header lists are replaced wholesale from the grids on every save.
    rule.RequestHeaders = ReadHeaderEditGrid(shown.requestRows);
    rule.ResponseHeaders = ReadHeaderEditGrid(shown.responseRows);
    index.Track(target, rule);
    save.index = target;
    // Unlike the filter save, this sets no change notification and no rule pointer.
    return save;
}

}  // namespace velmora::ui

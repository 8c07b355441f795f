/*
 * Validates the HTTP filter rule the editor shows and writes it into the store's HttpFilterRules
 * list. It writes over the rule the edit index still finds there, or else onto a newly appended
 * rule that takes the store's next filter Id. The returned RuleEditorSave carries either a refusal
 * message, or the saved position, the change notification and a pointer to the stored rule.
 */
#include "tools/core/filter_rule_editor.h"

#include "rules/rules_store.h"
#include "tools/core/ip_address_check.h"

namespace velmora::ui {

RuleEditorSave SaveFilterRule(rules::RulesStore& store, RuleEditIndex<rules::UrlRule>& index,
                              const rules::UrlRule& shown) {
    RuleEditorSave save;
    save.tool = RuleToolId::HttpFilter;
    // Both checks run before the list is touched, so a refused save leaves the store and the index
    // as they were; an empty IP address skips the address check.
    if (shown.Name.empty()) {
        save.message = kRuleNameRequired;
        return save;
    }
    if (!shown.IpAddr.empty() && !IsValidIpAddress(shown.IpAddr)) {
        save.message = kFilterIpAddressInvalid;
        return save;
    }
    std::vector<rules::UrlRule>& list = store.HttpFilterRules;
    int target = index.TargetIn(list);
    if (target < 0) {
        rules::UrlRule rule;
        // Post-increment: the new rule takes the counter's current value and the counter moves on
        // for the next new rule.
        rule.Id = store.NextHttpFilterId++;
        list.push_back(rule);
        target = static_cast<int>(list.size()) - 1;
        save.newRule = true;
        save.markFilterRuleSaved = true;
    }
    // Only the six fields below are overwritten; Id and any other stored field of an edited rule
    // keep their values.
    rules::UrlRule& rule = list[static_cast<size_t>(target)];
    rule.Name = shown.Name;
    rule.UrlMatch = shown.UrlMatch;
    rule.Url = shown.Url;
    rule.App = shown.App;
    rule.Method = shown.Method;
    rule.IpAddr = shown.IpAddr;
    index.Track(target, rule);
    save.index = target;
    save.changedNotify = kRulesChangedFilterRule;
    // The pointer refers into the vector, so it is valid only until the list next reallocates.
    save.changedRule = &rule;
    return save;
}

}  // namespace velmora::ui

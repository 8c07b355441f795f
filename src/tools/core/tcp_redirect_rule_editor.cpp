/*
 * Checks the rule editor's shown values and writes them into the store's TCP redirect list,
 * overwriting the rule the index tracks or appending a new one. The name and both addresses are
 * trimmed and checked before the list is touched, so a refused save leaves the store and the index
 * as they were.
 */
#include "tools/core/tcp_redirect_rule_editor.h"

#include "platform/white_space.h"
#include "rules/rules_store.h"
#include "tools/core/ip_address_check.h"

namespace velmora::ui {

using platform::TrimCopy;

RuleEditorSave SaveTcpRedirectRule(rules::RulesStore& store, RuleEditIndex<rules::TcpRedirectRule>& index,
                                   const rules::TcpRedirectRule& shown) {
    RuleEditorSave save;
    save.tool = RuleToolId::TcpRedirector;
    std::string name = TrimCopy(shown.Name);
    std::string from = TrimCopy(shown.FromAddr);
    std::string to = TrimCopy(shown.ToAddr);
    if (name.empty()) {
        save.message = kRuleNameRequired;
        return save;
    }
    if (!IsValidIpAddress(from) || !IsValidIpAddress(to)) {
        save.message = kRedirectAddressesInvalid;
        return save;
    }
    std::vector<rules::TcpRedirectRule>& list = store.TcpRedirectRules;
    int target = index.TargetIn(list);
    // A negative target means the index names no rule in the list; a blank rule is appended and
    // filled at the last position.
    if (target < 0) {
        list.emplace_back();
        target = static_cast<int>(list.size()) - 1;
        save.newRule = true;
    }
    rules::TcpRedirectRule& rule = list[static_cast<size_t>(target)];
    rule.Name = std::move(name);
    rule.FromAddr = std::move(from);
    rule.ToAddr = std::move(to);
    index.Track(target, rule);
    save.index = target;
    return save;
}

}  // namespace velmora::ui

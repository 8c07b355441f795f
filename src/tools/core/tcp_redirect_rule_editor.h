#pragma once
// The TCP redirector rule editor's OK over the rules store.
#include <string_view>

#include "rules/rule_records.h"
#include "tools/core/rule_edit_index.h"
#include "tools/core/rule_editor.h"

namespace velmora::rules {
class RulesStore;
}

namespace velmora::ui {

inline constexpr std::string_view kTcpRedirectRuleHelpTerm = "tcpredirector";
inline constexpr std::string_view kRedirectAddressesInvalid =
    "Redirect From and Redirect To must be valid IP addresses.";

// Saves `shown` (name, from and to address, each without white space at
// either end) into the TCP redirect list: refused for an empty name or an
// address that is empty or not valid. A rule `index` no longer names is saved
// as a new rule. `index` then tracks the saved rule. No change message.
RuleEditorSave SaveTcpRedirectRule(rules::RulesStore& store, RuleEditIndex<rules::TcpRedirectRule>& index,
                                   const rules::TcpRedirectRule& shown);

}  // namespace velmora::ui

#pragma once
// The HTTP filter rule editor's OK over the rules store: the checks, then the
// new rule appended (with the list's next Id) or the edited one overwritten.
#include <string_view>

#include "rules/rule_records.h"
#include "tools/core/rule_edit_index.h"
#include "tools/core/rule_editor.h"

namespace velmora::rules {
class RulesStore;
}

namespace velmora::ui {

inline constexpr std::string_view kFilterRuleHelpTerm = "httpfilter";
// Presets of the application and method boxes, in the order they are offered.
inline constexpr std::string_view kFilterRuleApplications[] = {"chrome.exe", "firefox.exe",       "iexplore.exe",
                                                               "microsoftedgecp.exe", "opera.exe", "velmoraui.exe"};
inline constexpr std::string_view kFilterRuleMethods[] = {"OPTIONS", "HEAD", "PATCH", "DELETE", "PUT", "POST", "GET"};

inline constexpr std::string_view kFilterIpAddressInvalid = "The IP address is not valid.";

// Saves `shown` (name, URL match and URL, application, method and IP address,
// all as typed) into the HTTP filter list: refused for an empty name or an IP
// address that is given and not valid. A rule `index` no longer names is
// saved as a new rule. `index` then tracks the saved rule.
RuleEditorSave SaveFilterRule(rules::RulesStore& store, RuleEditIndex<rules::UrlRule>& index,
                              const rules::UrlRule& shown);

}  // namespace velmora::ui

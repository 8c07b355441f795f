#pragma once
// A rule whose regular expression gave up at its search limit (see
// compiled_regex.h) matches nothing there, which the user would never guess;
// such a rule is named once: one diagnostics line and the notice the main
// window shows, for each rule and pattern once in the life of the process.
#include <functional>
#include <string>
#include <string_view>

namespace velmora::rules {

// Names the rule the first time its pattern gives up; later calls for the
// same kind, name and pattern do nothing. Thread-safe; the listener is called
// on the calling thread, outside any lock.
void ReportRegexLimit(std::string_view ruleKind, std::string_view ruleName, std::string_view pattern);

// The text the user is shown for such a rule.
std::string RegexLimitNoticeText(std::string_view ruleKind, std::string_view ruleName);

// Who shows the notice (the main window sets it; nothing is shown without
// one). An empty function removes it.
void SetRegexLimitListener(std::function<void(const std::string& text)> listener);

}  // namespace velmora::rules

/*
 * Keeps process-wide state guarded by a mutex: the set of (kind, name, pattern) triples already
 * reported, and the current listener. ReportRegexLimit records the triple and copies the listener
 * under the lock, then logs and calls the copy after the lock is released. Because of that order,
 * a listener may call SetRegexLimitListener without deadlocking.
 */
#include "rules/regex_limit_notice.h"

#include <mutex>
#include <set>
#include <tuple>

#include "platform/diag_log.h"

namespace velmora::rules {

namespace {

struct Notices {
    std::mutex mutex;
    std::set<std::tuple<std::string, std::string, std::string>> reported;
    std::function<void(const std::string&)> listener;
};

Notices& TheNotices() {
    static Notices notices;
    return notices;
}

}  // namespace

std::string RegexLimitNoticeText(std::string_view ruleKind, std::string_view ruleName) {
    std::string text = "The ";
    text += ruleKind;
    text += " \"";
    text += ruleName;
    text += "\" has a regular expression that takes too long to search; where it gives up, the rule does not match.";
    return text;
}

void ReportRegexLimit(std::string_view ruleKind, std::string_view ruleName, std::string_view pattern) {
    Notices& notices = TheNotices();
    std::function<void(const std::string&)> listener;
    {
        std::lock_guard<std::mutex> lock(notices.mutex);
        // emplace returns false for a triple already in the set, which ends the call. The same
        // rule with a changed pattern counts as new and is reported again.
        if (!notices.reported.emplace(std::string(ruleKind), std::string(ruleName), std::string(pattern)).second)
            return;
        listener = notices.listener;
    }
    const std::string name(ruleName);
    const std::string expression(pattern);
    // %.*s prints ruleKind by its length because a string_view need not end in a NUL. The name and
    // the pattern are copied into strings to get c_str.
    platform::LogDiagnostic("The %.*s \"%s\": its regular expression %s gave up at the search limit and counts as "
                            "no match",
                            static_cast<int>(ruleKind.size()), ruleKind.data(), name.c_str(), expression.c_str());
    if (listener) listener(RegexLimitNoticeText(ruleKind, ruleName));
}

void SetRegexLimitListener(std::function<void(const std::string& text)> listener) {
    Notices& notices = TheNotices();
    std::lock_guard<std::mutex> lock(notices.mutex);
    notices.listener = std::move(listener);
}

}  // namespace velmora::rules

#pragma once
// The comparisons the program itself applies to rules and captured sessions:
// a URL against a rule's pattern, a saved HTTP filter rule against a session,
// and the architecture suffix of application names. Texts are byte strings;
// "without case" folds ASCII letters only (see platform/ascii_case.h).
#include <optional>
#include <string>
#include <string_view>

#include "platform/ascii_case.h"
#include "rules/compiled_regex.h"
#include "rules/rule_records.h"

namespace velmora::rules {

using velmora::platform::StartsWithNoCase;

// Whether `text` matches `pattern` under `mode`: Exact compares the bytes
// with case, Contains, StartsWith and EndsWith ignore case, Regex searches
// anywhere in the text (see compiled_regex.h; a pattern that does not compile
// matches nothing). Any other mode never matches.
bool MatchText(MatchMode mode, std::string_view text, std::string_view pattern);

// A mode and pattern made ready to test many texts, the regular expression
// compiled once. Gives the same answers as MatchText.
class UrlMatcher {
public:
    UrlMatcher(MatchMode mode, std::string_view pattern);
    bool Matches(std::string_view text) const;
    // The compiled pattern for MatchMode::Regex; null for the other modes.
    const CompiledRegex* Regex() const { return regex_ ? &*regex_ : nullptr; }

private:
    MatchMode mode_;
    std::string pattern_;
    std::optional<CompiledRegex> regex_;  // only for MatchMode::Regex
};

// Whether `name` ends with " x64" or " x86" (any case), or with " *64" or
// " *32" (exactly). Names shorter than four bytes have none.
bool HasArchSuffix(std::string_view name);

// `name` without its architecture suffixes, however many are stacked.
std::string StripArchSuffix(std::string_view name);

// Whether the application `name`, stripped of its suffixes, equals the rule's
// `ruleApp` (taken as it is) without case; never for an empty side.
bool AppNamesEqual(std::string_view name, std::string_view ruleApp);

// The application label kept for a new transaction: `name` as it is when it
// holds "pid:", else `name` stripped and marked " x64" or " x86". Meant for
// names without a suffix; the caller checks HasArchSuffix first.
std::string MakeAppLabel(std::string_view name, bool is64);

// Evaluates an HTTP filter rule against one session: its raw request head,
// application label, whether it is HTTPS and its remote address text. The
// first decisive test wins: disabled -> NotApplicable; no condition set ->
// NotApplicable; App, IpAddr (byte-exact), Url (against the URL rebuilt from
// the head, empty when the request line cannot be split) and Method (without
// case; an unsplittable head fails it) each give NoMatch when set and not met;
// otherwise Match.
FilterRuleResult EvaluateFilterRule(const UrlRule& rule, std::string_view requestHead,
                                    std::string_view application, bool secure,
                                    std::string_view ipAddress);

// A filter rule made ready to evaluate many sessions, its URL pattern compiled
// once; the results are those of EvaluateFilterRule.
class PreparedFilterRule {
public:
    explicit PreparedFilterRule(const UrlRule& rule);
    FilterRuleResult Evaluate(std::string_view requestHead, std::string_view application,
                              bool secure, std::string_view ipAddress) const;

private:
    UrlRule rule_;
    UrlMatcher url_;
};

}  // namespace velmora::rules

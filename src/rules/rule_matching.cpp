/*
 * Compares rules with captured sessions. MatchText and UrlMatcher share MatchPlainText for every
 * mode but Regex, and differ only in when the regular expression is obtained: per call, or once at
 * construction. Both filter-rule paths run the same EvaluateFilterSteps and differ only in the URL
 * test they pass in, so their results agree. A regular-expression search for a filter rule that
 * gives up is reported through SearchForRule. The application-name helpers work on four-byte
 * architecture suffixes.
 */
#include "rules/rule_matching.h"

#include "rules/regex_limit_notice.h"
#include "rules/request_head.h"

namespace velmora::rules {
using namespace velmora::platform;

namespace {


// Every mode but Regex, which the callers answer with their compiled pattern.
bool MatchPlainText(MatchMode mode, std::string_view text, std::string_view pattern) {
    // A value outside the enum, read unchecked from a rule, matches no case and ends in false.
    switch (mode) {
        case MatchMode::Exact: return text == pattern;
        case MatchMode::Contains: return ContainsNoCase(text, pattern);
        case MatchMode::StartsWith: return StartsWithNoCase(text, pattern);
        case MatchMode::EndsWith: return EndsWithNoCase(text, pattern);
        case MatchMode::Regex: break;
    }
    return false;
}

// Each suffix, " x64", " x86", " *64" or " *32", is a space and three bytes.
constexpr size_t kArchSuffixLength = 4;
// A thread's URL buffer grown beyond this by a long URL is given back.
constexpr size_t kKeptUrlBuffer = 64 * 1024;
// The kind of rule named when a regular-expression search gives up.
constexpr std::string_view kFilterRuleKind = "filter rule";

// A regular-expression search for a filter rule: one that gives up counts as
// no match and names the rule.
bool SearchForRule(const CompiledRegex& regex, std::string_view text, const UrlRule& rule) {
    // A search that gives up is reported and then counts as no match, so the rule simply does not
    // apply to that session.
    const RegexSearchResult found = regex.Find(text);
    if (found == RegexSearchResult::LimitReached) ReportRegexLimit(kFilterRuleKind, rule.Name, rule.Url);
    return found == RegexSearchResult::Match;
}

// The tests in their order; `urlMatches` answers the URL test for rule.Url.
template <typename UrlTest>
FilterRuleResult EvaluateFilterSteps(const UrlRule& rule, std::string_view requestHead,
                                     std::string_view application, bool secure,
                                     std::string_view ipAddress, const UrlTest& urlMatches) {
    // A disabled rule is NotApplicable even when it sets conditions; this test must stay first.
    if (rule.Enabled == 0) return FilterRuleResult::NotApplicable;
    if (rule.App.empty() && rule.IpAddr.empty() && rule.Url.empty() && rule.Method.empty()) {
        return FilterRuleResult::NotApplicable;
    }
    // The session label is stripped of its suffixes first, so "app.exe x64" meets a rule App of
    // "APP.EXE".
    if (!rule.App.empty() && !AppNamesEqual(application, rule.App)) return FilterRuleResult::NoMatch;
    // A byte-exact comparison: an address written in another form, such as with other spacing,
    // does not match.
    if (!rule.IpAddr.empty() && rule.IpAddr != ipAddress) return FilterRuleResult::NoMatch;
    if (!rule.Url.empty()) {
        // One URL buffer a thread, reused: a saved rule is matched against
        // every captured session, on several threads at once.
        thread_local std::string url;
        // The URL is only built when the rule tests it; an unsplittable head leaves it empty,
        // which is still tested.
        BuildRequestUrlInto(requestHead, secure, url);
        const bool matches = urlMatches(std::string_view(url));
        // Checked only after the test, which reads `url` through a view; swapping with an empty
        // string gives the storage back, while buffers up to 64 KiB are kept for the next session.
        if (url.capacity() > kKeptUrlBuffer) std::string().swap(url);
        if (!matches) return FilterRuleResult::NoMatch;
    }
    if (!rule.Method.empty() && !RequestMethodIs(requestHead, rule.Method)) return FilterRuleResult::NoMatch;
    return FilterRuleResult::Match;
}

}  // namespace

bool MatchText(MatchMode mode, std::string_view text, std::string_view pattern) {
    // A search that gives up is not reported on this path.
    if (mode == MatchMode::Regex) return FindOrCompileRegex(pattern).Search(text);
    return MatchPlainText(mode, text, pattern);
}

UrlMatcher::UrlMatcher(MatchMode mode, std::string_view pattern)
    : mode_(mode), pattern_(pattern) {
    // regex_ is set exactly in Regex mode, which Matches and Regex() rely on.
    if (mode == MatchMode::Regex) regex_.emplace(pattern);
}

bool UrlMatcher::Matches(std::string_view text) const {
    if (regex_) return regex_->Search(text);
    return MatchPlainText(mode_, text, pattern_);
}

bool HasArchSuffix(std::string_view name) {
    // Shorter names are refused before substr, which would otherwise start before the beginning.
    if (name.size() < kArchSuffixLength) return false;
    const std::string_view suffix = name.substr(name.size() - kArchSuffixLength);
    return EqualsNoCase(suffix, " x64") || EqualsNoCase(suffix, " x86") || suffix == " *64" ||
           suffix == " *32";
}

std::string StripArchSuffix(std::string_view name) {
    while (HasArchSuffix(name)) name.remove_suffix(kArchSuffixLength);
    return std::string(name);
}

bool AppNamesEqual(std::string_view name, std::string_view ruleApp) {
    const std::string stripped = StripArchSuffix(name);
    // A name that is only a suffix, such as " x64", strips to empty and never matches.
    return !stripped.empty() && !ruleApp.empty() && EqualsNoCase(stripped, ruleApp);
}

std::string MakeAppLabel(std::string_view name, bool is64) {
    // Labels holding "pid:" are returned untouched, with no suffix added.
    if (name.find("pid:") != std::string_view::npos) return std::string(name);
    return StripArchSuffix(name) + (is64 ? " x64" : " x86");
}

FilterRuleResult EvaluateFilterRule(const UrlRule& rule, std::string_view requestHead,
                                    std::string_view application, bool secure,
                                    std::string_view ipAddress) {
    const auto mode = static_cast<MatchMode>(rule.UrlMatch);
    return EvaluateFilterSteps(rule, requestHead, application, secure, ipAddress, [&](std::string_view url) {
        // The regex is found by its pattern text on every evaluation.
        if (mode == MatchMode::Regex) return SearchForRule(FindOrCompileRegex(rule.Url), url, rule);
        return MatchText(mode, url, rule.Url);
    });
}

PreparedFilterRule::PreparedFilterRule(const UrlRule& rule)
    : rule_(rule), url_(static_cast<MatchMode>(rule.UrlMatch), rule.Url) {}

FilterRuleResult PreparedFilterRule::Evaluate(std::string_view requestHead,
                                              std::string_view application, bool secure,
                                              std::string_view ipAddress) const {
    return EvaluateFilterSteps(rule_, requestHead, application, secure, ipAddress,
                               [this](std::string_view url) {
                                   // Regex() is non-null only in Regex mode, so limit reports
                                   // match those of EvaluateFilterRule.
                                   if (const CompiledRegex* regex = url_.Regex()) return SearchForRule(*regex, url, rule_);
                                   return url_.Matches(url);
                               });
}

}  // namespace velmora::rules

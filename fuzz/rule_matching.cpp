// The comparisons rules and highlighting make over captured traffic: a URL
// against a rule's pattern in every mode, an HTTP filter rule against a
// session's head, application and address, application names and their
// architecture suffixes, and a highlighting rule's operator over a cell and
// its pattern over a head, through the grids' pattern cache.
//
// Beyond surviving: a prepared matcher or filter rule answers as the one-off
// comparison does; the text modes answer as a plain ASCII-folding comparison
// does; a name stripped of its suffixes has none left and a label made of it
// names it again; the number operators read a text as the C library does in
// the C locale; a cached pattern finds what the pattern compiled anew finds.
#include <locale.h>

#include <cmath>
#include <cstdlib>
#include <string>

#include "fuzz_input.h"
#include "grid/core/highlighting.h"
#include "rules/compiled_regex.h"
#include "rules/rule_matching.h"

using namespace velmora;
using namespace velmora::fuzz;
using namespace velmora::rules;

namespace {

std::string Folded(std::string_view text) {
    std::string folded(text);
    for (char& c : folded) c = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    return folded;
}

// The plain modes as their documentation states them.
bool PlainMatch(MatchMode mode, std::string_view text, std::string_view pattern) {
    const std::string t = Folded(text), p = Folded(pattern);
    switch (mode) {
        case MatchMode::Exact: return text == pattern;
        case MatchMode::Contains: return t.find(p) != std::string::npos;
        case MatchMode::StartsWith: return t.starts_with(p);
        case MatchMode::EndsWith: return t.ends_with(p);
        default: return false;
    }
}

void CheckUrlMatch(MatchMode mode, std::string_view text, std::string_view pattern) {
    const bool matched = MatchText(mode, text, pattern);
    FUZZ_CHECK(UrlMatcher(mode, pattern).Matches(text) == matched);
    if (mode != MatchMode::Regex) FUZZ_CHECK(matched == PlainMatch(mode, text, pattern));
}

void CheckFilterRule(const UrlRule& rule, std::string_view head, std::string_view application, bool secure,
                     std::string_view address) {
    const FilterRuleResult result = EvaluateFilterRule(rule, head, application, secure, address);
    FUZZ_CHECK(PreparedFilterRule(rule).Evaluate(head, application, secure, address) == result);
    if (rule.Enabled == 0) FUZZ_CHECK(result == FilterRuleResult::NotApplicable);
    if (result == FilterRuleResult::Match && !rule.IpAddr.empty()) FUZZ_CHECK(address == rule.IpAddr);
    if (result == FilterRuleResult::Match && !rule.App.empty()) FUZZ_CHECK(AppNamesEqual(application, rule.App));
}

void CheckAppNames(std::string_view name, bool is64) {
    const std::string stripped = StripArchSuffix(name);
    FUZZ_CHECK(!HasArchSuffix(stripped) && name.starts_with(stripped));
    const std::string label = MakeAppLabel(name, is64);
    if (name.find("pid:") == std::string_view::npos) {
        FUZZ_CHECK(HasArchSuffix(label));
        FUZZ_CHECK(AppNamesEqual(label, stripped) == !stripped.empty());
    } else {
        FUZZ_CHECK(label == name);
    }
}

// The number operators' reading of a text: the C library's strtod in the C
// locale (0 when it reads nothing), rounded to three decimals.
double LibraryNumber(std::string_view text) {
    static const locale_t cLocale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    const std::string copy(text);
    const double value = strtod_l(copy.c_str(), nullptr, cLocale);
    return std::floor(value * 1000.0 + 0.5) / 1000.0;
}

bool SameNumber(double a, double b) { return a == b || (std::isnan(a) && std::isnan(b)); }

void CheckHighlight(std::string_view cell, int32_t op, std::string_view val1, std::string_view val2,
                    std::string_view head, ui::HighlightPatternCache& cache) {
    const bool passed = ui::CompareByOperator(cell, op, val1, val2);
    if (op < 0 || op > 7) FUZZ_CHECK(!passed);
    for (std::string_view text : {cell, val1, val2}) {
        FUZZ_CHECK(SameNumber(ui::RoundedHighlightNumber(text), LibraryNumber(text)));
    }
    if (op >= 4 && op <= 7) {
        FUZZ_CHECK(passed == ui::CompareRoundedNumbers(ui::RoundedHighlightNumber(cell), op,
                                                      ui::RoundedHighlightNumber(val1),
                                                      op == 7 ? ui::RoundedHighlightNumber(val2) : 0.0));
    }
    const std::string status = ui::StatusNumberText(cell);
    FUZZ_CHECK(status.size() <= cell.size());

    // The pattern twice: compiled on the first use, then from the cache.
    for (int i = 0; i < 2; ++i) {
        const CompiledRegex* cached = ui::GetCachedRegex(cache, val1);
        const CompiledRegex fresh(val1);
        FUZZ_CHECK((cached != nullptr) == fresh.IsValid());
        if (cached == nullptr) continue;
        // The work a search may do is counted, not timed: both give the same answer.
        FUZZ_CHECK(cached->Find(head) == fresh.Find(head));
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzInput in(data, size);
    const uint8_t control = in.U8();
    // One mode past the last: any other value never matches.
    const auto mode = static_cast<MatchMode>(control % 6);
    const int32_t op = static_cast<int32_t>(in.U8() % 10) - 1;  // -1 and 8 lie outside the operators
    UrlRule rule;
    rule.Enabled = (control & 0x08) ? 0 : 1;
    rule.UrlMatch = static_cast<int32_t>(mode);
    rule.Url = in.PieceText(256);
    rule.App = in.PieceText(64);
    rule.Method = in.PieceText(32);
    rule.IpAddr = in.PieceText(64);
    const std::string_view application = in.PieceText(128);
    const std::string_view address = in.PieceText(64);
    const std::string_view val2 = in.PieceText(64);
    const std::string_view head = in.RestText();

    CheckUrlMatch(mode, head, rule.Url);
    CheckFilterRule(rule, head, application, (control & 0x10) != 0, address);
    CheckAppNames(application, (control & 0x20) != 0);
    CheckAppNames(rule.App, (control & 0x40) != 0);
    ui::HighlightPatternCache cache;
    const std::string_view cell = head.substr(0, 256);
    CheckHighlight(cell, op, rule.Url, val2, head, cache);
    CheckHighlight(application, op, rule.Url.substr(0, 32), rule.Method, head, cache);
    return 0;
}

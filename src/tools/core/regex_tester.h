#pragma once
// The regular-expression tester's logic: its five text sources, the search
// that says whether the pattern finds anything, and the text with every match
// replaced, both over the same wrapper the highlighting searches with
// (rules/compiled_regex.h), so the tester agrees with the rules it serves.
//
// Pattern, replacement and text are bytes, taken as typed: each goes through
// UnescapeControlChars first. An evaluation runs at every keystroke on the UI
// thread over texts that may be whole bodies, so all its searches together
// share one work budget; a pattern that does not compile and one that runs
// out of the budget (or any other limit) read alike, as an invalid pattern.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "rules/compiled_regex.h"
#include "widgets/core/color.h"

namespace velmora::session {
struct HttpTransaction;
}

namespace velmora::ui {

// The work of one evaluation, search and replacement together: half a second
// to a second (rules/compiled_regex.h).
inline constexpr uint64_t kRegexTesterWorkBudget = 5'000'000'000;
// The replaced text may grow to this many bytes; a longer one counts as a
// limit reached.
inline constexpr size_t kRegexTesterMaxReplacedBytes = size_t{64} << 20;

inline constexpr std::string_view kSearchFoundText = "Search Result: Found";
inline constexpr std::string_view kSearchNotFoundText = "Search Result: Not Found";
inline constexpr std::string_view kSearchInvalidText = "Invalid Regex";
inline constexpr std::string_view kReplaceInvalidText = "Invalid regex pattern";
// The result line's text colours while a match is found, and otherwise.
inline constexpr std::string_view kSearchFoundColor = "33aa33";
inline constexpr std::string_view kSearchOtherColor = "cc3300";

// Every backslash r, then every backslash n, then every backslash t becomes
// CR, LF and TAB; every other backslash sequence stays as it is.
std::string UnescapeControlChars(std::string_view text);

enum class RegexSearchLine {
    Empty,     // the pattern or the text is empty
    Found,
    NotFound,
    Invalid,   // the pattern does not compile, or the search reached a limit
};

// The result line's text and colour.
std::string_view SearchLineText(RegexSearchLine line);
COLORREF SearchLineColor(RegexSearchLine line);

// Whether `pattern` finds anything in `text` (both as typed).
RegexSearchLine EvaluateSearch(std::string_view pattern, std::string_view text, rules::RegexWorkBudget& budget);

// `text` with every match of `pattern` replaced by `replacement` (all three as
// typed) by ECMAScript's rules: $& the match, $1 to $99 its groups (a group
// that took no part gives nothing; a number above the groups is read as one
// digit followed by a literal digit, else kept as typed), $` the text before
// it, $' the text after it, $$ one dollar sign; any other $ is literal. After
// an empty match the next search starts one byte later. Empty when any of
// the three is empty; kReplaceInvalidText for a pattern that does not compile
// or a limit reached.
std::string EvaluateReplace(std::string_view pattern, std::string_view replacement, std::string_view text,
                            rules::RegexWorkBudget& budget);

// One evaluation: the search and the replacement under one budget of
// kRegexTesterWorkBudget.
struct RegexTesterResult {
    RegexSearchLine line = RegexSearchLine::Empty;
    std::string replaced;
};
RegexTesterResult EvaluateRegexTester(std::string_view pattern, std::string_view replacement, std::string_view text,
                                      uint64_t workBudget = kRegexTesterWorkBudget);
// The same into `result`, whose replaced text keeps its room for the next
// evaluation (a body of megabytes is then not laid out in new memory at
// every keystroke).
void EvaluateRegexTester(std::string_view pattern, std::string_view replacement, std::string_view text,
                         RegexTesterResult& result, uint64_t workBudget = kRegexTesterWorkBudget);

// The tester's text sources, in the order of its list.
enum class RegexTextSource : int {
    RequestHead = 0,
    RequestContent = 1,
    ResponseHead = 2,
    ResponseContent = 3,
    CustomText = 4,
};
inline constexpr int kRegexTextSourceCount = 5;

std::string_view RegexTextSourceCaption(RegexTextSource source);
// A list index as a source; CustomText for an index outside the list.
RegexTextSource RegexTextSourceAt(int index);
// Where the tester starts for a highlighting rule's header side (the index of
// its side list: 0 the request, anything else the response).
RegexTextSource RegexTextSourceOfSide(int sideIndex);

// The text `source` shows of `transaction`: a raw head, or a body as text
// (empty when the body is not text). Nullopt for the custom text and when
// there is no transaction: the text view then keeps its own text.
std::optional<std::string> RegexSourceText(RegexTextSource source, const session::HttpTransaction* transaction);

// Only the custom text can be edited; the session sources are read-only.
constexpr bool IsRegexSourceEditable(RegexTextSource source) { return source == RegexTextSource::CustomText; }

}  // namespace velmora::ui

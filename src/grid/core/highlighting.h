#pragma once
// Highlighting of the sessions grids' rows by the user's highlighting rules:
// the comparison of a cell text under a rule's operator and the per-grid cache
// of compiled patterns. The pass over one row is SessionsGridHost's
// ApplyHighlighting (defined in highlighting.cpp).
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>

namespace velmora::rules {
class CompiledRegex;
}

namespace velmora::ui {

// The text colour and weight every error transaction's status cell gets,
// over whatever the rules painted (red 0xC6, green 0x20, blue 0x20).
inline constexpr uint32_t kErrorStatusColor = 0x2020C6;

// Whether `cellText` passes a rule's operator (a rules::HighlightOperator
// value): the text operators fold ASCII letters only; the number operators
// read each text as the C library's strtod does in the C locale (0 when it
// reads nothing), round it to three decimals and compare, inclusive at the
// ends. A NaN passes no comparison; an operator outside 0..7 passes nothing.
bool CompareByOperator(std::string_view cellText, int32_t op, std::string_view val1, std::string_view val2);
// A text as the number operators read it (strtod in the C locale, 0 when it
// reads nothing), rounded to three decimals.
double RoundedHighlightNumber(std::string_view text);
// A number operator over a cell and bounds already read by
// RoundedHighlightNumber; false for any other operator.
bool CompareRoundedNumbers(double cell, int32_t op, double first, double second);

// What the number operators read from a Status cell: the status code when the
// text begins with a protocol word holding '/' ("HTTP/1.1 404 Not Found"
// gives "404"), else the text itself.
std::string StatusNumberText(std::string_view statusText);

// A compiled highlighting pattern, cached by its text; an invalid one is kept
// too, so it is compiled only once.
struct CachedPattern {
    bool valid = false;
    std::shared_ptr<const rules::CompiledRegex> regex;
};
using HighlightPatternCache = std::map<std::string, CachedPattern, std::less<>>;

// The cached pattern of `pattern`, compiled and entered on its first use;
// null when its entry is invalid (it did not compile).
const rules::CompiledRegex* GetCachedRegex(HighlightPatternCache& cache, std::string_view pattern);

}  // namespace velmora::ui

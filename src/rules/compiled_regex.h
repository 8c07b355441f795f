#pragma once
// The program's regular expressions: the patterns users type for rules,
// highlighting, the auto-responder and the tester. They follow the ECMAScript
// grammar as far as PCRE2 takes it (classes, quantifiers, lazy quantifiers,
// groups, alternation, anchors, \d \w \s \b, back-references, look-ahead,
// \uHHHH and \xHH), always ignore case (ASCII letters only; the subject is
// bytes, not UTF-8), '.' stops at CR and LF, '$' matches only at the very end.
//
// No pattern and no subject can crash or hang a search: the work of one search
// is bounded as a whole (not per start position) to about a millisecond over
// a request head, the interpreter's heap and the JIT stack are capped, and
// reaching any limit counts as no match.
#include <memory>
#include <string>
#include <string_view>

namespace velmora::rules {

enum class RegexSearchResult {
    NoMatch,
    Match,
    LimitReached,  // the search gave up at one of its limits; counts as no match
};

class CompiledRegex {
public:
    // Compiles `pattern`; one that does not compile gives an invalid object,
    // which matches nothing.
    explicit CompiledRegex(std::string_view pattern);

    bool IsValid() const { return impl_ != nullptr; }

    // Whether the pattern matches anywhere in `text`. False for an invalid
    // pattern and when a limit was reached.
    bool Search(std::string_view text) const;
    // The same search, telling a search that gave up from one that found
    // nothing. NoMatch for an invalid pattern.
    RegexSearchResult Find(std::string_view text) const;

private:
    // Copies share the compiled code, which any number of threads may search
    // with at once.
    struct Impl;
    std::shared_ptr<const Impl> impl_;
};

// The compiled form of `pattern`, taken from a small process-wide cache of the
// most recently used patterns (compiled on a miss). Thread-safe.
CompiledRegex FindOrCompileRegex(std::string_view pattern);

}  // namespace velmora::rules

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
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace velmora::rules {

enum class RegexSearchResult {
    NoMatch,
    Match,
    LimitReached,  // the search gave up at one of its limits; counts as no match
};

// The work searches may do, in the units the searches count: each byte of the
// subject scanned (or stepped back over) costs one, each pattern item tried
// kRegexItemWork, each search started kRegexSearchWork. A current machine
// searches 5 to 11 million units a millisecond with patterns that backtrack,
// and more with those that mostly scan. One budget may span several searches
// (FindAt), so that a run of searches over one text is bounded as a whole.
inline constexpr uint64_t kRegexItemWork = 64;
inline constexpr uint64_t kRegexSearchWork = 4 * kRegexItemWork;

class RegexWorkBudget {
public:
    explicit RegexWorkBudget(uint64_t units) : remaining_(units) {}
    uint64_t Remaining() const { return remaining_; }
    // Takes `units` off; false (and nothing left) when there were not as many.
    bool Charge(uint64_t units) {
        if (units > remaining_) {
            remaining_ = 0;
            return false;
        }
        remaining_ -= units;
        return true;
    }
    void Exhaust() { remaining_ = 0; }

private:
    uint64_t remaining_;
};

// Where a match lies: group 0 the whole match, then one entry per capturing
// group of the pattern, each a [begin, end) byte range of the subject; a
// group that took no part in the match is {kUnset, kUnset}.
struct RegexMatch {
    static constexpr size_t kUnset = static_cast<size_t>(-1);
    std::vector<std::pair<size_t, size_t>> groups;

    size_t Begin() const { return groups.empty() ? kUnset : groups.front().first; }
    size_t End() const { return groups.empty() ? kUnset : groups.front().second; }
    bool Took(size_t group) const { return group < groups.size() && groups[group].first != kUnset; }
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
    // The first match that starts at `offset` or later, the whole of `text`
    // still seen by anchors, look-behind and \b. Its work is charged to
    // `budget`, shared by the caller's searches; a budget that runs out gives
    // LimitReached and leaves nothing in it. `match` receives the positions on
    // Match and is emptied otherwise. NoMatch for an invalid pattern and an
    // offset past the end.
    RegexSearchResult FindAt(std::string_view text, size_t offset, RegexWorkBudget& budget,
                             RegexMatch& match) const;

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

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "rules/compiled_regex.h"

using namespace velmora::rules;

namespace {

using Groups = std::vector<std::pair<size_t, size_t>>;
constexpr size_t U = RegexMatch::kUnset;

TEST(RegexPositions, MatchAndGroupsFromAnOffset) {
    struct Case {
        const char* pattern;
        std::string text;
        size_t offset;
        RegexSearchResult result;
        Groups groups;
    };
    const std::vector<Case> cases = {
        {"b+", "abbcbb", 0, RegexSearchResult::Match, {{1, 3}}},
        {"b+", "abbcbb", 2, RegexSearchResult::Match, {{2, 3}}},
        {"b+", "abbcbb", 3, RegexSearchResult::Match, {{4, 6}}},
        {"b+", "abbcbb", 6, RegexSearchResult::NoMatch, {}},
        {"b+", "abbcbb", 7, RegexSearchResult::NoMatch, {}},  // past the end
        {"x*", "ab", 2, RegexSearchResult::Match, {{2, 2}}},   // empty match at the very end
        // Case folded; a group that took no part is unset, one after it set.
        {"(A)|(b)(c)", "xBC", 0, RegexSearchResult::Match, {{1, 3}, {U, U}, {1, 2}, {2, 3}}},
        // The text before the offset still counts for anchors and \b.
        {"^a", "aa", 1, RegexSearchResult::NoMatch, {}},
        {"\\bb", "ab b", 1, RegexSearchResult::Match, {{3, 4}}},
        {"(?<=a)b", "abab", 2, RegexSearchResult::Match, {{3, 4}}},
        // Bytes, not UTF-8: an invalid sequence is searched like any byte.
        {"\\xff(.)", std::string("a\xff\x80z", 4), 0, RegexSearchResult::Match, {{1, 3}, {2, 3}}},
        {"(unclosed", "unclosed", 0, RegexSearchResult::NoMatch, {}},
    };
    for (const Case& c : cases) {
        RegexWorkBudget budget(1'000'000);
        RegexMatch match;
        match.groups = {{9, 9}};  // stale positions go
        EXPECT_EQ(CompiledRegex(c.pattern).FindAt(c.text, c.offset, budget, match), c.result)
            << c.pattern << " @" << c.offset;
        EXPECT_EQ(match.groups, c.groups) << c.pattern << " @" << c.offset;
    }
}

TEST(RegexPositions, OneBudgetSpansSearchesAndTellsALimitFromNoMatch) {
    // Matches at the end of any text; over a long one the backtracking runs
    // out of any budget.
    const CompiledRegex hostile("(\\w+\\s?)*$");
    std::string text;
    while (text.size() < 200000) text += "Header-Name: some value with words " + std::to_string(text.size()) + "\r\n";
    text += "!";

    RegexWorkBudget budget(50'000'000);
    RegexMatch match;
    EXPECT_EQ(hostile.FindAt(text, 0, budget, match), RegexSearchResult::LimitReached);
    EXPECT_TRUE(match.groups.empty());
    EXPECT_EQ(budget.Remaining(), 0u);
    // A spent budget stops the next search of the run, even a cheap one.
    EXPECT_EQ(CompiledRegex("Header").FindAt(text, 0, budget, match), RegexSearchResult::LimitReached);

    // Searches charge what they did: the budget shrinks and a run of them ends.
    RegexWorkBudget shared(1'000'000);
    const CompiledRegex literal("value");
    size_t found = 0;
    size_t from = 0;
    uint64_t before = shared.Remaining();
    RegexSearchResult result;
    while ((result = literal.FindAt(text, from, shared, match)) == RegexSearchResult::Match) {
        EXPECT_LT(shared.Remaining(), before);
        before = shared.Remaining();
        from = match.End();
        ++found;
    }
    EXPECT_EQ(result, RegexSearchResult::LimitReached);
    EXPECT_GT(found, 0u);
}

}  // namespace

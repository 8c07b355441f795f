#include <gtest/gtest.h>

#include <climits>
#include <vector>

#include "rules/rule_records.h"
#include "tools/core/rule_edit_index.h"

using namespace velmora::ui;
using velmora::rules::UrlRule;

namespace {

UrlRule Rule(const char* name, const char* match) {
    UrlRule rule;
    rule.Name = name;
    rule.Url = match;
    return rule;
}

TEST(RuleEditIndex, WritesBackOnlyToTheRuleItLoaded) {
    const std::vector<UrlRule> list = {Rule("a", "x"), Rule("b", "y"), Rule("c", "z")};
    RuleEditIndex<UrlRule> index;
    EXPECT_EQ(index.TargetIn(list), -1);  // nothing loaded: a new rule

    index.Track(1, list[1]);
    EXPECT_EQ(index.TargetIn(list), 1);

    std::vector<UrlRule> toggled = list;
    toggled[1].Enabled = 0;  // the list's check box does not make it another rule
    EXPECT_EQ(index.TargetIn(toggled), 1);

    std::vector<UrlRule> deleted = list;
    deleted.erase(deleted.begin());  // "c" now sits at index 1
    EXPECT_EQ(index.TargetIn(deleted), -1);

    const std::vector<UrlRule> replaced = {Rule("q", "1"), Rule("r", "2")};
    EXPECT_EQ(index.TargetIn(replaced), -1);

    const std::vector<UrlRule> shorter = {list[0]};
    EXPECT_EQ(index.TargetIn(shorter), -1);

    std::vector<UrlRule> edited = list;
    edited[1].Url = "changed elsewhere";
    EXPECT_EQ(index.TargetIn(edited), -1);

    index.Track(1, edited[1]);  // saved again: the copy follows
    EXPECT_EQ(index.TargetIn(edited), 1);
    index.Forget();
    EXPECT_EQ(index.TargetIn(edited), -1);
}

TEST(RuleEditIndex, TrackRuleAtShowsAndTracksOnlyARuleOfTheList) {
    const std::vector<UrlRule> list = {Rule("a", "x"), Rule("b", "y"), Rule("c", "z")};
    struct Case {
        int index;
        bool inList;
    };
    const Case cases[] = {{0, true}, {2, true}, {-1, false}, {3, false}, {INT_MIN, false}, {INT_MAX, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        RuleEditIndex<UrlRule> index;
        index.Track(1, list[1]);  // what the editor showed before
        std::vector<UrlRule> shown;
        const bool tracked = index.TrackRuleAt(list, c.index, [&](const UrlRule& rule) { shown.push_back(rule); });
        EXPECT_EQ(tracked, c.inList);
        if (c.inList) {
            ASSERT_EQ(shown.size(), 1u);
            EXPECT_EQ(shown[0], list[static_cast<size_t>(c.index)]);
            EXPECT_EQ(index.TargetIn(list), c.index);
        } else {
            EXPECT_TRUE(shown.empty());
            EXPECT_EQ(index.TargetIn(list), 1) << "the rule shown before stays the one OK writes to";
        }
    }

    // The rule handed over is a copy: a show that changes the list still saw the rule.
    std::vector<UrlRule> changing = list;
    RuleEditIndex<UrlRule> index;
    UrlRule seen;
    ASSERT_TRUE(index.TrackRuleAt(changing, 2, [&](const UrlRule& rule) {
        changing.clear();
        seen = rule;
    }));
    EXPECT_EQ(seen, list[2]);

    // A rule shown untracked is a new one, whatever was tracked before.
    index.Track(0, list[0]);
    std::vector<UrlRule> untracked;
    index.ShowUntracked(list[0], [&](const UrlRule& rule) { untracked.push_back(rule); });
    ASSERT_EQ(untracked.size(), 1u);
    EXPECT_EQ(untracked[0], list[0]);
    EXPECT_EQ(index.TargetIn(list), -1);
}

}  // namespace

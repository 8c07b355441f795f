#include <gtest/gtest.h>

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

}  // namespace

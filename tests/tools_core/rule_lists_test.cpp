/*
 * Checks the fixed traits each rule-list kind gets from TraitsOf, and the two helpers that read
 * them: whether ticking a rule sends the user name, and which rule Id keys the hit counts. Each
 * table row lists the expected value of every trait for one kind, compared exactly as given.
 */
#include <gtest/gtest.h>

#include <vector>

#include "rules/rule_records.h"
#include "tools/core/rule_lists.h"

using namespace velmora::ui;

namespace {

TEST(RuleLists, TheFiveListsAnswers) {
    struct Row {
        RuleListKind kind;
        PaneId pane;
        const char* title;
        bool baseHits, ownHits, reset, idKeys;
        uint32_t resetMessage;
        int newRule;
        RuleToolId editor;
        uintptr_t deleteNotify;
        bool deleteUserName;
        ToggleUserName toggle;
        uintptr_t toggleNotify;
        const char* section;
    };
    const Row rows[] = {
        {RuleListKind::HttpFilter, PaneId::Filter, "Filter rules", false, true, true, false, 0x85B, 33465,
         RuleToolId::HttpFilter, 1, true, ToggleUserName::Always, 1, "Settings\\Filters"},
        {RuleListKind::AutoResponder, PaneId::AutoResponder, "Auto-Reply rules", true, false, true, true, 0x85C, 33557,
         RuleToolId::AutoResponder, 0, true, ToggleUserName::WhenEnabled, 0, "Settings\\AutoResponder"},
        {RuleListKind::Modifier, PaneId::Modifier, "Modifier rules", true, false, true, true, 0x85D, 33451,
         RuleToolId::HttpModifier, 0, true, ToggleUserName::WhenEnabled, 0, "Settings\\HttpModifier"},
        {RuleListKind::TcpRedirector, PaneId::TcpRedirector, "Redirect rules", false, false, false, false, 0, 33432,
         RuleToolId::TcpRedirector, 0, true, ToggleUserName::Always, 0, "Settings\\TcpRedirector"},
        {RuleListKind::Highlighting, PaneId::Highlighting, "Highlighting rules", false, false, false, false, 0, 33401,
         RuleToolId::Highlighting, 2, false, ToggleUserName::Never, 2, "Settings\\Highlighting"},
    };
    // TraitsOf hands back a reference into its table, and its kind field must echo the kind asked
    // for.
    for (const Row& row : rows) {
        const RuleListTraits& t = TraitsOf(row.kind);
        SCOPED_TRACE(row.title);
        EXPECT_EQ(t.kind, row.kind);
        EXPECT_EQ(t.pane, row.pane);
        EXPECT_STREQ(t.title, row.title);
        EXPECT_EQ(t.baseHitColumn, row.baseHits);
        EXPECT_EQ(t.ownHitColumn, row.ownHits);
        EXPECT_EQ(t.resetButton, row.reset);
        EXPECT_EQ(t.ruleIdKeysHits, row.idKeys);
        EXPECT_EQ(t.resetMessage, row.resetMessage);
        EXPECT_EQ(t.newRuleCommand, row.newRule);
        EXPECT_EQ(t.editor, row.editor);
        EXPECT_EQ(t.deleteNotify, row.deleteNotify);
        EXPECT_EQ(t.deleteSendsUserName, row.deleteUserName);
        EXPECT_EQ(t.toggleUserName, row.toggle);
        EXPECT_EQ(t.toggleNotify, row.toggleNotify);
        EXPECT_STREQ(t.settingsSection, row.section);
    }
}

TEST(RuleLists, UserNameOnATickAndTheHitKeys) {
    const RuleListTraits& filter = TraitsOf(RuleListKind::HttpFilter);
    const RuleListTraits& reply = TraitsOf(RuleListKind::AutoResponder);
    const RuleListTraits& highlight = TraitsOf(RuleListKind::Highlighting);
    // Always sends the user name on both ticks. WhenEnabled sends it only when the rule is being
    // enabled. Never sends it on neither.
    for (bool enabled : {false, true}) {
        EXPECT_TRUE(SendsUserNameOnToggle(filter, enabled));
        EXPECT_EQ(SendsUserNameOnToggle(reply, enabled), enabled);
        EXPECT_FALSE(SendsUserNameOnToggle(highlight, enabled));
    }

    std::vector<velmora::rules::UrlRule> rules(2);
    rules[0].Id = 7;
    rules[1].Id = 9;
    // AutoResponder keys hits by rule Id, so index 1 gives rules[1].Id, which is 9. Any index
    // outside 0..1 gives 0.
    EXPECT_EQ(ListRuleId(reply, rules, 1), 9);
    for (int outside : {-1, 2, 100}) EXPECT_EQ(ListRuleId(reply, rules, outside), 0);
    // The filter list keys its own map; the base's key stays 0.
    EXPECT_EQ(ListRuleId(filter, rules, 0), 0);
    // TcpRedirector does not key hits by Id, so even an in-range index gives 0.
    const std::vector<velmora::rules::TcpRedirectRule> redirects(1);
    EXPECT_EQ(ListRuleId(TraitsOf(RuleListKind::TcpRedirector), redirects, 0), 0);
}

}  // namespace

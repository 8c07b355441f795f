/*
 * Fixes the default field values of new rule records and of a RulesStore. It checks that copying
 * records and whole stores also copies their header-change lists rather than sharing them. It also
 * checks that RulesStore::Instance returns the same object each time.
 */
#include <gtest/gtest.h>

#include "rules/rules_store.h"

using namespace velmora::rules;

TEST(RuleRecords, DefaultsOfNewRecordsAndStore) {
    const HighlightRule highlight;
    EXPECT_EQ(highlight.Enabled, 1);
    EXPECT_EQ(highlight.Column, 13);
    EXPECT_EQ(highlight.DarkThemeColor, 0xD0A969u);
    EXPECT_EQ(highlight.WhiteThemeColor, 0x915F23u);
    EXPECT_EQ(highlight.Bold, 0);
    // A new highlight starts with Column 13 and Expression StartsWith. A highlight read from XML
    // without a Column attribute gets 0 instead, as the reading table in the XML tests checks.
    EXPECT_EQ(highlight.Expression, static_cast<int32_t>(HighlightOperator::StartsWith));

    const UrlRule rule;
    EXPECT_EQ(rule.Enabled, 1);
    EXPECT_EQ(rule.Id, 0);
    EXPECT_EQ(rule.UrlMatch, static_cast<int32_t>(MatchMode::Exact));

    const RulesStore store;
    // All three Id counters start at 1, so the first rule given a number gets 1, while a new
    // UrlRule itself holds Id 0.
    EXPECT_EQ(store.NextHttpFilterId, 1);
    EXPECT_EQ(store.NextAutoResponderId, 1);
    EXPECT_EQ(store.NextHttpModifierId, 1);
    EXPECT_EQ(store.CurrentRequest.Method, "GET");
    EXPECT_EQ(store.CurrentRequest.Url, "http://");
    EXPECT_EQ(store.CurrentRequest.Enabled, 1);
    EXPECT_EQ(store.IsAskedForChat, 0);
    EXPECT_EQ(store.EnableAnalytics, 1);
    EXPECT_TRUE(store.HttpFilterRules.empty());
    EXPECT_TRUE(store.SavedRequests.empty());
}

TEST(RuleRecords, CopiesOfHeaderChangeListsAreDeep) {
    ModifierRule modifier;
    modifier.RequestHeaders.push_back({"^X-Old$", "1", "REPLACE"});
    modifier.ResponseHeaders.push_back({"Server", "", "REMOVE"});
    ModifierRule modifierCopy = modifier;
    // Changing the copy's first entry and clearing its response list must leave the original's
    // Value "1" and its single response entry. That holds only if the vectors were copied element
    // by element.
    modifierCopy.RequestHeaders[0].Value = "changed";
    modifierCopy.ResponseHeaders.clear();
    EXPECT_EQ(modifier.RequestHeaders[0].Value, "1");
    ASSERT_EQ(modifier.ResponseHeaders.size(), 1u);

    HostRedirectRule redirect;
    redirect.MatchRequest.push_back({"Host", "a.example", ""});
    redirect.ModifyHeaders.push_back({"X-Via", "proxy", "APPEND"});
    HostRedirectRule redirectCopy;
    // Copy assignment is used here instead of copy construction, so both ways of copying are
    // covered.
    redirectCopy = redirect;
    redirectCopy.MatchRequest[0].Regex = "changed";
    redirectCopy.ModifyHeaders[0].Action = "REMOVE";
    EXPECT_EQ(redirect.MatchRequest[0].Regex, "Host");
    EXPECT_EQ(redirect.ModifyHeaders[0].Action, "APPEND");

    // A whole store copied as the import does it shares nothing either.
    RulesStore source;
    source.HttpModifierRules.push_back(modifier);
    RulesStore target;
    target = source;
    target.HttpModifierRules[0].RequestHeaders[0].Regex = "changed";
    // The whole-store assignment must also copy nested vectors two levels deep, from the modifier
    // list into its header entries.
    EXPECT_EQ(source.HttpModifierRules[0].RequestHeaders[0].Regex, "^X-Old$");
}

TEST(RuleRecords, ProcessWideStoreIsOneObject) {
    // Comparing the addresses of two calls shows that Instance hands back one object, which the
    // default-store export test relies on.
    EXPECT_EQ(&RulesStore::Instance(), &RulesStore::Instance());
}

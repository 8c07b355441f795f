// The rule tools' pane table with the index check of the editor notices, and
// the record the composer's request-sent notice selects.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "rules/rules_store.h"
#include "session/http_transaction.h"
#include "shell/core/window_notices.h"

namespace {

using namespace velmora::ui;
using velmora::session::HttpTransaction;

// Checks two lookups and one search from window_notices. RuleToolPanesOf maps each of five tool
// ids to its list and editor panes and gives no value for other ids. IsRuleIndexInList accepts an
// index only while it lies within the named tool's list. FindComposerRecord gets records built
// with ascending ids and chosen app names, and must return the newest own record among the last
// ten, or null.
TEST(RuleToolPanes, EachToolHasItsListAndEditorAndOtherIdsNone) {
    struct Case {
        uintptr_t id;
        PaneId list;
        PaneId editor;
    };
    const Case cases[] = {
        {167, PaneId::AutoResponder, PaneId::AutoResponderRule}, {169, PaneId::TcpRedirector, PaneId::TcpRedirectorRule},
        {171, PaneId::Modifier, PaneId::ModifierRule},           {175, PaneId::Filter, PaneId::FilterRule},
        {178, PaneId::Highlighting, PaneId::HighlightingRule},
    };
    for (const Case& c : cases) {
        const std::optional<RuleToolPanes> panes = RuleToolPanesOf(c.id);
        ASSERT_TRUE(panes) << c.id;
        EXPECT_EQ(panes->list, c.list);
        EXPECT_EQ(panes->editor, c.editor);
    }
    // Ids right beside the valid ones, zero and a large id all give no panes.
    for (uintptr_t other : {0u, 168u, 174u, 1025u}) EXPECT_FALSE(RuleToolPanesOf(other)) << other;
}

TEST(RuleToolPanes, AnIndexCountsOnlyWhileItNamesARuleOfItsList) {
    velmora::rules::RulesStore store;
    store.HttpFilterRules.resize(3);
    store.HighlightRules.resize(1);
    EXPECT_TRUE(IsRuleIndexInList(store, RuleToolId::HttpFilter, 0));
    EXPECT_TRUE(IsRuleIndexInList(store, RuleToolId::HttpFilter, 2));
    EXPECT_FALSE(IsRuleIndexInList(store, RuleToolId::HttpFilter, 3));
    // -1 is refused just as an index equal to the size (3) is.
    EXPECT_FALSE(IsRuleIndexInList(store, RuleToolId::HttpFilter, -1));
    EXPECT_TRUE(IsRuleIndexInList(store, RuleToolId::Highlighting, 0));
    // Empty lists refuse even index 0.
    EXPECT_FALSE(IsRuleIndexInList(store, RuleToolId::AutoResponder, 0));
    EXPECT_FALSE(IsRuleIndexInList(store, RuleToolId::TcpRedirector, 0));
    EXPECT_FALSE(IsRuleIndexInList(store, RuleToolId::HttpModifier, 0));
}

// Ids start at 1 and rise with position, so an expected id is the position plus one and the last
// entry is the newest.
std::vector<std::unique_ptr<HttpTransaction>> Records(const std::vector<std::string>& apps) {
    std::vector<std::unique_ptr<HttpTransaction>> records;
    uint32_t id = 1;
    for (const std::string& app : apps) {
        auto record = std::make_unique<HttpTransaction>();
        record->Id = id++;
        record->App = app;
        records.push_back(std::move(record));
    }
    return records;
}

TEST(ComposerRecord, TheNewestOwnRecordAmongTheLastTen) {
    struct Case {
        const char* name;
        std::vector<std::string> apps;
        uint32_t expected;  // 0: none
    };
    // Eleven records with no own one. Changing index 0 makes the own record eleventh from the end,
    // and changing index 1 makes it tenth from the end, with id 2.
    std::vector<std::string> eleven(11, "curl x64");
    std::vector<std::string> ownEleventhFromEnd = eleven;
    ownEleventhFromEnd[0] = "velmora x64";
    std::vector<std::string> ownTenthFromEnd = eleven;
    ownTenthFromEnd[1] = "velmora x64";
    // Expected values are record ids, 0 for none; the newest-of-two case expects 3, the later of
    // the own records at ids 1 and 3.
    const Case cases[] = {
        {"none stored", {}, 0},
        {"no own record", {"curl x64", "firefox x64"}, 0},
        {"own, any case and suffix", {"curl x64", "VELMORA x64", "curl x64"}, 2},
        {"the newest of two", {"velmora x64", "curl x64", "velmoraui.exe *32", "curl x64"}, 3},
        {"eleventh from the end", ownEleventhFromEnd, 0},
        {"tenth from the end", ownTenthFromEnd, 2},
        {"a longer name", {"velmora-engine x64"}, 0},
    };
    for (const Case& c : cases) {
        const auto records = Records(c.apps);
        const HttpTransaction* found = FindComposerRecord(records);
        EXPECT_EQ(found != nullptr ? found->Id : 0u, c.expected) << c.name;
    }
}

}  // namespace

/*
 * Maps rule tool ids to their list and editor panes through a fixed table, and checks a notice's
 * rule index against the live list of a RulesStore. It also picks the record the composer sent
 * from among the newest captured records. Each function reads only its arguments and the constant
 * tables.
 */
#include "shell/core/window_notices.h"

#include "rules/rule_matching.h"
#include "rules/rules_store.h"
#include "session/http_transaction.h"

namespace velmora::ui {

namespace {

constexpr RuleToolPanes kRuleTools[] = {
    {RuleToolId::AutoResponder, PaneId::AutoResponder, PaneId::AutoResponderRule},
    {RuleToolId::TcpRedirector, PaneId::TcpRedirector, PaneId::TcpRedirectorRule},
    {RuleToolId::HttpModifier, PaneId::Modifier, PaneId::ModifierRule},
    {RuleToolId::HttpFilter, PaneId::Filter, PaneId::FilterRule},
    {RuleToolId::Highlighting, PaneId::Highlighting, PaneId::HighlightingRule},
};

}  // namespace

std::span<const RuleToolPanes> RuleToolPaneTable() { return kRuleTools; }

std::optional<RuleToolPanes> RuleToolPanesOf(uintptr_t toolId) {
    for (const RuleToolPanes& entry : kRuleTools)
        if (static_cast<uintptr_t>(entry.tool) == toolId) return entry;
    return std::nullopt;
}

size_t RuleListSize(const rules::RulesStore& store, RuleToolId tool) {
    switch (tool) {
        case RuleToolId::AutoResponder: return store.AutoResponderRules.size();
        case RuleToolId::TcpRedirector: return store.TcpRedirectRules.size();
        case RuleToolId::HttpModifier: return store.HttpModifierRules.size();
        case RuleToolId::HttpFilter: return store.HttpFilterRules.size();
        case RuleToolId::Highlighting: return store.HighlightRules.size();
    }
    return 0;
}

bool IsRuleIndexInList(const rules::RulesStore& store, RuleToolId tool, intptr_t index) {
    // Negative indexes are rejected before the cast to size_t, which would otherwise turn them
    // into huge positions.
    return index >= 0 && static_cast<size_t>(index) < RuleListSize(store, tool);
}

session::HttpTransaction* FindComposerRecord(const std::vector<std::unique_ptr<session::HttpTransaction>>& records) {
    // Example: with 25 records, first is 15 and the loop checks indexes 24 down to 15; with 4
    // records it checks all of them.
    const size_t first = records.size() > kComposerRecordWindow ? records.size() - kComposerRecordWindow : 0;
    for (size_t i = records.size(); i > first; --i) {
        session::HttpTransaction* record = records[i - 1].get();
        // A null entry is passed over rather than ending the search.
        if (record == nullptr) continue;
        for (std::string_view name : kComposerProcessNames)
            if (rules::AppNamesEqual(record->App, name)) return record;
    }
    return nullptr;
}

}  // namespace velmora::ui

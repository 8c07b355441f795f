#pragma once
// What each of the five rule lists answers to the pane base: its title, its
// hit-count column and reset button, how a rule's id keys the hit counts, the
// message its reset button sends, its new-rule command, its editor, what a
// delete and a tick tell the main window and whether the engine learns the
// user name again, and its profile section. One table, so the five list
// windows stay thin.
#include <cstdint>
#include <vector>

#include "panes/core/main_ids.h"
#include "panes/core/pane_ids.h"

namespace velmora::ui {

enum class RuleListKind { HttpFilter, AutoResponder, Modifier, TcpRedirector, Highlighting };

// When a tick of a rule's check box sends the user name to the engine.
enum class ToggleUserName { Always, WhenEnabled, Never };

struct RuleListTraits {
    RuleListKind kind;
    PaneId pane;
    const char* title;            // in the export button's tooltip
    bool baseHitColumn;           // the pane base's hit-count column and map
    bool ownHitColumn;            // a hit-count column of the list's own (the filter list)
    bool resetButton;             // the reset-hit-counts button
    bool ruleIdKeysHits;          // GetRuleId answers the rule's Id, else 0
    uint32_t resetMessage;        // sent by the reset button; 0: none
    int newRuleCommand;           // the main window's command that starts a new rule
    RuleToolId editor;            // WM_OPEN_RULE_EDITOR's wParam
    uintptr_t deleteNotify;       // WM_RULES_CHANGED's wParam after a delete; 0: none
    bool deleteSendsUserName;
    ToggleUserName toggleUserName;
    uintptr_t toggleNotify;       // WM_RULES_CHANGED's wParam (with the rule) after a tick; 0: none
    const char* settingsSection;
};

const RuleListTraits& TraitsOf(RuleListKind kind);

// Whether a tick to `enabled` sends the user name.
bool SendsUserNameOnToggle(const RuleListTraits& traits, bool enabled);

// The key of rule `index` in the hit counts: its Id for the lists keyed so and
// inside the list, else 0.
template <class Rule>
int32_t ListRuleId(const RuleListTraits& traits, const std::vector<Rule>& rules, int index) {
    if (!traits.ruleIdKeysHits || index < 0 || index >= static_cast<int>(rules.size())) return 0;
    if constexpr (requires { rules[0].Id; }) {
        return rules[index].Id;
    } else {
        return 0;
    }
}

}  // namespace velmora::ui

/*
 * Keeps one traits row for each rule list, in RuleListKind's order, and answers a list's row by
 * its kind and whether ticking one of its rules sends the user name to the engine.
 */
#include "tools/core/rule_lists.h"

namespace velmora::ui {

namespace {

// The new-rule commands the main window answers (the quick-rule families' first ids).
constexpr int kFilterNewRule = 33465;
constexpr int kReplyNewRule = 33557;
constexpr int kModifierNewRule = 33451;
constexpr int kRedirectNewRule = 33432;
constexpr int kHighlightNewRule = 33401;

// The rows must stay in RuleListKind's order, because TraitsOf uses the enumerator's value as the
// row index: Modifier, value 2, reads the third row. A new kind needs its row at the same
// position.
constexpr RuleListTraits kTraits[] = {
    {RuleListKind::HttpFilter, PaneId::Filter, "Filter rules", false, true, true, false, WM_FILTER_RULES_CHANGED,
     kFilterNewRule, RuleToolId::HttpFilter, kRulesChangedFilterRule, true, ToggleUserName::Always,
     kRulesChangedFilterRule, "Settings\\Filters"},
    {RuleListKind::AutoResponder, PaneId::AutoResponder, "Auto-Reply rules", true, false, true, true,
     WM_AUTORESPONDER_RULES_CHANGED, kReplyNewRule, RuleToolId::AutoResponder, 0, true, ToggleUserName::WhenEnabled,
     0, "Settings\\AutoResponder"},
    {RuleListKind::Modifier, PaneId::Modifier, "Modifier rules", true, false, true, true, WM_MODIFIER_RULES_CHANGED,
     kModifierNewRule, RuleToolId::HttpModifier, 0, true, ToggleUserName::WhenEnabled, 0, "Settings\\HttpModifier"},
    {RuleListKind::TcpRedirector, PaneId::TcpRedirector, "Redirect rules", false, false, false, false, 0,
     kRedirectNewRule, RuleToolId::TcpRedirector, 0, true, ToggleUserName::Always, 0, "Settings\\TcpRedirector"},
    {RuleListKind::Highlighting, PaneId::Highlighting, "Highlighting rules", false, false, false, false, 0,
     kHighlightNewRule, RuleToolId::Highlighting, kRulesChangedHighlighting, false, ToggleUserName::Never,
     kRulesChangedHighlighting, "Settings\\Highlighting"},
};

}  // namespace

// `kind` must be one of the five enumerators, since its value is used as the index into kTraits.
const RuleListTraits& TraitsOf(RuleListKind kind) { return kTraits[static_cast<int>(kind)]; }

bool SendsUserNameOnToggle(const RuleListTraits& traits, bool enabled) {
    // Always reports every tick, WhenEnabled reports only a tick that turns the rule on, and Never
    // reports none.
    switch (traits.toggleUserName) {
        case ToggleUserName::Always: return true;
        case ToggleUserName::WhenEnabled: return enabled;
        case ToggleUserName::Never: return false;
    }
    // This is reached only by a value outside the three enumerators, and such a value sends
    // nothing.
    return false;
}

}  // namespace velmora::ui

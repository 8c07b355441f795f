#pragma once
// What the rule editor panes share: the match-mode names, the help page of
// each editor, the bytes a text field stands for, and what an OK does once the
// editor's own checks and its change of the rules store are done (the refusal
// to show, or the effects to run, in their order).
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "panes/core/main_ids.h"

namespace velmora::link {
class IPCControllerClient;
}
namespace velmora::rules {
class RulesStore;
}

namespace velmora::ui {

class ModalPresenter;

// The names of the five MatchMode values, in enumeration order (a list's item
// index is the mode).
inline constexpr std::string_view kMatchModeNames[] = {"Exact match", "Contains", "Starts with", "Ends with",
                                                       "Regular expression"};

// The refusal of a rule without a name.
inline constexpr std::string_view kRuleNameRequired = "Please enter a name for the rule.";

// The manual's page of the editor named `term` ("httpfilter"), with the query
// that says where it was opened from.
std::string RuleEditorHelpPage(std::string_view term);

// The bytes a text field holds: `loaded` when the field still shows it as it
// was loaded (texts that are not UTF-8 are shown with one character per byte),
// else the field's text as typed.
std::string FieldBytes(std::string_view shown, std::string_view loaded);

// The outcome of an editor's OK.
struct RuleEditorSave {
    // Not empty: the OK is refused with this information box; nothing changed.
    std::string message;

    RuleToolId tool = RuleToolId::HttpFilter;
    int index = -1;                      // the saved rule's index in its list
    bool newRule = false;                // appended to the list
    bool markFilterRuleSaved = false;    // the usage note of a new filter rule
    bool sendUserName = true;            // engine command 2 after the publish
    uintptr_t changedNotify = 0;         // non-zero: then WM_RULES_CHANGED with this wParam
    const void* changedRule = nullptr;   // and the saved rule

    bool Refused() const { return !message.empty(); }
};

// Where an OK's effects go.
struct RuleEditorOutlets {
    link::IPCControllerClient& client;
    ModalPresenter& modal;  // the boxes, over `parent`
    void* parent = nullptr;
    std::function<intptr_t(uint32_t number, uintptr_t wParam, intptr_t lParam)> sendToMainWindow;
    std::function<void()> markFilterRuleSaved;  // may be empty
};

// A refused OK shows its message (information icon, no Cancel) and does
// nothing else. Otherwise, in this order: the usage note; the store published
// with save flag 1 (a store too large to send shows the error box, the rule
// stays saved and the OK goes on); the user name; WM_RULE_EDITOR_DONE with the
// tool and the index; the change message when there is one.
void CarryRuleEditorSave(const RuleEditorSave& save, const rules::RulesStore& store,
                         const RuleEditorOutlets& outlets);

}  // namespace velmora::ui

#pragma once
// What the main window's small notices decide, free of any toolkit: the list
// and editor panes of each rule tool and whether a notice's rule index is in
// its list, and which captured record the composer's request-sent notice
// selects.
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "panes/core/main_ids.h"
#include "panes/core/pane_ids.h"

namespace velmora::rules {
class RulesStore;
}
namespace velmora::session {
struct HttpTransaction;
}

namespace velmora::ui {

// A rule tool's list pane and editor pane.
struct RuleToolPanes {
    RuleToolId tool;
    PaneId list;
    PaneId editor;
};
// Every rule tool, in RuleToolId order.
std::span<const RuleToolPanes> RuleToolPaneTable();
// The panes of the tool with this id (a notice's wParam); none for another id.
std::optional<RuleToolPanes> RuleToolPanesOf(uintptr_t toolId);

// The number of rules in the tool's list of `store`.
size_t RuleListSize(const rules::RulesStore& store, RuleToolId tool);
// Whether `index` (a notice's lParam) names a rule of the tool's list now.
bool IsRuleIndexInList(const rules::RulesStore& store, RuleToolId tool, intptr_t index);

// How many of the newest records the request-sent notice looks at.
inline constexpr size_t kComposerRecordWindow = 10;
// The names of the program's own process, which the composer sends from.
inline constexpr std::string_view kComposerProcessNames[] = {"velmora", "VelmoraUI.exe"};

// The newest of the last kComposerRecordWindow records (store order, oldest
// first) whose application, without its architecture suffixes, is one of
// kComposerProcessNames in any letter case; null when none is.
session::HttpTransaction* FindComposerRecord(const std::vector<std::unique_ptr<session::HttpTransaction>>& records);

}  // namespace velmora::ui

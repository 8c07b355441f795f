/*
 * Gathers every command id the user interface can issue into one sorted list without repeats. The
 * ids come from the ribbon, the left pane's buttons and their popups for both themes, the row,
 * chart and filter-strip menus, the accelerators and the message bars' buttons. A separate table
 * lists the internal id ranges that no item carries, each with the reason it exists.
 * InternalCommandReason searches that table.
 */
#include "shell/core/command_producers.h"

#include <algorithm>

#include "grid/core/filter_strip.h"
#include "panes/core/main_ids.h"
#include "shell/core/left_action_pane.h"
#include "shell/core/main_accelerators.h"
#include "shell/core/message_bars.h"
#include "shell/core/quick_rules.h"
#include "shell/core/ribbon_layout.h"
#include "shell/core/row_context_menu.h"
#include "tools/core/chart_row_menu.h"

namespace velmora::ui {

namespace {

// Both bounds of each range are inclusive; ThemeUnchanged forms a range of one id.
constexpr InternalCommands kInternal[] = {
    {cmd::ThemeUnchanged, cmd::ThemeUnchanged,
     "the middle id of the theme range, which changes nothing; the ribbon offers light and dark"},
    // Each rule family's range holds ids between its named items: the
    // family's shared steps answer them, no item carries them.
    {quick::FilterFirst, quick::FilterLast, "an id of the filter rules' range that no item carries"},
    {quick::HighlightFirst, quick::HighlightLast, "an id of the highlighting rules' range that no item carries"},
    {quick::ReplyFirst, quick::ReplyLast, "an id of the auto-responder rules' range that no item carries"},
    {quick::RedirectFirst, quick::RedirectLast, "an id of the redirect rules' range that no item carries"},
    {quick::ModifierFirst, quick::ModifierLast, "an id of the modifier rules' range that no item carries"},
};

// Walks the menu depth-first and collects only Command items, but it descends into every item's
// children so that commands in submenus are included.
void AddPopupCommands(const std::vector<PopupMenuItem>& items, std::vector<int>& ids) {
    for (const PopupMenuItem& item : items) {
        if (item.kind == PopupMenuItem::Kind::Command) ids.push_back(item.id);
        AddPopupCommands(item.children, ids);
    }
}

}  // namespace

std::vector<int> OfferedCommandIds() {
    std::vector<int> ids = RibbonCommandIds();
    for (const LeftPaneButton& button : kLeftPaneButtons) {
        if (button.command != 0) ids.push_back(button.command);
        // Popups are built for both themes because their item lists are produced per theme; ids
        // repeated between themes are removed by the final sort and unique.
        if (button.popup != LeftPanePopup::None)
            for (ThemeId theme : {ThemeId::Light, ThemeId::Dark})
                AddPopupCommands(LeftPanePopupItems(button.popup, theme), ids);
    }
    // The callback answers true for every id it is asked about.
    AddPopupCommands(BuildRowContextMenu([](int) { return true; }, QuickRuleSubMenus(nullptr, nullptr)), ids);
    AddPopupCommands(ChartRowMenuModel(), ids);
    AddPopupCommands(FilterStripMenu(), ids);
    for (const Accelerator& accelerator : MainAccelerators()) ids.push_back(accelerator.command);
    for (MessageBarKind kind :
         {MessageBarKind::InstallSsl, MessageBarKind::JavaSsl, MessageBarKind::Update, MessageBarKind::RuleNotice})
        for (const MessageBarButton& button : GetMessageBarButtons(kind)) ids.push_back(button.id);
    // The update toast's link opens the download page as the update bar's button does.
    ids.push_back(kMessageBarDownloadId);
    // Sorting comes before unique because unique drops only adjacent repeats; for example, {5, 3,
    // 5} becomes {3, 5}.
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    return ids;
}

std::span<const InternalCommands> InternalCommandList() { return kInternal; }

// The first matching entry wins; a command equal to quick::FilterFirst returns the filter reason,
// and an id outside every range returns null.
const char* InternalCommandReason(int command) {
    for (const InternalCommands& entry : kInternal)
        if (command >= entry.first && command <= entry.last) return entry.reason;
    return nullptr;
}

}  // namespace velmora::ui

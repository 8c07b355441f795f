/*
 * Builds the sessions grids' row menu as a fresh list of PopupMenuItem on each call: a fixed run
 * of commands and sub-menus ending in Clear Sessions, with the caller's quick-rule sub-menus
 * spliced in just above that ending when there are any. The enable state of the finished list is
 * then set through the caller's predicate, so the caller only has to show the returned items.
 */
#include "shell/core/row_context_menu.h"

#include "grid/core/grid_commands.h"
#include "panes/core/main_ids.h"

namespace velmora::ui {

std::vector<PopupMenuItem> BuildRowContextMenu(const std::function<bool(int)>& isEnabled,
                                               std::vector<PopupMenuItem> quickRules) {
    using Item = PopupMenuItem;
    std::vector<PopupMenuItem> items = {
        Item::Command(cmd::SendToComposer, "Send to Composer"),
        Item::Separator(),
        Item::Command(cmd::CopyCell, "Copy Cell"),
        Item::Command(cmd::CopyRows, "Copy Rows"),
        Item::SubMenu("Copy",
                      {
                          Item::Command(cmd::CopyUrls, "URLs"),
                          Item::Command(cmd::CopyDomains, "Domains"),
                          Item::Command(cmd::CopyContentTypes, "Content Types"),
                          Item::Command(cmd::CopyIpAddresses, "IP Addresses"),
                          Item::Separator(),
                          Item::Command(cmd::CopyHeads, "Request and Response Heads"),
                          Item::Command(cmd::CopyRequestBody, "Request Body"),
                          Item::Command(cmd::CopyResponseBody, "Response Body"),
                      }),
        Item::SubMenu("Save",
                      {
                          Item::Command(cmd::SaveRequestBody, "Request Body..."),
                          Item::Command(cmd::SaveResponseBody, "Response Body..."),
                      }),
        Item::SubMenu("Compare",
                      {
                          Item::Command(cmd::CompareHeads, "Heads"),
                          Item::Command(cmd::CompareTransactions, "Bodies"),
                      }),
        Item::Separator(),
        Item::Command(cmd::ToggleBookmark, "Toggle Bookmark"),
        Item::Command(cmd::NextBookmark, "Next Bookmark"),
        Item::Command(cmd::ClearBookmarks, "Clear Bookmarks"),
        Item::Separator(),
        Item::Command(cmd::Find, "Find..."),
        Item::Command(cmd::FindNext, "Find Next"),
        Item::Command(cmd::SelectAll, "Select All"),
        Item::Separator(),
        Item::SubMenu("Export",
                      {
                          Item::Command(cmd::ExportSpreadsheet, "Spreadsheet..."),
                          Item::Command(cmd::ExportXml, "XML..."),
                          Item::Command(cmd::ExportJson, "JSON..."),
                          Item::Command(cmd::ExportTsv, "Tab-Separated Text..."),
                          Item::Separator(),
                          Item::Command(cmd::ExportBodies, "Bodies to a Folder..."),
                          Item::Command(cmd::ExportFolderTree, "Folder Tree by Host..."),
                      }),
        Item::Separator(),
        Item::Command(cmd::ClearSessions, "Clear Sessions"),
    };
    // With no quick rules the menu is left exactly as listed, with no extra separator added.
    if (!quickRules.empty()) {
        // Before the clearing, after the exports' separator.
        const auto at = items.end() - 2;
        // The rules' own separator goes into their vector before the splice; with 2 quick rules
        // the menu therefore grows by 3 items.
        quickRules.push_back(Item::Separator());
        // quickRules is taken by value, so its items can be moved out rather than copied; `at` is
        // used once, before anything else changes `items`.
        items.insert(at, std::make_move_iterator(quickRules.begin()), std::make_move_iterator(quickRules.end()));
    }
    // Runs over the finished list, the spliced quick-rule items included.
    SetPopupMenuEnabled(items, isEnabled);
    return items;
}

}  // namespace velmora::ui

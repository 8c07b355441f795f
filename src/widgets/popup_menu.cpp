/*
 * Builds toolkit popup menus from PopupMenuItem trees and finds the GTK menus that are shown.
 * BuildPopupMenu gives every command item a menu id from kFirstPopupMenuItemId upward and records
 * its real command id at the matching index in `commands`. After the user chooses,
 * CommandOfMenuItem maps the chosen id back through that vector. ShowPopupMenu goes through
 * RunPopupMenu so another presenter can stand in for the toolkit one.
 */
#include "widgets/popup_menu.h"

#include <gtk/gtk.h>
#include <wx/menu.h>
#include <wx/window.h>

#include <memory>

namespace velmora::ui {

namespace {

class WxPopupMenuPresenter : public PopupMenuPresenter {
public:
    std::optional<int> Present(const PopupMenuRequest& request) override {
        auto* owner = static_cast<wxWindow*>(request.owner);
        // Without an owner window there is nothing to pop the menu over, so no command is chosen.
        if (owner == nullptr) return std::nullopt;
        std::vector<int> commands;
        std::unique_ptr<wxMenu> menu(BuildPopupMenu(request.items, commands));
        // Blocks until the menu closes and returns the chosen item's menu id.
        const int chosen = owner->GetPopupMenuSelectionFromUser(*menu, request.x, request.y);
        return CommandOfMenuItem(commands, chosen);
    }
};

}  // namespace

PopupMenuPresenter& ToolkitPopupMenuPresenter() {
    static WxPopupMenuPresenter presenter;
    return presenter;
}

// With commands {501, 502}, the id kFirstPopupMenuItemId + 1 gives 502; an id that was never
// handed out gives nullopt.
std::optional<int> CommandOfMenuItem(const std::vector<int>& commands, int itemId) {
    const int index = itemId - kFirstPopupMenuItemId;
    if (index < 0 || static_cast<size_t>(index) >= commands.size()) return std::nullopt;
    return commands[index];
}

wxMenu* BuildPopupMenu(const std::vector<PopupMenuItem>& items, std::vector<int>& commands) {
    auto* menu = new wxMenu;
    for (const PopupMenuItem& item : items) {
        switch (item.kind) {
            case PopupMenuItem::Kind::Separator: menu->AppendSeparator(); break;
            case PopupMenuItem::Kind::SubMenu:
                // Submenus share the same `commands` vector, so ids stay unique across the whole
                // tree.
                menu->AppendSubMenu(BuildPopupMenu(item.children, commands), wxString::FromUTF8(item.caption));
                break;
            case PopupMenuItem::Kind::Command: {
                // Captions are shown as they are: an "&" is no mnemonic.
                wxString label = wxString::FromUTF8(item.caption);
                // For example, "Save & Quit" becomes "Save && Quit", so the menu shows one
                // ampersand and makes no mnemonic.
                label.Replace("&", "&&");
                // Text after the tab is shown as the item's shortcut column.
                if (!item.shortcut.empty()) label += "\t" + wxString::FromUTF8(item.shortcut);
                // Menu item ids stop below 32767, under many command ids:
                // the items carry their place in `commands` instead.
                const int itemId = kFirstPopupMenuItemId + static_cast<int>(commands.size());
                commands.push_back(item.id);
                wxMenuItem* added =
                    menu->Append(itemId, label, wxEmptyString, item.checkable ? wxITEM_CHECK : wxITEM_NORMAL);
                if (item.checkable) added->Check(item.checked);
                added->Enable(item.enabled);
                break;
            }
        }
    }
    return menu;
}

std::optional<int> ShowPopupMenu(wxWindow* owner, std::vector<PopupMenuItem> items, int x, int y) {
    PopupMenuRequest request;
    request.items = std::move(items);
    request.x = x;
    request.y = y;
    request.owner = owner;
    return RunPopupMenu(request, ToolkitPopupMenuPresenter());
}

std::vector<GtkWidget*> ShownPopupMenus() {
    // A shown menu is the child of a mapped popup window of GTK's.
    std::vector<GtkWidget*> shown;
    // The list holds every GTK top-level; only the list itself is freed below, not the widgets in
    // it.
    GList* toplevels = gtk_window_list_toplevels();
    for (GList* node = toplevels; node != nullptr; node = node->next) {
        GtkWidget* toplevel = GTK_WIDGET(node->data);
        GtkWidget* child = GTK_IS_BIN(toplevel) ? gtk_bin_get_child(GTK_BIN(toplevel)) : nullptr;
        if (child != nullptr && GTK_IS_MENU(child) && gtk_widget_get_mapped(toplevel)) shown.push_back(child);
    }
    g_list_free(toplevels);
    return shown;
}

bool ClosePopupMenus() {
    const std::vector<GtkWidget*> shown = ShownPopupMenus();
    // Cancelling closes each menu as if dismissed; the result says whether any menu was up.
    for (GtkWidget* menu : shown) gtk_menu_shell_cancel(GTK_MENU_SHELL(menu));
    return !shown.empty();
}

}  // namespace velmora::ui

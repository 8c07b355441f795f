/*
 * Builds popup-menu item trees and routes a menu request to one presenter, in the same order as
 * modal boxes: a test override, unattended mode, then the toolkit. A presenter returns the chosen
 * command id or nothing. RunPopupMenu then checks that id against the request's own items, so only
 * an enabled command present in the tree is ever returned. SetPopupMenuEnabled and
 * FindPopupMenuItem walk submenus recursively, and DescribePopupMenuRequest flattens the tree into
 * one stderr line for unattended runs.
 */
#include "widgets/core/popup_menu_seam.h"

#include <cstdio>

#include "widgets/core/modal_seam.h"

namespace velmora::ui {

namespace {

// Set and restored only by ScopedPopupMenuOverride; null means no override.
PopupMenuPresenter* g_popup_menu_override = nullptr;

// Submenu captions and separators are left out, and submenu commands join the same flat list.
// `first` is shared across the recursion, so " | " falls only between commands; for example,
// "menu: Copy | Paste (disabled)".
void DescribeItems(const std::vector<PopupMenuItem>& items, std::string& line, bool& first) {
    for (const PopupMenuItem& item : items) {
        if (item.kind == PopupMenuItem::Kind::SubMenu) {
            DescribeItems(item.children, line, first);
            continue;
        }
        if (item.kind != PopupMenuItem::Kind::Command) continue;
        if (!first) line += " | ";
        first = false;
        line += item.caption;
        if (!item.enabled) line += " (disabled)";
    }
}

}  // namespace

PopupMenuItem PopupMenuItem::Command(int id, std::string caption, std::string shortcut) {
    PopupMenuItem item;
    item.id = id;
    item.caption = std::move(caption);
    item.shortcut = std::move(shortcut);
    return item;
}

PopupMenuItem PopupMenuItem::Separator() {
    PopupMenuItem item;
    item.kind = Kind::Separator;
    return item;
}

PopupMenuItem PopupMenuItem::SubMenu(std::string caption, std::vector<PopupMenuItem> children) {
    PopupMenuItem item;
    item.kind = Kind::SubMenu;
    item.caption = std::move(caption);
    item.children = std::move(children);
    return item;
}

// Each command's enabled flag is set from `isEnabled` by id, descending into submenus. Separators
// and submenu items keep their flags.
void SetPopupMenuEnabled(std::vector<PopupMenuItem>& items, const std::function<bool(int)>& isEnabled) {
    for (PopupMenuItem& item : items) {
        if (item.kind == PopupMenuItem::Kind::Command) item.enabled = isEnabled(item.id);
        if (item.kind == PopupMenuItem::Kind::SubMenu) SetPopupMenuEnabled(item.children, isEnabled);
    }
}

// The search is depth-first in menu order and returns the first command with the id. The pointer
// points into `items` and is valid only while that vector is unchanged.
const PopupMenuItem* FindPopupMenuItem(const std::vector<PopupMenuItem>& items, int id) {
    for (const PopupMenuItem& item : items) {
        if (item.kind == PopupMenuItem::Kind::Command && item.id == id) return &item;
        if (item.kind == PopupMenuItem::Kind::SubMenu)
            if (const PopupMenuItem* found = FindPopupMenuItem(item.children, id)) return found;
    }
    return nullptr;
}

std::string DescribePopupMenuRequest(const PopupMenuRequest& request) {
    std::string line = "menu: ";
    bool first = true;
    DescribeItems(request.items, line, first);
    // Control characters in captions become spaces so the description stays on one line.
    for (char& ch : line)
        if (static_cast<unsigned char>(ch) < 0x20) ch = ' ';
    return line;
}

// Unattended runs only log the menu and choose nothing.
std::optional<int> UnattendedPopupMenuPresenter::Present(const PopupMenuRequest& request) {
    const std::string line = DescribePopupMenuRequest(request) + "\n";
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
    return std::nullopt;
}

std::optional<int> ScriptedPopupMenuPresenter::Present(const PopupMenuRequest& request) {
    requests_.push_back(request);
    if (next_ < script_.size()) return script_[next_++];
    ++unanswered_;
    return std::nullopt;
}

ScopedPopupMenuOverride::ScopedPopupMenuOverride(PopupMenuPresenter& presenter) : previous_(g_popup_menu_override) {
    g_popup_menu_override = &presenter;
}

ScopedPopupMenuOverride::~ScopedPopupMenuOverride() { g_popup_menu_override = previous_; }

// An id that names no command in the request, or a disabled one, is discarded. A scripted or
// toolkit answer therefore cannot run a command that the menu did not offer as enabled.
std::optional<int> RunPopupMenu(const PopupMenuRequest& request, PopupMenuPresenter& toolkit) {
    std::optional<int> chosen;
    if (g_popup_menu_override) {
        chosen = g_popup_menu_override->Present(request);
    } else if (UnattendedModeActive()) {
        UnattendedPopupMenuPresenter unattended;
        chosen = unattended.Present(request);
    } else {
        chosen = toolkit.Present(request);
    }
    if (!chosen) return std::nullopt;
    const PopupMenuItem* item = FindPopupMenuItem(request.items, *chosen);
    if (item == nullptr || !item->enabled) return std::nullopt;
    return chosen;
}

}  // namespace velmora::ui

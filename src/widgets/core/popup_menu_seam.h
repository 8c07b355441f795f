#pragma once
// The one way every popup menu is shown.
//
// Callers describe the menu as a PopupMenuRequest and get the chosen command
// id, or nothing. Which presenter answers is decided per request in the same
// order as for the modal boxes (modal_seam.h):
//   1. an override installed by a test (ScopedPopupMenuOverride), e.g. a
//      ScriptedPopupMenuPresenter with the choices the test wants;
//   2. unattended mode (VELMORA_UNATTENDED=1): the menu is written as one line
//      to stderr and nothing is chosen;
//   3. the toolkit's presenter the caller passes in, which shows the real menu.
// Everything here runs on the UI thread.
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace velmora::ui {

struct PopupMenuItem {
    enum class Kind { Command, Separator, SubMenu };
    Kind kind = Kind::Command;
    int id = 0;                // commands
    std::string caption;       // commands and sub-menus
    std::string shortcut;      // shown after the caption; empty: none
    bool checkable = false;
    bool checked = false;
    bool enabled = true;
    std::vector<PopupMenuItem> children;  // sub-menus

    static PopupMenuItem Command(int id, std::string caption, std::string shortcut = {});
    static PopupMenuItem Separator();
    static PopupMenuItem SubMenu(std::string caption, std::vector<PopupMenuItem> children);
    bool operator==(const PopupMenuItem&) const = default;
};

struct PopupMenuRequest {
    std::vector<PopupMenuItem> items;
    int x = 0;  // where the menu opens, in the owner's client coordinates
    int y = 0;
    void* owner = nullptr;  // the owner window (a wxWindow*), or null
};

// Sets each command item's enabled flag, through the sub-menus, to `isEnabled`'s answer.
void SetPopupMenuEnabled(std::vector<PopupMenuItem>& items, const std::function<bool(int)>& isEnabled);

// The command item with `id`, searched through the sub-menus; null: none.
const PopupMenuItem* FindPopupMenuItem(const std::vector<PopupMenuItem>& items, int id);

// The menu as one line: "menu: " and the commands' captions in order, a
// disabled one followed by " (disabled)", separated by " | ".
std::string DescribePopupMenuRequest(const PopupMenuRequest& request);

class PopupMenuPresenter {
public:
    virtual ~PopupMenuPresenter() = default;
    // The chosen command id; nothing when the menu was dismissed.
    virtual std::optional<int> Present(const PopupMenuRequest& request) = 0;
};

// Writes DescribePopupMenuRequest as a line to stderr and chooses nothing.
class UnattendedPopupMenuPresenter : public PopupMenuPresenter {
public:
    std::optional<int> Present(const PopupMenuRequest& request) override;
};

// Chooses from a script, in order, and keeps every request. A scripted
// "nothing" dismisses the menu; when the script has run out, nothing is
// chosen and the request counts as unanswered.
class ScriptedPopupMenuPresenter : public PopupMenuPresenter {
public:
    void Choose(int id) { script_.push_back(id); }
    void Dismiss() { script_.push_back(std::nullopt); }
    std::optional<int> Present(const PopupMenuRequest& request) override;

    const std::vector<PopupMenuRequest>& Requests() const { return requests_; }
    size_t Unanswered() const { return unanswered_; }

private:
    std::vector<std::optional<int>> script_;
    size_t next_ = 0;
    std::vector<PopupMenuRequest> requests_;
    size_t unanswered_ = 0;
};

// Makes `presenter` answer every menu while the object lives.
class ScopedPopupMenuOverride {
public:
    explicit ScopedPopupMenuOverride(PopupMenuPresenter& presenter);
    ~ScopedPopupMenuOverride();
    ScopedPopupMenuOverride(const ScopedPopupMenuOverride&) = delete;
    ScopedPopupMenuOverride& operator=(const ScopedPopupMenuOverride&) = delete;

private:
    PopupMenuPresenter* previous_;
};

// Shows `request` through the override, unattended mode or `toolkit`, in
// that order. A chosen id that names no enabled command of the request is
// dropped: only what the menu offers can come back.
std::optional<int> RunPopupMenu(const PopupMenuRequest& request, PopupMenuPresenter& toolkit);

}  // namespace velmora::ui

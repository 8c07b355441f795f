#pragma once
// The ribbon's pages, panels and buttons: one table over the main window's
// command ids, each button showing the 32-pixel image of its command. The
// capture toggle and the clear button sit beside the tabs, outside the pages.
#include <span>
#include <vector>

namespace velmora::ui {

// An item of a button's drop-down menu.
struct RibbonMenuItemSpec {
    int command;
    const char* label;
};

// How a button shows: a large button with its 32-pixel image, a small one
// with its 16-pixel image and its label beside it (small buttons stack in a
// column), or a large button that shows its command checked or not.
enum class RibbonButtonKind { Large, Small, Check };

struct RibbonButtonSpec {
    int command;
    const char* label;
    const char* help;
    // A button with items drops their menu, and the chosen item's command is
    // raised; the button's own command only carries its enable state.
    std::span<const RibbonMenuItemSpec> menu = {};
    RibbonButtonKind kind = RibbonButtonKind::Large;
};

struct RibbonPanelSpec {
    const char* label;
    std::span<const RibbonButtonSpec> buttons;
};

struct RibbonPageSpec {
    int id;
    const char* label;
    std::span<const RibbonPanelSpec> panels;
};

inline constexpr int kFirstRibbonPageId = 130;

std::span<const RibbonPageSpec> RibbonPages();

// Every command the ribbon raises: the pages' buttons, their menus' items and
// the two beside the tabs.
std::vector<int> RibbonCommandIds();

// The button of `command`; null for a command that is no button.
const RibbonButtonSpec* RibbonButtonOf(int command);

// The menu items of the button with `command`; empty for a plain button and
// for a command that is no button.
std::span<const RibbonMenuItemSpec> RibbonMenuOf(int command);

// The two buttons beside the tabs: widths at 96 DPI and captions.
inline constexpr int kCaptureToggleWidth = 104;
inline constexpr int kClearButtonWidth = 60;
inline constexpr const char* kStartCaptureCaption = "Start capture";
inline constexpr const char* kStopCaptureCaption = "Stop capture";
inline constexpr const char* kClearCaption = "Clear";

}  // namespace velmora::ui

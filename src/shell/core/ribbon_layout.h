#pragma once
// The ribbon's pages, panels and buttons: one table over the main window's
// command ids, each button showing the 32-pixel image of its command. The
// capture toggle and the clear button sit beside the tabs, outside the pages.
#include <span>
#include <vector>

namespace velmora::ui {

struct RibbonButtonSpec {
    int command;
    const char* label;
    const char* help;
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

// Every command the ribbon raises: the pages' buttons and the two beside the tabs.
std::vector<int> RibbonCommandIds();

// The two buttons beside the tabs: widths at 96 DPI and captions.
inline constexpr int kCaptureToggleWidth = 104;
inline constexpr int kClearButtonWidth = 60;
inline constexpr const char* kStartCaptureCaption = "Start capture";
inline constexpr const char* kStopCaptureCaption = "Stop capture";
inline constexpr const char* kClearCaption = "Clear";

}  // namespace velmora::ui

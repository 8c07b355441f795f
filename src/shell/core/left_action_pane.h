#pragma once
// The left action pane's toolkit-free half: its thirteen buttons, the popup
// menus five of them drop, the layout of a bar of a given size, the height
// the bar needs, its colours, and the tooltips built from the commands.
#include <array>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "widgets/core/color.h"
#include "widgets/core/popup_menu_seam.h"
#include "widgets/core/theme.h"

namespace velmora::ui {

// The popup menus of the bar.
enum class LeftPanePopup { None, Modifier, Performance, Data, Settings, Help };

struct LeftPaneButton {
    int row;
    int controlId;
    int command;           // sent on a click; 0 for a popup button
    const char* svgResource;
    const char* tooltip;   // "title\ndescription" of our own, or null
    bool useTableTooltip;  // else the tooltip is built from the command
    LeftPanePopup popup;
};

inline constexpr int kLeftPaneButtonCount = 13;
extern const std::array<LeftPaneButton, kLeftPaneButtonCount> kLeftPaneButtons;

// The row of `index`; row 0 for an index outside 1 to 12.
const LeftPaneButton& LeftPaneButtonForIndex(int index);
// The row with `controlId`; null when none has it.
const LeftPaneButton* LeftPaneButtonByControlId(int controlId);

// The items of a popup menu: captions are the commands' titles, each with
// its shortcut text; in the settings popup the item of `theme` is checked
// (dark when the theme is exactly Dark, else light).
std::vector<PopupMenuItem> LeftPanePopupItems(LeftPanePopup popup, ThemeId theme);

// The tooltip of a command button from its command's "description\ntitle"
// text and its shortcut text: the title, " (shortcut)" when there is one,
// and the description on a second line when there is one; empty without a
// title.
std::string ComposeCommandTooltip(std::string_view commandText, std::string_view shortcut);
// The same from the string table and the main accelerator table.
std::string BuildCommandTooltip(int command);
// A command's title: its text after the first line feed, else the whole text.
std::string CommandTitle(int command);

// Measures of the bar at 96 DPI, scaled per axis.
struct LeftPaneDpi {
    int x = 96;
    int y = 96;
};

struct PaneRect {
    int x = 0, y = 0, width = 0, height = 0;
    bool operator==(const PaneRect&) const = default;
};

struct LeftPaneLayout {
    std::array<PaneRect, kLeftPaneButtonCount> buttons;  // by row
    std::array<PaneRect, 2> dividers;
    bool bottomPairPlaced = false;  // rows 11 and 12: only in a bar of positive size
};

// Where every button and both dividers go in a bar of `width` x `height`.
LeftPaneLayout ComputeLeftPaneLayout(int width, int height, LeftPaneDpi dpi);

// The height the bar needs for every button.
int LeftPaneMinimumHeight(LeftPaneDpi dpi);

// The controls of the bar as the layout moves them: slots 0 to 12 are the
// buttons by row, 13 and 14 the dividers.
class ILeftPaneControls {
public:
    virtual bool AllExist() const = 0;
    virtual PaneRect RectOf(int slot) const = 0;
    virtual void Move(int slot, const PaneRect& rect) = 0;

protected:
    ~ILeftPaneControls() = default;
};
inline constexpr int kLeftPaneDividerSlot = kLeftPaneButtonCount;

// Lays the controls out for the bar's size, moving only those whose
// rectangle differs; nothing unless every control exists.
void ApplyLeftPaneLayout(ILeftPaneControls& controls, int width, int height, LeftPaneDpi dpi);

// The bar's and the dividers' background, and the divider line's colour.
COLORREF LeftPaneBackColor(ThemeId theme);
COLORREF LeftPaneDividerLineColor(ThemeId theme);

// The divider's line in a divider of `width` x `height`: from x0 to x1
// (exclusive) at y; none when the divider or the span is empty.
struct DividerLine {
    int x0 = 0, x1 = 0, y = 0;
    bool operator==(const DividerLine&) const = default;
};
std::optional<DividerLine> LeftPaneDividerLine(int width, int height, LeftPaneDpi dpi);

}  // namespace velmora::ui

#pragma once
// The sessions grids' header menu, free of any toolkit: the columns the user
// may show or hide, the clicked column's alignment, removing it, automatic
// column sizing and the reset of the grid's columns. The window shows the
// menu through the popup-menu seam and hands the grid over as IHeaderMenuGrid.
#include <functional>
#include <optional>
#include <vector>

#include "widgets/core/popup_menu_seam.h"

namespace velmora::ui {

class ReportModel;

// The menu's ids (a column's item is kHeaderMenuFirstColumn plus its display position).
inline constexpr int kHeaderMenuRemoveColumn = 1;
inline constexpr int kHeaderMenuAutoSize = 2;
inline constexpr int kHeaderMenuAlignLeft = 10;
inline constexpr int kHeaderMenuAlignCenter = 11;
inline constexpr int kHeaderMenuAlignRight = 12;
inline constexpr int kHeaderMenuResetGrid = 15;
inline constexpr int kHeaderMenuFirstColumn = 20;

// "Columns" (every hideable column with a caption, in display order, checked
// while shown), "Align" (the clicked column's alignment checked), "Remove
// Column" (enabled for a clicked hideable column with a caption),
// "Auto-Resize Columns" (checked while on) and "Reset Grid Settings".
// `clickedItem` is the clicked column's item index, -1 for none.
std::vector<PopupMenuItem> BuildHeaderMenu(const ReportModel& model, int clickedItem, bool autoSize);

// The grid as the menu changes it.
class IHeaderMenuGrid {
public:
    virtual ~IHeaderMenuGrid() = default;
    virtual ReportModel& Model() = 0;
    virtual bool AutoSizeColumns() const = 0;
    virtual void SetAutoSizeColumns(bool on) = 0;
    virtual void ResetColumns() = 0;
    // The columns laid out again after a change of their set or alignment.
    virtual void LayoutColumns() = 0;
    // The report drawn again.
    virtual void Redraw() = 0;
};

// Shows the menu for a click on `clickedItem` (through `show`, which gives
// the chosen id or nothing), carries out the choice, and redraws the report
// with or without one.
using HeaderMenuShow = std::function<std::optional<int>(std::vector<PopupMenuItem> items)>;
void RunHeaderMenu(IHeaderMenuGrid& grid, int clickedItem, const HeaderMenuShow& show);

}  // namespace velmora::ui

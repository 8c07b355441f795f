/*
 * Builds the grid header's context menu from the report model, then carries out whichever item the
 * user picked. BuildHeaderMenu only reads the model. RunHeaderMenu shows the built menu through
 * the caller's callback and looks the clicked column up again in the grid's mutable model. It then
 * applies the chosen id to that column, to any column or to the grid, lays the columns out again
 * after a column change, and redraws the grid in every case.
 */
#include "shell/core/header_menu.h"

#include "grid/core/report_column.h"
#include "grid/core/report_model.h"

namespace velmora::ui {

namespace {

// The clicked column when it has a caption; null otherwise.
ReportColumn* CaptionedColumn(const ReportModel& model, int item) {
    // The clicked column is found by its item index, not its display position. A negative index,
    // such as -1 for a click outside any column, gives null without asking the model.
    ReportColumn* column = item >= 0 ? model.FindColumn(item) : nullptr;
    return column != nullptr && !column->GetCaption().empty() ? column : nullptr;
}

// A command item with a check mark; the item stays enabled unless false is passed.
PopupMenuItem Checkable(int id, std::string caption, bool checked, bool enabled = true) {
    PopupMenuItem item = PopupMenuItem::Command(id, std::move(caption));
    item.checkable = true;
    item.checked = checked;
    item.enabled = enabled;
    return item;
}

}  // namespace

std::vector<PopupMenuItem> BuildHeaderMenu(const ReportModel& model, int clickedItem, bool autoSize) {
    std::vector<PopupMenuItem> columns;
    // Column ids follow display position: the column at position 3 gets id 23, and the default
    // branch of RunHeaderMenu turns the id back into that position.
    for (int position = 0; position < model.GetColumnCount(); ++position) {
        const ReportColumn* column = model.GetColumn(position);
        if (column == nullptr || !column->IsHideable() || column->GetCaption().empty()) continue;
        columns.push_back(Checkable(kHeaderMenuFirstColumn + position, column->GetCaption(), column->IsVisible()));
    }
    const ReportColumn* clicked = CaptionedColumn(model, clickedItem);
    // Without a clicked column that has a caption, the optional stays empty and compares false
    // with every alignment, so none of the three Align items is checked. The items stay enabled,
    // but the align lambda below then does nothing.
    const std::optional<CellAlignment> alignment =
        clicked != nullptr ? std::optional(clicked->GetAlignment()) : std::nullopt;
    std::vector<PopupMenuItem> items;
    items.push_back(PopupMenuItem::SubMenu("Columns", std::move(columns)));
    items.push_back(PopupMenuItem::SubMenu(
        "Align", {Checkable(kHeaderMenuAlignLeft, "Left", alignment == CellAlignment::Left),
                  Checkable(kHeaderMenuAlignCenter, "Center", alignment == CellAlignment::Center),
                  Checkable(kHeaderMenuAlignRight, "Right", alignment == CellAlignment::Right)}));
    items.push_back(PopupMenuItem::Separator());
    PopupMenuItem remove = PopupMenuItem::Command(kHeaderMenuRemoveColumn, "Remove Column");
    remove.enabled = clicked != nullptr && clicked->IsHideable();
    items.push_back(std::move(remove));
    items.push_back(Checkable(kHeaderMenuAutoSize, "Auto-Resize Columns", autoSize));
    items.push_back(PopupMenuItem::Separator());
    items.push_back(PopupMenuItem::Command(kHeaderMenuResetGrid, "Reset Grid Settings"));
    return items;
}

void RunHeaderMenu(IHeaderMenuGrid& grid, int clickedItem, const HeaderMenuShow& show) {
    const std::optional<int> chosen =
        show(BuildHeaderMenu(grid.Model(), clickedItem, grid.AutoSizeColumns()));
    ReportModel& model = grid.Model();
    // Looked up again on the mutable model, since the alignment and visibility are changed through
    // this pointer.
    ReportColumn* clicked = CaptionedColumn(model, clickedItem);
    const auto align = [&](CellAlignment alignment) {
        if (clicked == nullptr) return;
        clicked->SetAlignment(alignment);
        grid.LayoutColumns();
    };
    if (chosen) {
        switch (*chosen) {
            case kHeaderMenuRemoveColumn:
                // The same condition that enabled the menu item; without a hideable clicked column
                // the choice changes nothing.
                if (clicked != nullptr && clicked->IsHideable()) {
                    clicked->SetVisible(false);
                    grid.LayoutColumns();
                }
                break;
            case kHeaderMenuAutoSize: grid.SetAutoSizeColumns(!grid.AutoSizeColumns()); break;
            case kHeaderMenuAlignLeft: align(CellAlignment::Left); break;
            case kHeaderMenuAlignCenter: align(CellAlignment::Center); break;
            case kHeaderMenuAlignRight: align(CellAlignment::Right); break;
            case kHeaderMenuResetGrid: grid.ResetColumns(); break;
            default:
                // Any other id is taken as a column id: id 23 toggles the column at position 3 if
                // it is hideable. An id for which the model answers null leaves everything as it
                // is.
                if (ReportColumn* column = model.GetColumn(*chosen - kHeaderMenuFirstColumn);
                    column != nullptr && column->IsHideable()) {
                    column->SetVisible(!column->IsVisible());
                    grid.LayoutColumns();
                }
                break;
        }
    }
    // Runs whether or not an item was chosen, so dismissing the menu still repaints the report.
    grid.Redraw();
}

}  // namespace velmora::ui

/*
 * Moves header-edit rows between plain HeaderEditRow values and a CPropertyGridControl. Showing
 * replaces every grid row and repopulates the grid. Reading writes back the edit in progress, then
 * reads each row's action, name and value cells, matched by position to the rows last shown.
 */
#include "tools/header_edit_grid.h"

#include "tools/core/rule_editor.h"
#include "views/property_grid_control.h"

namespace velmora::ui {

void ShowHeaderEditRows(CPropertyGridControl& grid, const std::vector<HeaderEditRow>& rows) {
    grid.ClearRows();
    for (const HeaderEditRow& row : rows) grid.AddHeaderEditRow(row.header, row.value, row.action);
    grid.Populate();
}

std::vector<HeaderEditRow> ReadHeaderEditRows(CPropertyGridControl& grid, const std::vector<HeaderEditRow>& shown) {
    // Without this step, a cell still open for editing would read its old text.
    grid.CommitEdits();
    NameValueGrid& cells = grid.GetRows();
    ReportModel& model = cells.GetModel();
    std::vector<HeaderEditRow> rows;
    const int count = model.GetRowCount();
    for (int i = 0; i < count; ++i) {
        const ReportRecord* record = model.GetRowRecord(i);
        if (record == nullptr) continue;
        // A row beyond `shown`, such as one added in the grid, compares against empty fields.
        const HeaderEditRow loaded = static_cast<size_t>(i) < shown.size() ? shown[static_cast<size_t>(i)] : HeaderEditRow{};
        rows.push_back({FieldBytes(cells.GetCellText(*record, kPropertyFirstItem), loaded.action),
                        FieldBytes(cells.GetCellText(*record, kPropertyNameItem), loaded.header),
                        FieldBytes(cells.GetCellText(*record, kPropertyValueItem), loaded.value)});
    }
    return rows;
}

}  // namespace velmora::ui

/*
 * Builds the texts of report cells for the clipboard and for the owner's menus, reading every
 * caption through ReportModel::GetCaption.
 */
#include "grid/core/report_cell_text.h"

#include "grid/core/report_model.h"

namespace velmora::ui {

std::string FormatSelectedRowsText(const ReportModel& model) {
    const std::vector<const ReportColumn*> columns = model.GetVisibleColumns();
    std::string out;
    std::string caption;
    bool firstRow = true;
    for (const ReportRecord* record : model.GetSelectedRecords()) {
        // The separator goes before every row but the first, so the text never ends in CR LF; no
        // selected record gives an empty string.
        if (!firstRow) out += "\r\n";
        firstRow = false;
        for (size_t i = 0; i < columns.size(); ++i) {
            if (i > 0) out += '\t';
            // GetCaption overwrites `caption` on each call, so one buffer serves every cell.
            model.GetCaption(*record, columns[i]->GetItemIndex(), caption);
            out += caption;
        }
    }
    return out;
}

bool GetClickedItemCaption(const ReportModel& model, const ReportNotice& notice, std::string& out) {
    const ReportRecord* record = notice.row;
    if (record == nullptr || record->IsRemoved() || model.FindColumn(notice.column) == nullptr) return false;
    // A negative item means the notice names no item of its own, so the column's item index is
    // used instead: item -1 with column 3 reads cell 3.
    const int item = notice.item >= 0 ? notice.item : notice.column;
    if (model.GetCellClass(*record, item) == CellClass::None) return false;
    model.GetCaption(*record, item, out);
    return true;
}

}  // namespace velmora::ui

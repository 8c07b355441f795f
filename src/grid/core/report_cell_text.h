#pragma once
// Texts of a report's cells for the clipboard and the owner's menus.
#include <string>

#include "grid/core/report_notice.h"

namespace velmora::ui {

class ReportModel;

// The selected rows in display order, each the captions of the shown columns
// in display order joined by TAB; rows joined by CR LF. Bytes as the cells
// hold them.
std::string FormatSelectedRowsText(const ReportModel& model);

// The caption of the cell a notice names: the notice's row and column must
// be there (a column of the model, a record not removed); the cell is the
// notice's item when it names one, else the row's cell in the column, and
// must exist. False, with `out` untouched, when anything is missing.
bool GetClickedItemCaption(const ReportModel& model, const ReportNotice& notice, std::string& out);

}  // namespace velmora::ui

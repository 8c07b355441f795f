#pragma once
// The exports as the main window runs them, with their failures told to the
// user in the program's message box (error icon, through the modal seam).
#include <string>
#include <vector>

#include "grid/core/export_problem.h"
#include "grid/core/grid_row_entry.h"
#include "grid/core/workbook_export.h"
#include "session/capture_totals.h"

class wxWindow;

namespace velmora::session {
struct HttpTransaction;
}

namespace velmora::ui {

class ReportModel;

// How many failed files the problems message lists with their reasons.
inline constexpr size_t kListedExportProblems = 5;

// The XML and JSON exports of grid/core/session_exports.h; on failure one
// message names the file and the reason, and the result is false.
bool ExportSessionsToXml(const std::vector<session::HttpTransaction*>& sessions,
                         const session::CaptureTotals* totals, const std::string& path, wxWindow* parent);
bool ExportSessionsToJson(const std::vector<session::HttpTransaction*>& sessions,
                          const session::CaptureTotals* totals, const std::string& path, wxWindow* parent);

// The tab-separated export of grid/core/grid_table_export.h; on failure one
// message names the file and the reason, and the result is false.
bool ExportSessionsToTsv(const ReportModel* grid, const std::vector<const GridRowEntry*>& rows,
                         const std::string& path, wxWindow* parent);

// The workbook export: writes the grid's table as a workbook into a private
// folder under the temporary directory (grid/core/workbook_export.h) and
// opens it with the desktop's default application, which the user saves it
// from. True when it was written and handed to an application; when rows or
// cells had to be cut, one warning then says how many. False for a null
// grid (without a message), and after a message when the workbook cannot be
// written (no file is left) or no application opens it (the message gives
// the file's path).
bool ExportSessionsToExcel(const ReportModel* grid, const std::vector<const GridRowEntry*>& rows, wxWindow* parent,
                           const WorkbookLimits& limits = {});

// After a folder export command: when files could not be written, one message
// tells how many and lists the first kListedExportProblems with their
// reasons. Nothing is shown for an empty list.
void ReportExportProblems(const ExportProblems& problems, wxWindow* parent);

}  // namespace velmora::ui

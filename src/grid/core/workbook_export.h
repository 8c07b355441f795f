#pragma once
// The sessions grid's table as a spreadsheet workbook (.xlsx, written with
// libxlsxwriter): row 1 holds the captions of the export columns
// (grid/core/grid_table_export.h), sheet row r + 2 the cells of the r-th row
// given. Number cells go in as numbers, every other cell as its export text,
// unsanitised (line breaks and TABs stay in one cell), in UTF-8 (bytes that
// are not UTF-8 become U+0080..U+00FF); empty texts give no cell.
//
// The format's limits are kept and what they cut is counted: rows beyond the
// sheet's last row are left out, and a text longer than a cell holds is cut
// at a character boundary. Columns are made as wide as their longest text
// (in characters, capped). Rows are written in order in the library's
// constant-memory mode, its temporary files beside the workbook, so memory
// does not grow with the rows; the thread writes numbers in the C locale
// while the export runs.
// UI thread only (the model is read as it stands).
#include <cstddef>
#include <ctime>
#include <string>
#include <vector>

#include "grid/core/grid_row_entry.h"

namespace velmora::ui {

class ReportModel;

struct WorkbookLimits {
    size_t sheetRows = 1048576;      // rows of a sheet, the header row included
    size_t cellCharacters = 32767;   // characters of one cell (UTF-16 units, as the format counts)
};

// Columns are no wider than this many characters.
inline constexpr size_t kMaxWorkbookColumnWidth = 80;

struct WorkbookOutcome {
    size_t rowsLeftOut = 0;  // rows given that did not fit on the sheet
    size_t cellsCut = 0;     // texts cut to the cell's limit (captions included)
    std::string error;       // why the workbook could not be written
};

// Writes a new workbook to `path` (created or truncated; the library's
// temporary files go to `tempFolder`). False, with the reason in
// `outcome.error`, when the workbook cannot be made or written; the file
// may then be left in part: the caller removes it.
bool WriteSessionsWorkbook(const ReportModel* grid, const std::vector<const GridRowEntry*>& rows,
                           const std::string& path, const std::string& tempFolder, WorkbookOutcome& outcome,
                           const WorkbookLimits& limits = {});

// The workbook's file name for an export made at `when` (local time):
// "Sessions YYYY-MM-DD HH.MM.SS.xlsx".
std::string WorkbookFileName(std::time_t when);

// The whole workbook export before it is opened: makes a private folder
// (0700, mkdtemp) under `tempRoot`, writes the workbook there as a 0600
// file named WorkbookFileName(`when`) and gives its path in `path`. The file
// and its folder stay for the application that opens it. On failure (false,
// the reason in `outcome.error`) nothing is left behind.
bool ExportSessionsToWorkbookFile(const ReportModel* grid, const std::vector<const GridRowEntry*>& rows,
                                  const std::string& tempRoot, std::time_t when, std::string& path,
                                  WorkbookOutcome& outcome, const WorkbookLimits& limits = {});

}  // namespace velmora::ui

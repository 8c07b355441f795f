#pragma once
// The exports of what a sessions grid shows: its columns and the texts of its
// cells, row by row in the order given. Which columns go out and what text a
// cell gives are shared by the tab-separated text (here) and the workbook
// (grid/core/workbook_export.h).
//
// A grid is its report model; a row is a GridRowEntry whose `row` is the
// model's record. A null entry, or one without a record, gives empty cells.
// UI thread only (the model is read as it stands).
#include <string>
#include <string_view>
#include <vector>

#include "grid/core/export_problem.h"
#include "grid/core/grid_row_entry.h"

namespace velmora::ui {

class ReportColumn;
class ReportModel;
class ReportRecord;

// Captions holding this text mark columns kept for the program's own use.
inline constexpr std::string_view kInternalColumnMark = "(Internal)";

// False for a null column; otherwise true when the caption, without its
// leading ASCII white space, is not empty and does not hold "(Internal)".
// Hidden columns are exportable.
bool IsExportableColumn(const ReportColumn* column);

// The exportable columns of `grid` in its display order, hidden ones
// included; `out` is cleared first and stays empty for a null grid.
void GetExportColumns(std::vector<const ReportColumn*>& out, const ReportModel* grid);

// The record a row entry names; null for a null entry, one without a record
// and a record already removed from its model.
const ReportRecord* GetExportRecord(const GridRowEntry* entry);

// The text a cell exports: a text cell (and a cell derived from one) its
// value, not its formatted caption; any other cell its caption, a number
// cell without the blank a right-aligned column draws after it. Empty for a
// null or removed record, a null column, or no cell there.
std::string GetCellText(const ReportModel& grid, const ReportRecord* record, const ReportColumn* column);
// The same into `out` (replacing what it held), for loops over many cells.
void GetCellText(const ReportModel& grid, const ReportRecord* record, const ReportColumn* column,
                 std::string& out);

// `text` with every CR LF pair, then every other CR, LF and TAB, replaced by
// one blank, so that a cell stays one field on one line.
std::string SanitizeCellText(std::string_view text);

// Writes the grid's export columns and the rows' cells to `path` as
// tab-separated text: a header line of the sanitised captions, then one line
// per row of the sanitised cell texts; fields separated by TAB, every line
// ending in CR LF, bytes as the grid holds them, no byte-order mark, no
// quoting. The file is replaced as a whole (platform::AtomicFileWriter): on
// failure no file is left, or the previous one stays as it was. False, with
// the file and the reason in `failure`, when the file cannot be created or a
// write, the flush, the close or the rename fails.
bool ExportSessionsToTsv(const ReportModel* grid, const std::vector<const GridRowEntry*>& rows,
                         const std::string& path, ExportProblem& failure);

}  // namespace velmora::ui

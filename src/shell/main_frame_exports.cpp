// The exports of what the active sessions grid shows: its rows as a workbook
// that the desktop's spreadsheet application opens, or as a tab-separated
// text file the user chooses. The exports tell their own failures.
#include "grid/export_messages.h"
#include "shell/core/main_ids.h"
#include "shell/main_frame.h"
#include "widgets/toolkit_modal.h"

namespace velmora::ui {

namespace {

constexpr char kTsvDialogTitle[] = "Export as Tab-Separated Text";
constexpr char kTsvWildcard[] = "Tab-separated text (*.tsv)|*.tsv|All files (*.*)|*.*";

// The rows an export takes: the selection when it holds two or more, else
// every row of the grid.
std::vector<GridRowEntry> RowsToExport(const CGridControl& grid) {
    std::vector<GridRowEntry> rows;
    grid.GetSelectedTransactions(rows);
    if (rows.size() < 2) grid.GetAllTransactions(rows);
    return rows;
}

}  // namespace

void CMainFrame::AddExportCommands() {
    ribbonCommands_[cmd::ExportSpreadsheet] = [this] { ExportActiveGridToWorkbook(); };
    ribbonCommands_[cmd::ExportTsv] = [this] { ExportActiveGridToTsv(); };
}

void CMainFrame::ExportActiveGridToWorkbook() {
    const CGridControl* grid = GetActiveGrid();
    if (grid == nullptr) return;
    const std::vector<GridRowEntry> rows = RowsToExport(*grid);
    ExportSessionsToExcel(grid->GetReportModel(), EntryPointers(rows), this);
}

void CMainFrame::ExportActiveGridToTsv() {
    if (GetActiveGrid() == nullptr) return;
    std::string path = exportBaseName_.ToStdString() + ".tsv";
    if (!ChooseFileToSave(path, kTsvDialogTitle, kTsvWildcard, this)) return;
    // Traffic may have come in while the dialog was open: the rows are taken now.
    const CGridControl* grid = GetActiveGrid();
    if (grid == nullptr) return;
    const std::vector<GridRowEntry> rows = RowsToExport(*grid);
    ExportSessionsToTsv(grid->GetReportModel(), EntryPointers(rows), path, this);
}

}  // namespace velmora::ui

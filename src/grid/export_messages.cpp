/*
 * Wraps the session exports so that each failure reaches the user as one message box. A false
 * result from an export becomes an error box naming the path and the reason. The workbook export
 * also hands the file to the desktop and warns about what the format's limits cut. Message texts
 * are built as bytes and turned into UTF-8 only when shown.
 */
#include "grid/export_messages.h"

#include <ctime>
#include <filesystem>

#include "grid/core/grid_table_export.h"
#include "grid/core/session_exports.h"
#include "platform/text_bytes.h"
#include "widgets/message_box.h"
#include "widgets/shell_services.h"

namespace velmora::ui {
using namespace velmora::platform;
using namespace velmora::session;

namespace {

// Paths and reasons are bytes; the box shows UTF-8.
void ShowExportBox(const std::string& text, wxWindow* parent, unsigned icon) {
    // Every message, paths and reasons included, goes through this one byte-to-UTF-8 step before
    // it is shown.
    ShowMessageBox(wxString::FromUTF8(BytesToUtf8(text)), parent, /*withCancel=*/false, icon);
}

void ShowExportError(const std::string& text, wxWindow* parent) { ShowExportBox(text, parent, MB_ICONERROR); }

std::string CountOf(size_t count, const char* one, const char* many) {
    // Singular only for exactly one: 0 sessions were, 1 session was, 2 sessions were.
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

// What the format's limits cut, as one sentence; empty when nothing was cut.
std::string DescribeWorkbookCuts(const WorkbookOutcome& outcome) {
    std::string text;
    if (outcome.rowsLeftOut > 0) {
        text = CountOf(outcome.rowsLeftOut, "session was", "sessions were") +
               " left out: a sheet holds no more rows.";
    }
    if (outcome.cellsCut > 0) {
        // With both counts set, the sentences stand on two lines, e.g. "3 sessions were left out:
        // …" then "1 text was cut …".
        if (!text.empty()) text += "\n";
        text += CountOf(outcome.cellsCut, "text was", "texts were") +
                " cut to the characters a cell holds.";
    }
    return text;
}

bool TellFailure(bool exported, const ExportProblem& failure, wxWindow* parent) {
    // The export's result passes through unchanged, so each wrapper can return it directly.
    if (!exported) {
        ShowExportError("The sessions could not be exported to\n" + failure.path + "\n\n" + failure.reason + ".",
                        parent);
    }
    return exported;
}

}  // namespace

bool ExportSessionsToXml(const std::vector<HttpTransaction*>& sessions, const CaptureTotals* totals,
                         const std::string& path, wxWindow* parent) {
    ExportProblem failure;
    return TellFailure(ExportSessionsToXml(sessions, totals, path, failure), failure, parent);
}

bool ExportSessionsToJson(const std::vector<HttpTransaction*>& sessions, const CaptureTotals* totals,
                          const std::string& path, wxWindow* parent) {
    ExportProblem failure;
    return TellFailure(ExportSessionsToJson(sessions, totals, path, failure), failure, parent);
}

bool ExportSessionsToTsv(const ReportModel* grid, const std::vector<const GridRowEntry*>& rows,
                         const std::string& path, wxWindow* parent) {
    ExportProblem failure;
    return TellFailure(ExportSessionsToTsv(grid, rows, path, failure), failure, parent);
}

bool ExportSessionsToExcel(const ReportModel* grid, const std::vector<const GridRowEntry*>& rows, wxWindow* parent,
                           const WorkbookLimits& limits) {
    // A null grid fails quietly, before any folder or file is made.
    if (grid == nullptr) return false;
    std::error_code noTempFolder;
    std::string tempRoot = std::filesystem::temp_directory_path(noTempFolder).string();
    // When the system temporary directory cannot be found, /tmp is used instead.
    if (noTempFolder) tempRoot = "/tmp";
    std::string path;
    WorkbookOutcome outcome;
    // On this failure nothing is left on disk, so only the reason is shown.
    if (!ExportSessionsToWorkbookFile(grid, rows, tempRoot, std::time(nullptr), path, outcome, limits)) {
        ShowExportError("The sessions could not be written as a workbook:\n\n" + outcome.error + ".", parent);
        return false;
    }
    // The written file stays when no application opens it, so the message gives its path.
    if (!OpenWithShell(path)) {
        ShowExportError("No application could open the workbook. It was saved as\n\n" + path, parent);
        return false;
    }
    // The warning comes only after the workbook was handed to an application, and only when
    // something was cut.
    if (const std::string cuts = DescribeWorkbookCuts(outcome); !cuts.empty()) {
        ShowExportBox("The workbook does not hold everything:\n\n" + cuts, parent, MB_ICONWARNING);
    }
    return true;
}

void ReportExportProblems(const ExportProblems& problems, wxWindow* parent) {
    if (problems.empty()) return;
    std::string text = problems.size() == 1 ? std::string("1 file could not be written:")
                                            : std::to_string(problems.size()) + " files could not be written:";
    // Only the first kListedExportProblems are listed: with 8 problems, 5 are listed and the text
    // ends "and 3 more.".
    for (size_t i = 0; i < problems.size() && i < kListedExportProblems; ++i) {
        text += "\n\n" + problems[i].path + "\n" + problems[i].reason + ".";
    }
    if (problems.size() > kListedExportProblems) {
        text += "\n\nand " + std::to_string(problems.size() - kListedExportProblems) + " more.";
    }
    ShowExportError(text, parent);
}

}  // namespace velmora::ui

#pragma once
// The exports as the main window runs them, with their failures told to the
// user in the program's message box (error icon, through the modal seam).
#include <string>
#include <vector>

#include "grid/core/export_problem.h"
#include "session/capture_totals.h"

class wxWindow;

namespace velmora::session {
struct HttpTransaction;
}

namespace velmora::ui {

// How many failed files the problems message lists with their reasons.
inline constexpr size_t kListedExportProblems = 5;

// The XML and JSON exports of grid/core/session_exports.h; on failure one
// message names the file and the reason, and the result is false.
bool ExportSessionsToXml(const std::vector<session::HttpTransaction*>& sessions,
                         const session::CaptureTotals* totals, const std::string& path, wxWindow* parent);
bool ExportSessionsToJson(const std::vector<session::HttpTransaction*>& sessions,
                          const session::CaptureTotals* totals, const std::string& path, wxWindow* parent);

// After a folder export command: when files could not be written, one message
// tells how many and lists the first kListedExportProblems with their
// reasons. Nothing is shown for an empty list.
void ReportExportProblems(const ExportProblems& problems, wxWindow* parent);

}  // namespace velmora::ui

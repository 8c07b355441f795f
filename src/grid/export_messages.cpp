#include "grid/export_messages.h"

#include "grid/core/session_exports.h"
#include "platform/text_bytes.h"
#include "widgets/message_box.h"

namespace velmora::ui {
using namespace velmora::platform;
using namespace velmora::session;

namespace {

// Paths and reasons are bytes; the box shows UTF-8.
void ShowExportError(const std::string& text, wxWindow* parent) {
    ShowMessageBox(wxString::FromUTF8(BytesToUtf8(text)), parent, /*withCancel=*/false, MB_ICONERROR);
}

bool TellFailure(bool exported, const ExportProblem& failure, wxWindow* parent) {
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

void ReportExportProblems(const ExportProblems& problems, wxWindow* parent) {
    if (problems.empty()) return;
    std::string text = problems.size() == 1 ? std::string("1 file could not be written:")
                                            : std::to_string(problems.size()) + " files could not be written:";
    for (size_t i = 0; i < problems.size() && i < kListedExportProblems; ++i) {
        text += "\n\n" + problems[i].path + "\n" + problems[i].reason + ".";
    }
    if (problems.size() > kListedExportProblems) {
        text += "\n\nand " + std::to_string(problems.size() - kListedExportProblems) + " more.";
    }
    ShowExportError(text, parent);
}

}  // namespace velmora::ui

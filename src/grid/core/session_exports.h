#pragma once
// The sessions exported as one file: an XML document with root "HTTPData" and
// one "Http" element per session, or a JSON array of the sessions' objects
// (HttpTransaction::WriteExportXml and WriteExportJson). The documents are
// printed session by session straight into the file, so memory does not grow
// with the number of sessions; the bytes equal those of the whole document
// printed at once: XML in tinyxml2's compact form without a declaration, JSON
// as jsoncpp's styled writer prints it, with its final line feed.
//
// The file is replaced as a whole (platform::AtomicFileWriter): on any
// failure no file is left, or the previous one stays as it was.
// UI thread only.
#include <functional>
#include <string>
#include <vector>

#include "formats/streamed_print.h"
#include "grid/core/export_problem.h"
#include "session/capture_totals.h"

namespace velmora::session {
struct HttpTransaction;
}

namespace velmora::ui {

inline constexpr const char* kExportXmlRootElement = "HTTPData";

// Prints an export file's bytes into the sink in order. An item that cannot
// be written stops it with ItemFailed and its reason in `itemFailure`.
using ExportFilePrinter =
    std::function<formats::PrintResult(const formats::PrintSink& sink, std::string& itemFailure)>;

// Replaces `path` with what `print` hands to its sink (platform::
// AtomicFileWriter), only when everything was written. False, with the file
// and the reason in `failure`, when an item failed, the file cannot be
// created, or a write, the flush, the close or the rename fails.
bool WriteExportFile(const std::string& path, const ExportFilePrinter& print, ExportProblem& failure);

// Writes `sessions` in order as the XML export to `path`. `totals` (may be
// null) gives each session's offset. False, with the file and the reason in
// `failure`, when a session cannot be written (a null entry too), the file
// cannot be created, or a write, the flush or the close fails.
bool ExportSessionsToXml(const std::vector<session::HttpTransaction*>& sessions,
                         const session::CaptureTotals* totals, const std::string& path, ExportProblem& failure);

// The same for the JSON export.
bool ExportSessionsToJson(const std::vector<session::HttpTransaction*>& sessions,
                          const session::CaptureTotals* totals, const std::string& path, ExportProblem& failure);

}  // namespace velmora::ui

/*
 * Writes a list of sessions to one export file, as XML or as JSON, by streaming each session's
 * element or object into an atomic file writer. ExportSessionsToXml and ExportSessionsToJson each
 * wrap a streamed printer in a lambda; when one session fails, that lambda turns the failed index
 * into a reason with SessionFailureReason. WriteExportFile opens the writer, feeds the printer's
 * sink into it and commits only after a complete print. On any failure it fills the ExportProblem
 * and returns false.
 */
#include "grid/core/session_exports.h"

#include <json/value.h>
#include <tinyxml2.h>

#include "formats/streamed_print.h"
#include "platform/folders.h"
#include "session/http_transaction.h"

namespace velmora::ui {
using namespace velmora::formats;
using namespace velmora::platform;
using namespace velmora::session;

namespace {

// The failed index is shown 1-based; an index beyond the list and a null entry both read as
// missing, so a null first entry gives "session 1 of the list is missing".
std::string SessionFailureReason(const std::vector<HttpTransaction*>& sessions, size_t index) {
    if (index >= sessions.size() || sessions[index] == nullptr) {
        return "session " + std::to_string(index + 1) + " of the list is missing";
    }
    return "the session with id " + std::to_string(sessions[index]->Id) + " could not be converted";
}

}  // namespace

bool WriteExportFile(const std::string& path, const ExportFilePrinter& print, ExportProblem& failure) {
    // Records the path and the reason together and returns false, so every failure path is a
    // single return.
    auto fail = [&](std::string reason) {
        failure.path = path;
        failure.reason = std::move(reason);
        return false;
    };
    try {
        AtomicFileWriter file;
        if (!file.Open(path)) return fail(ErrorText(file.ErrorNumber()));
        std::string itemFailure;
        const PrintResult printed =
            print([&](const char* data, size_t size) { return file.Write(data, size); }, itemFailure);
        // An item failure keeps the printer's own reason rather than an error number, and Commit
        // is never reached on this path.
        if (printed == PrintResult::ItemFailed) return fail(std::move(itemFailure));
        // The sink failure is tested first, so a failed write skips Commit; both cases report the
        // writer's error number as text.
        if (printed == PrintResult::SinkFailed || !file.Commit()) return fail(ErrorText(file.ErrorNumber()));
        return true;
    } catch (...) {
        try {
            return fail("out of memory");
        } catch (...) {
            return false;
        }
    }
}

bool ExportSessionsToXml(const std::vector<HttpTransaction*>& sessions, const CaptureTotals* totals,
                         const std::string& path, ExportProblem& failure) {
    StreamedXmlDocument document;
    document.rootName = kExportXmlRootElement;
    document.itemName = "Http";
    document.count = sessions.size();
    // A null entry yields false, so the document stops with that index as a failed item instead of
    // dereferencing it.
    document.writeItem = [&](size_t i, tinyxml2::XMLElement* element) {
        return sessions[i] != nullptr && sessions[i]->WriteExportXml(element, totals);
    };
    document.compact = true;
    return WriteExportFile(
        path,
        [&](const PrintSink& sink, std::string& itemFailure) {
            size_t failedSession = 0;
            const PrintResult printed = PrintStreamedXml(document, sink, failedSession);
            // The printer sets failedSession to the index of the item that failed; it is only read
            // on ItemFailed.
            if (printed == PrintResult::ItemFailed) itemFailure = SessionFailureReason(sessions, failedSession);
            return printed;
        },
        failure);
}

bool ExportSessionsToJson(const std::vector<HttpTransaction*>& sessions, const CaptureTotals* totals,
                          const std::string& path, ExportProblem& failure) {
    // Each member is reset to an empty object before the session fills it; a null entry fails the
    // item the same way as in the XML export.
    const JsonMemberWriter writeMember = [&](size_t i, Json::Value& member) {
        member = Json::Value(Json::objectValue);
        return sessions[i] != nullptr && sessions[i]->WriteExportJson(member, totals);
    };
    return WriteExportFile(
        path,
        [&](const PrintSink& sink, std::string& itemFailure) {
            size_t failedSession = 0;
            const PrintResult printed = PrintStreamedStyledJsonArray(sessions.size(), writeMember, sink, failedSession);
            if (printed == PrintResult::ItemFailed) itemFailure = SessionFailureReason(sessions, failedSession);
            return printed;
        },
        failure);
}

}  // namespace velmora::ui

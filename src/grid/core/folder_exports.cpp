/*
 * Writes the body bytes of one session as files below a chosen folder, either flat or in a
 * host-and-path tree. Both exports plan the sides that hold body bytes with PlanBodyFiles, each
 * with its own path builder, and hand the plan to WriteBodyFiles, which enters the directories
 * through ConfinedFolder and writes each file through a descriptor callback.
 */
#include "grid/core/folder_exports.h"

#include <vector>

#include "formats/body_files.h"
#include "grid/core/confined_folder.h"
#include "grid/core/export_file_names.h"
#include "session/http_transaction.h"

namespace velmora::ui {
using namespace velmora::formats;
using namespace velmora::session;

namespace {

// One body file to write: the side and its full path.
struct BodyFile {
    int side = kRequestSide;
    std::string path;
};

// The sides of `session` that hold body bytes, with their paths.
template <typename BuildPath>
std::vector<BodyFile> PlanBodyFiles(const HttpTransaction& session, const BuildPath& buildPath) {
    std::vector<BodyFile> files;
    // Sides are planned request first, so the request body is written before the response body; a
    // side with zero ContentBytes gets no entry.
    if (session.Request.ContentBytes != 0) {
        files.push_back({kRequestSide, buildPath(session.Request.Header, kRequestSideWord)});
    }
    if (session.Response.ContentBytes != 0) {
        files.push_back({kResponseSide, buildPath(session.Response.Header, kResponseSideWord)});
    }
    return files;
}

// Writes `files` into the directory `directories` below `folder`; what cannot
// be written goes to `problems`.
void WriteBodyFiles(const HttpTransaction& session, const std::string& folder,
                    const std::vector<std::string>& directories, const std::vector<BodyFile>& files,
                    ExportProblems& problems) {
    if (files.empty()) return;
    ConfinedFolder target(folder);
    std::string reason;
    if (!target.EnterDirectories(directories, reason)) {
        // When the directories cannot be entered, every planned file is reported with the same
        // reason and nothing is written.
        for (const BodyFile& file : files) problems.push_back({file.path, reason});
        return;
    }
    for (const BodyFile& file : files) {
        // Only the file name is passed because the target already stands in the entered directory;
        // the full path is kept for the problem report.
        const bool written = target.WriteFile(
            std::string(FileNameOfPath(file.path)),
            [&](int fd) { return SaveContentToDescriptor(&session, fd, file.side); }, reason);
        if (!written) problems.push_back({file.path, reason});
    }
}

}  // namespace

bool IsSentEarlier(const HttpTransaction* a, const HttpTransaction* b) {
    // A strict comparison, so of two sessions with equal send starts neither is earlier than the
    // other.
    return a->Timings.sendStart < b->Timings.sendStart;
}

void ExportBodiesToFolder(const HttpTransaction& session, const std::string& folder, ExportProblems& problems) {
    const std::string name = SplitUrlPathSegments(session.UrlPath).name;
    const std::vector<BodyFile> files = PlanBodyFiles(session, [&](const std::string& head, const char* side) {
        return BuildBodyFilePath(folder, head, name, side, session.Id);
    });
    WriteBodyFiles(session, folder, {}, files, problems);
}

void ExportSessionsToFolders(const HttpTransaction& session, const std::string& folder,
                             ExportProblems& problems) {
    const UrlPathSegments segments = SplitUrlPathSegments(session.UrlPath);
    // Two forms of the same tree: `directories` holds the cleaned names relative to `folder` for
    // EnterDirectories, `directory` the joined full path for the file paths. With host h and
    // segments a and b before the name, they are {h, a, b} and folder/h/a/b.
    std::vector<std::string> directories{CleanDirectoryName(session.ServerName)};
    std::string directory = folder + "/" + directories.back();
    for (const std::string& segment : segments.directories) {
        directories.push_back(CleanDirectoryName(segment));
        directory += "/" + directories.back();
    }
    const std::vector<BodyFile> files = PlanBodyFiles(session, [&](const std::string& head, const char* side) {
        return BuildTreeFilePath(directory, head, segments.name, side);
    });
    WriteBodyFiles(session, folder, directories, files, problems);
}

}  // namespace velmora::ui

#pragma once
// The bodies of sessions written as files: side by side in one folder, named
// by transaction id (ExportBodiesToFolder), or in a tree of one directory per
// host and URL path segment (ExportSessionsToFolders). Each call handles one
// session; the caller runs one command's sessions through one problems list
// and tells the user about it afterwards. Names come from captured text and
// are cleaned (export_file_names.h); nothing is made outside the chosen
// folder and no symbolic link below it is followed (confined_folder.h).
// UI thread only.
#include <string>

#include "grid/core/export_problem.h"

namespace velmora::session {
struct HttpTransaction;
}

namespace velmora::ui {

// Side words of the body file names.
inline constexpr const char* kRequestSideWord = "request";
inline constexpr const char* kResponseSideWord = "response";

// Whether `a` was sent before `b` (send start times); the order of the body
// files export.
bool IsSentEarlier(const session::HttpTransaction* a, const session::HttpTransaction* b);

// Writes the request body, then the response body of `session` into `folder`
// as "[<id>_request]<name>.<ext>" and "[<id>_response]<name>.<ext>"
// (BuildBodyFilePath). A side without body bytes writes no file. Each file
// that cannot be written is added to `problems`.
void ExportBodiesToFolder(const session::HttpTransaction& session, const std::string& folder,
                          ExportProblems& problems);

// Makes the directory of the session's host in `folder` and one nested
// directory per URL path segment but the last, then writes the bodies there
// as "[request]<name>.<ext>" and "[response]<name>.<ext>" (BuildTreeFilePath);
// a later session with the same host and path replaces these files. Each file
// that cannot be written, also for want of its directory, is added to
// `problems`.
void ExportSessionsToFolders(const session::HttpTransaction& session, const std::string& folder,
                             ExportProblems& problems);

}  // namespace velmora::ui

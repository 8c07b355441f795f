#pragma once
// The names the folder exports give their directories and body files.
//
// Every piece taken from captured text (a host, a URL path segment, the
// extension a Content-Type gives) is cleaned before it becomes a name: bytes
// below 0x20, 0x7F, '/' and '\' become '_'; a directory name that is then
// empty, "." or ".." becomes "_"; a name longer than kMaxNameBytes is cut,
// never inside a UTF-8 sequence, a file name keeping its bracket prefix and
// its extension. A ':' (a host with its port) stays.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace velmora::ui {

// The longest file or directory name the file systems take, in bytes.
inline constexpr size_t kMaxNameBytes = 255;

// What a URL path gives the exports, uncleaned: the directories of the folder
// tree and the file name (possibly empty).
struct UrlPathSegments {
    std::vector<std::string> directories;
    std::string name;
};

// The path without its leading '/', read segment by segment up to the next
// '/' (a trailing '/' gives no empty segment); each segment loses its leading
// white space. Reading stops at the first empty segment, which leaves the
// name empty, or at the last segment, which is the name; the segments before
// it are the directories.
UrlPathSegments SplitUrlPathSegments(std::string_view urlPath);

// `name` cleaned as a directory name (above).
std::string CleanDirectoryName(std::string_view name);

// The body file of one side for the body-files export, whose names carry the
// transaction id: "<folder>/[<id>_<side word>]<name>", then ".<extension>"
// (GetContentFileExtension of `head`, default "log") unless that dotted
// extension already occurs anywhere in the path, the folder included.
std::string BuildBodyFilePath(const std::string& folder, std::string_view head, std::string_view name,
                              std::string_view sideWord, uint32_t transactionId);

// The body file of one side in the folder tree: "<directory>/[<side word>]<name>",
// then the extension as above.
std::string BuildTreeFilePath(const std::string& directory, std::string_view head, std::string_view name,
                              std::string_view sideWord);

// The last part (the file name) of a path these build.
std::string_view FileNameOfPath(std::string_view path);

}  // namespace velmora::ui

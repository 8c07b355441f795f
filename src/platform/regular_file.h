#pragma once
// Opening a file that a user, a rule or another file names. Only a regular
// file is opened, and no open can block on what stands in its place: a named
// pipe without a writer or reader, or a device, is refused at once.
#include <sys/stat.h>

#include <string>

namespace velmora::platform {

// Why a path was refused when something other than a regular file or a
// folder is in its place.
inline constexpr char kNotRegularFileText[] = "a symbolic link, named pipe, device or socket is in the file's place";

// Whether a symbolic link in the path's last part is followed. Files found
// inside a folder the program reads (a log folder) refuse links, so that no
// link leads out of the folder.
enum class LinkRule { Follow, Refuse };

// Why a path was not opened.
struct FileOpenProblem {
    int error = 0;            // the C library's error number (EISDIR for a folder); 0 when refused for its type
    bool notRegular = false;  // a named pipe, device, socket or (with LinkRule::Refuse) a link is in its place

    // The reason as a message shows it: the C library's message, or kNotRegularFileText.
    std::string Text() const;
};

// Opens `path` for reading when it is a regular file: the open does not wait
// (O_NONBLOCK), fstat checks the type, and only then are reads made blocking
// again. The descriptor (close-on-exec) or -1, with `problem` saying why; `info`
// receives the file's status.
int OpenRegularFileForReading(const std::string& path, FileOpenProblem* problem = nullptr,
                              struct stat* info = nullptr, LinkRule links = LinkRule::Follow);

// Opens `path` for writing when it is a regular file, which is then emptied,
// or when nothing is there, creating it with `mode` (less the umask). A named
// pipe with no reader, one with a reader, a device or a socket is refused
// before anything is written or emptied. The descriptor (close-on-exec) or -1,
// with `problem` saying why.
int OpenRegularFileForWriting(const std::string& path, unsigned mode, FileOpenProblem* problem = nullptr);

// Whether `path` names nothing, or (links followed) a regular file: what a
// writer that replaces the file as a whole may write over. `problem` says why
// not (a folder, a named pipe, a device...). Looks only, opens nothing.
bool IsMissingOrRegularFile(const std::string& path, FileOpenProblem* problem = nullptr);

}  // namespace velmora::platform

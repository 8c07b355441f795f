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
// Why a file was refused for writing inside a folder that keeps its writes to
// itself (LinkRule::Refuse): the same file is also found elsewhere.
inline constexpr char kOtherHardLinksText[] = "the file has other hard links, which would be written too";

// Whether a symbolic link in the path's last part is followed. Files found
// inside a folder the program reads (a log folder) refuse links, so that no
// link leads out of the folder; a file written inside a folder the user chose
// (a folder export) refuses them too, and also a file with other hard links,
// whose bytes live outside the folder as well.
enum class LinkRule { Follow, Refuse };

// Why a path was not opened.
struct FileOpenProblem {
    int error = 0;            // the C library's error number (EISDIR for a folder); 0 when refused for its type
    bool notRegular = false;  // a named pipe, device, socket or (with LinkRule::Refuse) a link is in its place
    bool otherHardLinks = false;  // written with LinkRule::Refuse: the file has other hard links

    // The reason as a message shows it: the C library's message, kNotRegularFileText
    // or kOtherHardLinksText.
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
// The same for `name` in the folder open as the descriptor `folder` (openat);
// with LinkRule::Refuse a symbolic link in the name's place, or a regular file
// with other hard links, is refused before anything is emptied.
int OpenRegularFileForWritingIn(int folder, const std::string& name, unsigned mode, FileOpenProblem* problem = nullptr,
                                LinkRule links = LinkRule::Follow);

// Whether `path` names nothing, or (links followed) a regular file: what a
// writer that replaces the file as a whole may write over. `problem` says why
// not (a folder, a named pipe, a device...). Looks only, opens nothing.
bool IsMissingOrRegularFile(const std::string& path, FileOpenProblem* problem = nullptr);

}  // namespace velmora::platform

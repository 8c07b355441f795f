/*
 * Keeps two descriptors, the chosen folder and the current directory below it, so that directories
 * are made and entered and files created only relative to a descriptor already open.
 * EnterDirectories restarts from the folder on each call, and WriteFile creates files in whatever
 * directory the last descent left current.
 */
#include "grid/core/confined_folder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/folders.h"
#include "platform/regular_file.h"

namespace velmora::ui {
using namespace velmora::platform;

namespace {

// Why opening the directory `name` in `directory` failed with `error`; a
// symbolic link in the name's place is named as such (the open refuses it
// with ENOTDIR).
std::string DirectoryOpenFailureReason(int directory, const std::string& name, int error) {
    struct stat st{};
    // AT_SYMLINK_NOFOLLOW inspects the entry itself, so a link to a directory is reported as a
    // link rather than through its target.
    if (fstatat(directory, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode)) {
        return "a symbolic link is in its place and is not followed";
    }
    return ErrorText(error);
}

void CloseDescriptor(int& fd) {
    if (fd >= 0) close(fd);
    fd = -1;
}

}  // namespace

ConfinedFolder::ConfinedFolder(const std::string& path) {
    folder_ = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder_ < 0) openError_ = errno;
    current_ = folder_;
}

ConfinedFolder::~ConfinedFolder() {
    // current_ may be the same descriptor as folder_; closing it only when it differs keeps the
    // folder from being closed twice.
    if (current_ != folder_) CloseDescriptor(current_);
    CloseDescriptor(folder_);
}

bool ConfinedFolder::IsOpen(std::string& reason) const {
    if (folder_ >= 0) return true;
    reason = ErrorText(openError_);
    return false;
}

bool ConfinedFolder::EnterDirectories(const std::vector<std::string>& names, std::string& reason) {
    if (!IsOpen(reason)) return false;
    if (current_ != folder_) CloseDescriptor(current_);
    current_ = folder_;
    for (const std::string& name : names) {
        // EEXIST is accepted so existing levels are reused; whether the entry really is a
        // directory is left to the openat below, which fails for a link or a file.
        if (mkdirat(current_, name.c_str(), 0777) != 0 && errno != EEXIST) {
            reason = ErrorText(errno);
            return false;
        }
        const int next = openat(current_, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (next < 0) {
            reason = DirectoryOpenFailureReason(current_, name, errno);
            return false;
        }
        if (current_ != folder_) close(current_);
        current_ = next;
    }
    return true;
}

bool ConfinedFolder::WriteFile(const std::string& name, const std::function<bool(int fd)>& write,
                               std::string& reason) {
    if (!IsOpen(reason)) return false;
    // A file that is refused stays as it was; a pipe in its place does not
    // block the open.
    FileOpenProblem problem;
    const int fd = OpenRegularFileForWritingIn(current_, name, 0666, &problem, LinkRule::Refuse);
    if (fd < 0) {
        reason = problem.Text();
        return false;
    }
    const bool written = write(fd);
    // errno is taken right after the write and again after the close, since close may overwrite
    // it; the reason reports the write's error first.
    const int writeError = errno;
    const bool closed = close(fd) == 0;
    const int closeError = errno;
    if (written && closed) return true;
    reason = ErrorText(written ? closeError : writeError);
    unlinkat(current_, name.c_str(), 0);
    return false;
}

}  // namespace velmora::ui

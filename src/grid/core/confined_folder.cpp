#include "grid/core/confined_folder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/folders.h"

namespace velmora::ui {
using namespace velmora::platform;

namespace {

// Why opening `name` in `directory` failed with `error`; a symbolic link in
// the name's place is named as such (the open refuses it with ELOOP or, for
// a directory, ENOTDIR).
std::string OpenFailureReason(int directory, const std::string& name, int error) {
    struct stat st{};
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
        if (mkdirat(current_, name.c_str(), 0777) != 0 && errno != EEXIST) {
            reason = ErrorText(errno);
            return false;
        }
        const int next = openat(current_, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (next < 0) {
            reason = OpenFailureReason(current_, name, errno);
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
    // Not truncated before the checks: a file that is refused stays as it was.
    // O_NONBLOCK keeps a named pipe in the file's place from blocking the open.
    int fd = openat(current_, name.c_str(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0666);
    if (fd < 0) {
        reason = OpenFailureReason(current_, name, errno);
        return false;
    }
    struct stat st{};
    if (fstat(fd, &st) != 0) {
        reason = ErrorText(errno);
    } else if (!S_ISREG(st.st_mode)) {
        reason = "not a regular file";
    } else if (st.st_nlink > 1) {
        reason = "the file has other hard links, which would be written too";
    } else if (ftruncate(fd, 0) != 0) {
        reason = ErrorText(errno);
    } else {
        const bool written = write(fd);
        const int writeError = errno;
        const bool closed = close(fd) == 0;
        const int closeError = errno;
        fd = -1;
        if (written && closed) return true;
        reason = ErrorText(written ? closeError : writeError);
        unlinkat(current_, name.c_str(), 0);
        return false;
    }
    CloseDescriptor(fd);
    return false;
}

}  // namespace velmora::ui

#include "platform/regular_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace velmora::platform {

namespace {

// Keeps `error` in `problem` (when given); always -1.
int FailOpen(FileOpenProblem* problem, int error, bool notRegular = false) {
    if (problem) {
        *problem = {};
        problem->error = notRegular ? 0 : error;
        problem->notRegular = notRegular;
    }
    return -1;
}

// Checks the type of the open `fd`: a regular file keeps it, with blocking
// I/O again; anything else closes it. `fd` or -1.
int KeepWhenRegular(int fd, FileOpenProblem* problem, struct stat* info) {
    struct stat status {};
    if (fstat(fd, &status) != 0) {
        const int error = errno;
        close(fd);
        return FailOpen(problem, error);
    }
    if (!S_ISREG(status.st_mode)) {
        close(fd);
        return S_ISDIR(status.st_mode) ? FailOpen(problem, EISDIR) : FailOpen(problem, 0, /*notRegular=*/true);
    }
    const int flags = fcntl(fd, F_GETFL);
    if (flags >= 0) fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    if (info) *info = status;
    if (problem) *problem = {};
    return fd;
}

}  // namespace

std::string FileOpenProblem::Text() const {
    if (notRegular) return kNotRegularFileText;
    if (otherHardLinks) return kOtherHardLinksText;
    return error != 0 ? std::strerror(error) : "unknown error";
}

int OpenRegularFileForReading(const std::string& path, FileOpenProblem* problem, struct stat* info, LinkRule links) {
    int flags = O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY;
    if (links == LinkRule::Refuse) flags |= O_NOFOLLOW;
    const int fd = open(path.c_str(), flags);
    if (fd < 0) {
        // A socket answers ENXIO, as does a device without its driver.
        const int error = errno;
        return FailOpen(problem, error, error == ENXIO || (links == LinkRule::Refuse && error == ELOOP));
    }
    return KeepWhenRegular(fd, problem, info);
}

int OpenRegularFileForWriting(const std::string& path, unsigned mode, FileOpenProblem* problem) {
    return OpenRegularFileForWritingIn(AT_FDCWD, path, mode, problem);
}

int OpenRegularFileForWritingIn(int folder, const std::string& name, unsigned mode, FileOpenProblem* problem,
                                LinkRule links) {
    // Not O_TRUNC: nothing is emptied before the type is known.
    int flags = O_WRONLY | O_CREAT | O_CLOEXEC | O_NONBLOCK | O_NOCTTY;
    if (links == LinkRule::Refuse) flags |= O_NOFOLLOW;
    const int fd = openat(folder, name.c_str(), flags, mode);
    if (fd < 0) {
        const int error = errno;
        // A named pipe that no one reads answers ENXIO to a write-only open
        // that does not wait, and so does a socket.
        return FailOpen(problem, error, error == ENXIO || (links == LinkRule::Refuse && error == ELOOP));
    }
    struct stat info {};
    if (KeepWhenRegular(fd, problem, &info) < 0) return -1;
    if (links == LinkRule::Refuse && info.st_nlink > 1) {
        close(fd);
        FailOpen(problem, 0);
        if (problem) problem->otherHardLinks = true;
        return -1;
    }
    if (ftruncate(fd, 0) != 0) {
        const int error = errno;
        close(fd);
        return FailOpen(problem, error);
    }
    return fd;
}

bool IsMissingOrRegularFile(const std::string& path, FileOpenProblem* problem) {
    struct stat status {};
    if (stat(path.c_str(), &status) != 0) {
        if (errno == ENOENT) return true;
        FailOpen(problem, errno);
        return false;
    }
    if (S_ISREG(status.st_mode)) return true;
    if (S_ISDIR(status.st_mode)) FailOpen(problem, EISDIR);
    else FailOpen(problem, 0, /*notRegular=*/true);
    return false;
}

}  // namespace velmora::platform

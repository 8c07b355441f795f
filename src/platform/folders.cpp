/*
 * Resolves the program's folders from the environment, trying a program-specific variable, then an
 * XDG variable, then a path under $HOME, and creates folder chains. AtomicFileWriter replaces a
 * file as a whole. Open makes a hidden temporary file beside the target, Write appends to it, and
 * Commit flushes, closes and renames it over the target. Every failure passes through Abort, which
 * discards the temporary file and keeps the error number for ErrorNumber. WriteFileAtomically runs
 * Open, Write and Commit in that order, and SetFileAside renames an unusable file to a free
 * timestamped name.
 */
#include "platform/folders.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <utility>

#include "platform/regular_file.h"

namespace velmora::platform {

namespace {

std::string Env(const char* name) {
    const char* v = std::getenv(name);
    // A variable that is unset and one set to the empty string both give an empty result, so
    // callers fall through to their next choice.
    return v && *v ? std::string(v) : std::string();
}

// $<xdgVar>/<tail>, else $HOME/<homeFallback>/<tail>; empty when neither is set.
std::string XdgPath(const char* xdgVar, const char* homeFallback, const char* tail) {
    std::string base = Env(xdgVar);
    if (base.empty()) {
        const std::string home = Env("HOME");
        if (home.empty()) return {};
        base = home + "/" + homeFallback;
    }
    return base + "/" + tail;
}

std::string Folder(const std::string& path) {
    const auto slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    // Examples: "a/b" gives "a", "/b" gives "/", and "b" gives ".".
    return slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace

std::string DataFolderPath() {
    const std::string own = Env("VELMORA_DATA_DIR");
    if (!own.empty()) return own;
    return XdgPath("XDG_DATA_HOME", ".local/share", "Corvantis");
}

std::string LogFolderPath() {
    const std::string own = Env("VELMORA_LOG_DIR");
    if (!own.empty()) return own;
    return XdgPath("XDG_STATE_HOME", ".local/state", "Corvantis/Logs");
}

std::string ConfigFolderPath() { return XdgPath("XDG_CONFIG_HOME", ".config", "Ostrandt/Corvantis"); }

std::string RuntimeFolderPath() {
    const std::string runtime = Env("XDG_RUNTIME_DIR");
    struct stat st{};
    // The runtime folder is used only when it is an absolute path to a directory owned by the
    // effective user with no group or other write bit; otherwise locks go under the state folder.
    if (!runtime.empty() && runtime.front() == '/' && stat(runtime.c_str(), &st) == 0 && S_ISDIR(st.st_mode) &&
        st.st_uid == geteuid() && (st.st_mode & (S_IWGRP | S_IWOTH)) == 0) {
        return runtime + "/Corvantis";
    }
    return XdgPath("XDG_STATE_HOME", ".local/state", "Corvantis/Run");
}

std::string SystemConfigFolderPath() {
    const std::string own = Env("VELMORA_SYSTEM_CONFIG_DIR");
    return own.empty() ? std::string("/etc/xdg/Ostrandt/Corvantis") : own;
}

bool CreateFolders(const std::string& path, unsigned mode) {
    if (path.empty()) return false;
    struct stat st{};
    if (stat(path.c_str(), &st) == 0) return S_ISDIR(st.st_mode);
    // pos stops at each '/' after the first character and at the end, so "/a/b" creates "/a" and
    // then "/a/b"; starting at 1 skips the root.
    for (size_t pos = 1; pos <= path.size(); ++pos) {
        if (pos != path.size() && path[pos] != '/') continue;
        const std::string part = path.substr(0, pos);
        if (mkdir(part.c_str(), mode) != 0 && errno != EEXIST) return false;
    }
    // Checked again because EEXIST is also returned for a part that exists as something other than
    // a folder.
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool AtomicFileWriter::Open(const std::string& path, unsigned newFileMode, FileModeRule rule) {
    Discard();
    error_ = 0;
    // A target that could not be opened for writing is not replaced either.
    FileOpenProblem problem;
    if (!IsMissingOrRegularFile(path, &problem))
        return Abort(problem.notRegular ? kNotRegularFileError : problem.error);
    struct stat target{};
    const bool exists = stat(path.c_str(), &target) == 0;
    if (exists && access(path.c_str(), W_OK) != 0) return Abort(errno);

    // The temporary file stays in the target's folder so the rename never crosses file systems.
    // "/d/f" gives "/d/.f.XXXXXX"; for a bare "f", rfind's npos plus one is 0 and Folder gives
    // ".".
    std::string temp = Folder(path) + "/." + path.substr(path.rfind('/') + 1) + ".XXXXXX";
    const int fd = mkstemp(temp.data());
    if (fd < 0) return Abort(errno);

    const bool keep = exists && rule == FileModeRule::KeepExisting;
    // Only the permission bits (07777) of the existing file are copied.
    fchmod(fd, keep ? target.st_mode & 07777 : static_cast<mode_t>(newFileMode));

    fd_ = fd;
    path_ = path;
    tempPath_ = std::move(temp);
    written_ = 0;
    writebackFrom_ = 0;
    return true;
}

bool AtomicFileWriter::Write(const void* data, size_t size) {
    // After a failure this reports the earlier error number rather than EBADF.
    if (fd_ < 0) return Abort(error_ != 0 ? error_ : EBADF);
    const char* p = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t n = write(fd_, p, size);
        if (n < 0 && errno == EINTR) continue;
        // A write that takes zero bytes counts as EIO, so the loop cannot spin forever.
        if (n <= 0) return Abort(n < 0 ? errno : EIO);
        p += n;
        size -= static_cast<size_t>(n);
        written_ += static_cast<uint64_t>(n);
    }
    // Writeback of a large file starts while it is still being written, so
    // that the closing fsync has little left to wait for. Failures show there.
    constexpr uint64_t kWritebackStep = 8u << 20;
    // This is checked once per call. A single 20 MiB write asks for writeback of bytes 0 to 20 MiB
    // in one step.
    if (written_ - writebackFrom_ >= kWritebackStep) {
        sync_file_range(fd_, static_cast<off_t>(writebackFrom_), static_cast<off_t>(written_ - writebackFrom_),
                        SYNC_FILE_RANGE_WRITE);
        writebackFrom_ = written_;
    }
    return true;
}

bool AtomicFileWriter::Commit() {
    if (fd_ < 0) return Abort(error_ != 0 ? error_ : EBADF);
    // An fsync that fails with EINVAL is not treated as a failure.
    if (fsync(fd_) != 0 && errno != EINVAL) return Abort(errno);
    const int fd = fd_;
    // fd_ is cleared before close, so that Abort's Discard does not close the descriptor a second
    // time after a failed close.
    fd_ = -1;
    if (close(fd) != 0) return Abort(errno);
    if (rename(tempPath_.c_str(), path_.c_str()) != 0) return Abort(errno);
    // Clearing tempPath_ keeps Discard and the destructor from unlinking what is now the target.
    tempPath_.clear();
    path_.clear();
    return true;
}

void AtomicFileWriter::Discard() {
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
    if (!tempPath_.empty()) unlink(tempPath_.c_str());
    tempPath_.clear();
    path_.clear();
}

bool AtomicFileWriter::Abort(int error) {
    Discard();
    error_ = error;
    return false;
}

std::string ErrorText(int error) {
    if (error == 0) return "unknown error";
    if (error == kNotRegularFileError) return kNotRegularFileText;
    return std::strerror(error);
}

bool WriteFileAtomically(const std::string& path, const std::string& data, std::string* error,
                         unsigned newFileMode, FileModeRule rule) {
    AtomicFileWriter file;
    if (file.Open(path, newFileMode, rule) && file.Write(data.data(), data.size()) && file.Commit()) return true;
    if (error) *error = ErrorText(file.ErrorNumber());
    return false;
}

std::string SetFileAside(const std::string& path, std::string* error) {
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%dT%H%M%SZ", &utc);
    const std::string base = path + ".damaged-" + stamp;
    std::string target = base;
    struct stat st{};
    // lstat also counts a dangling symlink as a taken name. The first clash tries base-2, then
    // base-3, and so on.
    for (int n = 2; lstat(target.c_str(), &st) == 0; ++n) target = base + "-" + std::to_string(n);
    if (std::rename(path.c_str(), target.c_str()) != 0) {
        if (error) *error = ErrorText(errno);
        return {};
    }
    return target;
}

}  // namespace velmora::platform

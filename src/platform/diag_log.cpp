/*
 * Appends formatted diagnostic lines to a log file named after the executable, gated by a profile
 * switch. LogDiagnostic asks IsDiagnosticLogEnabled for the user profile, then the machine
 * profile. Each root has its own static SwitchCache, which stats the profile file and re-reads the
 * integer only when the path, inode, size or modification time changed. Once the message is
 * formatted the switch is asked again. Then the log folder is created and the line, prefixed with
 * local time, tick count and thread id, is written through a fresh append descriptor.
 */
#include "platform/diag_log.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdarg>
#include <cstdio>
#include <ctime>
#include <mutex>

#include "platform/clock.h"
#include "platform/folders.h"
#include "platform/process_info.h"
#include "platform/profile.h"

namespace velmora::platform {

namespace {

constexpr const char* kSwitchSection = "Settings";
constexpr const char* kSwitchName = "EnableDiagnosticLogs";
constexpr size_t kMessageBufferSize = 2048;

// The switch of one profile file, re-read only when the file changed.
class SwitchCache {
public:
    bool Enabled(const std::string& path) {
        std::lock_guard<std::mutex> lock(mutex_);
        struct stat st{};
        // A missing or unreadable profile reads as off and forgets the cached identity, so the
        // file is parsed afresh once it reappears.
        if (path.empty() || stat(path.c_str(), &st) != 0) {
            path_.clear();
            return false;
        }
        if (path != path_ || st.st_ino != ino_ || st.st_size != size_ ||
            st.st_mtim.tv_sec != mtime_.tv_sec || st.st_mtim.tv_nsec != mtime_.tv_nsec) {
            velmora::platform::Profile profile;
            profile.LoadReadOnly(path);
            // An absent key counts as 0, which is off; any non-zero value, negatives included,
            // turns logging on.
            enabled_ = profile.GetInt(kSwitchSection, kSwitchName, 0) != 0;
            path_ = path;
            ino_ = st.st_ino;
            size_ = st.st_size;
            mtime_ = st.st_mtim;
        }
        return enabled_;
    }

private:
    std::mutex mutex_;
    std::string path_;
    ino_t ino_ = 0;
    off_t size_ = 0;
    timespec mtime_{};
    bool enabled_ = false;
};

SwitchCache& CacheFor(DiagnosticRoot root) {
    static SwitchCache user;
    static SwitchCache machine;
    return root == DiagnosticRoot::CurrentUser ? user : machine;
}

bool SwitchOn() {
    return IsDiagnosticLogEnabled(DiagnosticRoot::CurrentUser) ||
           IsDiagnosticLogEnabled(DiagnosticRoot::LocalMachine);
}

}  // namespace

bool IsDiagnosticLogEnabled(DiagnosticRoot root) {
    using velmora::platform::Profile;
    const std::string path =
        root == DiagnosticRoot::CurrentUser ? Profile::UserProfilePath() : Profile::MachineProfilePath();
    return CacheFor(root).Enabled(path);
}

std::string DiagnosticLogPath() {
    const std::string folder = velmora::platform::LogFolderPath();
    if (folder.empty()) return {};
    return folder + "/" + velmora::platform::ExecutableFileName() + ".log";
}

void LogDiagnostic(const char* format, ...) {
    if (!SwitchOn()) return;

    char message[kMessageBufferSize];
    va_list args;
    va_start(args, format);
    // vsnprintf returns the untruncated length, so n may exceed the buffer; the message itself is
    // cut to 2,047 bytes plus the terminator.
    const int n = vsnprintf(message, sizeof message, format, args);
    va_end(args);
    if (n < 0) return;

    if (!SwitchOn()) return;

    const std::string path = DiagnosticLogPath();
    if (path.empty()) return;
    velmora::platform::CreateFolders(velmora::platform::LogFolderPath());

    // The whole line goes out in one write on an append descriptor, so lines of
    // several threads and processes never interleave.
    const time_t now = time(nullptr);
    tm local{};
    localtime_r(&now, &local);
    char line[kMessageBufferSize + 96];
    const int len = snprintf(line, sizeof line, "%02d:%02d:%02d, %d, Thread ID: %d, %s\r\n", local.tm_hour,
                             local.tm_min, local.tm_sec,
                             static_cast<int>(velmora::platform::TickCountMs()),
                             velmora::platform::CurrentThreadId(), message);
    if (len <= 0) return;
    // Mode 0600 applies only when this call creates the file.
    const int fd = open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) return;
    // snprintf also reports the full length; when that reaches the buffer size, only sizeof line -
    // 1 bytes, 2,143 here, are written.
    const ssize_t ignored = write(fd, line, static_cast<size_t>(len) < sizeof line ? len : sizeof line - 1);
    (void)ignored;
    close(fd);
}

}  // namespace velmora::platform

// Locks between processes: flock on shared-memory objects, released by the
// kernel when the holder's descriptor closes, also when the holder dies.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <thread>
#include <utility>

#include "platform/clock.h"
#include "platform/folders.h"
#include "platform/kernel_objects.h"

namespace velmora::platform {

namespace {

// How often a waiting Take tries the lock again.
constexpr int64_t kTakeStepMs = 2;

bool TryLock(int fd) {
    while (true) {
        if (flock(fd, LOCK_EX | LOCK_NB) == 0) return true;
        if (errno != EINTR) return false;
    }
}

}  // namespace

std::optional<NamedMutex> NamedMutex::Create(std::string_view windowsName) {
    std::optional<SharedObject> object = SharedObject::CreateOrOpen(windowsName, 0);
    if (!object) return std::nullopt;
    return NamedMutex(std::move(*object));
}

std::optional<NamedMutex> NamedMutex::Open(std::string_view windowsName) {
    std::optional<SharedObject> object = SharedObject::Open(windowsName);
    if (!object) return std::nullopt;
    return NamedMutex(std::move(*object));
}

bool NamedMutex::Take(int64_t timeoutMs) {
    if (taken_) return true;
    const int64_t deadline = TickCountMs() + std::max<int64_t>(timeoutMs, 0);
    while (true) {
        if (TryLock(object_.Descriptor())) {
            taken_ = true;
            return true;
        }
        if (errno != EWOULDBLOCK) return false;
        const int64_t left = deadline - TickCountMs();
        if (timeoutMs != kWaitForever && left <= 0) return false;
        const int64_t step = timeoutMs == kWaitForever ? kTakeStepMs : std::min(left, kTakeStepMs);
        std::this_thread::sleep_for(std::chrono::milliseconds(step));
    }
}

void NamedMutex::Release() {
    if (!taken_) return;
    flock(object_.Descriptor(), LOCK_UN);
    taken_ = false;
}

bool NamedMutex::IsHeld() const {
    if (taken_) return true;
    if (TryLock(object_.Descriptor())) {
        flock(object_.Descriptor(), LOCK_UN);
        return false;
    }
    return errno == EWOULDBLOCK;
}

namespace {

// Whether `path` still leads to the file behind `fd`.
bool PathLeadsTo(const std::string& path, int fd) {
    struct stat named {}, held {};
    return lstat(path.c_str(), &named) == 0 && fstat(fd, &held) == 0 && named.st_dev == held.st_dev &&
           named.st_ino == held.st_ino;
}

// How often Acquire starts again after losing a race with a copy that ended.
constexpr int kAcquireAttempts = 8;

}  // namespace

std::string SingleInstanceLock::LockFilePath(std::string_view windowsName) {
    const std::string folder = RuntimeFolderPath();
    if (folder.empty()) return {};
    return folder + KernelObjectName(windowsName);
}

std::optional<SingleInstanceLock> SingleInstanceLock::Acquire(std::string_view windowsName) {
    const std::string path = LockFilePath(windowsName);
    if (path.empty() || !CreateFolders(RuntimeFolderPath(), 0700)) return std::nullopt;
    for (int attempt = 0; attempt < kAcquireAttempts; ++attempt) {
        const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
        if (fd < 0) return std::nullopt;
        struct stat st {};
        if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != geteuid() || !TryLock(fd)) {
            close(fd);
            return std::nullopt;
        }
        // A copy that ended removed the file between our open and our lock.
        if (PathLeadsTo(path, fd)) return SingleInstanceLock(fd, path);
        close(fd);
    }
    return std::nullopt;
}

SingleInstanceLock::SingleInstanceLock(SingleInstanceLock&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), path_(std::move(other.path_)) {}

SingleInstanceLock& SingleInstanceLock::operator=(SingleInstanceLock&& other) noexcept {
    if (this != &other) {
        Remove();
        fd_ = std::exchange(other.fd_, -1);
        path_ = std::move(other.path_);
    }
    return *this;
}

SingleInstanceLock::~SingleInstanceLock() { Remove(); }

// Removes the file while the lock is still held: nobody can have locked it
// since, and whoever opened it before locks it only to find it gone.
void SingleInstanceLock::Remove() {
    if (fd_ < 0) return;
    unlink(path_.c_str());
    close(fd_);  // closing the descriptor lets go of the lock
    fd_ = -1;
}

}  // namespace velmora::platform

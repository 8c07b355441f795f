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

#include "platform/clock.h"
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

// Whether the object's name still leads to the object behind `fd`.
bool NameLeadsTo(std::string_view windowsName, int fd) {
    const int current = shm_open(KernelObjectName(windowsName).c_str(), O_RDONLY | O_CLOEXEC, 0);
    if (current < 0) return false;
    struct stat named {}, held {};
    const bool same = fstat(current, &named) == 0 && fstat(fd, &held) == 0 && named.st_dev == held.st_dev &&
                      named.st_ino == held.st_ino;
    close(current);
    return same;
}

// How often Acquire starts again after losing a race with a copy that ended.
constexpr int kAcquireAttempts = 8;

}  // namespace

std::optional<SingleInstanceLock> SingleInstanceLock::Acquire(std::string_view windowsName) {
    for (int attempt = 0; attempt < kAcquireAttempts; ++attempt) {
        std::optional<SharedObject> object = SharedObject::CreateOrOpen(windowsName, 0);
        if (!object || !TryLock(object->Descriptor())) return std::nullopt;
        // A copy that ended removed the object between our open and our lock.
        if (NameLeadsTo(windowsName, object->Descriptor()))
            return SingleInstanceLock(std::move(*object), std::string(windowsName));
    }
    return std::nullopt;
}

SingleInstanceLock& SingleInstanceLock::operator=(SingleInstanceLock&& other) noexcept {
    if (this != &other) {
        Remove();
        object_ = std::move(other.object_);
        windowsName_ = std::move(other.windowsName_);
    }
    return *this;
}

SingleInstanceLock::~SingleInstanceLock() { Remove(); }

// Removes the name while the lock is still held: nobody can have locked the
// object since, and whoever opened it before locks it only to find it gone.
void SingleInstanceLock::Remove() {
    if (object_.Descriptor() < 0) return;
    UnlinkKernelObject(windowsName_);
    SharedObject closing(std::move(object_));  // closing the descriptor lets go of the lock
}

}  // namespace velmora::platform

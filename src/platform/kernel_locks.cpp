// Locks between processes: flock on shared-memory objects, released by the
// kernel when the holder's descriptor closes, also when the holder dies.
#include <sys/file.h>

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

std::optional<SingleInstanceLock> SingleInstanceLock::Acquire(std::string_view windowsName) {
    std::optional<SharedObject> object = SharedObject::CreateOrOpen(windowsName, 0);
    if (!object || !TryLock(object->Descriptor())) return std::nullopt;
    return SingleInstanceLock(std::move(*object));
}

}  // namespace velmora::platform

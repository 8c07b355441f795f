#pragma once
// Named kernel objects shared with the capture engine: shared mappings,
// events, the UI-alive mutex; and the single-instance lock, which is the
// user's own.
//
// Every object is a POSIX shared-memory object. Callers name objects the way
// the engine link names them ("Global\VelmoraIpcSettings_mem"); the name is
// turned into a shared-memory name by KernelObjectName. Objects this process
// creates are owner-only (0600). Every object opened is checked: when its
// owner is not our effective user or it has a group or other write bit, it
// counts as missing.
//
// Nothing here throws; failures come back as false, nullopt or a wait code.
// The classes are move-only handles; a moved-from handle holds nothing and
// must not be used except to be destroyed or assigned to.
#include <sys/types.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace velmora::platform {

// A timeout without a limit, for every timeout below given in milliseconds.
constexpr int64_t kWaitForever = -1;

// The shared-memory name of a kernel object: "/" + $VELMORA_IPC_NAMESPACE +
// the name without a leading "Global\" or "Local\", every other '\' and '/'
// replaced by '_'.
std::string KernelObjectName(std::string_view windowsName);

// Where the named object would be seen by another user: a description such as
// "/VelmoraUiStarted belongs to the user bob (uid 1001)" or "... can be
// written by other users" when the object exists and fails the owner and mode
// check; nothing when it is missing or ours. `windowsNames` are tried in turn
// and each is also taken as a prefix (a channel's objects add suffixes to
// its name).
std::optional<std::string> DescribeForeignKernelObject(std::initializer_list<std::string_view> windowsNames);

// Removes the named object (its name; holders keep what they have open).
// True when it was removed.
bool UnlinkKernelObject(std::string_view windowsName);

// A 32-bit word of shared memory, for interlocked operations on it. The
// address must be 4-byte aligned.
inline std::atomic_ref<uint32_t> SharedWord(void* base, size_t byteOffset) {
    return std::atomic_ref<uint32_t>(*reinterpret_cast<uint32_t*>(static_cast<std::byte*>(base) + byteOffset));
}

// An open descriptor of a named shared-memory object that passed the owner
// and mode check. Closed when the handle is destroyed.
class SharedObject {
public:
    // Opens an existing object; nullopt when it is missing or fails the check.
    static std::optional<SharedObject> Open(std::string_view windowsName);
    // Creates the object (mode 0600, sized to `size` bytes) or opens the
    // existing one; an existing object smaller than `size` is waited for
    // briefly (its creator may not have sized it yet) and refused when it
    // stays smaller. `created` (when given) tells which happened.
    static std::optional<SharedObject> CreateOrOpen(std::string_view windowsName, size_t size,
                                                    bool* created = nullptr);

    SharedObject(SharedObject&& other) noexcept;
    SharedObject& operator=(SharedObject&& other) noexcept;
    SharedObject(const SharedObject&) = delete;
    SharedObject& operator=(const SharedObject&) = delete;
    ~SharedObject();

    int Descriptor() const { return fd_; }

private:
    explicit SharedObject(int fd) : fd_(fd) {}

    int fd_ = -1;
};

// A named shared-memory object mapped read-write (MAP_SHARED).
class SharedMapping {
public:
    // Maps the first `size` bytes of an existing object (waiting briefly
    // while it is smaller); nullopt when it is missing, fails the check, stays
    // smaller or cannot be mapped.
    static std::optional<SharedMapping> Open(std::string_view windowsName, size_t size);
    // As SharedObject::CreateOrOpen, then maps `size` bytes. A new object
    // reads as zeros.
    static std::optional<SharedMapping> CreateOrOpen(std::string_view windowsName, size_t size,
                                                     bool* created = nullptr);

    SharedMapping(SharedMapping&& other) noexcept;
    SharedMapping& operator=(SharedMapping&& other) noexcept;
    SharedMapping(const SharedMapping&) = delete;
    SharedMapping& operator=(const SharedMapping&) = delete;
    ~SharedMapping();

    std::byte* Data() const { return data_; }
    size_t Size() const { return size_; }
    std::atomic_ref<uint32_t> Word(size_t byteOffset) const { return SharedWord(data_, byteOffset); }

private:
    SharedMapping(SharedObject object, std::byte* data, size_t size)
        : object_(std::move(object)), data_(data), size_(size) {}
    static std::optional<SharedMapping> Map(std::optional<SharedObject> object, size_t size);

    SharedObject object_;
    std::byte* data_ = nullptr;
    size_t size_ = 0;
};

// The 16 bytes of an event, shared by every process that uses it.
struct EventWords {
    uint32_t signaled;  // 1 set, 0 clear
    uint32_t manual;    // 1 manual-reset, 0 auto-reset; written by the creator
    uint32_t seq;       // incremented on every set; the futex word
    uint32_t magic;     // kEventMagic, written by the creator last
};
static_assert(sizeof(EventWords) == 16);
constexpr uint32_t kEventMagic = 0x544E5645;  // "EVNT" little-endian

enum class EventReset { Manual, Auto };

// A manual- or auto-reset event, either named (shared with other processes)
// or process-local (the same words in private memory).
class Event {
public:
    // Creates the named event, initially clear, or opens the existing one
    // (whose own reset kind then holds). nullopt when it cannot be had.
    static std::optional<Event> CreateOrOpen(std::string_view windowsName, EventReset reset,
                                             bool* created = nullptr);
    // A process-local event, initially clear.
    static Event CreateLocal(EventReset reset);

    Event(Event&& other) noexcept;
    Event& operator=(Event&& other) noexcept;
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;
    ~Event();

    // Sets the event and wakes every waiter.
    void Set();
    void Reset();
    // Whether the event is set now (an auto-reset event is not consumed).
    bool IsSet() const;
    bool IsManualReset() const;
    // Waits for this event alone: true when it was set (an auto-reset event
    // is consumed), false on timeout.
    bool Wait(int64_t timeoutMs);

private:
    Event(std::optional<SharedMapping> mapping, std::unique_ptr<EventWords> local, EventWords* words);
    friend int WaitForAnyEvent(std::span<Event* const> events, int64_t timeoutMs);

    std::optional<SharedMapping> mapping_;
    std::unique_ptr<EventWords> local_;
    EventWords* words_ = nullptr;
};

// Results of WaitForAnyEvent besides the index of the event that ended the wait.
constexpr int kWaitTimedOut = -1;
constexpr int kWaitFailed = -2;  // no events, too many (over 128) or a null entry

// Waits until one of `events` is set or `timeoutMs` has passed (kWaitForever:
// no limit; 0: only looks). Events are tried in order: a set manual-reset
// event ends the wait and stays set; a set auto-reset event ends it and is
// cleared by this waiter alone. Returns the index of that event,
// kWaitTimedOut or kWaitFailed.
int WaitForAnyEvent(std::span<Event* const> events, int64_t timeoutMs);
int WaitForAnyEvent(std::initializer_list<Event*> events, int64_t timeoutMs);

namespace detail {
// Where futex_waitv is missing (old kernels, strict seccomp filters), waits
// block on the first event's word alone and look at the others every
// millisecond. Tests switch that path on to exercise it.
void ForceSingleWordWaits(bool on);
}  // namespace detail

// A mutex between processes (the engine's UI-alive mutex): a shared-memory
// object whose lock is flock(LOCK_EX) on this handle's own descriptor. It is
// held while the handle lives (or until Release) and released by the kernel
// when the holding process dies, which is the "abandoned" case. A child made
// by fork() shares the lock of an inherited handle: take it after forking.
class NamedMutex {
public:
    // Creates the mutex object, or opens the existing one (the engine's side).
    static std::optional<NamedMutex> Create(std::string_view windowsName);
    // Opens the existing mutex; nullopt when it is missing (the engine does
    // not run) or fails the check.
    static std::optional<NamedMutex> Open(std::string_view windowsName);

    // Takes the mutex, trying every few milliseconds until `timeoutMs` has
    // passed. True when this handle holds it (also when it held it already).
    bool Take(int64_t timeoutMs);
    void Release();
    // Whether some other handle, in any process, holds the mutex now. Never
    // blocks; a handle that holds it itself answers true.
    bool IsHeld() const;

private:
    explicit NamedMutex(SharedObject object) : object_(std::move(object)) {}

    SharedObject object_;
    bool taken_ = false;
};

// The lock that keeps a second copy of the program from running: held while
// the handle lives, released by the kernel when the process dies. It is the
// user's own: a file in the user's private runtime folder, not a shared-memory
// object, which any other local user could create first under the same name
// and so keep the program from starting. A handle that ends removes the
// lock's file (still holding the lock), so a copy that closes leaves nothing
// behind; a copy that took the lock on a file removed meanwhile lets go and
// tries again on the current one.
class SingleInstanceLock {
public:
    // Creates the lock's file when missing and locks it without waiting;
    // nullopt when another copy holds it or the file cannot be had.
    static std::optional<SingleInstanceLock> Acquire(std::string_view windowsName);

    SingleInstanceLock(SingleInstanceLock&& other) noexcept;
    SingleInstanceLock& operator=(SingleInstanceLock&& other) noexcept;
    SingleInstanceLock(const SingleInstanceLock&) = delete;
    SingleInstanceLock& operator=(const SingleInstanceLock&) = delete;
    ~SingleInstanceLock();

    // Where the lock of `windowsName` lies: its KernelObjectName (without the
    // leading '/') in RuntimeFolderPath().
    static std::string LockFilePath(std::string_view windowsName);

private:
    SingleInstanceLock(int fd, std::string path) : fd_(fd), path_(std::move(path)) {}
    void Remove();

    int fd_ = -1;
    std::string path_;
};

}  // namespace velmora::platform

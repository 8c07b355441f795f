#pragma once
// Memory for the large arrays a pass over every record fills and drops
// (sort keys, row lists): blocks of 1 MiB and more are mapped apart in whole
// huge pages of 2 MiB, backed by huge pages where the system grants them, so
// that filling one takes a page fault every 2 MiB instead of every 4 KiB;
// smaller blocks come from the heap. A freed mapped block is kept for the
// next one of its length, within a bound, and its pages are left for the
// system to take back; the next block costs the same few faults, or none,
// whatever the heap kept or gave back meanwhile.
#include <cstddef>
#include <new>
#include <utility>
#include <vector>

namespace velmora::platform {

// The huge page's size, the boundary MapHugePages aligns its mappings to.
inline constexpr size_t kHugePageBytes = size_t{2} << 20;

// At least `bytes` bytes, aligned for any object; throws std::bad_alloc when
// no memory is left. Freed with FreeBulk and the same `bytes`.
void* AllocateBulk(size_t bytes);
void FreeBulk(void* block, size_t bytes) noexcept;

// Whether a block of `bytes` is mapped apart rather than taken from the heap
// (never in a sanitizer build, whose checks see heap blocks only).
bool IsBulkMapped(size_t bytes);

// A mapping of at least `bytes` bytes that starts on a huge-page boundary and
// asks for huge pages (a hint the system may ignore); throws std::bad_alloc
// when it cannot be mapped. Unmapped with UnmapHugePages and the same `bytes`.
void* MapHugePages(size_t bytes);
void UnmapHugePages(void* block, size_t bytes) noexcept;

// Asks for huge pages under the whole huge pages inside [block, block +
// bytes) (a hint the system may ignore): for a large block made elsewhere,
// before it is first written.
void AdviseHugePages(void* block, size_t bytes) noexcept;

// The bytes of the mapped blocks AllocateBulk handed out that FreeBulk has
// not yet taken back, and of the ready huge pages handed out and not given
// back (memory a count of heap blocks misses).
size_t MappedBulkBytes();

// A mapping as MapHugePages makes one, or a mapping of the same length given
// back lately (holding what was left in it, or zeros where the system took
// its pages back). Given back with ReleaseHugePages and the same `bytes`.
void* AcquireHugePages(size_t bytes);
// Keeps the mapping for a later AcquireHugePages of its length, its pages
// left for the system to take back whenever it runs short of memory; past
// kKeptHugePageBytes the mappings kept longest are unmapped.
void ReleaseHugePages(void* block, size_t bytes) noexcept;
inline constexpr size_t kKeptHugePageBytes = size_t{256} << 20;
// The bytes of the mappings kept now.
size_t KeptHugePageBytes();

// Huge pages a worker thread has mapped and touched ahead, so that the thread
// that writes one first (the UI thread filling a long list, the link's thread
// copying bodies) faults no page: the system clears a fresh huge page at its
// first touch, and may stall that touch for milliseconds while it compacts
// memory. One worker serves every queue: once a page was taken from a queue,
// it makes pages ready (from the mappings AcquireHugePages hands out) until
// the queue's wanted count wait. It is started by the first Take and stopped
// when the process ends (a forked child has none to stop). What a page holds
// is left from its last use. Thread-safe.
class ReadyHugePages {
public:
    // Throws std::bad_alloc when the room for `wanted` pages cannot be had.
    explicit ReadyHugePages(size_t wanted);
    // Waits for a page the worker is making for this queue; unmaps the ones
    // that wait.
    ~ReadyHugePages();
    ReadyHugePages(const ReadyHugePages&) = delete;
    ReadyHugePages& operator=(const ReadyHugePages&) = delete;

    // A ready page, or null when none waits (the caller then takes its memory
    // elsewhere); either way the worker is asked to top the queue up.
    void* Take() noexcept;
    // A page handed back waits ready while fewer than the wanted count do;
    // false when the caller is to release it itself.
    bool Keep(void* page) noexcept;
    // How many pages the worker keeps ready, at least one; pages beyond a
    // lowered count wait until taken. Unchanged when the room for them cannot
    // be had.
    void SetWanted(size_t wanted) noexcept;
    size_t Wanted() const noexcept;
    // The pages waiting now.
    size_t Waiting() const noexcept;
    // Unmaps the waiting pages; none is made ready again until the next Take.
    void GiveBack() noexcept;

private:
    friend class ReadyPageWorker;
    // Guarded by the worker's lock.
    std::vector<void*> waiting_;  // at most wanted_, the room reserved
    size_t wanted_ = 0;
    bool asked_ = false;  // a page was taken since the worker last failed or GiveBack ran
};

// A page of the queue the long lists share, kReadyHugePages kept ready, or
// null when none is ready. Counted in MappedBulkBytes until given back.
void* TakeReadyHugePage() noexcept;
// Gives a page TakeReadyHugePage handed out back: it waits ready for the next
// taker while fewer than kReadyHugePages do, else goes as ReleaseHugePages
// takes a mapping.
void GiveBackReadyHugePage(void* page) noexcept;
inline constexpr size_t kReadyHugePages = 2;

// An allocator for containers of such arrays. An element made without a
// value is left uninitialised (the pass writes it), so a container sized up
// front costs no pass of zeros.
template <class T>
struct BulkAllocator {
    using value_type = T;

    BulkAllocator() = default;
    template <class U>
    BulkAllocator(const BulkAllocator<U>&) noexcept {}

    T* allocate(size_t count) {
        if (count > static_cast<size_t>(-1) / sizeof(T)) throw std::bad_alloc();
        return static_cast<T*>(AllocateBulk(count * sizeof(T)));
    }
    void deallocate(T* block, size_t count) noexcept { FreeBulk(block, count * sizeof(T)); }

    template <class U>
    void construct(U* place) noexcept {
        ::new (static_cast<void*>(place)) U;
    }
    template <class U, class... Args>
    void construct(U* place, Args&&... args) {
        ::new (static_cast<void*>(place)) U(std::forward<Args>(args)...);
    }

    template <class U>
    bool operator==(const BulkAllocator<U>&) const noexcept {
        return true;
    }
};

}  // namespace velmora::platform

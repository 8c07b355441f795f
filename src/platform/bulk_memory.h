#pragma once
// Memory for the large arrays a pass over every record fills and drops
// (sort keys, row lists): blocks of 2 MiB and more are mapped apart, in huge
// pages where the system grants them, so that filling one takes a page fault
// every 2 MiB instead of every 4 KiB; smaller blocks come from the heap. A
// mapped block goes back to the system when it is freed.
#include <cstddef>
#include <new>
#include <utility>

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

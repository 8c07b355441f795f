#include "platform/bulk_memory.h"

#include <sys/mman.h>

#include <cstdint>

namespace velmora::platform {

namespace {

constexpr size_t kHugePage = kHugePageBytes;

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
#else
constexpr bool kSanitized = false;
#endif

size_t MappedLength(size_t bytes) { return (bytes + kHugePage - 1) & ~(kHugePage - 1); }

}  // namespace

bool IsBulkMapped(size_t bytes) { return !kSanitized && bytes >= kHugePage; }

void* MapHugePages(size_t bytes) {
    if (bytes == 0 || bytes > SIZE_MAX - 2 * kHugePage) throw std::bad_alloc();
    const size_t length = MappedLength(bytes);
    // Mapped with a huge page of slack, then trimmed to a huge-page boundary:
    // only aligned ranges can be backed by huge pages.
    void* mapped = mmap(nullptr, length + kHugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED) throw std::bad_alloc();
    auto* raw = static_cast<char*>(mapped);
    auto* base = reinterpret_cast<char*>((reinterpret_cast<uintptr_t>(raw) + kHugePage - 1) & ~(kHugePage - 1));
    if (base != raw) munmap(raw, static_cast<size_t>(base - raw));
    char* const rawEnd = raw + length + kHugePage;
    if (base + length != rawEnd) munmap(base + length, static_cast<size_t>(rawEnd - (base + length)));
    madvise(base, length, MADV_HUGEPAGE);  // without huge pages the block still works in small ones
    return base;
}

void UnmapHugePages(void* block, size_t bytes) noexcept {
    if (block != nullptr) munmap(block, MappedLength(bytes));
}

void* AllocateBulk(size_t bytes) {
    if (IsBulkMapped(bytes)) return MapHugePages(bytes);
    return ::operator new(bytes == 0 ? 1 : bytes);
}

void FreeBulk(void* block, size_t bytes) noexcept {
    if (block == nullptr) return;
    if (IsBulkMapped(bytes)) {
        UnmapHugePages(block, bytes);
    } else {
        ::operator delete(block);
    }
}

}  // namespace velmora::platform

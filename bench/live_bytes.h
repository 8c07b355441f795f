#pragma once
// The bytes a benchmark holds on the heap, counted by replacing the global
// operators new and delete, and in the blocks platform bulk memory maps.
// Include it in exactly one file of a benchmark.
#include <malloc.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "platform/bulk_memory.h"

namespace bench {
inline std::atomic<long long> gLiveBytes{0};

// The heap bytes and the mapped bulk blocks held now.
inline long long HeldBytes() {
    return gLiveBytes + static_cast<long long>(velmora::platform::MappedBulkBytes());
}
}  // namespace bench

// The replaced operators pair malloc with free themselves.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

void* operator new(size_t size) {
    void* p = std::malloc(size ? size : 1);
    if (!p) throw std::bad_alloc();
    bench::gLiveBytes += static_cast<long long>(malloc_usable_size(p));
    return p;
}
void operator delete(void* p) noexcept {
    if (!p) return;
    bench::gLiveBytes -= static_cast<long long>(malloc_usable_size(p));
    std::free(p);
}
void operator delete(void* p, size_t) noexcept { operator delete(p); }
void* operator new[](size_t size) { return operator new(size); }
void operator delete[](void* p) noexcept { operator delete(p); }
void operator delete[](void* p, size_t) noexcept { operator delete(p); }

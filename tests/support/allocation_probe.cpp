#include "support/allocation_probe.h"
#include "support/sanitized.h"

#include <atomic>
#include <cstdlib>

namespace {

std::atomic<bool> g_watching{false};
std::atomic<size_t> g_largest{0};

void Note(size_t size) {
    if (!g_watching.load(std::memory_order_relaxed)) return;
    size_t seen = g_largest.load(std::memory_order_relaxed);
    while (size > seen && !g_largest.compare_exchange_weak(seen, size, std::memory_order_relaxed)) {
    }
}

}  // namespace

#ifdef VELMORA_TEST_SANITIZED
// The sanitizers own malloc; they report allocations through their hook.
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*onMalloc)(const volatile void*, size_t),
                                                         void (*onFree)(const volatile void*));

namespace {
void OnMalloc(const volatile void*, size_t size) { Note(size); }
void OnFree(const volatile void*) {}
void InstallHooks() {
    static const bool installed = __sanitizer_install_malloc_and_free_hooks(&OnMalloc, &OnFree) != 0;
    (void)installed;
}
}  // namespace
#else
// The C library's allocator under its own names; these definitions take the
// place of malloc, calloc and realloc for the whole process.
extern "C" {
void* __libc_malloc(size_t size);
void* __libc_calloc(size_t count, size_t size);
void* __libc_realloc(void* pointer, size_t size);

void* malloc(size_t size) {
    Note(size);
    return __libc_malloc(size);
}
void* calloc(size_t count, size_t size) {
    Note(count * size);
    return __libc_calloc(count, size);
}
void* realloc(void* pointer, size_t size) {
    Note(size);
    return __libc_realloc(pointer, size);
}
}
namespace {
void InstallHooks() {}
}  // namespace
#endif

namespace testsupport {

AllocationProbe::AllocationProbe() {
    InstallHooks();
    g_largest.store(0);
    g_watching.store(true);
}

AllocationProbe::~AllocationProbe() { g_watching.store(false); }

size_t AllocationProbe::Largest() const { return g_largest.load(); }

}  // namespace testsupport

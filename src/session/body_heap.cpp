#include "session/body_heap.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <unordered_map>
#include <vector>

#include "platform/bulk_memory.h"

#if defined(__SANITIZE_ADDRESS__)
#define VELMORA_BODY_HEAP_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VELMORA_BODY_HEAP_ASAN 1
#endif
#endif
#ifdef VELMORA_BODY_HEAP_ASAN
#include <sanitizer/asan_interface.h>
#endif

namespace velmora::session {
namespace {

constexpr size_t kRegionBytes = kBodyHeapRegionBytes;
// A region is found from a payload's address by its alignment to its size.
static_assert(kRegionBytes == platform::kHugePageBytes, "regions are mapped on huge-page boundaries");
constexpr size_t kPageBytes = 4096;
constexpr size_t kRegionPages = kRegionBytes / kPageBytes;
constexpr uint32_t kLargestRegionPayload = 256u << 10;
// Regions whose last payload went are kept for the next payloads, so that a
// session file loaded again reuses memory already mapped instead of having
// the kernel clear fresh pages (that halved a second load's time). At most
// as many as fill the memory guard's limit (1500 MiB): no more than a
// capture may hold. ReturnFreedBodyBytes gives them all back.
constexpr size_t kMaxKeptRegions = 750;
// Regions are mapped and touched ahead by the ready-page worker: the
// kernel clears a huge page at its first touch, and doing that in the copy
// of a body took a third of the thread that takes in the link's messages.
// With two ready the worker fell behind bursts of large bodies; but while
// the worker keeps pace, one ready region is enough, and each one beyond it
// is 2 MiB resident that holds nothing. So the heap keeps all of them ready
// only once a region was opened with none ready (a burst, or a busy machine
// that left the worker waiting), and one fewer after each run of
// kCalmRegions regions opened without that.
constexpr size_t kReadyRegions = kBodyHeapReadyRegions;
constexpr size_t kCalmRegions = kBodyHeapCalmRegions;
// Payloads are 16-byte aligned, as malloc's are.
constexpr size_t kAlignment = 16;
#ifdef VELMORA_BODY_HEAP_ASAN
// Poisoned bytes after each payload, so that reading past its end is caught.
constexpr size_t kGapBytes = 32;
void Poison(const void* at, size_t bytes) { ASAN_POISON_MEMORY_REGION(at, bytes); }
void Unpoison(const void* at, size_t bytes) { ASAN_UNPOISON_MEMORY_REGION(at, bytes); }
#else
constexpr size_t kGapBytes = 0;
void Poison(const void*, size_t) {}
void Unpoison(const void*, size_t) {}
#endif
// A page's payload count once the page went back to the system.
constexpr uint16_t kPageReturned = 0xFFFF;

// Where a payload lies in its region. Kept beside the region, not in it, so
// that payloads of a power of two fill a region without a gap.
struct Slot {
    uint32_t offset = 0;
    uint32_t length = 0;
};

struct Region {
    uint8_t* base = nullptr;
    std::vector<Slot> slots;      // every payload cut, in ascending offset
    size_t used = 0;              // bytes cut from the start
    size_t payloads = 0;          // payloads alive
    size_t returnedPages = 0;
    bool mayHaveIdlePages = false;  // a page below `used` lost its last payload
    uint16_t pagePayloads[kRegionPages] = {};  // payloads touching each page
};

class Heap {
public:
    Heap() = default;
    Heap(const Heap&) = delete;
    Heap& operator=(const Heap&) = delete;

    // Payloads must all be freed by then; the regions made ready go with
    // their queue.
    ~Heap() {
        while (!regions_.empty()) CloseRegion(regions_.begin());
    }

    uint8_t* Allocate(uint32_t length) {
        const size_t need = ((size_t{length} + kAlignment - 1) & ~(kAlignment - 1)) + kGapBytes;
        std::lock_guard lock(mutex_);
        // The room a region had left when a payload did not fit is filled
        // first: the chunks of a large body would leave half a chunk unused
        // at the end of every region.
        Region* into = Fits(tail_, need) ? tail_ : current_;
        if (!Fits(into, need)) {
            Region* opened = OpenRegion();
            if (opened == nullptr) return nullptr;
            // A tail holds payloads (an emptied one takes any payload), so
            // the region that stops being the tail, like any other region
            // left behind, goes when its last payload does.
            if (current_ != nullptr && Rest(current_) > Rest(tail_)) tail_ = current_;
            current_ = opened;
            into = current_;
        }
        Region& region = *into;
        const Slot slot{static_cast<uint32_t>(region.used), length};
        try {
            region.slots.push_back(slot);
        } catch (const std::bad_alloc&) {
            return nullptr;
        }
        region.used += need;
        ++region.payloads;
        CountPages(region, slot, +1);
        uint8_t* bytes = region.base + slot.offset;
        Unpoison(bytes, length);
        return bytes;
    }

    // False when `bytes` is not a region's.
    bool Free(uint8_t* bytes) {
        std::lock_guard lock(mutex_);
        const auto found = regions_.find(reinterpret_cast<uintptr_t>(bytes) / kRegionBytes);
        if (found == regions_.end()) return false;
        Region& region = *found->second;
        const auto offset = static_cast<uint32_t>(bytes - region.base);
        const auto slot = std::lower_bound(region.slots.begin(), region.slots.end(), offset,
                                           [](const Slot& each, uint32_t at) { return each.offset < at; });
        if (slot == region.slots.end() || slot->offset != offset) std::abort();  // not a payload's start
        CountPages(region, *slot, -1);
        Poison(bytes, slot->length);
        if (--region.payloads == 0) {
            if (&region == current_ || &region == tail_) {
                // Cut again from the start; the pages given back are mapped
                // afresh when touched.
                Empty(region);
            } else if (!Keep(found)) {
                CloseRegion(found);
            }
        }
        return true;
    }

    void ReturnIdlePages() {
        std::lock_guard lock(mutex_);
        for (Region* region : kept_) CloseRegion(regions_.find(Key(region->base)));
        kept_.clear();
        // Made ready again once a fresh region is opened.
        ready_.GiveBack();
        for (auto& [key, held] : regions_) {
            Region& region = *held;
            if (!region.mayHaveIdlePages) continue;
            // The regions being cut may have an idle page at their end that
            // a later payload moves past: they are looked at again next time.
            region.mayHaveIdlePages = &region == current_ || &region == tail_;
            const size_t wholePages = region.used / kPageBytes;  // pages that nothing is cut from any more
            size_t page = 0;
            while (page < wholePages) {
                if (region.pagePayloads[page] != 0) {
                    ++page;
                    continue;
                }
                size_t end = page;
                while (end < wholePages && region.pagePayloads[end] == 0) ++end;
                if (madvise(region.base + page * kPageBytes, (end - page) * kPageBytes, MADV_DONTNEED) == 0) {
                    for (size_t p = page; p < end; ++p) region.pagePayloads[p] = kPageReturned;
                    region.returnedPages += end - page;
                }
                page = end;
            }
        }
    }

    bool Holds(const uint8_t* bytes) {
        std::lock_guard lock(mutex_);
        return regions_.find(Key(bytes)) != regions_.end();
    }

    BodyHeapFigures Figures() {
        std::lock_guard lock(mutex_);
        BodyHeapFigures figures;
        figures.Regions = regions_.size() - kept_.size();
        figures.KeptRegions = kept_.size();
        figures.ReadyRegions = ready_.Waiting();
        for (const auto& [key, region] : regions_) {
            figures.Payloads += region->payloads;
            figures.ReturnedPages += region->returnedPages;
        }
        return figures;
    }

private:
    using Regions = std::unordered_map<uintptr_t, std::unique_ptr<Region>>;  // by base / kRegionBytes

    static uintptr_t Key(const uint8_t* base) { return reinterpret_cast<uintptr_t>(base) / kRegionBytes; }

    static bool Fits(const Region* region, size_t need) {
        return region != nullptr && region->used + need <= kRegionBytes;
    }
    static size_t Rest(const Region* region) { return region == nullptr ? 0 : kRegionBytes - region->used; }

    static void Empty(Region& region) {
        region.slots.clear();
        region.used = 0;
        region.returnedPages = 0;
        region.mayHaveIdlePages = false;
        std::memset(region.pagePayloads, 0, sizeof region.pagePayloads);
    }

    // Puts a region without payloads aside for OpenRegion; false when
    // enough are kept or the list cannot grow.
    bool Keep(Regions::iterator at) {
        if (kept_.size() >= kMaxKeptRegions) return false;
        try {
            kept_.push_back(at->second.get());
        } catch (const std::bad_alloc&) {
            return false;
        }
        Empty(*at->second);
        return true;
    }

    static void CountPages(Region& region, Slot slot, int change) {
        const size_t first = slot.offset / kPageBytes;
        const size_t last = (size_t{slot.offset} + slot.length - 1) / kPageBytes;
        for (size_t page = first; page <= last; ++page) {
            region.pagePayloads[page] = static_cast<uint16_t>(region.pagePayloads[page] + change);
            if (region.pagePayloads[page] == 0) region.mayHaveIdlePages = true;
        }
    }

    // A region to cut payloads from: a kept one, else one made ready, else
    // one acquired here (a mapping given back lately, or a fresh one asked to
    // be kept on huge pages); taking asks the worker to make the next ones
    // ready. Null when the system refuses.
    Region* OpenRegion() {
        if (!kept_.empty()) {
            // Already poisoned: every payload freed in it was.
            Region* reused = kept_.back();
            kept_.pop_back();
            return reused;
        }
        auto* base = static_cast<uint8_t*>(ready_.Take());
        if (base != nullptr) {
            if (++calmRegions_ == kCalmRegions) {
                calmRegions_ = 0;
                ready_.SetWanted(ready_.Wanted() - 1);
            }
        } else {
            // The worker fell behind (or was not asked yet): the kernel
            // clears this region's pages as its first payloads are written.
            ready_.SetWanted(kReadyRegions);
            calmRegions_ = 0;
            try {
                base = static_cast<uint8_t*>(platform::AcquireHugePages(kRegionBytes));
            } catch (const std::bad_alloc&) {
                return nullptr;
            }
        }
        Region* region = nullptr;
        try {
            auto made = std::make_unique<Region>();
            made->base = base;
            region = made.get();
            regions_.emplace(Key(base), std::move(made));
        } catch (const std::bad_alloc&) {
            platform::UnmapHugePages(base, kRegionBytes);
            return nullptr;
        }
        Poison(base, kRegionBytes);
        return region;
    }

    void CloseRegion(Regions::iterator at) {
        Unpoison(at->second->base, kRegionBytes);
        platform::UnmapHugePages(at->second->base, kRegionBytes);
        regions_.erase(at);
    }

    std::mutex mutex_;
    Regions regions_;             // mapped regions, the kept ones among them
    std::vector<Region*> kept_;   // regions without payloads, at most kMaxKeptRegions
    Region* current_ = nullptr;  // the region payloads are cut from
    Region* tail_ = nullptr;     // the one left with the most room, filled first
    size_t calmRegions_ = 0;     // regions opened from ready_ since its wanted count last changed
    // Regions mapped and touched ahead, 1 to kReadyRegions wanted; guarded
    // by its own lock, the rest above by mutex_.
    platform::ReadyHugePages ready_{1};
};

// Made on first use and never destroyed: records freed while the process
// ends still find it.
Heap& TheHeap() {
    static Heap* heap = new Heap;
    return *heap;
}

}  // namespace

void FreeBodyBytes::operator()(uint8_t* bytes) const noexcept {
    if (bytes != nullptr && !TheHeap().Free(bytes)) std::free(bytes);
}

BodyBytes AllocateBodyBytes(uint32_t length) noexcept {
    if (length == 0) return nullptr;
    uint8_t* bytes = length <= kLargestRegionPayload ? TheHeap().Allocate(length) : nullptr;
    if (bytes == nullptr) bytes = static_cast<uint8_t*>(std::malloc(length));
    return BodyBytes(bytes);
}

BodyBytes AllocateZeroedBodyBytes(uint32_t length) noexcept {
    if (length == 0) return nullptr;
    if (length <= kLargestRegionPayload) {
        if (uint8_t* bytes = TheHeap().Allocate(length)) {
            std::memset(bytes, 0, length);
            return BodyBytes(bytes);
        }
    }
    return BodyBytes(static_cast<uint8_t*>(std::calloc(length, 1)));
}

BodyBytes CopyBodyBytes(const void* data, uint32_t length) noexcept {
    if (length == 0 || data == nullptr) return nullptr;
    BodyBytes copy = AllocateBodyBytes(length);
    if (copy) std::memcpy(copy.get(), data, length);
    return copy;
}

void ReturnFreedBodyBytes() noexcept { TheHeap().ReturnIdlePages(); }

BodyHeapFigures ReadBodyHeapFigures() noexcept { return TheHeap().Figures(); }

bool IsInBodyHeap(const uint8_t* bytes) noexcept { return bytes != nullptr && TheHeap().Holds(bytes); }

}  // namespace velmora::session

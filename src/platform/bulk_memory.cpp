#include "platform/bulk_memory.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <iterator>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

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

std::atomic<size_t> gMappedBytes{0};

// Mappings given back lately, kept for the next ones of the same length: a
// pass that runs again (a sort, a populate, a new model of as many records)
// then writes pages it has, instead of fresh pages the system must clear
// first. Past the bound the mappings kept longest are unmapped.
class KeptMappings {
public:
    // The mapping of exactly `length` bytes kept last, or null.
    void* Take(size_t length) {
        std::lock_guard lock(mutex_);
        const auto found = std::find_if(kept_.rbegin(), kept_.rend(),
                                        [&](const Mapping& mapping) { return mapping.length == length; });
        if (found == kept_.rend()) return nullptr;
        void* base = found->base;
        keptBytes_ -= length;
        kept_.erase(std::next(found).base());
        return base;
    }

    // False when the mapping alone passes the bound, or the list cannot
    // grow: the caller unmaps it.
    bool Keep(void* base, size_t length) noexcept {
        if (length > kKeptHugePageBytes) return false;
        std::lock_guard lock(mutex_);
        while (keptBytes_ + length > kKeptHugePageBytes) {
            munmap(kept_.front().base, kept_.front().length);
            keptBytes_ -= kept_.front().length;
            kept_.erase(kept_.begin());
        }
        try {
            kept_.push_back({base, length});
        } catch (const std::bad_alloc&) {
            return false;
        }
        madvise(base, length, MADV_FREE);
        keptBytes_ += length;
        return true;
    }

    size_t Bytes() {
        std::lock_guard lock(mutex_);
        return keptBytes_;
    }

private:
    struct Mapping {
        void* base;
        size_t length;
    };
    std::mutex mutex_;
    std::vector<Mapping> kept_;  // the longest kept first
    size_t keptBytes_ = 0;
};

KeptMappings& Kept() {
    static KeptMappings* const kept = new KeptMappings();  // frees may come until the process ends
    return *kept;
}

// Huge pages mapped and touched ahead by a worker thread, so that the thread
// that writes one first (the UI thread, filling a long list) never waits for
// the system to clear or compact memory for it.
class ReadyPages {
public:
    void* Take() noexcept {
        std::lock_guard lock(mutex_);
        void* page = nullptr;
        if (!ready_.empty()) {
            page = ready_.back();
            ready_.pop_back();
        }
        if (!stopping_) {
            wanted_ = true;
            if (!worker_.joinable()) {
                try {
                    ready_.reserve(kReadyHugePages);
                    worker_ = std::thread([this] { MakeReady(); });
                    workerProcess_ = getpid();
                } catch (const std::exception&) {  // no thread or no room: nothing is made ready
                    stopping_ = true;
                }
            }
            asked_.notify_one();
        }
        return page;
    }

    // False when the caller is to release the page itself.
    bool Keep(void* page) noexcept {
        std::lock_guard lock(mutex_);
        if (stopping_ || ready_.size() >= kReadyHugePages) return false;
        ready_.push_back(page);  // reserved when the worker started
        return true;
    }

    // Stops the worker (when the process ends) and releases the pages that
    // wait; later calls take none and keep none.
    void Stop() noexcept {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        asked_.notify_all();
        // A forked child has no worker to join.
        if (worker_.joinable() && workerProcess_ == getpid()) worker_.join();
        std::lock_guard lock(mutex_);
        for (void* page : ready_) ReleaseHugePages(page, kHugePage);
        ready_.clear();
    }

private:
    void MakeReady() {
        std::unique_lock lock(mutex_);
        for (;;) {
            asked_.wait(lock, [this] { return stopping_ || (wanted_ && ready_.size() < kReadyHugePages); });
            if (stopping_) return;
            lock.unlock();
            void* page = nullptr;
            try {
                page = AcquireHugePages(kHugePage);
                volatile char* touch = static_cast<char*>(page);
                for (size_t at = 0; at < kHugePage; at += 4096) touch[at] = 0;
            } catch (const std::bad_alloc&) {
                page = nullptr;
            }
            lock.lock();
            if (page == nullptr) {
                wanted_ = false;  // the system refused: the next taker asks again
            } else if (stopping_ || ready_.size() >= kReadyHugePages) {
                ReleaseHugePages(page, kHugePage);  // pages given back meanwhile filled the list
            } else {
                ready_.push_back(page);
            }
        }
    }

    std::mutex mutex_;
    std::condition_variable asked_;
    std::vector<void*> ready_;  // at most kReadyHugePages, the room reserved up front
    bool wanted_ = false;       // a page was taken since the worker last failed
    bool stopping_ = false;
    std::thread worker_;  // started by the first Take
    pid_t workerProcess_ = 0;
};

ReadyPages& Ready() {
    // Never destroyed: pages may be given back until the process ends; the
    // worker stops with the statics.
    static ReadyPages* const ready = new ReadyPages();
    static const struct StopAtExit {
        ~StopAtExit() { ready->Stop(); }
    } stopAtExit;
    return *ready;
}

}  // namespace

bool IsBulkMapped(size_t bytes) { return !kSanitized && bytes >= kHugePage / 2; }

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

void AdviseHugePages(void* block, size_t bytes) noexcept {
    const auto begin = (reinterpret_cast<uintptr_t>(block) + kHugePage - 1) & ~(kHugePage - 1);
    const auto end = (reinterpret_cast<uintptr_t>(block) + bytes) & ~(kHugePage - 1);
    if (block != nullptr && begin < end) madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
}

size_t MappedBulkBytes() { return gMappedBytes.load(std::memory_order_relaxed); }

void* AcquireHugePages(size_t bytes) {
    if (bytes == 0 || bytes > SIZE_MAX - 2 * kHugePage) throw std::bad_alloc();
    void* block = Kept().Take(MappedLength(bytes));
    return block != nullptr ? block : MapHugePages(bytes);
}

void ReleaseHugePages(void* block, size_t bytes) noexcept {
    if (block != nullptr && !Kept().Keep(block, MappedLength(bytes))) UnmapHugePages(block, bytes);
}

size_t KeptHugePageBytes() { return Kept().Bytes(); }

void* AllocateBulk(size_t bytes) {
    if (!IsBulkMapped(bytes)) return ::operator new(bytes == 0 ? 1 : bytes);
    void* block = AcquireHugePages(bytes);
    gMappedBytes.fetch_add(MappedLength(bytes), std::memory_order_relaxed);
    return block;
}

void FreeBulk(void* block, size_t bytes) noexcept {
    if (block == nullptr) return;
    if (IsBulkMapped(bytes)) {
        gMappedBytes.fetch_sub(MappedLength(bytes), std::memory_order_relaxed);
        ReleaseHugePages(block, bytes);
    } else {
        ::operator delete(block);
    }
}

void* TakeReadyHugePage() noexcept {
    void* page = Ready().Take();
    if (page != nullptr) gMappedBytes.fetch_add(kHugePage, std::memory_order_relaxed);
    return page;
}

void GiveBackReadyHugePage(void* page) noexcept {
    if (page == nullptr) return;
    gMappedBytes.fetch_sub(kHugePage, std::memory_order_relaxed);
    if (!Ready().Keep(page)) ReleaseHugePages(page, kHugePage);
}

}  // namespace velmora::platform

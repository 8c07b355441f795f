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

#include "platform/thread_name.h"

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

}  // namespace

// The one thread that makes pages ready for every ReadyHugePages queue; its
// lock guards the queues' state. Never destroyed: queues live until the
// process ends; the thread stops with the statics.
class ReadyPageWorker {
public:
    static ReadyPageWorker& Get() {
        static ReadyPageWorker* const worker = new ReadyPageWorker();
        static const struct StopAtExit {
            ~StopAtExit() { worker->Stop(); }
        } stopAtExit;
        return *worker;
    }

    std::mutex& Lock() { return mutex_; }

    // With the lock held.
    void Add(ReadyHugePages* queue) { queues_.push_back(queue); }
    void Remove(std::unique_lock<std::mutex>& lock, ReadyHugePages* queue) {
        filled_.wait(lock, [&] { return filling_ != queue; });
        queues_.erase(std::find(queues_.begin(), queues_.end(), queue));
    }

    // With the lock held: the queue is to be topped up.
    void Ask(ReadyHugePages& queue) noexcept {
        if (stopping_) return;
        queue.asked_ = true;
        if (!thread_.joinable()) {
            try {
                thread_ = std::thread([this] { Run(); });
                threadProcess_ = getpid();
            } catch (const std::exception&) {  // no thread: nothing is made ready
                stopping_ = true;
                return;
            }
        }
        asked_.notify_one();
    }
    void Wake() { asked_.notify_one(); }

    bool Stopping() const { return stopping_; }

private:
    // Stops the thread and releases the pages that wait; later calls take
    // none and keep none.
    void Stop() noexcept {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        asked_.notify_all();
        // A forked child has no thread to join.
        if (thread_.joinable() && threadProcess_ == getpid()) thread_.join();
        std::lock_guard lock(mutex_);
        for (ReadyHugePages* queue : queues_) {
            for (void* page : queue->waiting_) ReleaseHugePages(page, kHugePage);
            queue->waiting_.clear();
        }
    }

    static bool IsShort(const ReadyHugePages* queue) {
        return queue->asked_ && queue->waiting_.size() < queue->wanted_;
    }

    void Run() {
        // Named for itself: it would otherwise keep the name of whichever
        // thread took the first page (a link thread, say), and pass for one.
        SetCurrentThreadName("vm-ready-pages");
        std::unique_lock lock(mutex_);
        for (;;) {
            ReadyHugePages* queue = nullptr;
            asked_.wait(lock, [&] {
                const auto found = std::find_if(queues_.begin(), queues_.end(), IsShort);
                queue = found == queues_.end() ? nullptr : *found;
                return stopping_ || queue != nullptr;
            });
            if (stopping_) return;
            filling_ = queue;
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
            filling_ = nullptr;
            filled_.notify_all();
            if (page == nullptr) {
                queue->asked_ = false;  // the system refused: the next taker asks again
            } else if (IsShort(queue)) {
                queue->waiting_.push_back(page);  // the room reserved
            } else {
                ReleaseHugePages(page, kHugePage);  // given back, or filled by pages kept meanwhile
            }
        }
    }

    ReadyPageWorker() = default;

    std::mutex mutex_;
    std::condition_variable asked_;
    std::condition_variable filled_;
    std::vector<ReadyHugePages*> queues_;
    ReadyHugePages* filling_ = nullptr;  // the queue a page is being made for
    bool stopping_ = false;
    std::thread thread_;  // started by the first Take
    pid_t threadProcess_ = 0;
};

ReadyHugePages::ReadyHugePages(size_t wanted) : wanted_(std::max<size_t>(wanted, 1)) {
    waiting_.reserve(wanted_);
    ReadyPageWorker& worker = ReadyPageWorker::Get();
    std::lock_guard lock(worker.Lock());
    worker.Add(this);
}

ReadyHugePages::~ReadyHugePages() {
    ReadyPageWorker& worker = ReadyPageWorker::Get();
    std::unique_lock lock(worker.Lock());
    worker.Remove(lock, this);
    for (void* page : waiting_) UnmapHugePages(page, kHugePage);
}

void* ReadyHugePages::Take() noexcept {
    ReadyPageWorker& worker = ReadyPageWorker::Get();
    std::lock_guard lock(worker.Lock());
    void* page = nullptr;
    if (!waiting_.empty()) {
        page = waiting_.back();
        waiting_.pop_back();
    }
    worker.Ask(*this);
    return page;
}

bool ReadyHugePages::Keep(void* page) noexcept {
    ReadyPageWorker& worker = ReadyPageWorker::Get();
    std::lock_guard lock(worker.Lock());
    if (worker.Stopping() || waiting_.size() >= wanted_) return false;
    waiting_.push_back(page);  // the room reserved
    return true;
}

void ReadyHugePages::SetWanted(size_t wanted) noexcept {
    wanted = std::max<size_t>(wanted, 1);
    ReadyPageWorker& worker = ReadyPageWorker::Get();
    std::lock_guard lock(worker.Lock());
    try {
        waiting_.reserve(wanted);
    } catch (const std::bad_alloc&) {
        return;
    }
    if (wanted > wanted_ && asked_) worker.Wake();
    wanted_ = wanted;
}

size_t ReadyHugePages::Wanted() const noexcept {
    std::lock_guard lock(ReadyPageWorker::Get().Lock());
    return wanted_;
}

size_t ReadyHugePages::Waiting() const noexcept {
    std::lock_guard lock(ReadyPageWorker::Get().Lock());
    return waiting_.size();
}

void ReadyHugePages::GiveBack() noexcept {
    std::lock_guard lock(ReadyPageWorker::Get().Lock());
    asked_ = false;
    for (void* page : waiting_) UnmapHugePages(page, kHugePage);
    waiting_.clear();
}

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

namespace {

ReadyHugePages& ListPages() {
    // Never destroyed: pages may be given back until the process ends.
    static ReadyHugePages* const pages = new ReadyHugePages(kReadyHugePages);
    return *pages;
}

}  // namespace

void* TakeReadyHugePage() noexcept {
    void* page = ListPages().Take();
    if (page != nullptr) gMappedBytes.fetch_add(kHugePage, std::memory_order_relaxed);
    return page;
}

void GiveBackReadyHugePage(void* page) noexcept {
    if (page == nullptr) return;
    gMappedBytes.fetch_sub(kHugePage, std::memory_order_relaxed);
    if (!ListPages().Keep(page)) ReleaseHugePages(page, kHugePage);
}

}  // namespace velmora::platform

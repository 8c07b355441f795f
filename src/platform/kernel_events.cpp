// Events of the engine link: 16 shared bytes with a futex word, waited on
// together through futex_waitv.
#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <ctime>
#include <thread>
#include <utility>

#include "platform/clock.h"
#include "platform/kernel_objects.h"

#ifndef SYS_futex_waitv
#define SYS_futex_waitv 449
#endif

namespace velmora::platform {

namespace {

// How long an opener waits for the creator to finish an event it found unfinished.
constexpr int64_t kMagicWaitMs = 500;
// Longest wait of the single-word fallback before it looks at the other events.
constexpr int64_t kSingleWordSliceNs = 1000000;
// Timeouts beyond this count as no limit (and cannot overflow the deadline).
constexpr int64_t kLongestTimeoutMs = int64_t{100} * 365 * 24 * 3600 * 1000;

std::atomic<bool> g_singleWordWaits{false};

std::atomic_ref<uint32_t> Ref(uint32_t& word) { return std::atomic_ref<uint32_t>(word); }

timespec ToTimespec(int64_t ns) {
    return timespec{static_cast<time_t>(ns / 1000000000), static_cast<long>(ns % 1000000000)};
}

// A set manual-reset event, or an auto-reset event this call cleared.
bool TryConsume(EventWords& words) {
    if (Ref(words.manual).load() != 0) return Ref(words.signaled).load() == 1;
    uint32_t expected = 1;
    return Ref(words.signaled).compare_exchange_strong(expected, 0);
}

// Blocks until one of the words differs from its value or is woken, or the
// absolute monotonic deadline (nullptr: none) passes. Shared futexes: the
// words may live in memory mapped by several processes.
void BlockOnWords(futex_waitv* waiters, size_t count, const int64_t* deadlineNs) {
    if (!g_singleWordWaits.load(std::memory_order_relaxed)) {
        timespec deadline{};
        if (deadlineNs) deadline = ToTimespec(*deadlineNs);
        const long rc = syscall(SYS_futex_waitv, waiters, static_cast<unsigned>(count), 0u,
                                deadlineNs ? &deadline : nullptr, CLOCK_MONOTONIC);
        if (rc >= 0 || (errno != ENOSYS && errno != EPERM)) return;
        g_singleWordWaits.store(true, std::memory_order_relaxed);
    }
    int64_t until = deadlineNs ? *deadlineNs : INT64_MAX;
    if (count > 1) until = std::min(until, HighResCounter() + kSingleWordSliceNs);
    const timespec deadline = ToTimespec(until);
    syscall(SYS_futex, reinterpret_cast<uint32_t*>(waiters[0].uaddr), FUTEX_WAIT_BITSET,
            static_cast<uint32_t>(waiters[0].val), until == INT64_MAX ? nullptr : &deadline, nullptr,
            FUTEX_BITSET_MATCH_ANY);
}

}  // namespace

namespace detail {
void ForceSingleWordWaits(bool on) { g_singleWordWaits.store(on); }
}  // namespace detail

Event::Event(std::optional<SharedMapping> mapping, std::unique_ptr<EventWords> local, EventWords* words)
    : mapping_(std::move(mapping)), local_(std::move(local)), words_(words) {}

Event::Event(Event&& other) noexcept
    : mapping_(std::move(other.mapping_)),
      local_(std::move(other.local_)),
      words_(std::exchange(other.words_, nullptr)) {
    other.mapping_.reset();
}

Event& Event::operator=(Event&& other) noexcept {
    if (this != &other) {
        mapping_ = std::move(other.mapping_);
        other.mapping_.reset();
        local_ = std::move(other.local_);
        words_ = std::exchange(other.words_, nullptr);
    }
    return *this;
}

Event::~Event() = default;

std::optional<Event> Event::CreateOrOpen(std::string_view windowsName, EventReset reset, bool* created) {
    bool made = false;
    std::optional<SharedMapping> mapping = SharedMapping::CreateOrOpen(windowsName, sizeof(EventWords), &made);
    if (!mapping) return std::nullopt;
    auto* words = reinterpret_cast<EventWords*>(mapping->Data());
    if (made) {
        Ref(words->signaled).store(0);
        Ref(words->manual).store(reset == EventReset::Manual ? 1 : 0);
        Ref(words->seq).store(0);
        Ref(words->magic).store(kEventMagic, std::memory_order_release);
    } else {
        const int64_t deadline = TickCountMs() + kMagicWaitMs;
        while (Ref(words->magic).load(std::memory_order_acquire) != kEventMagic) {
            if (TickCountMs() >= deadline) return std::nullopt;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    if (created) *created = made;
    return Event(std::move(mapping), nullptr, words);
}

Event Event::CreateLocal(EventReset reset) {
    auto words = std::make_unique<EventWords>();
    words->manual = reset == EventReset::Manual ? 1 : 0;
    words->magic = kEventMagic;
    EventWords* raw = words.get();
    return Event(std::nullopt, std::move(words), raw);
}

void Event::Set() {
    Ref(words_->signaled).store(1);
    Ref(words_->seq).fetch_add(1);
    syscall(SYS_futex, &words_->seq, FUTEX_WAKE, INT_MAX, nullptr, nullptr, 0);
}

void Event::Reset() { Ref(words_->signaled).store(0); }

bool Event::IsSet() const { return Ref(words_->signaled).load() == 1; }

bool Event::IsManualReset() const { return Ref(words_->manual).load() != 0; }

bool Event::Wait(int64_t timeoutMs) { return WaitForAnyEvent({this}, timeoutMs) == 0; }

int WaitForAnyEvent(std::initializer_list<Event*> events, int64_t timeoutMs) {
    return WaitForAnyEvent(std::span<Event* const>(events.begin(), events.size()), timeoutMs);
}

int WaitForAnyEvent(std::span<Event* const> events, int64_t timeoutMs) {
    if (events.empty() || events.size() > FUTEX_WAITV_MAX) return kWaitFailed;
    for (const Event* event : events) {
        if (!event || !event->words_) return kWaitFailed;
    }
    const bool limited = timeoutMs >= 0 && timeoutMs <= kLongestTimeoutMs;
    const int64_t deadlineNs = limited ? HighResCounter() + timeoutMs * 1000000 : 0;

    futex_waitv waiters[FUTEX_WAITV_MAX] = {};
    while (true) {
        // The sequence numbers are read before the states: a set that comes
        // after the look changes its number, and the block returns at once.
        for (size_t i = 0; i < events.size(); ++i) {
            uint32_t& seq = events[i]->words_->seq;
            waiters[i].val = Ref(seq).load();
            waiters[i].uaddr = reinterpret_cast<uintptr_t>(&seq);
            waiters[i].flags = FUTEX_32;
        }
        for (size_t i = 0; i < events.size(); ++i) {
            if (TryConsume(*events[i]->words_)) return static_cast<int>(i);
        }
        if (limited && HighResCounter() >= deadlineNs) return kWaitTimedOut;
        BlockOnWords(waiters, events.size(), limited ? &deadlineNs : nullptr);
    }
}

}  // namespace velmora::platform

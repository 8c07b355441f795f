// The endpoint of a channel: opening its objects, the segment table, the
// slot protocol and the waits.
#include "link/ipc_channel.h"

#include <sched.h>

#include <algorithm>
#include <cstring>
#include <ctime>
#include <mutex>
#include <new>

#include "platform/clock.h"

namespace velmora::link {
using namespace velmora::platform;


namespace {

// How long Open waits for the engine's presence and header mappings, each.
constexpr int64_t kOpenWaitMs = 500;
// How often a waiter yields before it blocks.
constexpr uint32_t kSpinLimit = 12;
// How long a wait without a time limit blocks before it looks at its slot again.
constexpr int64_t kBlockSliceMs = 100;

void SleepOneMs() {
    timespec pause{0, 1000000};
    nanosleep(&pause, nullptr);
}

// Runs `attempt` until it gives a value, sleeping 1 ms between tries, for at
// most `waitMs` by the tick count.
template <typename Attempt>
auto RetryFor(int64_t waitMs, Attempt attempt) -> decltype(attempt()) {
    const int64_t deadline = TickCountMs() + waitMs;
    while (true) {
        auto result = attempt();
        if (result || TickCountMs() >= deadline) return result;
        SleepOneMs();
    }
}

constexpr uint32_t ToWord(SlotState state) { return static_cast<uint32_t>(state); }

// A geometry this side can work with: no division by zero, and a ring whose
// slot count fits the 32-bit SlotCount.
bool IsUsableGeometry(uint32_t slotsPerSegment, uint32_t slotSize, uint32_t maxSegments) {
    return slotsPerSegment > 0 && slotSize > 0 && maxSegments > 0 &&
           uint64_t{slotsPerSegment} * maxSegments <= UINT32_MAX;
}

}  // namespace

std::string DataSegmentName(std::string_view baseName, uint32_t segment) {
    std::string name(baseName);
    name += kDataSegmentSuffix;
    name += std::to_string(segment);
    return name;
}

SegmentLayout DataSegmentLayout(uint32_t slotsPerSegment, uint32_t slotSize) {
    const uint64_t slotBytes = uint64_t{slotsPerSegment} * slotSize;
    const uint64_t stateOffset = (slotBytes + 3) & ~uint64_t{3};
    return {stateOffset, stateOffset + uint64_t{4} * slotsPerSegment};
}

IpcChannel::IpcChannel() = default;

IpcChannel::~IpcChannel() { Close(); }

std::atomic_ref<uint32_t> IpcChannel::HeaderWord(uint32_t ChannelHeader::*field) const {
    return std::atomic_ref<uint32_t>(header_->*field);
}

// ---------------------------------------------------------------------------
// Open and close

bool IpcChannel::Open(std::string_view baseName) {
    Close();
    baseName_ = baseName;
    if (!OpenPresence() || !OpenHeader() || !OpenEvents()) return false;
    lockFreeLookup_ = (HeaderWord(&ChannelHeader::Flags).load() & kLockFreeLookupFlag) != 0;
    const uint64_t slotCount = std::min<uint64_t>(HeaderWord(&ChannelHeader::SlotCount).load(), ringLimit_);
    const uint64_t segmentsInUse = slotCount / slotsPerSegment_;
    if (segmentsInUse > 0 && !MapSegments(static_cast<uint32_t>(segmentsInUse - 1))) return false;
    open_ = true;
    return true;
}

bool IpcChannel::OpenPresence() {
    presence_ = RetryFor(kOpenWaitMs, [&] { return SharedObject::Open(baseName_ + std::string(kPresenceSuffix)); });
    return presence_.has_value();
}

bool IpcChannel::OpenHeader() {
    // A header whose geometry is not usable yet counts as not there: its
    // creator may still be filling it in.
    headerMapping_ = RetryFor(kOpenWaitMs, [&]() -> std::optional<SharedMapping> {
        std::optional<SharedMapping> mapping =
            SharedMapping::Open(baseName_ + std::string(kHeaderSuffix), sizeof(ChannelHeader));
        if (!mapping) return std::nullopt;
        const uint32_t slotsPerSegment = mapping->Word(offsetof(ChannelHeader, SlotsPerSegment)).load();
        const uint32_t slotSize = mapping->Word(offsetof(ChannelHeader, SlotSize)).load();
        const uint32_t maxSegments = mapping->Word(offsetof(ChannelHeader, MaxSegments)).load();
        if (!IsUsableGeometry(slotsPerSegment, slotSize, maxSegments)) return std::nullopt;
        return mapping;
    });
    if (!headerMapping_) return false;
    header_ = reinterpret_cast<ChannelHeader*>(headerMapping_->Data());
    // The geometry of a ring never changes: the segments' sizes follow from it.
    slotsPerSegment_ = HeaderWord(&ChannelHeader::SlotsPerSegment).load();
    slotSize_ = HeaderWord(&ChannelHeader::SlotSize).load();
    maxSegments_ = HeaderWord(&ChannelHeader::MaxSegments).load();
    ringLimit_ = uint64_t{slotsPerSegment_} * maxSegments_;
    return true;
}

bool IpcChannel::OpenEvents() {
    filledEvent_ = Event::CreateOrOpen(baseName_ + std::string(kFilledEventSuffix), EventReset::Auto);
    if (!filledEvent_) return false;
    availableEvent_ = Event::CreateOrOpen(baseName_ + std::string(kAvailableEventSuffix), EventReset::Auto);
    if (!availableEvent_) return false;
    stopAllEvent_ = Event::CreateOrOpen(baseName_ + std::string(kStopAllEventSuffix), EventReset::Manual);
    return stopAllEvent_.has_value();
}

bool IpcChannel::Close() {
    segments_.clear();
    views_.reset();
    tableCapacity_ = 0;
    mappedSlotCount_.store(0);
    filledEvent_.reset();
    availableEvent_.reset();
    stopAllEvent_.reset();
    presence_.reset();
    header_ = nullptr;
    headerMapping_.reset();
    slotsPerSegment_ = slotSize_ = maxSegments_ = 0;
    ringLimit_ = 0;
    lockFreeLookup_ = false;
    open_ = false;
    return true;
}

uint32_t IpcChannel::MappedSegmentCount() const {
    return slotsPerSegment_ ? mappedSlotCount_.load(std::memory_order_acquire) / slotsPerSegment_ : 0;
}

// ---------------------------------------------------------------------------
// Segments

bool IpcChannel::MapSegments(uint32_t last) {
    // The ring has no segment numbered MaxSegments or above: never create one.
    last = std::min(last, maxSegments_ - 1);
    std::unique_lock lock(segmentLock_);
    const uint32_t mapped = static_cast<uint32_t>(segments_.size());
    if (mapped > last) return true;

    const uint32_t wanted = lockFreeLookup_ ? maxSegments_ : last + 1;
    if (tableCapacity_ < wanted) {
        // With the lock-free flag this happens once, at the first mapping,
        // before any lookup can read the table.
        std::unique_ptr<SegmentView[]> table(new (std::nothrow) SegmentView[wanted]);
        if (!table) return false;
        std::copy_n(views_.get(), mapped, table.get());
        views_ = std::move(table);
        tableCapacity_ = wanted;
    }

    const SegmentLayout layout = DataSegmentLayout(slotsPerSegment_, slotSize_);
    for (uint32_t n = mapped; n <= last; ++n) {
        std::optional<SharedMapping> mapping =
            SharedMapping::CreateOrOpen(DataSegmentName(baseName_, n), static_cast<size_t>(layout.size));
        if (!mapping) return false;
        views_[n] = {mapping->Data(), reinterpret_cast<uint32_t*>(mapping->Data() + layout.stateOffset)};
        segments_.push_back(std::move(*mapping));
        mappedSlotCount_.store(slotsPerSegment_ * (n + 1), std::memory_order_release);
    }
    return true;
}

bool IpcChannel::SlotAt(uint32_t index, ChannelSlot& slot) {
    if (index >= ringLimit_) return false;
    if (index >= mappedSlotCount_.load(std::memory_order_acquire)) {
        // Inside the ring this maps one segment beyond the last in use, under
        // the name and size of the ring's next growth.
        const uint32_t slotCount = HeaderWord(&ChannelHeader::SlotCount).load();
        if (!MapSegments(std::max(index, slotCount) / slotsPerSegment_)) return false;
    }
    const uint32_t segment = index / slotsPerSegment_;
    const uint32_t k = index % slotsPerSegment_;
    auto locate = [&] {
        const SegmentView& view = views_[segment];
        slot = {index, view.slots + uint64_t{k} * slotSize_, view.states + k};
    };
    if (lockFreeLookup_) {
        locate();
    } else {
        std::shared_lock lock(segmentLock_);
        locate();
    }
    return true;
}

// ---------------------------------------------------------------------------
// Slots

uint32_t IpcChannel::NextIndex(uint32_t index) const {
    const uint32_t slotCount = HeaderWord(&ChannelHeader::SlotCount).load();
    return uint64_t{index} + 1 >= slotCount ? 0 : index + 1;
}

IpcChannel::WaitOutcome IpcChannel::WaitIndex(std::atomic_ref<uint32_t> sharedIndex,
                                              std::atomic_ref<uint32_t> waitingCount, SlotState wanted,
                                              Event& event, int64_t& timeoutMs, Event* stop,
                                              ChannelSlot& slot) {
    const uint32_t wantedWord = ToWord(wanted);
    uint32_t index = sharedIndex.load();
    if (!SlotAt(index, slot)) return WaitOutcome::Failed;
    uint32_t yields = 0;
    while (true) {
        if (slot.State().load() == wantedWord) return WaitOutcome::Ready;
        const uint32_t current = sharedIndex.load();
        if (current != index) {
            index = current;
            if (!SlotAt(index, slot)) return WaitOutcome::Failed;
            yields = 0;
            continue;
        }
        if (++yields <= kSpinLimit) {
            sched_yield();
            continue;
        }

        // Register, then look again: a peer that publishes after our look
        // sees the registration (both sides are sequentially consistent).
        const bool unlimited = timeoutMs < 0;
        bool blocked = false;
        int result = velmora::platform::kWaitTimedOut;
        waitingCount.fetch_add(1);
        if (slot.State().load() != wantedWord && sharedIndex.load() == index) {
            blocked = true;
            Event* events[] = {&event, &*stopAllEvent_, stop};
            const size_t count = stop ? 3 : 2;
            const int64_t start = TickCountMs();
            result = WaitForAnyEvent(std::span<Event* const>(events, count), unlimited ? kBlockSliceMs : timeoutMs);
            if (!unlimited) timeoutMs = std::max<int64_t>(0, timeoutMs - (TickCountMs() - start));
        }
        waitingCount.fetch_sub(1);

        if (slot.State().load() == wantedWord) {
            if (blocked && unlimited && result == velmora::platform::kWaitTimedOut && !event.IsSet())
                missedWakeups_.fetch_add(1, std::memory_order_relaxed);
            return WaitOutcome::Ready;
        }
        if (result == 1 || result == 2) return WaitOutcome::Stopped;
        if (result == velmora::platform::kWaitFailed) return WaitOutcome::Failed;
        if (blocked && unlimited && result == velmora::platform::kWaitTimedOut) continue;  // slice over: look again
        return WaitOutcome::NotReady;
    }
}

IpcChannel::WaitOutcome IpcChannel::ClaimWriteSlot(int64_t& timeoutMs, Event* stop, ChannelSlot& slot) {
    if (!open_) return WaitOutcome::Failed;
    const WaitOutcome outcome = WaitIndex(HeaderWord(&ChannelHeader::WriteIndex),
                                          HeaderWord(&ChannelHeader::WritersWaiting), SlotState::Free,
                                          *availableEvent_, timeoutMs, stop, slot);
    if (outcome != WaitOutcome::Ready) return outcome;
    uint32_t expected = ToWord(SlotState::Free);
    if (!slot.State().compare_exchange_strong(expected, ToWord(SlotState::Writing))) return WaitOutcome::NotReady;
    if (writeClaimHook_) writeClaimHook_(slot.index);

    // Growth: the writer of the ring's last slot adds a segment while the
    // ring is below its limit and the reader is not beyond the growth limit.
    const uint32_t slotCount = HeaderWord(&ChannelHeader::SlotCount).load();
    if (uint64_t{slot.index} + 1 == slotCount && uint64_t{slotCount} + slotsPerSegment_ <= ringLimit_ &&
        HeaderWord(&ChannelHeader::ReadIndex).load() <= HeaderWord(&ChannelHeader::GrowthReadLimit).load()) {
        uint32_t seen = slotCount;
        HeaderWord(&ChannelHeader::SlotCount).compare_exchange_strong(seen, slotCount + slotsPerSegment_);
    }

    uint32_t expectedIndex = slot.index;
    if (!HeaderWord(&ChannelHeader::WriteIndex).compare_exchange_strong(expectedIndex, NextIndex(slot.index))) {
        // Another writer moved the index first: the slot is not ours.
        ReleaseSlot(slot);
        return WaitOutcome::NotReady;
    }
    return WaitOutcome::Ready;
}

std::optional<ChannelSlot> IpcChannel::AcquireWriteSlot(int64_t& timeoutMs, Event* stop) {
    ChannelSlot slot;
    if (ClaimWriteSlot(timeoutMs, stop, slot) != WaitOutcome::Ready) return std::nullopt;
    return slot;
}

std::optional<ChannelSlot> IpcChannel::AcquireReadSlot(Event* stop) {
    if (!open_) return std::nullopt;
    while (true) {
        int64_t timeoutMs = velmora::platform::kWaitForever;
        ChannelSlot slot;
        const WaitOutcome outcome = WaitIndex(HeaderWord(&ChannelHeader::ReadIndex),
                                              HeaderWord(&ChannelHeader::ReadersWaiting), SlotState::Filled,
                                              *filledEvent_, timeoutMs, stop, slot);
        if (outcome == WaitOutcome::Failed || outcome == WaitOutcome::Stopped) return std::nullopt;
        if (outcome == WaitOutcome::Ready) {
            uint32_t expected = ToWord(SlotState::Filled);
            if (slot.State().compare_exchange_strong(expected, ToWord(SlotState::Reading))) {
                uint32_t expectedIndex = slot.index;
                if (HeaderWord(&ChannelHeader::ReadIndex).compare_exchange_strong(expectedIndex, NextIndex(slot.index)))
                    return slot;
                // Another reader moved the index first: give the packet back.
                PublishSlot(slot);
            }
        }
        if (IsStopSignalled(stop)) return std::nullopt;
    }
}

void IpcChannel::PublishSlot(const ChannelSlot& slot) {
    slot.State().store(ToWord(SlotState::Filled));
    if (HeaderWord(&ChannelHeader::ReadersWaiting).load() != 0) filledEvent_->Set();
}

void IpcChannel::ReleaseSlot(const ChannelSlot& slot) {
    slot.State().store(ToWord(SlotState::Free));
    if (HeaderWord(&ChannelHeader::WritersWaiting).load() != 0) availableEvent_->Set();
}

bool IpcChannel::IsStopSignalled(Event* stop) const {
    if (!open_) return false;
    return stopAllEvent_->IsSet() || (stop && stop->IsSet());
}

// ---------------------------------------------------------------------------
// Packets

std::optional<uint32_t> IpcChannel::WritePacket(const PacketHeader& header, std::span<const std::byte> payload,
                                                int64_t budgetMs, Event* stop) {
    const bool limited = budgetMs >= 0;
    const int64_t deadline = limited ? TickCountMs() + budgetMs : 0;
    int64_t timeoutMs = budgetMs;
    ChannelSlot slot;
    while (true) {
        const WaitOutcome outcome = ClaimWriteSlot(timeoutMs, stop, slot);
        if (outcome == WaitOutcome::Ready) break;
        if (outcome != WaitOutcome::NotReady || IsStopSignalled(stop)) return std::nullopt;
        if (limited) {
            timeoutMs = deadline - TickCountMs();
            if (timeoutMs <= 0) return std::nullopt;
        }
    }
    const uint64_t packetSize = uint64_t{kPacketHeaderSize} + payload.size();
    const uint32_t copied = static_cast<uint32_t>(std::min<uint64_t>(packetSize, slotSize_));
    std::memcpy(slot.data, &header, std::min<uint32_t>(copied, kPacketHeaderSize));
    if (copied > kPacketHeaderSize) std::memcpy(slot.data + kPacketHeaderSize, payload.data(), copied - kPacketHeaderSize);
    PublishSlot(slot);
    return copied;
}

std::optional<uint32_t> IpcChannel::ReadPacket(std::span<std::byte> destination, Event* stop) {
    std::optional<ChannelSlot> slot = AcquireReadSlot(stop);
    if (!slot) return std::nullopt;
    const uint32_t limit = static_cast<uint32_t>(std::min<uint64_t>({slotSize_, kSlotCopyLimit, destination.size()}));
    // Bytes after the announced payload are never used: copy the packet
    // alone when it lies within the limit (the reassembly of the copy is the
    // same as that of the whole slot's).
    uint32_t copied = limit;
    if (limit >= kPacketHeaderSize) {
        PacketHeader header;
        std::memcpy(&header, slot->data, sizeof header);
        if (header.PayloadLength <= limit - kPacketHeaderSize) copied = kPacketHeaderSize + header.PayloadLength;
    }
    std::memcpy(destination.data(), slot->data, copied);
    ReleaseSlot(*slot);
    return copied;
}

}  // namespace velmora::link

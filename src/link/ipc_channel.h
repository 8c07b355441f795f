#pragma once
// One process's endpoint of a channel of the engine link: a ring of
// fixed-size slots spread over numbered shared-memory data segments, with a
// control block (ChannelHeader) shared by every process that uses the ring.
//
// Kernel objects of a channel with base name B (named as kernel objects, see
// platform/kernel_objects.h; every object opened must belong to our user and
// carry no group or other write bit, else it counts as missing):
//   B_sig          presence mapping, made by the engine; opened, never mapped
//   B_mem          header mapping: the ChannelHeader, made by the engine
//   B_evt_filled   auto-reset event: a writer sets it after filling a slot
//                  while readers wait
//   B_evt_avai     auto-reset event: a reader sets it after freeing a slot
//                  while writers wait
//   B_evt_stopal   manual-reset event: ends every blocked wait; this side
//                  never sets it
//   B_data_<n>     data segment n (n in decimal from 0): created or opened by
//                  whichever side comes first, sized by DataSegmentLayout
//
// Slot protocol. A slot's state word goes Free -> Writing (a writer claims
// it) -> Filled (published) -> Reading (a reader claims it) -> Free. Claims
// and index moves are compare-exchanges on the shared words. A writer that
// claims the ring's last slot grows the ring by one segment while growth is
// allowed; indices wrap at the SlotCount read at the moment of each move.
//
// A waiter first yields up to 12 times, then registers in the waiting count
// and blocks on the channel's event. Publishing (Filled) and releasing (Free)
// are sequentially consistent with the read of the waiting count, and a
// waiter's registration with its re-check of the slot, so neither side can
// miss the other. As a defence against a peer that does not order these,
// waits without a time limit block in slices of about 100 ms and look at
// their slot again.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <shared_mutex>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/kernel_objects.h"

namespace velmora::link {

// The control block: the first 48 bytes of the header mapping, twelve
// little-endian 32-bit words. Every word is changed with interlocked
// operations (std::atomic_ref) only.
struct ChannelHeader {
    uint32_t SlotCount;        // slots in the ring now; grows by SlotsPerSegment
    uint32_t WriteIndex;       // next slot a writer claims
    uint32_t ReadIndex;        // next slot a reader claims
    uint32_t WritersWaiting;   // writers blocked on the available event
    uint32_t ReadersWaiting;   // readers blocked on the filled event
    uint32_t SlotsPerSegment;  // slots in each data segment
    uint32_t SlotSize;         // bytes in one slot, packet header included
    uint32_t Reserved28;       // neither written nor read here
    uint32_t MaxSegments;      // most data segments the ring may have
    uint32_t GrowthReadLimit;  // the ring grows only while ReadIndex <= this
    uint32_t Flags;            // kLockFreeLookupFlag; other bits unused here
    uint32_t Reserved44;       // neither written nor read here
};
static_assert(sizeof(ChannelHeader) == 48);

// Bit of ChannelHeader::Flags: endpoints size their segment table for
// MaxSegments at the first mapping and look slots up without a lock.
constexpr uint32_t kLockFreeLookupFlag = 1u << 1;

// The value of a slot's state word.
enum class SlotState : uint32_t { Free = 0, Writing = 1, Filled = 2, Reading = 3 };

// The first 16 bytes of a slot, followed by the payload.
struct PacketHeader {
    uint32_t FragmentIndex;  // number of this fragment, from 1
    uint32_t FragmentCount;  // fragments of the message
    uint32_t PayloadLength;  // payload bytes in this slot
    uint32_t TotalLength;    // bytes of the whole message (readers ignore it)
};
static_assert(sizeof(PacketHeader) == 16);

constexpr uint32_t kPacketHeaderSize = sizeof(PacketHeader);
// Most payload bytes in one packet: messages are framed in fragments of this size.
constexpr uint32_t kMaxPayloadLength = 24320;
// Most bytes a reader copies out of one slot, whatever the SlotSize.
constexpr uint32_t kSlotCopyLimit = 24576;

// Name suffixes of a channel's objects (appended to the base name).
constexpr std::string_view kPresenceSuffix = "_sig";
constexpr std::string_view kHeaderSuffix = "_mem";
constexpr std::string_view kFilledEventSuffix = "_evt_filled";
constexpr std::string_view kAvailableEventSuffix = "_evt_avai";
constexpr std::string_view kStopAllEventSuffix = "_evt_stopal";
constexpr std::string_view kDataSegmentSuffix = "_data_";

// B + "_data_" + n.
std::string DataSegmentName(std::string_view baseName, uint32_t segment);

// Where things lie in a data segment: SlotsPerSegment slots of SlotSize bytes
// from offset 0, then from stateOffset (the slots' bytes rounded up to a
// multiple of 4) one 32-bit state word per slot; `size` bytes in all.
struct SegmentLayout {
    uint64_t stateOffset;
    uint64_t size;
};
SegmentLayout DataSegmentLayout(uint32_t slotsPerSegment, uint32_t slotSize);

// A slot held by this endpoint between an acquire and its publication or release.
struct ChannelSlot {
    uint32_t index = 0;          // ring index
    std::byte* data = nullptr;   // SlotSize bytes: PacketHeader, then payload
    uint32_t* state = nullptr;   // the slot's SlotState word
    std::atomic_ref<uint32_t> State() const { return std::atomic_ref<uint32_t>(*state); }
};

// One endpoint of one channel, for writing, reading or both. Any number of
// threads may write and read through one open endpoint at once. Open and
// Close must not run while another thread uses the endpoint.
class IpcChannel {
public:
    IpcChannel();
    ~IpcChannel();
    IpcChannel(const IpcChannel&) = delete;
    IpcChannel& operator=(const IpcChannel&) = delete;

    // Opens the channel `baseName` (e.g. "Global\VelmoraIpcSettings"): the
    // presence and header mappings (each waited for up to 500 ms; missing,
    // untrusted or holding an unusable geometry, they fail the open), the
    // three events (created when missing) and the data segments the ring has
    // now. Closes what the endpoint held first. A failed open keeps what it
    // opened until Close.
    bool Open(std::string_view baseName);
    // Unmaps and closes everything; the endpoint can be opened again. Always true.
    bool Close();
    bool IsOpen() const { return open_; }
    const std::string& BaseName() const { return baseName_; }

    // Claims the slot at WriteIndex (Free -> Writing) and moves WriteIndex on,
    // growing the ring when the last slot is claimed while growth is allowed.
    // Waits for the slot to become Free for at most `timeoutMs`
    // (platform::kWaitForever: no limit), which is lowered by the time spent
    // blocked. Fails on timeout, when the stop-all event or `stop` ends the
    // wait, when another writer moved WriteIndex first (the slot is put back
    // to Free) or when a segment cannot be mapped.
    // The caller then copies at most SlotSize() bytes into the slot and calls
    // PublishSlot.
    std::optional<ChannelSlot> AcquireWriteSlot(int64_t& timeoutMs, velmora::platform::Event* stop = nullptr);
    // Claims the slot at ReadIndex (Filled -> Reading) and moves ReadIndex on,
    // waiting without a time limit. nullopt when the stop-all event or `stop`
    // ended the wait, or when a segment cannot be mapped (then at once: the
    // caller decides whether to try again).
    // The caller then copies at most min(SlotSize(), kSlotCopyLimit) bytes out
    // and calls ReleaseSlot.
    std::optional<ChannelSlot> AcquireReadSlot(velmora::platform::Event* stop = nullptr);

    // Stores Filled into a written slot and sets the filled event when readers wait.
    void PublishSlot(const ChannelSlot& slot);
    // Stores Free into a read slot and sets the available event when writers wait.
    void ReleaseSlot(const ChannelSlot& slot);

    // Writes one packet: claims a slot, trying again while `budgetMs`
    // (kWaitForever: no limit) lasts and neither the stop-all event nor
    // `stop` is set; copies the header and the payload, cut at SlotSize();
    // publishes the slot. The bytes copied (short of 16 + payload size when
    // the packet was cut), or nullopt when no slot could be claimed.
    std::optional<uint32_t> WritePacket(const PacketHeader& header, std::span<const std::byte> payload,
                                        int64_t budgetMs, velmora::platform::Event* stop = nullptr);
    // Reads one packet: AcquireReadSlot, copies the slot out and releases
    // it. At most min(SlotSize(), kSlotCopyLimit, destination size) bytes are
    // copied: the packet header and the payload it announces when they lie
    // within that limit, else the whole limit. The bytes copied, or nullopt
    // as AcquireReadSlot.
    std::optional<uint32_t> ReadPacket(std::span<std::byte> destination, velmora::platform::Event* stop = nullptr);

    // Whether the channel's stop-all event or `stop` is set (false while closed).
    bool IsStopSignalled(velmora::platform::Event* stop) const;

    // The ring's geometry, taken from the header at open (0 while closed).
    uint32_t SlotSize() const { return slotSize_; }
    uint32_t SlotsPerSegment() const { return slotsPerSegment_; }
    uint32_t MaxSegments() const { return maxSegments_; }
    // Data segments this endpoint has mapped.
    uint32_t MappedSegmentCount() const;
    // Times a waiter without a time limit found its slot ready only when its
    // slice ran out: wake-ups the peer failed to give.
    uint64_t MissedWakeups() const { return missedWakeups_.load(std::memory_order_relaxed); }

    // For tests: runs in a writer after it claimed its slot and before it
    // moves WriteIndex, given the claimed index.
    void SetWriteClaimHookForTesting(std::function<void(uint32_t index)> hook) { writeClaimHook_ = std::move(hook); }

private:
    enum class WaitOutcome { Ready, NotReady, Stopped, Failed };

    // Where one mapped segment's slots and state words lie.
    struct SegmentView {
        std::byte* slots = nullptr;
        uint32_t* states = nullptr;
    };

    bool OpenPresence();
    bool OpenHeader();
    bool OpenEvents();
    // Maps the data segments up to number `last` (never beyond the ring's last).
    bool MapSegments(uint32_t last);
    // Locates ring slot `index`, mapping segments as far as one beyond the
    // last in use when the index is not mapped yet.
    bool SlotAt(uint32_t index, ChannelSlot& slot);
    // Waits until the slot at the shared index has the wanted state.
    WaitOutcome WaitIndex(std::atomic_ref<uint32_t> sharedIndex, std::atomic_ref<uint32_t> waitingCount,
                          SlotState wanted, velmora::platform::Event& event, int64_t& timeoutMs,
                          velmora::platform::Event* stop, ChannelSlot& slot);
    WaitOutcome ClaimWriteSlot(int64_t& timeoutMs, velmora::platform::Event* stop, ChannelSlot& slot);
    // The index after `index`: 0 at the end of the ring as it is now.
    uint32_t NextIndex(uint32_t index) const;
    std::atomic_ref<uint32_t> HeaderWord(uint32_t ChannelHeader::*field) const;

    ChannelHeader* header_ = nullptr;
    std::string baseName_;

    // The segment table. Lookups take the lock shared (none with the
    // lock-free flag, when the table is sized for MaxSegments at the first
    // mapping and never moves); MapSegments takes it exclusively.
    mutable std::shared_mutex segmentLock_;
    std::vector<velmora::platform::SharedMapping> segments_;
    std::unique_ptr<SegmentView[]> views_;
    uint32_t tableCapacity_ = 0;
    // SlotsPerSegment x mapped segments; published (release) after the
    // segment's view is written.
    std::atomic<uint32_t> mappedSlotCount_{0};

    std::optional<velmora::platform::SharedMapping> headerMapping_;
    std::optional<velmora::platform::SharedObject> presence_;
    std::optional<velmora::platform::Event> filledEvent_;
    std::optional<velmora::platform::Event> availableEvent_;
    std::optional<velmora::platform::Event> stopAllEvent_;

    uint32_t slotsPerSegment_ = 0;
    uint32_t slotSize_ = 0;
    uint32_t maxSegments_ = 0;
    uint64_t ringLimit_ = 0;  // MaxSegments x SlotsPerSegment
    bool lockFreeLookup_ = false;
    bool open_ = false;

    std::atomic<uint64_t> missedWakeups_{0};
    std::function<void(uint32_t)> writeClaimHook_;
};

}  // namespace velmora::link

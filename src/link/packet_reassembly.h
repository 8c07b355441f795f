#pragma once
// The reading side's reassembly of messages from packets. Fed the bytes a
// reader copied out of one slot at a time (IpcChannel::ReadPacket), it hands
// out each complete message.
//
// Rules, per slot:
//   - no bytes: nothing happens;
//   - fewer bytes than a packet header: the slot is ignored, the message
//     under assembly stays;
//   - a PayloadLength that is negative as a signed 32-bit value, longer than
//     the bytes after the header or longer than kMaxPayloadLength: the
//     message under assembly is discarded and the slot ignored;
//   - FragmentIndex 1 discards the message under assembly and begins a new one;
//   - the payload is appended; a message that would grow past
//     kMaxAssembledMessage is discarded instead (one diagnostics line) and
//     the slot ignored;
//   - FragmentIndex == FragmentCount delivers the message, which is then
//     discarded.
// TotalLength is ignored and fragments are not checked for order or gaps: a
// fragment whose index is not 1 is appended to whatever is under assembly.
// Discarding keeps the storage for the next message.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace velmora::link {

// The largest message a reader assembles (32 MiB).
constexpr size_t kMaxAssembledMessage = size_t{32} << 20;

class PacketReassembler {
public:
    // Applies the rules to one slot's copied bytes. True when a message is
    // complete: Message() gives it.
    bool Feed(std::span<const std::byte> slotBytes);
    // The message completed by the last Feed (empty otherwise). Valid until
    // the next Feed, and for a one-fragment message only while the bytes
    // given to that Feed live unchanged: it points into them, uncopied.
    std::span<const std::byte> Message() const { return delivered_; }
    // Bytes of the message under assembly.
    size_t AssembledSize() const { return discardPending_ ? 0 : assembly_.size(); }
    // Bytes of storage kept for assembly.
    size_t StorageCapacity() const { return assembly_.capacity(); }

private:
    std::vector<std::byte> assembly_;
    std::span<const std::byte> delivered_;
    bool discardPending_ = false;  // the delivered message is discarded at the next Feed
};

}  // namespace velmora::link

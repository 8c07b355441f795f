// Packet reassembly over a sequence of slots as a reader copies them out of a
// channel. Each slot: a repeat byte, a 16-bit length and that many bytes; a
// repeat byte of 250 or more feeds the slot hundreds of times, so the
// assembly cap is within reach. Repeats stop once an input has fed the cap and
// two slots more (enough to fill a message to the cap, cross it and start
// again): past that an input only costs time.
//
// Beyond surviving: every slot does what the rules (link/packet_reassembly.h)
// say it does: the size under assembly, whether a message is delivered and
// its size follow those rules, played here on sizes alone; a delivered
// message ends with its last slot's payload; the storage stays within twice
// the cap.
//
// One reassembler serves every input: its storage, up to the 32 MiB cap, is
// taken once per process rather than afresh for each input (fresh pages under
// the sanitizer are slow). A slot with an impossible payload length empties
// it (storage kept) before each input, so every input starts from the same
// state.
#include <cstring>
#include <string>

#include "fuzz_input.h"
#include "link/ipc_channel.h"
#include "link/packet_reassembly.h"

using namespace velmora::fuzz;
using namespace velmora::link;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static PacketReassembler reassembler;
    PacketHeader discard{};
    discard.PayloadLength = UINT32_MAX;
    FUZZ_CHECK(!reassembler.Feed(std::as_bytes(std::span(&discard, 1))));
    FUZZ_CHECK(reassembler.AssembledSize() == 0 && reassembler.Message().empty());

    FuzzInput in(data, size);
    size_t assembled = 0;      // the size the rules give the message under assembly
    size_t repeatedBytes = 0;  // slot bytes fed by repeats
    while (!in.Empty()) {
        const uint8_t repeatByte = in.U8();
        const size_t repeats = repeatByte < 250 ? 1 : static_cast<size_t>(repeatByte - 249) * 400;
        const std::span<const uint8_t> piece = in.Piece(kSlotCopyLimit);
        const std::span<const std::byte> slot(reinterpret_cast<const std::byte*>(piece.data()), piece.size());
        PacketHeader header{};
        if (slot.size() >= kPacketHeaderSize) std::memcpy(&header, slot.data(), kPacketHeaderSize);
        const uint32_t payloadLength = header.PayloadLength;
        for (size_t r = 0; r < repeats; ++r) {
            if (r > 0 && (repeatedBytes += slot.size()) > kMaxAssembledMessage + 2 * kSlotCopyLimit) break;
            // What the rules say this slot does: nothing, discard, or append
            // (after a restart) and deliver at the last fragment.
            bool delivers = false;
            size_t message = 0;
            if (slot.size() >= kPacketHeaderSize) {
                if (static_cast<int32_t>(payloadLength) < 0 || payloadLength > slot.size() - kPacketHeaderSize ||
                    payloadLength > kMaxPayloadLength) {
                    assembled = 0;
                } else {
                    if (header.FragmentIndex == 1) assembled = 0;
                    if (assembled + payloadLength > kMaxAssembledMessage) {
                        assembled = 0;
                    } else if (header.FragmentIndex == header.FragmentCount) {
                        delivers = true;
                        message = assembled + payloadLength;
                        assembled = 0;
                    } else {
                        assembled += payloadLength;
                    }
                }
            }
            const bool delivered = reassembler.Feed(slot);
            const std::span<const std::byte> got = reassembler.Message();
            FUZZ_CHECK(delivered == delivers);
            FUZZ_CHECK(got.size() == message);
            FUZZ_CHECK(reassembler.AssembledSize() == assembled);
            FUZZ_CHECK(reassembler.StorageCapacity() <= 2 * kMaxAssembledMessage);
            // The message ends with this slot's payload.
            if (delivered) {
                FUZZ_CHECK(std::memcmp(got.data() + got.size() - payloadLength, slot.data() + kPacketHeaderSize,
                                       payloadLength) == 0);
            }
        }
    }
    return 0;
}

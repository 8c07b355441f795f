// Reassembly of messages from the packets of one channel.
#include "link/packet_reassembly.h"

#include <cstring>

#include "platform/diag_log.h"
#include "link/ipc_channel.h"

namespace velmora::link {
using namespace velmora::platform;

bool PacketReassembler::Feed(std::span<const std::byte> slotBytes) {
    // A delivered multi-fragment message lives in assembly_, so it is cleared only here, on the
    // next Feed, which keeps Message() valid until then; clear keeps the capacity.
    if (discardPending_) {
        assembly_.clear();
        discardPending_ = false;
    }
    delivered_ = {};
    if (slotBytes.size() < kPacketHeaderSize) return false;

    PacketHeader header;
    std::memcpy(&header, slotBytes.data(), sizeof header);
    const size_t length = header.PayloadLength;
    // This size check runs after the header-size check above, so the subtraction cannot wrap.
    if (static_cast<int32_t>(header.PayloadLength) < 0 || length > slotBytes.size() - kPacketHeaderSize ||
        length > kMaxPayloadLength) {
        assembly_.clear();
        return false;
    }
    // A three-fragment message: index 1 clears and appends, index 2 appends, and index 3 of 3
    // appends and delivers the assembled bytes.
    if (header.FragmentIndex == 1) assembly_.clear();

    const std::span<const std::byte> payload = slotBytes.subspan(kPacketHeaderSize, length);
    if (assembly_.size() + length > kMaxAssembledMessage) {
        LogDiagnostic("IPC message longer than %zu bytes discarded while assembling it", kMaxAssembledMessage);
        assembly_.clear();
        return false;
    }
    const bool last = header.FragmentIndex == header.FragmentCount;
    // A single fragment (index 1 of 1) finds assembly_ empty after the clear above and is
    // delivered straight from the slot.
    if (last && assembly_.empty()) {
        delivered_ = payload;  // the whole message is in this slot: no copy
        return true;
    }
    assembly_.insert(assembly_.end(), payload.begin(), payload.end());
    if (!last) return false;
    delivered_ = assembly_;
    discardPending_ = true;
    return true;
}

}  // namespace velmora::link

/*
 * Builds, sends and parses the settings message that carries the rules XML and its save flag.
 * SendSettings fills a fresh buffer through BuildSettingsPacket and hands it to the client.
 * ParseSettingsPacket reads the same layout back on the engine side.
 */
#include "rules/settings_packet.h"

#include "platform/diag_log.h"
#include "link/ipc_client.h"
#include "link/message_buffer.h"

namespace velmora::rules {
using namespace velmora::platform;
using namespace velmora::link;

bool BuildSettingsPacket(std::string_view xml, uint32_t saveFlag, MessageBuffer& packet) {
    if (xml.empty()) {
        LogDiagnostic("Rules document could not be printed; settings not sent (save flag %u)", saveFlag);
        return false;
    }
    packet.AppendString(xml);
    packet.AppendUInt32(saveFlag);
    return true;
}

bool SendSettings(std::string_view xml, uint32_t saveFlag, IPCControllerClient& client) {
    MessageBuffer packet;
    // An empty text stops here, so the client never sees an empty document.
    if (!BuildSettingsPacket(xml, saveFlag, packet)) return false;
    return client.Send(WriteChannel::Settings, packet);
}

bool ParseSettingsPacket(std::span<const std::byte> message, std::string_view& xml, uint32_t& saveFlag) {
    if (message.size() < 8) return false;
    MessageBuffer head = MessageBuffer::Wrap(message.first(4));
    const uint64_t length = head.ReadUInt32();
    // The 64-bit length keeps the sum from wrapping. For example, a 100-byte text must come in a
    // 108-byte message.
    if (length + 8 != message.size()) return false;
    // This view borrows the message's bytes, so it is valid only while `message` lives.
    xml = std::string_view(reinterpret_cast<const char*>(message.data()) + 4, static_cast<size_t>(length));
    MessageBuffer tail = MessageBuffer::Wrap(message.last(4));
    saveFlag = tail.ReadUInt32();
    return true;
}

}  // namespace velmora::rules

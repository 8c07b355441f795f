#include "rules/settings_packet.h"

#include "engine/diag_log.h"
#include "engine/ipc_client.h"
#include "engine/message_buffer.h"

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
    if (!BuildSettingsPacket(xml, saveFlag, packet)) return false;
    return client.Send(WriteChannel::Settings, packet);
}

#include "rules/settings_packet.h"

#include "engine/diag_log.h"

namespace {

void AppendUInt32(std::vector<uint8_t>& out, uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<uint8_t>(value >> shift));
}

}  // namespace

bool BuildSettingsPacket(std::string_view xml, uint32_t saveFlag, std::vector<uint8_t>& packet) {
    packet.clear();
    if (xml.empty()) {
        LogDiagnostic("Rules document could not be printed; settings not sent (save flag %u)", saveFlag);
        return false;
    }
    packet.reserve(xml.size() + 8);
    AppendUInt32(packet, static_cast<uint32_t>(xml.size()));
    packet.insert(packet.end(), xml.begin(), xml.end());
    AppendUInt32(packet, saveFlag);
    return true;
}

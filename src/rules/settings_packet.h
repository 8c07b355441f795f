#pragma once
// The settings packet: one message on the settings channel that publishes the
// rules document to the engine. Little-endian: the XML text's byte length
// (u32), the text without a terminating zero, the save flag (u32; 1 asks the
// engine to keep the rules in its rules file, 0 only to apply them).
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "link/ipc_channel.h"

namespace velmora::link {
class IPCControllerClient;
class MessageBuffer;
}  // namespace velmora::link

namespace velmora::rules {

// The longest XML text that fits (24,312 bytes): the message must fit one
// channel packet, less the length word and the save flag.
inline constexpr size_t kMaxSettingsXmlBytes = link::kMaxPayloadLength - 8;

// What became of one publish of the rules.
struct SettingsSendResult {
    bool handedOver = false;  // the client took the packet
    size_t xmlBytes = 0;      // the printed document's length

    // Refused because the document does not fit one packet.
    bool TooLarge() const { return xmlBytes > kMaxSettingsXmlBytes; }
    explicit operator bool() const { return handedOver; }
};

// Builds the message for `xml` and `saveFlag` into the empty `packet`. An
// empty text (a document that could not be printed) is refused with one
// diagnostics line and nothing built: with the save flag set, the engine
// would replace its rules file with nothing.
bool BuildSettingsPacket(std::string_view xml, uint32_t saveFlag, link::MessageBuffer& packet);

// Builds the message and hands it to `client` for the settings channel. False
// when nothing was handed over: an empty text, or the client refused the
// message (too large for one packet, or the client is stopped). From the
// client's UI thread, true means queued.
bool SendSettings(std::string_view xml, uint32_t saveFlag, link::IPCControllerClient& client);

// The engine's reading of a settings message: `xml` (pointing into
// `message`) and `saveFlag`. False when the message is not a settings
// packet: shorter than its two words, or its length word plus 8 differs from
// the message's length.
bool ParseSettingsPacket(std::span<const std::byte> message, std::string_view& xml, uint32_t& saveFlag);

}  // namespace velmora::rules

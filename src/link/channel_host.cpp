// The engine's side of a channel: creation, framing and removal.
#include "link/channel_host.h"

#include <algorithm>
#include <cstddef>

namespace velmora::link {
using namespace velmora::platform;


// Rounds up: a message of exactly kMaxPayloadLength bytes needs 1 fragment, and one byte more
// needs 2. An empty message still gets one empty fragment.
uint32_t FragmentCountFor(uint64_t length) {
    if (length == 0) return 1;
    return static_cast<uint32_t>((length + kMaxPayloadLength - 1) / kMaxPayloadLength);
}

bool WriteFramedMessage(IpcChannel& channel, std::span<const std::byte> message, int64_t timeoutMs, Event* stop) {
    // The header's TotalLength is 32-bit, so a longer message is refused before anything is
    // written.
    if (message.size() > UINT32_MAX) return false;
    const uint32_t count = FragmentCountFor(message.size());
    for (uint32_t i = 0; i < count; ++i) {
        const size_t offset = size_t{i} * kMaxPayloadLength;
        const size_t length = std::min<size_t>(kMaxPayloadLength, message.size() - offset);
        // Fragments are numbered from 1 to count. Each header carries its own payload length and
        // the whole message's length.
        const PacketHeader header{i + 1, count, static_cast<uint32_t>(length), static_cast<uint32_t>(message.size())};
        const std::optional<uint32_t> copied =
            channel.WritePacket(header, message.subspan(offset, length), timeoutMs, stop);
        // No result or a short copy ends the message, and the later fragments are not written.
        if (!copied || *copied != kPacketHeaderSize + length) return false;
    }
    return true;
}

void RemoveChannelObjects(std::string_view baseName) {
    const std::string base(baseName);
    for (std::string_view suffix : {kPresenceSuffix, kHeaderSuffix, kFilledEventSuffix, kAvailableEventSuffix,
                                    kStopAllEventSuffix}) {
        UnlinkKernelObject(base + std::string(suffix));
    }
    // Data segments are numbered from 0; removal stops at the first name that cannot be unlinked.
    for (uint32_t n = 0; UnlinkKernelObject(DataSegmentName(base, n)); ++n) {
    }
}

ChannelHost::~ChannelHost() { Destroy(); }

bool ChannelHost::Create(std::string_view baseName, const ChannelParameters& parameters) {
    // Any channel this host made earlier is torn down first.
    Destroy();
    // The product check keeps the total slot count within 32 bits.
    if (parameters.SlotsPerSegment == 0 || parameters.SlotSize == 0 || parameters.MaxSegments == 0 ||
        uint64_t{parameters.SlotsPerSegment} * parameters.MaxSegments > UINT32_MAX)
        return false;
    const std::string base(baseName);
    const std::string headerName = base + std::string(kHeaderSuffix);
    const std::string presenceName = base + std::string(kPresenceSuffix);

    bool made = false;
    header_ = SharedMapping::CreateOrOpen(headerName, sizeof(ChannelHeader), &made);
    // When the header already existed, made is false and the found mapping is only released, never
    // unlinked.
    if (!header_ || !made) {
        header_.reset();
        return false;
    }
    auto word = [&](size_t offset, uint32_t value) { header_->Word(offset).store(value); };
    word(offsetof(ChannelHeader, SlotCount), parameters.SlotsPerSegment);
    word(offsetof(ChannelHeader, WriteIndex), 0);
    word(offsetof(ChannelHeader, ReadIndex), 0);
    word(offsetof(ChannelHeader, WritersWaiting), 0);
    word(offsetof(ChannelHeader, ReadersWaiting), 0);
    word(offsetof(ChannelHeader, SlotSize), parameters.SlotSize);
    word(offsetof(ChannelHeader, MaxSegments), parameters.MaxSegments);
    word(offsetof(ChannelHeader, GrowthReadLimit), parameters.GrowthReadLimit);
    word(offsetof(ChannelHeader, Flags), parameters.Flags);
    // Written last: an opener takes the header as ready once its geometry is whole.
    word(offsetof(ChannelHeader, SlotsPerSegment), parameters.SlotsPerSegment);

    presence_ = SharedObject::CreateOrOpen(presenceName, 0, &made);
    // On failure only the header this call made is unlinked; a presence object that already
    // existed is left in place.
    if (!presence_ || !made) {
        presence_.reset();
        header_.reset();
        UnlinkKernelObject(headerName);
        return false;
    }
    baseName_ = base;
    // created_ is set before the endpoint opens, so that Destroy removes every object if the open
    // fails.
    created_ = true;
    if (!endpoint_.Open(base)) {
        Destroy();
        return false;
    }
    return true;
}

void ChannelHost::Destroy() {
    if (!created_) return;
    // The endpoint is closed and the mappings released before the names are removed.
    endpoint_.Close();
    presence_.reset();
    header_.reset();
    RemoveChannelObjects(baseName_);
    created_ = false;
}

bool ChannelHost::WriteMessage(std::span<const std::byte> message, int64_t timeoutMs, Event* stop) {
    if (!created_) return false;
    // One-fragment messages cannot interleave, so they share the lock and may write at once.
    // Longer messages take it exclusively, so their fragments stay together.
    if (FragmentCountFor(message.size()) == 1) {
        std::shared_lock lock(messageLock_);
        return WriteFramedMessage(endpoint_, message, timeoutMs, stop);
    }
    std::unique_lock lock(messageLock_);
    return WriteFramedMessage(endpoint_, message, timeoutMs, stop);
}

}  // namespace velmora::link

#pragma once
// The engine's side of a channel: creates the channel's presence and header
// mappings with a chosen geometry and writes messages of any length into it,
// framed as fragments. The engine stand-in, the tests and the benchmarks use
// it, so both ends of the link speak one wire.
#include <cstdint>
#include <mutex>
#include <optional>
#include <shared_mutex>
#include <span>
#include <string>
#include <string_view>

#include "link/ipc_channel.h"
#include "platform/kernel_objects.h"

namespace velmora::link {

// The geometry and settings a channel is created with (the ChannelHeader
// words of the same names).
struct ChannelParameters {
    uint32_t SlotsPerSegment = 32;
    uint32_t SlotSize = kPacketHeaderSize + kMaxPayloadLength;
    uint32_t MaxSegments = 4;
    uint32_t GrowthReadLimit = UINT32_MAX;
    uint32_t Flags = kLockFreeLookupFlag;
};

// Fragments a message of `length` bytes is framed in: ceil(length /
// kMaxPayloadLength), and one (empty) fragment for an empty message.
uint32_t FragmentCountFor(uint64_t length);

// Writes `message` through `channel` as FragmentCountFor(size) packets of at
// most kMaxPayloadLength payload bytes, each waiting up to `timeoutMs` for a
// slot (platform::kWaitForever: no limit). False when a fragment found no
// slot or was cut at the slot size (nothing further is written then), or the
// message is longer than a 32-bit TotalLength can tell. The fragments of two
// messages must not interleave: callers that write from several threads
// serialise messages of more than one fragment (ChannelHost does).
bool WriteFramedMessage(IpcChannel& channel, std::span<const std::byte> message, int64_t timeoutMs,
                        velmora::platform::Event* stop = nullptr);

// Removes the names of every object of the channel `baseName`: presence and
// header mappings, events and data segments (those numbered from 0 up to the
// first missing one). Processes that hold them keep what they have mapped.
void RemoveChannelObjects(std::string_view baseName);

// One created channel and an endpoint of it for writing. Several threads may
// write messages at once.
class ChannelHost {
public:
    ChannelHost() = default;
    // Destroy.
    ~ChannelHost();
    ChannelHost(const ChannelHost&) = delete;
    ChannelHost& operator=(const ChannelHost&) = delete;

    // Creates the channel `baseName`: the header mapping filled with a ring of
    // one segment (indices and waiting counts 0, `parameters` in their words),
    // then the presence mapping, then opens the endpoint (events and segment 0).
    // Fails, removing what it made, when the geometry is unusable (a zero
    // word, or more than 2^32 - 1 slots) or either mapping exists already
    // (another engine's, or left by one that crashed: see RemoveChannelObjects).
    bool Create(std::string_view baseName, const ChannelParameters& parameters);
    // Closes the endpoint and removes every object of the channel. Nothing
    // happens when nothing was created.
    void Destroy();
    bool IsCreated() const { return created_; }
    const std::string& BaseName() const { return baseName_; }

    // WriteFramedMessage through the host's endpoint, serialising messages of
    // more than one fragment against every other write of this host.
    bool WriteMessage(std::span<const std::byte> message, int64_t timeoutMs = velmora::platform::kWaitForever,
                      velmora::platform::Event* stop = nullptr);

    // The host's endpoint (open while created).
    IpcChannel& Endpoint() { return endpoint_; }

private:
    std::string baseName_;
    bool created_ = false;
    std::optional<velmora::platform::SharedMapping> header_;
    std::optional<velmora::platform::SharedObject> presence_;
    IpcChannel endpoint_;
    // Taken shared by one-fragment messages, exclusively by longer ones.
    std::shared_mutex messageLock_;
};

}  // namespace velmora::link

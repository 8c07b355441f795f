#pragma once
// The engine's side of the link for tests: the UI-alive mutex and the
// channels, made in the current kernel-object namespace (make the test's
// TestEnvironment first), and reads of the packets the program wrote.
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "link/channel_host.h"
#include "link/ipc_channel.h"
#include "link/ipc_client.h"
#include "link/message_buffer.h"
#include "platform/kernel_objects.h"
#include "support/test_env.h"

using namespace velmora::platform;
using namespace velmora::link;

namespace testsupport {

// The five channels of the engine link, in the order the client opens them.
extern const std::string_view kEngineChannelNames[5];

// One packet read off a channel.
struct HostPacket {
    PacketHeader header{};
    std::vector<std::byte> payload;  // the bytes after the header that were copied
    uint32_t copied = 0;             // bytes copied out of the slot, header included

    // The payload as a message to parse (valid while this packet lives).
    MessageBuffer Message() const { return MessageBuffer::Wrap(payload); }
};

// Reads the next packet off `channel` (any endpoint, such as a host's),
// waiting at most `timeoutMs`; nullopt when none came.
std::optional<HostPacket> ReadChannelPacket(IpcChannel& channel, int64_t timeoutMs);
// The same, waiting until a packet comes or `stop` is set. Costs no thread:
// for a reader that must keep up with a writer.
std::optional<HostPacket> ReadChannelPacket(IpcChannel& channel, velmora::platform::Event& stop);

// A stand-in engine made of the objects a test asks for. Everything it made
// is removed when it is destroyed.
class TestEngine {
public:
    TestEngine() = default;
    ~TestEngine();
    TestEngine(const TestEngine&) = delete;
    TestEngine& operator=(const TestEngine&) = delete;

    // Creates the UI-alive mutex.
    bool CreateMutex();
    // Creates one channel.
    bool CreateChannel(std::string_view baseName, const ChannelParameters& parameters = {});
    // The mutex and every channel not made yet.
    bool CreateAll(const ChannelParameters& parameters = {});
    // Removes one channel's objects (its host's endpoint closes).
    void DestroyChannel(std::string_view baseName);

    // The host of a channel made by CreateChannel or CreateAll.
    ChannelHost& Host(std::string_view baseName);
    // ReadChannelPacket on that host's endpoint.
    std::optional<HostPacket> ReadPacket(std::string_view baseName, int64_t timeoutMs);
    // Writes small packets until the channel has no free slot left (its ring
    // grown as far as it may), so that the next write must wait. The packets
    // written.
    int FillChannel(std::string_view baseName);

private:
    std::optional<velmora::platform::NamedMutex> mutex_;
    std::map<std::string, std::unique_ptr<ChannelHost>, std::less<>> hosts_;
};

// A fixture: the test's own namespace and folders, a stand-in engine and a
// client of its own (destroyed in the reverse order).
class EngineClientTest : public testing::Test {
protected:
    // Makes the engine's mutex and channels, each of the `ring` geometry, and
    // starts the client on this thread. Wrap it in ASSERT_NO_FATAL_FAILURE.
    void StartEngineAndClient(const ChannelParameters& ring = {}) {
        ASSERT_TRUE(engine_.CreateAll(ring));
        ASSERT_TRUE(client_.Start());
    }

    TestEnvironment env_;
    TestEngine engine_;
    IPCControllerClient client_;
};

}  // namespace testsupport

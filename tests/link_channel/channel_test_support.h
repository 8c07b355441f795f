#pragma once
// Helpers of the channel tests: numbered messages, the kernel objects a test
// left behind, direct reads of the shared words, and a reading thread.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "link/ipc_channel.h"
#include "link/packet_reassembly.h"
#include "platform/kernel_objects.h"

using namespace velmora::platform;
using namespace velmora::link;

namespace channeltest {

std::vector<std::byte> Bytes(std::string_view text);
std::string Text(std::span<const std::byte> bytes);

// A message of `length` bytes (at least 8) that carries its writer and
// sequence number in its first 8 bytes and a pattern made of both after them.
std::vector<std::byte> NumberedMessage(uint32_t writer, uint32_t sequence, size_t length);
// (writer, sequence) of a numbered message; nullopt when it is damaged.
std::optional<std::pair<uint32_t, uint32_t>> ParseNumberedMessage(std::span<const std::byte> message);

// Files under /dev/shm whose name begins with the namespace `ns`.
std::vector<std::string> ObjectsInNamespace(const std::string& ns);
// Whether the named kernel object exists now.
bool ObjectExists(std::string_view windowsName);

// The ChannelHeader word at `offset`, read from a mapping of its own.
class HeaderWords {
public:
    explicit HeaderWords(const std::string& baseName);
    bool Mapped() const { return mapping_.has_value(); }
    uint32_t At(size_t offset) const { return mapping_->Word(offset).load(); }
    void Store(size_t offset, uint32_t value) { mapping_->Word(offset).store(value); }

private:
    std::optional<velmora::platform::SharedMapping> mapping_;
};

// A thread that reads one channel through an endpoint of its own, reassembles
// its packets and hands every message to `onMessage` until Stop, or until
// `onMessage` returns false.
class ReadingThread {
public:
    ReadingThread(const std::string& baseName, std::function<bool(std::span<const std::byte>)> onMessage);
    ~ReadingThread();  // Stop
    bool Opened() const { return opened_; }
    IpcChannel& Endpoint() { return channel_; }
    // Ends the thread (through the stop handle) and joins it.
    void Stop();
    // Waits for the thread to end by itself; false after `timeoutMs`.
    bool WaitForEnd(int64_t timeoutMs);

private:
    IpcChannel channel_;
    velmora::platform::Event stop_;
    std::function<bool(std::span<const std::byte>)> onMessage_;
    std::atomic<bool> ended_{false};
    bool opened_ = false;
    std::thread thread_;
};

}  // namespace channeltest

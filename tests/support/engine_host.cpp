/*
 * Plays the engine side of the IPC for tests. It creates the UI-alive named mutex and the channel
 * hosts by base name, reads single packets from a channel, and fills a channel until writes fail.
 * The timed read runs the blocking read on the caller's thread while a watchdog thread sets its
 * stop event at the deadline. The destructor destroys every host, then releases and unlinks the
 * mutex.
 */
#include "support/engine_host.h"

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <stdexcept>
#include <thread>

#include "link/ipc_client.h"

using namespace velmora::link;
using namespace velmora::platform;


namespace testsupport {

const std::string_view kEngineChannelNames[5] = {kSettingsChannelName, kEngineCommandChannelName,
                                                 kNotificationChannelName, kConnectionInfoChannelName,
                                                 kTransactionChannelName};

std::optional<HostPacket> ReadChannelPacket(IpcChannel& channel, Event& stop) {
    // A short copy fills only part of the header: with 3 bytes copied, only 3 header bytes are
    // written and the payload stays empty.
    std::vector<std::byte> slot(kSlotCopyLimit);
    const std::optional<uint32_t> copied = channel.ReadPacket(slot, &stop);
    if (!copied) return std::nullopt;

    HostPacket packet;
    packet.copied = *copied;
    std::memcpy(&packet.header, slot.data(), std::min<size_t>(*copied, sizeof packet.header));
    // The payload holds only the bytes after the header, so a packet exactly the size of the
    // header has an empty payload.
    if (*copied > kPacketHeaderSize) packet.payload.assign(slot.begin() + kPacketHeaderSize, slot.begin() + *copied);
    return packet;
}

std::optional<HostPacket> ReadChannelPacket(IpcChannel& channel, int64_t timeoutMs) {
    // The read waits without a limit: a watchdog sets its stop event when
    // the time is up.
    Event stop = Event::CreateLocal(EventReset::Manual);
    std::mutex mutex;
    std::condition_variable finished;
    bool done = false;
    // The watchdog sets stop only when the wait times out; setting done under the mutex before
    // notifying means an early finish is never missed.
    std::thread watchdog([&] {
        std::unique_lock lock(mutex);
        if (!finished.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return done; })) stop.Set();
    });
    std::optional<HostPacket> packet = ReadChannelPacket(channel, stop);
    {
        std::lock_guard lock(mutex);
        done = true;
    }
    finished.notify_all();
    // The join must come before returning, since the watchdog captures these locals by reference.
    watchdog.join();
    return packet;
}

TestEngine::~TestEngine() {
    for (auto& [name, host] : hosts_) host->Destroy();
    if (mutex_) {
        mutex_.reset();
        // The name is unlinked after the mutex is released, so it does not outlive this object.
        velmora::platform::UnlinkKernelObject(kUiAliveMutexName);
    }
}

bool TestEngine::CreateMutex() {
    // Creates the mutex once; later calls reuse it.
    if (!mutex_) mutex_ = NamedMutex::Create(kUiAliveMutexName);
    return mutex_.has_value();
}

bool TestEngine::CreateChannel(std::string_view baseName, const ChannelParameters& parameters) {
    auto host = std::make_unique<ChannelHost>();
    // On failure hosts_ is unchanged; on success a host of the same name is replaced.
    if (!host->Create(baseName, parameters)) return false;
    hosts_[std::string(baseName)] = std::move(host);
    return true;
}

bool TestEngine::CreateAll(const ChannelParameters& parameters) {
    if (!CreateMutex()) return false;
    for (std::string_view name : kEngineChannelNames) {
        // Names already made are skipped, so custom-parameter channels created earlier stay. The
        // loop stops at the first failure and leaves earlier channels in place.
        if (hosts_.find(name) == hosts_.end() && !CreateChannel(name, parameters)) return false;
    }
    return true;
}

void TestEngine::DestroyChannel(std::string_view baseName) {
    const auto found = hosts_.find(baseName);
    if (found == hosts_.end()) return;
    found->second->Destroy();
    hosts_.erase(found);
}

ChannelHost& TestEngine::Host(std::string_view baseName) {
    const auto found = hosts_.find(baseName);
    // An unknown name is a test bug and throws instead of returning null.
    if (found == hosts_.end()) throw std::logic_error("TestEngine: channel not made: " + std::string(baseName));
    return *found->second;
}

std::optional<HostPacket> TestEngine::ReadPacket(std::string_view baseName, int64_t timeoutMs) {
    return ReadChannelPacket(Host(baseName).Endpoint(), timeoutMs);
}

int TestEngine::FillChannel(std::string_view baseName) {
    IpcChannel& endpoint = Host(baseName).Endpoint();
    const std::byte filler[4] = {};
    const PacketHeader header{1, 1, sizeof filler, sizeof filler};
    int written = 0;
    while (endpoint.WritePacket(header, filler, 0)) ++written;
    return written;
}

}  // namespace testsupport

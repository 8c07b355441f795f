// Waiting for slots: time-outs, the stop events and wake-ups.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <thread>

#include "channel_test_support.h"
#include "link/channel_host.h"
#include "support/kernel_test_helpers.h"
#include "support/test_env.h"

using namespace velmora::link;
using namespace velmora::platform;

using namespace channeltest;

namespace {

// Every test here creates its channel under this one base name, so each test destroys it before
// the next test runs.
const std::string kWaitBase = "Global\\WaitChannel";

}  // namespace

TEST(ChannelWait, WriterOnAFullChannelFailsWhenItsTimeoutRunsOut) {
    testsupport::TestEnvironment env;
    ChannelHost host;
    // The channel has two slots, so the two writes below fill it.
    ASSERT_TRUE(host.Create(kWaitBase, {2, 32, 1, UINT32_MAX, 0}));
    ASSERT_TRUE(host.WriteMessage(Bytes("one"), 0));
    ASSERT_TRUE(host.WriteMessage(Bytes("two"), 0));

    int64_t timeout = 300;
    auto start = std::chrono::steady_clock::now();
    // AcquireWriteSlot takes the timeout by reference and lowers it by the time spent waiting, so
    // 300 goes down to 0.
    EXPECT_FALSE(host.Endpoint().AcquireWriteSlot(timeout));
    int64_t elapsed = testsupport::MsSince(start);
    // The 280 ms floor allows for timer granularity, and the 5000 ms ceiling allows for a loaded
    // machine.
    EXPECT_GE(elapsed, 280);
    EXPECT_LT(elapsed, 5000);
    EXPECT_EQ(timeout, 0) << "the time spent waiting is taken off the timeout";

    start = std::chrono::steady_clock::now();
    EXPECT_FALSE(host.Endpoint().WritePacket({1, 1, 1, 1}, Bytes("x"), 300));
    elapsed = testsupport::MsSince(start);
    EXPECT_GE(elapsed, 280);
    EXPECT_LT(elapsed, 5000);
    // The writer that gave up must have taken itself off the WritersWaiting count.
    EXPECT_EQ(HeaderWords(kWaitBase).At(offsetof(ChannelHeader, WritersWaiting)), 0u);
    host.Destroy();
    // Destroy must leave no object in the test's namespace.
    EXPECT_EQ(ObjectsInNamespace(env.Namespace()), std::vector<std::string>{});
}

TEST(ChannelWait, StopAllEventAndStopHandleEndABlockedWait) {
    struct Case {
        const char* name;
        bool reader;        // else a writer on a full channel
        bool stopAll;       // else the stop handle
        EventReset handleReset;
    } cases[] = {
        {"reader, stop-all event", true, true, EventReset::Manual},
        {"reader, manual stop handle", true, false, EventReset::Manual},
        {"reader, auto-reset stop handle", true, false, EventReset::Auto},
        {"writer, stop-all event", false, true, EventReset::Manual},
        {"writer, stop handle", false, false, EventReset::Manual},
    };
    // Each case builds its own environment and host, so an event set in one case does not carry
    // over to the next.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::TestEnvironment env;
        ChannelHost host;
        ASSERT_TRUE(host.Create(kWaitBase, {2, 32, 1, UINT32_MAX, 0}));
        IpcChannel endpoint;
        ASSERT_TRUE(endpoint.Open(kWaitBase));
        // Writer cases fill both slots so that the acquire blocks. Reader cases leave the ring
        // empty.
        if (!c.reader) {
            ASSERT_TRUE(host.WriteMessage(Bytes("one"), 0));
            ASSERT_TRUE(host.WriteMessage(Bytes("two"), 0));
        }
        Event handle = Event::CreateLocal(c.handleReset);
        std::atomic<bool> gotSlot{true}, ended{false};
        std::thread waiter([&] {
            // With kWaitForever, only a stop signal can end the wait.
            int64_t timeout = kWaitForever;
            gotSlot = c.reader ? endpoint.AcquireReadSlot(&handle).has_value()
                               : endpoint.AcquireWriteSlot(timeout, &handle).has_value();
            ended = true;
        });
        HeaderWords words(kWaitBase);
        const size_t waitingWord = c.reader ? offsetof(ChannelHeader, ReadersWaiting)
                                            : offsetof(ChannelHeader, WritersWaiting);
        // A waiting word of 1 shows that the thread has registered as blocked.
        EXPECT_TRUE(testsupport::WaitUntil([&] { return words.At(waitingWord) == 1; }));
        // Sleeping past several internal wait slices shows that the wait does not return when a
        // slice runs out.
        std::this_thread::sleep_for(std::chrono::milliseconds(250));  // past a few wait slices
        EXPECT_FALSE(ended.load());

        // This opens the same stop-all event the channel uses, named by the base name plus its
        // suffix.
        std::optional<Event> stopAll = Event::CreateOrOpen(kWaitBase + "_evt_stopal", EventReset::Manual);
        ASSERT_TRUE(stopAll);
        if (c.stopAll) stopAll->Set();
        else handle.Set();
        EXPECT_TRUE(testsupport::WaitUntil([&] { return ended.load(); }, std::chrono::seconds(20)));
        // If the stop did not end the wait, stop-all is set so that join cannot hang.
        if (!ended) stopAll->Set();  // free the thread before failing
        waiter.join();
        EXPECT_FALSE(gotSlot.load());
        EXPECT_EQ(words.At(waitingWord), 0u);
        // IsStopSignalled(nullptr) reports the stop-all event, so it is true only in the stop-all
        // cases.
        EXPECT_EQ(endpoint.IsStopSignalled(nullptr), c.stopAll);
        endpoint.Close();
        host.Destroy();
        EXPECT_EQ(ObjectsInNamespace(env.Namespace()), std::vector<std::string>{});
    }
}

// Before every packet the writer waits until the reader has registered as
// waiting, so each packet's publication races the reader's block; every one
// must wake it through the filled event, not through its wait slice.
TEST(ChannelWait, PingPongWakesABlockedReaderForEveryPacket) {
    constexpr uint32_t kRounds = 3000;
    testsupport::TestEnvironment env;
    ChannelHost host;
    // Four slots of 64 bytes each, with the lock-free lookup flag set.
    ASSERT_TRUE(host.Create(kWaitBase, {4, 64, 1, UINT32_MAX, kLockFreeLookupFlag}));
    HeaderWords words(kWaitBase);

    std::atomic<uint32_t> received{0};
    std::string damage;
    ReadingThread reader(kWaitBase, [&](std::span<const std::byte> message) {
        const auto parsed = ParseNumberedMessage(message);
        // damage keeps the last packet that was damaged or out of order, and it must be empty at
        // the end.
        if (!parsed || parsed->second != received) damage = "packet " + std::to_string(received);
        // After the 3000th message the callback returns false, so the reading thread ends by
        // itself.
        return ++received < kRounds;
    });
    ASSERT_TRUE(reader.Opened());

    const auto start = std::chrono::steady_clock::now();
    constexpr int64_t kWatchdogMs = 120000;
    for (uint32_t i = 0; i < kRounds; ++i) {
        // Before writing, the loop waits both for the previous message to arrive and for the
        // reader to register as waiting again.
        while (received.load() != i || words.At(offsetof(ChannelHeader, ReadersWaiting)) == 0) {
            ASSERT_LT(testsupport::MsSince(start), kWatchdogMs) << "the reader never blocked before packet " << i;
            std::this_thread::yield();
        }
        // Each message is 16 bytes: the two 4-byte numbers plus 8 pattern bytes.
        ASSERT_TRUE(host.WriteMessage(NumberedMessage(0, i, 16), 10000));
    }
    EXPECT_TRUE(reader.WaitForEnd(kWatchdogMs));
    EXPECT_EQ(received.load(), kRounds);
    EXPECT_EQ(damage, "");
    // A count of zero means every wake-up came from the filled event and none from a slice
    // time-out.
    EXPECT_EQ(reader.Endpoint().MissedWakeups(), 0u);
    reader.Stop();
    reader.Endpoint().Close();
    host.Destroy();
    EXPECT_EQ(ObjectsInNamespace(env.Namespace()), std::vector<std::string>{});
}

// A peer that publishes a packet without setting the filled event: the
// blocked reader finds it when its wait slice runs out, and counts the miss.
TEST(ChannelWait, ReaderFindsAPacketPublishedWithoutAWakeUp) {
    testsupport::TestEnvironment env;
    ChannelHost host;
    ASSERT_TRUE(host.Create(kWaitBase, {4, 64, 1, UINT32_MAX, 0}));
    IpcChannel reader;
    ASSERT_TRUE(reader.Open(kWaitBase));
    HeaderWords words(kWaitBase);
    // stateOffset gives the position of the first slot's state word inside the data segment.
    const SegmentLayout layout = DataSegmentLayout(4, 64);
    std::optional<velmora::platform::SharedMapping> segment =
        velmora::platform::SharedMapping::Open(kWaitBase + "_data_0", layout.size);
    ASSERT_TRUE(segment);

    std::atomic<bool> ended{false};
    std::optional<ChannelSlot> slot;
    std::thread waiter([&] {
        slot = reader.AcquireReadSlot();
        ended = true;
    });
    EXPECT_TRUE(testsupport::WaitUntil([&] { return words.At(offsetof(ChannelHeader, ReadersWaiting)) == 1; }));
    // The fields are fragment index, fragment count, payload length and total length, so this is
    // fragment 1 of 1 with 4 payload bytes.
    const PacketHeader header{1, 1, 4, 4};
    std::memcpy(segment->Data(), &header, sizeof header);
    std::memcpy(segment->Data() + sizeof header, "late", 4);
    // Slot 0 is marked filled and WriteIndex is moved to 1, as a writer would do, but the filled
    // event is never set.
    segment->Word(layout.stateOffset).store(static_cast<uint32_t>(SlotState::Filled));
    words.Store(offsetof(ChannelHeader, WriteIndex), 1);

    // The reader can only find the packet when one of its wait slices runs out, so up to 20 s is
    // allowed.
    const bool found = testsupport::WaitUntil([&] { return ended.load(); }, std::chrono::seconds(20));
    if (!found) {
        // If the reader never returned, stop-all is set to free the waiter before the assertion
        // fails.
        std::optional<Event> stopAll = Event::CreateOrOpen(kWaitBase + "_evt_stopal", EventReset::Manual);
        if (stopAll) stopAll->Set();
    }
    waiter.join();
    ASSERT_TRUE(found);
    ASSERT_TRUE(slot);
    EXPECT_EQ(slot->index, 0u);
    EXPECT_EQ(Text(std::span(slot->data + sizeof header, 4)), "late");
    EXPECT_EQ(reader.MissedWakeups(), 1u);
    reader.ReleaseSlot(*slot);
    // This test's own mapping of the segment is released before Destroy and before the namespace
    // check.
    segment.reset();
    reader.Close();
    host.Destroy();
    EXPECT_EQ(ObjectsInNamespace(env.Namespace()), std::vector<std::string>{});
}

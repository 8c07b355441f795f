// Streams through a channel: order with one writer, exactly-once delivery with
// many, and the framing of messages of any length.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

#include "channel_test_support.h"
#include "link/channel_host.h"
#include "support/kernel_test_helpers.h"
#include "support/test_env.h"

using namespace velmora::link;
using namespace velmora::platform;

using namespace channeltest;

namespace {

const std::string kStreamBase = "Global\\StreamChannel";
constexpr int64_t kWriteTimeoutMs = 20000;  // a writer that waits this long has lost its reader
// This bounds how long a test waits for its reading thread to receive every message.
constexpr int64_t kWatchdogMs = 120000;

// Lengths of the ordered stream: mostly small, now and then three fragments.
size_t StreamLength(uint32_t sequence) { return sequence % 50 == 49 ? 50000 : 8 + sequence % 300; }

// Collects the messages a reading thread delivers, checking their order.
struct OrderedStream {
    // expected is the number of messages the stream must deliver.
    explicit OrderedStream(uint32_t count) : expected(count) {}
    // The return value is true only while every message so far has matched and more are still
    // expected. The first mismatch records failure and returns false.
    bool OnMessage(std::span<const std::byte> message) {
        const auto parsed = ParseNumberedMessage(message);
        // The length comes from the sequence. For example, message 49 must be 50000 bytes and
        // message 50 must be 8 + 50 = 58.
        if (!parsed || parsed->second != received || message.size() != StreamLength(received)) {
            failure = "message " + std::to_string(received) + " damaged or out of order";
            return false;
        }
        // With expected 20000, the 20000th good message brings received to 20000 and returns
        // false.
        return ++received < expected;
    }
    const uint32_t expected;
    // received counts the messages that matched, and failure stays empty until the first mismatch.
    uint32_t received = 0;
    std::string failure;
};

}  // namespace

TEST(ChannelOrder, OneWriterToOneReaderArrivesInOrder) {
    constexpr uint32_t kCount = 20000;
    for (const uint32_t flags : {0u, kLockFreeLookupFlag}) {
        SCOPED_TRACE(flags);
        testsupport::TestEnvironment env;
        ChannelHost host;
        // A slot of kPacketHeaderSize + kMaxPayloadLength bytes holds one full fragment. A
        // 50000-byte message then takes three packets: 24320, 24320 and 1360 bytes of payload. The
        // ring reaches at most 3 segments of 4 slots.
        ASSERT_TRUE(host.Create(kStreamBase, {4, kPacketHeaderSize + kMaxPayloadLength, 3, UINT32_MAX, flags}));
        OrderedStream stream(kCount);
        ReadingThread reader(kStreamBase, [&](std::span<const std::byte> m) { return stream.OnMessage(m); });
        ASSERT_TRUE(reader.Opened());

        for (uint32_t i = 0; i < kCount; ++i) {
            // When all 12 slots are full, the write waits up to kWriteTimeoutMs for the reading
            // thread to free one.
            ASSERT_TRUE(host.WriteMessage(NumberedMessage(0, i, StreamLength(i)), kWriteTimeoutMs)) << i;
        }
        ASSERT_TRUE(reader.WaitForEnd(kWatchdogMs));
        EXPECT_EQ(stream.failure, "");
        EXPECT_EQ(stream.received, kCount);
        reader.Stop();
        reader.Endpoint().Close();
        host.Destroy();
        EXPECT_EQ(ObjectsInNamespace(env.Namespace()), std::vector<std::string>{});
    }
}

TEST(ChannelOrder, WriterInAnotherProcessArrivesInOrder) {
    constexpr uint32_t kCount = 20000;
    testsupport::TestEnvironment env;
    ChannelHost host;
    // The host creates the channel before the child starts, so the child's Open finds it.
    ASSERT_TRUE(host.Create(kStreamBase, {4, kPacketHeaderSize + kMaxPayloadLength, 3, UINT32_MAX, kLockFreeLookupFlag}));

    // The child's exit code tells the outcome: 2 means its endpoint did not open, 1 means a write
    // failed, and 0 means every message was written.
    testsupport::ChildProcess writer([&] {
        IpcChannel channel;
        if (!channel.Open(kStreamBase)) return 2;
        for (uint32_t i = 0; i < kCount; ++i) {
            if (!WriteFramedMessage(channel, NumberedMessage(0, i, StreamLength(i)), kWriteTimeoutMs)) return 1;
        }
        return 0;
    });
    OrderedStream stream(kCount);
    ReadingThread reader(kStreamBase, [&](std::span<const std::byte> m) { return stream.OnMessage(m); });
    ASSERT_TRUE(reader.Opened());
    EXPECT_TRUE(reader.WaitForEnd(kWatchdogMs));
    EXPECT_EQ(stream.failure, "");
    EXPECT_EQ(stream.received, kCount);
    // The exit code is checked after the reader has finished, since the child's last writes can
    // wait on the reader.
    EXPECT_EQ(writer.Wait(), 0);
    reader.Stop();
    reader.Endpoint().Close();
    host.Destroy();
    EXPECT_EQ(ObjectsInNamespace(env.Namespace()), std::vector<std::string>{});
}

// Four writer threads through the host's one endpoint and a writer process
// with an endpoint of its own, on a small ring that keeps them waiting for
// one another and for the reader.
TEST(ChannelConcurrency, ManyWritersDeliverEveryPacketExactlyOnce) {
    // The child writes as writer number 4, which keeps its messages apart from those of threads 0
    // to 3.
    constexpr uint32_t kThreads = 4, kPerWriter = 4000, kChildWriter = kThreads;
    for (const uint32_t flags : {0u, kLockFreeLookupFlag}) {
        SCOPED_TRACE(flags);
        testsupport::TestEnvironment env;
        ChannelHost host;
        // 2 segments of 4 slots give a ring of at most 8 slots for five writers, so writers often
        // wait for free slots.
        ASSERT_TRUE(host.Create(kStreamBase, {4, 128, 2, UINT32_MAX, flags}));

        // The child is made before any thread of this test starts.
        testsupport::ChildProcess child([&] {
            IpcChannel channel;
            if (!channel.Open(kStreamBase)) return 2;
            for (uint32_t i = 0; i < kPerWriter; ++i) {
                const std::vector<std::byte> message = NumberedMessage(kChildWriter, i, 8 + i % 100);
                // The child builds a one-fragment packet header by hand: fragment 1 of 1, with
                // payload and total length both equal to the message length.
                const PacketHeader header{1, 1, static_cast<uint32_t>(message.size()),
                                          static_cast<uint32_t>(message.size())};
                // WritePacket returns the bytes placed in the slot, header included. Anything
                // other than the full count is a failure.
                if (channel.WritePacket(header, message, kWriteTimeoutMs) != kPacketHeaderSize + message.size())
                    return 1;
            }
            return 0;
        });

        // received counts deliveries per (writer, sequence) pair. Exactly-once delivery means
        // every pair appears with a count of 1.
        std::map<std::pair<uint32_t, uint32_t>, int> received;
        std::string damage;
        // 5 writers x 4000 messages = 20000 messages in all.
        constexpr uint32_t kTotal = (kThreads + 1) * kPerWriter;
        uint32_t count = 0;
        ReadingThread reader(kStreamBase, [&](std::span<const std::byte> message) {
            const auto parsed = ParseNumberedMessage(message);
            if (!parsed) damage = "a damaged message";
            else ++received[*parsed];
            // Damaged messages count toward the total too, so the reader stops after 20000
            // messages whatever their content.
            return ++count < kTotal;
        });
        ASSERT_TRUE(reader.Opened());

        std::vector<std::thread> writers;
        // The counter is atomic because the four writer threads increment it concurrently.
        std::atomic<int> failedWrites{0};
        for (uint32_t w = 0; w < kThreads; ++w) {
            // w is captured by value so that each thread writes under its own writer number.
            // Lengths (i * 7 + w) % 100 + 8 run from 8 to 107 bytes.
            writers.emplace_back([&, w] {
                for (uint32_t i = 0; i < kPerWriter; ++i) {
                    if (!host.WriteMessage(NumberedMessage(w, i, 8 + (i * 7 + w) % 100), kWriteTimeoutMs))
                        ++failedWrites;
                }
            });
        }
        for (std::thread& writer : writers) writer.join();
        EXPECT_EQ(failedWrites.load(), 0);
        EXPECT_EQ(child.Wait(), 0);
        EXPECT_TRUE(reader.WaitForEnd(kWatchdogMs));
        reader.Stop();

        EXPECT_EQ(damage, "");
        std::map<std::pair<uint32_t, uint32_t>, int> expected;
        // The bound w <= kChildWriter includes the child's messages. A missing, extra or repeated
        // packet makes the two maps differ.
        for (uint32_t w = 0; w <= kChildWriter; ++w)
            for (uint32_t i = 0; i < kPerWriter; ++i) expected[{w, i}] = 1;
        EXPECT_TRUE(received == expected) << "received " << count << " messages, " << received.size() << " distinct";
        reader.Endpoint().Close();
        host.Destroy();
        EXPECT_EQ(ObjectsInNamespace(env.Namespace()), std::vector<std::string>{});
    }
}

// A writer whose WriteIndex exchange fails (another writer moved the index
// between its claim and its move) puts the slot back and fails the attempt.
TEST(ChannelConcurrency, WriterThatLosesTheIndexRacePutsItsSlotBack) {
    testsupport::TestEnvironment env;
    ChannelHost host;
    ASSERT_TRUE(host.Create(kStreamBase, {4, 64, 1, UINT32_MAX, 0}));
    HeaderWords words(kStreamBase);
    // The test maps data segment 0 itself to read the slot state words directly.
    std::optional<velmora::platform::SharedMapping> segment =
        velmora::platform::SharedMapping::Open(kStreamBase + "_data_0", DataSegmentLayout(4, 64).size);
    ASSERT_TRUE(segment);
    // State word k lies at stateOffset + 4 * k. The layout test reads these words as 0 Free, 1
    // Writing, 2 Filled and 3 Reading.
    auto state = [&](uint32_t k) { return segment->Word(DataSegmentLayout(4, 64).stateOffset + 4 * k).load(); };

    IpcChannel& writer = host.Endpoint();
    uint32_t stateSeenByHook = 99;
    // The hook runs after a slot is claimed and before WriteIndex moves. Storing index + 1
    // imitates another writer moving the index first.
    writer.SetWriteClaimHookForTesting([&](uint32_t index) {
        stateSeenByHook = state(index);
        words.Store(offsetof(ChannelHeader, WriteIndex), index + 1);  // the other writer's move
    });
    int64_t timeout = 1000;
    // Despite the 1000 ms timeout, the attempt fails once the index exchange is lost.
    EXPECT_FALSE(writer.AcquireWriteSlot(timeout));
    EXPECT_EQ(stateSeenByHook, 1u) << "slot 0 was claimed (Writing)";
    EXPECT_EQ(state(0), 0u) << "and put back to Free";
    EXPECT_EQ(words.At(offsetof(ChannelHeader, WriteIndex)), 1u);

    writer.SetWriteClaimHookForTesting(nullptr);
    // Without the hook, the next claim starts from the WriteIndex the other writer left, which is
    // slot 1.
    std::optional<ChannelSlot> slot = writer.AcquireWriteSlot(timeout);
    ASSERT_TRUE(slot);
    EXPECT_EQ(slot->index, 1u);
    EXPECT_EQ(state(1), 1u);
    writer.PublishSlot(*slot);
    segment.reset();
    host.Destroy();
    EXPECT_EQ(ObjectsInNamespace(env.Namespace()), std::vector<std::string>{});
}

TEST(ChannelHost, FramesMessagesOfAnyLengthAsFragments) {
    testsupport::TestEnvironment env;
    ChannelHost host;
    // 8 slots per segment and 2 segments give up to 16 slots, room for all five fragments of the
    // longest message.
    ASSERT_TRUE(host.Create(kStreamBase, {8, kPacketHeaderSize + kMaxPayloadLength, 2, UINT32_MAX, kLockFreeLookupFlag}));
    IpcChannel reader;
    ASSERT_TRUE(reader.Open(kStreamBase));

    struct Case {
        size_t length;
        std::vector<uint32_t> payloads;  // PayloadLength of each fragment
    } cases[] = {
        {0, {0}},
        {1, {1}},
        {24320, {24320}},
        {24321, {24320, 1}},
        {100000, {24320, 24320, 24320, 24320, 2720}},
    };
    std::vector<std::byte> copy(kSlotCopyLimit);
    PacketReassembler reassembler;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.length);
        std::vector<std::byte> message(c.length);
        // The bytes depend on both index and length, so a fragment placed in the wrong message
        // would change the comparison.
        for (size_t i = 0; i < message.size(); ++i) message[i] = static_cast<std::byte>(i * 31 + c.length);
        // The writer runs on its own thread while this thread reads the fragments as they arrive.
        std::thread writer([&] { EXPECT_TRUE(host.WriteMessage(message, kWriteTimeoutMs)); });
        const uint32_t count = static_cast<uint32_t>(c.payloads.size());
        for (uint32_t f = 0; f < count; ++f) {
            const std::optional<uint32_t> copied = reader.ReadPacket(copy);
            ASSERT_TRUE(copied);
            PacketHeader header;
            std::memcpy(&header, copy.data(), sizeof header);
            // FragmentIndex counts from 1, and every fragment carries the count and the message's
            // total length. For example, 100000 = 4 x 24320 + 2720.
            EXPECT_EQ(header.FragmentIndex, f + 1);
            EXPECT_EQ(header.FragmentCount, count);
            EXPECT_EQ(header.PayloadLength, c.payloads[f]);
            EXPECT_EQ(header.TotalLength, c.length);
            // Feed returns true only for the last fragment, once the message is complete.
            EXPECT_EQ(reassembler.Feed(std::span(copy.data(), *copied)), f + 1 == count);
        }
        writer.join();
        EXPECT_TRUE(std::ranges::equal(reassembler.Message(), message));
    }
    reader.Close();
    host.Destroy();
    EXPECT_EQ(ObjectsInNamespace(env.Namespace()), std::vector<std::string>{});
}

// A packet longer than the slot is cut and still published; the reader then
// discards it by the payload-length rule.
TEST(ChannelHost, PacketLongerThanTheSlotIsCutAndPublished) {
    testsupport::TestEnvironment env;
    ChannelHost host;
    // Slots are 40 bytes, one segment of 4.
    ASSERT_TRUE(host.Create(kStreamBase, {4, 40, 1, UINT32_MAX, 0}));
    IpcChannel reader;
    ASSERT_TRUE(reader.Open(kStreamBase));

    // The header's 30-byte payload needs 16 + 30 = 46 bytes. Only 40 fit, and 40 is what
    // WritePacket reports.
    EXPECT_EQ(host.Endpoint().WritePacket({1, 1, 30, 30}, Bytes(std::string(30, 'z')), 0), 40u);
    // The 30-byte message makes WriteMessage return false, yet the two 40-byte reads below show
    // its cut packet was published as well.
    EXPECT_FALSE(host.WriteMessage(Bytes(std::string(30, 'y')), 0));
    EXPECT_TRUE(host.WriteMessage(Bytes("fits"), 0));

    std::array<std::byte, 64> copy{};
    PacketReassembler reassembler;
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(reader.ReadPacket(copy), 40u);
        // Each cut packet carries only 24 of the 30 payload bytes its header claims, so Feed does
        // not complete a message from it.
        EXPECT_FALSE(reassembler.Feed(std::span(copy.data(), 40)));
    }
    const std::optional<uint32_t> copied = reader.ReadPacket(copy);
    // "fits" takes 16 + 4 = 20 bytes.
    ASSERT_EQ(copied, 20u) << "the packet alone";
    ASSERT_TRUE(reassembler.Feed(std::span(copy.data(), *copied)));
    EXPECT_EQ(Text(reassembler.Message()), "fits");
    reader.Close();
    host.Destroy();
    EXPECT_EQ(ObjectsInNamespace(env.Namespace()), std::vector<std::string>{});
}

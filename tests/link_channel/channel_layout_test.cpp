// The shared layout, read straight from the mapped bytes while a host and an
// endpoint work on the ring.
#include <gtest/gtest.h>
#include <sys/stat.h>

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

// Geometry with a distinct value in every word, and slots whose bytes do not
// end on a multiple of 4: 3 x 30 = 90 bytes of slots, state words from 92.
constexpr uint32_t kSlots = 3, kSlotSize = 30, kMaxSegments = 5, kGrowthLimit = 77, kFlags = kLockFreeLookupFlag;
constexpr size_t kStateOffset = 92;
constexpr size_t kSegmentSize = 92 + 4 * 3;

uint32_t WordAt(const SharedMapping& mapping, size_t offset) { return mapping.Word(offset).load(); }

// A packet header word: slots need not start on a multiple of 4.
uint32_t PacketWordAt(const SharedMapping& mapping, size_t offset) {
    uint32_t value = 0;
    std::memcpy(&value, mapping.Data() + offset, sizeof value);
    return value;
}

int64_t ObjectSize(const std::string& name) {
    std::optional<SharedObject> object = SharedObject::Open(name);
    struct stat st {};
    if (!object || fstat(object->Descriptor(), &st) != 0) return -1;
    return st.st_size;
}

// Writes a 14-byte payload (a full 30-byte slot) whose bytes are all `fill`.
bool WriteFilled(ChannelHost& host, char fill) {
    return host.WriteMessage(Bytes(std::string(14, fill)), 0);
}

}  // namespace

TEST(ChannelLayout, HeaderWordsSlotsAndStateWordsLieWhereTheLayoutPutsThem) {
    testsupport::TestEnvironment env;
    const std::string base = "Global\\LayoutChannel";
    ChannelHost host;
    ASSERT_TRUE(host.Create(base, {kSlots, kSlotSize, kMaxSegments, kGrowthLimit, kFlags}));

    std::optional<SharedMapping> header = SharedMapping::Open(base + "_mem", 48);
    ASSERT_TRUE(header);
    auto expectHeader = [&](uint32_t slotCount, uint32_t writeIndex, uint32_t readIndex, uint32_t writersWaiting,
                            uint32_t readersWaiting) {
        EXPECT_EQ(WordAt(*header, 0), slotCount);
        EXPECT_EQ(WordAt(*header, 4), writeIndex);
        EXPECT_EQ(WordAt(*header, 8), readIndex);
        EXPECT_EQ(WordAt(*header, 12), writersWaiting);
        EXPECT_EQ(WordAt(*header, 16), readersWaiting);
        EXPECT_EQ(WordAt(*header, 20), kSlots);
        EXPECT_EQ(WordAt(*header, 24), kSlotSize);
        EXPECT_EQ(WordAt(*header, 28), 0u);
        EXPECT_EQ(WordAt(*header, 32), kMaxSegments);
        EXPECT_EQ(WordAt(*header, 36), kGrowthLimit);
        EXPECT_EQ(WordAt(*header, 40), kFlags);
        EXPECT_EQ(WordAt(*header, 44), 0u);
    };
    expectHeader(3, 0, 0, 0, 0);
    EXPECT_EQ(ObjectSize(base + "_data_0"), static_cast<int64_t>(kSegmentSize));
    std::optional<SharedMapping> segment0 = SharedMapping::Open(base + "_data_0", kSegmentSize);
    ASSERT_TRUE(segment0);
    auto state = [](const SharedMapping& segment, uint32_t k) { return WordAt(segment, kStateOffset + 4 * k); };

    // Two packets in slots 0 and 1: header words, then the payload at 16.
    ASSERT_TRUE(WriteFilled(host, 'a'));
    ASSERT_TRUE(WriteFilled(host, 'b'));
    expectHeader(3, 2, 0, 0, 0);
    for (uint32_t k = 0; k < 2; ++k) {
        const std::byte* slot = segment0->Data() + k * kSlotSize;
        EXPECT_EQ(PacketWordAt(*segment0, k * kSlotSize + 0), 1u) << "FragmentIndex";
        EXPECT_EQ(PacketWordAt(*segment0, k * kSlotSize + 4), 1u) << "FragmentCount";
        EXPECT_EQ(PacketWordAt(*segment0, k * kSlotSize + 8), 14u) << "PayloadLength";
        EXPECT_EQ(PacketWordAt(*segment0, k * kSlotSize + 12), 14u) << "TotalLength";
        EXPECT_EQ(Text(std::span(slot + 16, 14)), std::string(14, static_cast<char>('a' + k)));
        EXPECT_EQ(state(*segment0, k), 2u) << "Filled";
    }
    EXPECT_EQ(state(*segment0, 2), 0u) << "Free";

    // A reader's claim: Reading, ReadIndex moved; its release: Free.
    IpcChannel reader;
    ASSERT_TRUE(reader.Open(base));
    std::optional<ChannelSlot> read = reader.AcquireReadSlot();
    ASSERT_TRUE(read);
    EXPECT_EQ(read->index, 0u);
    EXPECT_EQ(state(*segment0, 0), 3u) << "Reading";
    expectHeader(3, 2, 1, 0, 0);
    reader.ReleaseSlot(*read);
    EXPECT_EQ(state(*segment0, 0), 0u);

    // The writer's claim of the last slot: Writing, and the ring grows by a
    // segment; the writer moves on into it.
    int64_t timeout = 0;
    std::optional<ChannelSlot> write = host.Endpoint().AcquireWriteSlot(timeout);
    ASSERT_TRUE(write);
    EXPECT_EQ(write->index, 2u);
    EXPECT_EQ(state(*segment0, 2), 1u) << "Writing";
    expectHeader(6, 3, 1, 0, 0);
    host.Endpoint().PublishSlot(*write);
    EXPECT_EQ(state(*segment0, 2), 2u);

    // Ring index 3 is slot 0 of segment 1.
    ASSERT_TRUE(WriteFilled(host, 'd'));
    EXPECT_EQ(ObjectSize(base + "_data_1"), static_cast<int64_t>(kSegmentSize));
    std::optional<SharedMapping> segment1 = SharedMapping::Open(base + "_data_1", kSegmentSize);
    ASSERT_TRUE(segment1);
    EXPECT_EQ(PacketWordAt(*segment1, 8), 14u);
    EXPECT_EQ(Text(std::span(segment1->Data() + 16, 14)), std::string(14, 'd'));
    EXPECT_EQ(state(*segment1, 0), 2u);
    EXPECT_EQ(state(*segment1, 1), 0u);
    expectHeader(6, 4, 1, 0, 0);

    // The waiting counts: a reader blocked on an empty ring, then a writer
    // blocked on a full one.
    std::array<std::byte, 64> copy{};
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(reader.ReadPacket(copy));
    Event stop = Event::CreateLocal(EventReset::Manual);
    std::thread blockedReader([&] { EXPECT_FALSE(reader.AcquireReadSlot(&stop)); });
    EXPECT_TRUE(testsupport::WaitUntil([&] { return WordAt(*header, 16) == 1; }));
    expectHeader(6, 4, 4, 0, 1);
    stop.Set();
    blockedReader.join();
    EXPECT_EQ(WordAt(*header, 16), 0u);

    int written = 0;
    while (WriteFilled(host, 'x')) ++written;
    EXPECT_EQ(written, 15) << "the ring grows to its 5 segments of 3 slots";
    std::thread blockedWriter([&] { EXPECT_TRUE(host.WriteMessage(Bytes(std::string(14, 'y')), 10000)); });
    EXPECT_TRUE(testsupport::WaitUntil([&] { return WordAt(*header, 12) == 1; }));
    EXPECT_EQ(WordAt(*header, 0), 15u);
    stop.Reset();
    ASSERT_TRUE(reader.ReadPacket(copy));
    blockedWriter.join();
    EXPECT_EQ(WordAt(*header, 12), 0u);
    for (uint32_t n = 0; n < kMaxSegments; ++n)
        EXPECT_EQ(ObjectSize(base + "_data_" + std::to_string(n)), static_cast<int64_t>(kSegmentSize)) << n;
    EXPECT_FALSE(ObjectExists(base + "_data_5"));

    reader.Close();
    segment0.reset();
    segment1.reset();
    header.reset();
    host.Destroy();
    EXPECT_TRUE(ObjectsInNamespace(env.Namespace()).empty());
}

// Growth and wrap of the ring, with the reader held back, and the segment
// limit of the look-ahead.
#include <gtest/gtest.h>

#include <cstring>

#include "channel_test_support.h"
#include "link/channel_host.h"
#include "support/test_env.h"

using namespace velmora::link;
using namespace velmora::platform;

using namespace channeltest;

namespace {

const std::string kBase = "Global\\GrowthChannel";

// Claims, fills and publishes one slot at once: its ring index, or nullopt
// when the ring is full.
std::optional<uint32_t> WriteNumbered(IpcChannel& writer, uint32_t sequence) {
    int64_t timeout = 0;
    std::optional<ChannelSlot> slot = writer.AcquireWriteSlot(timeout);
    if (!slot) return std::nullopt;
    std::memcpy(slot->data, &sequence, sizeof sequence);
    writer.PublishSlot(*slot);
    return slot->index;
}

// Reads one slot: (ring index, sequence).
std::pair<uint32_t, uint32_t> ReadNumbered(IpcChannel& reader) {
    std::optional<ChannelSlot> slot = reader.AcquireReadSlot();
    if (!slot) return {UINT32_MAX, UINT32_MAX};
    uint32_t sequence = 0;
    std::memcpy(&sequence, slot->data, sizeof sequence);
    reader.ReleaseSlot(*slot);
    return {slot->index, sequence};
}

}  // namespace

TEST(ChannelGrowth, RingGrowsWhileAllowedThenWrapsAndTheReaderFollows) {
    struct Case {
        const char* name;
        uint32_t slotsPerSegment, maxSegments, growthReadLimit, flags;
        uint32_t readFirst;                      // packets written and read before the reader is held back
        std::vector<uint32_t> claimedIndices;    // of the writes that follow, until the ring is full
        uint32_t slotCount;                      // SlotCount then
        uint32_t segmentsMade;                   // data segments that exist then
    } cases[] = {
        {"grows to the segment limit, then wraps", 4, 3, UINT32_MAX, 0, 0,
         {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}, 12, 3},
        {"the same with lock-free lookups", 4, 3, UINT32_MAX, kLockFreeLookupFlag, 0,
         {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}, 12, 3},
        {"one segment allowed: wraps at once", 4, 1, UINT32_MAX, kLockFreeLookupFlag, 0, {0, 1, 2, 3}, 4, 1},
        {"reader beyond the growth limit: wraps without growing", 4, 3, 1, kLockFreeLookupFlag, 2,
         {2, 3, 0, 1}, 4, 1},
        // The first three writes grow the ring to 2 segments (the reader is at
        // 0 when slot 1 is claimed) and map segment 2 ahead; after the reader
        // passes the limit the ring stays at 4 slots.
        {"growth stops once the reader passes the limit", 2, 4, 2, 0, 3, {3, 0, 1, 2}, 4, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::TestEnvironment env;
        ChannelHost host;
        ASSERT_TRUE(host.Create(kBase, {c.slotsPerSegment, 32, c.maxSegments, c.growthReadLimit, c.flags}));
        IpcChannel& writer = host.Endpoint();
        IpcChannel reader;
        ASSERT_TRUE(reader.Open(kBase));
        HeaderWords words(kBase);

        uint32_t sequence = 0;
        for (uint32_t i = 0; i < c.readFirst; ++i) ASSERT_TRUE(WriteNumbered(writer, sequence++));
        for (uint32_t i = 0; i < c.readFirst; ++i) ASSERT_EQ(ReadNumbered(reader).second, i);
        const uint32_t firstHeldBack = sequence;

        std::vector<uint32_t> claimed;
        while (const std::optional<uint32_t> index = WriteNumbered(writer, sequence)) {
            claimed.push_back(*index);
            ++sequence;
            ASSERT_LE(claimed.size(), 64u) << "the ring never fills";
        }
        EXPECT_EQ(claimed, c.claimedIndices);
        EXPECT_EQ(words.At(offsetof(ChannelHeader, SlotCount)), c.slotCount);
        EXPECT_EQ(words.At(offsetof(ChannelHeader, WriteIndex)), c.claimedIndices.back() + 1 == c.slotCount
                                                                      ? 0u
                                                                      : c.claimedIndices.back() + 1);

        // The reader follows the writer slot by slot, into every segment.
        std::vector<uint32_t> followed;
        for (uint32_t s = firstHeldBack; s < sequence; ++s) {
            const auto [index, read] = ReadNumbered(reader);
            EXPECT_EQ(read, s);
            followed.push_back(index);
        }
        EXPECT_EQ(followed, c.claimedIndices);
        EXPECT_EQ(words.At(offsetof(ChannelHeader, ReadIndex)), words.At(offsetof(ChannelHeader, WriteIndex)));

        // No lookup made a segment beyond the ring's last.
        for (uint32_t n = 0; n < c.segmentsMade; ++n) EXPECT_TRUE(ObjectExists(DataSegmentName(kBase, n))) << n;
        EXPECT_FALSE(ObjectExists(DataSegmentName(kBase, c.segmentsMade)));
        EXPECT_LE(writer.MappedSegmentCount(), c.maxSegments);
        EXPECT_LE(reader.MappedSegmentCount(), c.maxSegments);

        reader.Close();
        host.Destroy();
        EXPECT_EQ(ObjectsInNamespace(env.Namespace()), std::vector<std::string>{});
    }
}

// An endpoint that mapped the ring before its last growth looks its next slot
// up in the last segment: the look-ahead beyond it stops at the ring's end,
// and the lock-free table sized for the segment limit never grows past it.
TEST(ChannelGrowth, LookAheadStopsAtTheLastSegmentTheRingCanHave) {
    for (const uint32_t flags : {kLockFreeLookupFlag, 0u}) {
        SCOPED_TRACE(flags);
        testsupport::TestEnvironment env;
        ChannelHost host;
        ASSERT_TRUE(host.Create(kBase, {2, 32, 3, UINT32_MAX, flags}));
        uint32_t sequence = 0;
        for (; sequence < 2; ++sequence) ASSERT_TRUE(WriteNumbered(host.Endpoint(), sequence));
        ASSERT_EQ(HeaderWords(kBase).At(offsetof(ChannelHeader, SlotCount)), 4u);

        IpcChannel late;  // maps the two segments in use
        ASSERT_TRUE(late.Open(kBase));
        EXPECT_EQ(late.MappedSegmentCount(), 2u);
        while (WriteNumbered(host.Endpoint(), sequence)) ++sequence;
        ASSERT_EQ(sequence, 6u);
        ASSERT_EQ(HeaderWords(kBase).At(offsetof(ChannelHeader, SlotCount)), 6u);

        // Reading on into segment 2 asks to map up to SlotCount / 2 = 3.
        for (uint32_t s = 0; s < sequence; ++s) EXPECT_EQ(ReadNumbered(late), std::make_pair(s, s));
        EXPECT_EQ(late.MappedSegmentCount(), 3u);
        EXPECT_FALSE(ObjectExists(DataSegmentName(kBase, 3)));

        // Around the ring once more, writer and reader alike.
        for (uint32_t round = 0; round < 6; ++round) {
            ASSERT_TRUE(WriteNumbered(host.Endpoint(), sequence));
            EXPECT_EQ(ReadNumbered(late).second, sequence++);
        }
        EXPECT_FALSE(ObjectExists(DataSegmentName(kBase, 3)));
        EXPECT_EQ(late.MappedSegmentCount(), 3u);
        EXPECT_EQ(host.Endpoint().MappedSegmentCount(), 3u);
        late.Close();
        host.Destroy();
        EXPECT_EQ(ObjectsInNamespace(env.Namespace()), std::vector<std::string>{});
    }
}

// Opening and closing an endpoint, and the host's creation and removal.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <chrono>

#include "channel_test_support.h"
#include "link/channel_host.h"
#include "support/kernel_test_helpers.h"
#include "support/test_env.h"

using namespace velmora::link;
using namespace velmora::platform;

using namespace channeltest;

namespace {

const std::string kOpenBase = "Global\\OpenChannel";

// Opens the kernel object behind a channel object's name through POSIX shared memory and sets its
// permission bits. It returns false when the object is missing or fchmod fails, so a case that
// could not break the channel fails its ASSERT instead of passing for the wrong reason.
bool ChangeMode(const std::string& windowsName, mode_t mode) {
    const int fd = shm_open(KernelObjectName(windowsName).c_str(), O_RDWR, 0);
    if (fd < 0) return false;
    const bool changed = fchmod(fd, mode) == 0;
    // The descriptor is closed whether or not fchmod succeeded.
    close(fd);
    return changed;
}

}  // namespace

// Each case starts from a working channel and breaks one piece of it. Open must fail, and only
// after at least 450 ms, so it keeps retrying for about half a second rather than giving up at
// once. The 5000 ms bound leaves room for a slow scheduler.
TEST(ChannelOpen, FailsAfterAboutHalfASecondWithoutAUsablePresenceOrHeader) {
    struct Case {
        const char* name;
        std::function<bool()> breakChannel;
    } cases[] = {
        {"no channel at all", [] { RemoveChannelObjects(kOpenBase); return true; }},
        {"presence missing", [] { return UnlinkKernelObject(kOpenBase + "_sig"); }},
        {"header missing", [] { return UnlinkKernelObject(kOpenBase + "_mem"); }},
        {"presence writable by the group", [] { return ChangeMode(kOpenBase + "_sig", 0620); }},
        {"header writable by others", [] { return ChangeMode(kOpenBase + "_mem", 0602); }},
        {"header without a geometry",
         [] {
             // Storing 0 in SlotsPerSegment leaves the header without a geometry. If the header
             // cannot be mapped, the case reports failure instead of going on with an intact
             // header.
             HeaderWords words(kOpenBase);
             if (!words.Mapped()) return false;
             words.Store(offsetof(ChannelHeader, SlotsPerSegment), 0);
             return true;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::TestEnvironment env;
        ChannelHost host;
        // The arguments are 4 slots per segment, 64-byte slots, at most 2 segments, a growth read
        // limit of 100 and no flags.
        ASSERT_TRUE(host.Create(kOpenBase, {4, 64, 2, 100, 0}));
        ASSERT_TRUE(c.breakChannel());

        IpcChannel channel;
        const auto start = std::chrono::steady_clock::now();
        EXPECT_FALSE(channel.Open(kOpenBase));
        const int64_t elapsed = testsupport::MsSince(start);
        EXPECT_GE(elapsed, 450);
        EXPECT_LT(elapsed, 5000);
        // Close is called on the endpoint that never opened, and Destroy follows. The empty
        // namespace afterwards shows that a failed open leaves no object behind.
        EXPECT_FALSE(channel.IsOpen());
        channel.Close();
        host.Destroy();
        EXPECT_EQ(ObjectsInNamespace(env.Namespace()), std::vector<std::string>{});
    }
}

// Events and data segments are created or opened: one that exists but is not
// ours to trust fails the open as well.
TEST(ChannelOpen, FailsOnAnUntrustedEventOrDataSegment) {
    // After one good open and close, one object at a time is made writable by everyone (0666), and
    // the next open of the same channel must fail.
    for (const char* suffix : {"_evt_filled", "_evt_avai", "_evt_stopal", "_data_0"}) {
        SCOPED_TRACE(suffix);
        testsupport::TestEnvironment env;
        ChannelHost host;
        ASSERT_TRUE(host.Create(kOpenBase, {4, 64, 2, 100, 0}));
        IpcChannel channel;
        // The first open proves the channel usable, so the later failure comes from the mode
        // change alone.
        ASSERT_TRUE(channel.Open(kOpenBase));
        channel.Close();
        ASSERT_TRUE(ChangeMode(kOpenBase + suffix, 0666));
        EXPECT_FALSE(channel.Open(kOpenBase));
        channel.Close();
        host.Destroy();
        EXPECT_EQ(ObjectsInNamespace(env.Namespace()), std::vector<std::string>{});
    }
}

TEST(ChannelOpen, OpensTheSegmentsTheRingHasAndOpensAgainAfterClose) {
    for (const uint32_t flags : {0u, kLockFreeLookupFlag}) {
        SCOPED_TRACE(flags);
        testsupport::TestEnvironment env;
        ChannelHost host;
        // UINT32_MAX as the growth read limit means the reader's position never stops the ring
        // from growing here, up to its 5 segments.
        ASSERT_TRUE(host.Create(kOpenBase, {4, 64, 5, UINT32_MAX, flags}));

        IpcChannel early;
        const auto start = std::chrono::steady_clock::now();
        ASSERT_TRUE(early.Open(kOpenBase));
        // An open that finds every object usable returns well inside the half-second retry window
        // seen in the failing cases.
        EXPECT_LT(testsupport::MsSince(start), 400);
        // Before any write, only segment 0 exists, so only one segment is mapped.
        EXPECT_EQ(early.MappedSegmentCount(), 1u);
        EXPECT_EQ(early.SlotSize(), 64u);
        EXPECT_EQ(early.SlotsPerSegment(), 4u);
        EXPECT_EQ(early.MaxSegments(), 5u);

        // Nine packets grow the ring to three segments (12 slots).
        for (uint32_t i = 0; i < 9; ++i) ASSERT_TRUE(host.WriteMessage(NumberedMessage(0, i, 20), 0));
        // SlotCount counts the slots of every segment: 3 segments of 4 slots give 12.
        EXPECT_EQ(HeaderWords(kOpenBase).At(offsetof(ChannelHeader, SlotCount)), 12u);

        IpcChannel late;
        ASSERT_TRUE(late.Open(kOpenBase));
        EXPECT_EQ(late.MappedSegmentCount(), 3u) << "every segment of the grown ring, mapped at open";

        // Close returns true and drops every mapping. A closed endpoint's AcquireReadSlot then
        // returns nothing.
        EXPECT_TRUE(late.Close());
        EXPECT_FALSE(late.IsOpen());
        EXPECT_EQ(late.MappedSegmentCount(), 0u);
        EXPECT_FALSE(late.AcquireReadSlot());
        ASSERT_TRUE(late.Open(kOpenBase));
        EXPECT_EQ(late.MappedSegmentCount(), 3u);

        // The reopened endpoint reads the packets in order, across the segments.
        std::array<std::byte, 64> copy{};
        PacketReassembler reassembler;
        // Each 20-byte message plus its 16-byte packet header fits one 64-byte slot, so every Feed
        // completes a message.
        for (uint32_t i = 0; i < 9; ++i) {
            const std::optional<uint32_t> copied = late.ReadPacket(copy);
            ASSERT_TRUE(copied);
            ASSERT_TRUE(reassembler.Feed(std::span(copy.data(), *copied)));
            EXPECT_EQ(ParseNumberedMessage(reassembler.Message()), std::make_pair(0u, i));
        }
        early.Close();
        late.Close();
        host.Destroy();
        EXPECT_EQ(ObjectsInNamespace(env.Namespace()), std::vector<std::string>{});
    }
}

TEST(ChannelHost, RefusesAnExistingChannelAndAnUnusableGeometry) {
    testsupport::TestEnvironment env;
    ChannelHost first;
    ASSERT_TRUE(first.Create(kOpenBase, {4, 64, 2, 0, 0}));

    ChannelHost second;
    // A second Create on a name already in use fails and leaves the first host's objects intact.
    EXPECT_FALSE(second.Create(kOpenBase, {4, 64, 2, 0, 0}));
    EXPECT_FALSE(second.IsCreated());
    IpcChannel channel;
    EXPECT_TRUE(channel.Open(kOpenBase)) << "the refused host left the first one's channel alone";
    channel.Close();

    // Leftovers of a host that died: found, then removed and made anew.
    UnlinkKernelObject(kOpenBase + "_mem");
    // Once the header is removed, the presence object left behind still makes Create refuse.
    EXPECT_FALSE(second.Create(kOpenBase, {4, 64, 2, 0, 0})) << "the presence mapping is still there";
    EXPECT_TRUE(ObjectExists(kOpenBase + "_sig"));
    EXPECT_FALSE(ObjectExists(kOpenBase + "_mem")) << "the refused host removed the header it made";
    // Only after every leftover object is removed can the name be created again.
    RemoveChannelObjects(kOpenBase);
    EXPECT_TRUE(second.Create(kOpenBase, {4, 64, 2, 0, 0}));
    second.Destroy();

    const std::string other = "Global\\OtherChannel";
    // These geometries are refused: zero slots per segment, zero slot size, zero segments, and
    // 65536 x 65536 = 4294967296 slots, one more than a 32-bit SlotCount can hold. Each refusal
    // must leave no header object.
    for (const ChannelParameters& bad : {ChannelParameters{0, 64, 2, 0, 0}, ChannelParameters{4, 0, 2, 0, 0},
                                         ChannelParameters{4, 64, 0, 0, 0},
                                         ChannelParameters{65536, 64, 65536, 0, 0}}) {
        EXPECT_FALSE(second.Create(other, bad));
        EXPECT_FALSE(ObjectExists(other + "_mem"));
    }
    first.Destroy();
    EXPECT_EQ(ObjectsInNamespace(env.Namespace()), std::vector<std::string>{});
}

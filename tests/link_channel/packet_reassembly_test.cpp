// Reassembly of messages from the packets copied out of slots.
#include "link/packet_reassembly.h"

#include <gtest/gtest.h>

#include <cstring>

#include "channel_test_support.h"
#include "link/channel_host.h"
#include "platform/diag_log.h"
#include "platform/profile.h"
#include "support/test_env.h"

using namespace velmora::platform;
using namespace velmora::link;

using namespace channeltest;

namespace {

// The bytes of one slot: the header, the payload, then `trailing` more bytes.
std::vector<std::byte> Slot(PacketHeader header, std::string_view payload, size_t trailing = 0) {
    // The slot starts with kPacketHeaderSize bytes, and the header is copied over its start.
    std::vector<std::byte> slot(kPacketHeaderSize);
    std::memcpy(slot.data(), &header, sizeof header);
    const std::vector<std::byte> bytes = Bytes(payload);
    slot.insert(slot.end(), bytes.begin(), bytes.end());
    // The trailing '#' bytes stand after the payload, for the case that checks they are left out
    // of the message.
    slot.resize(slot.size() + trailing, std::byte{'#'});
    return slot;
}

// A fragment whose PayloadLength is its payload's length.
std::vector<std::byte> Fragment(uint32_t index, uint32_t count, std::string_view payload) {
    // TotalLength is 0 because the reassembler ignores it, as the "TotalLength is ignored" case
    // shows.
    return Slot({index, count, static_cast<uint32_t>(payload.size()), 0}, payload);
}

std::vector<std::byte> Cut(std::vector<std::byte> slot, size_t length) {
    slot.resize(length);
    return slot;
}

}  // namespace

TEST(PacketReassembly, AppliesTheRulesSlotBySlot) {
    struct Step {
        std::vector<std::byte> slot;
        std::optional<std::string> delivered;
    };
    struct Case {
        const char* name;
        std::vector<Step> steps;
    };
    // fullPayload is exactly kMaxPayloadLength bytes, and overlongPayload is one byte more.
    const std::string fullPayload(kMaxPayloadLength, 'f');
    const std::string overlongPayload(kMaxPayloadLength + 1, 'o');
    // Traces: a bad fragment drops what was gathered, so the following fragment 2 of 2, "c", is
    // delivered alone. A message is delivered when the index equals the count, so "fragments 1 and
    // 3 of 3" gives "abef" without fragment 2. Cut(..., 15) leaves the copy shorter than the
    // 16-byte header.
    const Case cases[] = {
        {"one fragment", {{Fragment(1, 1, "abc"), "abc"}}},
        {"three fragments", {{Fragment(1, 3, "ab"), {}}, {Fragment(2, 3, "cd"), {}}, {Fragment(3, 3, "e"), "abcde"}}},
        {"an empty copy changes nothing", {{Fragment(1, 2, "ab"), {}}, {{}, {}}, {Fragment(2, 2, "c"), "abc"}}},
        {"a copy shorter than a header is ignored",
         {{Fragment(1, 2, "ab"), {}}, {Cut(Fragment(2, 2, "xyz"), 15), {}}, {Fragment(2, 2, "c"), "abc"}}},
        {"a payload longer than the copy discards the message",
         {{Fragment(1, 2, "ab"), {}}, {Slot({2, 2, 10, 0}, "xyz"), {}}, {Fragment(2, 2, "c"), "c"}}},
        {"a negative payload length discards the message",
         {{Fragment(1, 2, "ab"), {}}, {Slot({2, 2, 0x80000000u, 0}, "xyz"), {}}, {Fragment(2, 2, "c"), "c"}}},
        {"a payload over 24,320 bytes discards the message",
         {{Fragment(1, 2, "ab"), {}}, {Fragment(2, 2, overlongPayload), {}}, {Fragment(2, 2, "c"), "c"}}},
        {"a payload of 24,320 bytes is whole", {{Fragment(1, 1, fullPayload), fullPayload}}},
        {"bytes after the payload are not part of it", {{Slot({1, 1, 2, 0}, "ab", 40), "ab"}}},
        {"a new first fragment begins anew",
         {{Fragment(1, 3, "ab"), {}}, {Fragment(1, 2, "cd"), {}}, {Fragment(2, 2, "e"), "cde"}}},
        {"fragments 1 and 3 of 3 make one message", {{Fragment(1, 3, "ab"), {}}, {Fragment(3, 3, "ef"), "abef"}}},
        {"TotalLength is ignored", {{Slot({1, 1, 3, 999}, "abc"), "abc"}}},
        {"an empty message", {{Fragment(1, 1, ""), ""}}},
        {"a delivered message is discarded",
         {{Fragment(1, 1, "ab"), "ab"}, {Fragment(2, 2, "c"), "c"}, {Fragment(1, 2, "d"), {}},
          {Fragment(2, 2, "e"), "de"}}},
    };
    // A fresh reassembler is used for each case, so no state carries over between cases.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PacketReassembler reassembler;
        for (size_t i = 0; i < c.steps.size(); ++i) {
            SCOPED_TRACE(i);
            const Step& step = c.steps[i];
            // Feed returns true exactly when the step delivers a message. Message() shows an empty
            // text until a message is complete.
            EXPECT_EQ(reassembler.Feed(step.slot), step.delivered.has_value());
            EXPECT_EQ(Text(reassembler.Message()), step.delivered.value_or(""));
        }
    }
}

TEST(PacketReassembly, KeepsItsStorageBetweenMessages) {
    PacketReassembler reassembler;
    // Three fragments of 10000 bytes give a 30000-byte message.
    const std::string part(10000, 'p');
    EXPECT_FALSE(reassembler.Feed(Fragment(1, 3, part)));
    EXPECT_FALSE(reassembler.Feed(Fragment(2, 3, part)));
    ASSERT_TRUE(reassembler.Feed(Fragment(3, 3, part)));
    EXPECT_EQ(reassembler.Message().size(), 30000u);
    // The address and capacity are kept so they can be compared after a shorter message is
    // assembled.
    const std::byte* storage = reassembler.Message().data();
    const size_t capacity = reassembler.StorageCapacity();

    // A shorter message is assembled in the same storage.
    EXPECT_FALSE(reassembler.Feed(Fragment(1, 2, "short")));
    // AssembledSize counts the bytes gathered so far, even before Message() shows them.
    EXPECT_EQ(reassembler.AssembledSize(), 5u);
    ASSERT_TRUE(reassembler.Feed(Fragment(2, 2, "er")));
    EXPECT_EQ(Text(reassembler.Message()), "shorter");
    // The same pointer and the same capacity show that the storage was reused and not shrunk.
    EXPECT_EQ(reassembler.Message().data(), storage);
    EXPECT_EQ(reassembler.StorageCapacity(), capacity);
}

// A peer that never sends the last fragment: the message under assembly is
// discarded once it would pass 32 MiB, with one diagnostics line.
TEST(PacketReassembly, DiscardsAMessageThatWouldPass32MiB) {
    testsupport::TestEnvironment env;
    velmora::platform::Profile profile;
    ASSERT_TRUE(profile.Open(velmora::platform::Profile::UserProfilePath()));
    // Diagnostic logs are turned on in the user profile so that the discard writes its line.
    ASSERT_TRUE(profile.WriteInt("Settings", "EnableDiagnosticLogs", 1));

    const std::string full(kMaxPayloadLength, 'm');
    // fullFragments is the number of full payloads that fit within kMaxAssembledMessage, and rest
    // is what remains, so the total lands exactly on the limit.
    const size_t fullFragments = kMaxAssembledMessage / kMaxPayloadLength;            // 1379
    const std::string rest(kMaxAssembledMessage - fullFragments * kMaxPayloadLength, 'r');  // 16,512 bytes
    // The count is well above every index fed, so no fragment counts as the last except the one
    // whose index equals count.
    const uint32_t count = 5000;
    auto feedFullFragments = [&](PacketReassembler& reassembler) {
        for (uint32_t i = 1; i <= fullFragments; ++i) {
            // A delivery here would mean the message ended early, so the helper returns false.
            if (reassembler.Feed(Fragment(i, count, full))) return false;
        }
        return reassembler.AssembledSize() == fullFragments * kMaxPayloadLength;
    };

    PacketReassembler exact;
    ASSERT_TRUE(feedFullFragments(exact));
    // The last fragment brings the total to exactly kMaxAssembledMessage, and the message is still
    // delivered.
    ASSERT_TRUE(exact.Feed(Fragment(count, count, rest))) << "exactly 32 MiB is still a message";
    EXPECT_EQ(exact.Message().size(), kMaxAssembledMessage);

    PacketReassembler endless;
    ASSERT_TRUE(feedFullFragments(endless));
    // One byte past the limit discards everything gathered so far, and AssembledSize drops to 0.
    EXPECT_FALSE(endless.Feed(Fragment(1380, count, rest + "+")));
    EXPECT_EQ(endless.AssembledSize(), 0u);
    // The next fragment, though it is not a first fragment, starts a message of its own with its 4
    // bytes.
    EXPECT_FALSE(endless.Feed(Fragment(1381, count, "tail")));
    EXPECT_EQ(endless.AssembledSize(), 4u) << "later fragments begin a message of their own";
    const std::vector<std::byte> next = Fragment(1, 1, "next");
    ASSERT_TRUE(endless.Feed(next));
    EXPECT_EQ(Text(endless.Message()), "next");

    const std::string log = testsupport::ReadFileText(DiagnosticLogPath());
    size_t lines = 0;
    // Counts every "discarded" in the whole log. Exactly one is expected: the "exact" message
    // writes none, and the fragments after the discard add none.
    for (size_t at = log.find("discarded"); at != std::string::npos; at = log.find("discarded", at + 1)) ++lines;
    EXPECT_EQ(lines, 1u) << log;
}

// A reader copies at most 24,576 bytes out of a larger slot.
TEST(PacketReassembly, ReaderCopiesAtMost24576BytesOfALargerSlot) {
    testsupport::TestEnvironment env;
    const std::string base = "Global\\LargeSlotChannel";
    ChannelHost host;
    // Two slots of 30000 bytes each, larger than kSlotCopyLimit.
    ASSERT_TRUE(host.Create(base, {2, 30000, 1, UINT32_MAX, 0}));
    IpcChannel reader;
    ASSERT_TRUE(reader.Open(base));

    const std::string payload(kMaxPayloadLength, 'w');
    // A full payload fits in one packet of kPacketHeaderSize plus kMaxPayloadLength bytes.
    ASSERT_TRUE(host.WriteMessage(Bytes(payload), 0));
    // A packet that claims the payload beyond the copy limit.
    ASSERT_EQ(host.Endpoint().WritePacket({1, 1, 29000, 29000}, Bytes(std::string(29000, 'v')), 0), 29016u);

    // The buffer is zeroed so that a byte past the limit shows whether it was copied.
    std::vector<std::byte> copy(30000, std::byte{0});
    PacketReassembler reassembler;
    std::optional<uint32_t> copied = reader.ReadPacket(copy);
    ASSERT_EQ(copied, kPacketHeaderSize + kMaxPayloadLength) << "the packet alone";
    ASSERT_TRUE(reassembler.Feed(std::span(copy.data(), *copied)));
    EXPECT_EQ(Text(reassembler.Message()), payload);

    std::fill(copy.begin(), copy.end(), std::byte{0});
    copied = reader.ReadPacket(copy);
    ASSERT_EQ(copied, kSlotCopyLimit) << "the announced payload does not fit: everything up to the limit";
    EXPECT_EQ(copy[kSlotCopyLimit - 1], std::byte{'v'});
    EXPECT_EQ(copy[kSlotCopyLimit], std::byte{0}) << "nothing beyond the limit was copied";
    // The header announces 29000 payload bytes, more than the copy holds, so Feed rejects the
    // packet.
    EXPECT_FALSE(reassembler.Feed(std::span(copy.data(), *copied)));

    reader.Close();
    host.Destroy();
    EXPECT_EQ(ObjectsInNamespace(env.Namespace()), std::vector<std::string>{});
}

/*
 * Tests of SessionItem and its gRPC message records: the default state of a new record, how
 * DeriveProtocolVersion ranks its evidence, how FindOrAddGrpcMessage picks a list and a slot, how
 * WritePayload checks and places chunks, and how ClearSessionItems frees a list of records. Reads
 * go through Grpc() and Sse() and writes through EditGrpc() and EditSse(). The one randomized test
 * checks FindOrAddGrpcMessage against a plain linear search over a copy of the list. The
 * owned-chunk test feeds the same chunks to TakeGrpcMessageChunk and TakeGrpcMessageChunkOwned and
 * requires both to leave equal messages. Each test builds its own items; only the last test uses
 * the file-level counter g_destroyed.
 */
#include "session/session_item.h"

#include <gtest/gtest.h>

#include "session/engine_record_fields.h"

#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

using namespace velmora::session;
using namespace velmora::link;

namespace {

// Only IsClient starts at 1. The fields are gathered into arrays so one loop checks them all, and
// the streamed index names whichever one fails.
TEST(SessionItemTest, NewRecordIsOutboundAndOtherwiseEmpty) {
    const SessionItem item;
    EXPECT_EQ(item.IsClient, 1);
    // Each field converts to int64_t here, so flags, counts, ids and timings of different widths
    // all compare against the same 0.
    const int64_t numbers[] = {item.Id, item.ClientId, item.ServerId, item.ConnectionId, item.StreamId,
                               item.ProtocolVersion, item.ProcessId, item.Is64bit, item.IsGrpc,
                               item.Grpc().RequestGrpcMessageCount, item.Grpc().ResponseGrpcMessageCount, item.IsSse,
                               item.Sse().SseFinalResponseStateReceived, item.Sse().SseSummaryReceived, item.Sse().SseTotalEvents,
                               item.Sse().SseFirstEventNumber, item.Sse().SseLastEventNumber, item.Sse().SseCapturedBytes,
                               item.Sse().SseCompletionReason, item.Sse().SseIssueFlags, item.Sse().SseEndedCleanly,
                               item.Sse().SseWasTruncated, item.IsError, item.IsModified, item.IsWebsocket,
                               item.IsBookmarked, item.Timings.conStart, item.Timings.recvEnd,
                               item.Timings.captureStart};
    for (size_t i = 0; i < std::size(numbers); ++i) EXPECT_EQ(numbers[i], 0) << "number " << i;
    const std::string_view texts[] = {item.User, item.App, item.IpAddr, item.Url, item.StatusCode,
                                      item.Comment, item.NegotiatedAlpn, item.Grpc().GrpcService, item.Grpc().GrpcMethod,
                                      item.Grpc().GrpcStatus, item.Grpc().GrpcMessage, item.Grpc().GrpcEncoding,
                                      item.Grpc().GrpcAcceptEncoding, item.Grpc().RequestMetadataRaw, item.Grpc().ResponseMetadataRaw,
                                      item.Grpc().TrailersRaw, item.Sse().SseLastEventId, item.Request.Header,
                                      item.Response.Header};
    for (size_t i = 0; i < std::size(texts); ++i) EXPECT_TRUE(texts[i].empty()) << "text " << i;
    EXPECT_TRUE(item.Grpc().RequestGrpcMessages.empty());
    EXPECT_TRUE(item.Grpc().ResponseGrpcMessages.empty());
    EXPECT_TRUE(item.Sse().SseEvents.empty());
    EXPECT_TRUE(item.Request.Blocks.empty());
    EXPECT_TRUE(item.Response.Blocks.empty());
    // Even an empty response already has a pending frame, and its opcode is the body-chunk one.
    EXPECT_EQ(item.Response.PendingFrame().OpCode, kBodyChunkOpCode);
}

// Comparing the cleared block byte for byte with a default-constructed one checks every field at
// once, so any field Clear skips shows as a mismatch.
TEST(SessionItemTest, TimingBlockClearZeroesAllEight) {
    TimingBlock timing{1, 2, 3, 4, 5, 6, 7, 8};
    timing.Clear();
    const TimingBlock zero;
    EXPECT_EQ(std::memcmp(&timing, &zero, sizeof timing), 0);
}

// The cases fix the order of evidence. A ProtocolVersion that is already nonzero is kept. A
// nonzero StreamId gives 20 even over "http/1.1". After that, ALPN is matched ignoring case: "h2"
// gives 20, "h3" or an "h3-" prefix gives 30, "http/1.1" gives 11 and "http/1.0" gives 10. An
// unknown ALPN falls through to gRPC evidence, and any of these gives 20: IsGrpc, a positive
// message count, or method, status or message text. A negative count or an encoding alone gives
// nothing, so the result stays 0.
TEST(SessionItemTest, DeriveProtocolVersion) {
    const struct {
        const char* name;
        std::function<void(SessionItem&)> setup;
        int32_t expected;
    } cases[] = {
        {"nothing known", [](SessionItem&) {}, 0},
        {"h2 in capitals", [](SessionItem& s) { s.NegotiatedAlpn = "H2"; }, 20},
        {"h3", [](SessionItem& s) { s.NegotiatedAlpn = "h3"; }, 30},
        {"h3 draft", [](SessionItem& s) { s.NegotiatedAlpn = "h3-29"; }, 30},
        {"h3 without hyphen is not h3", [](SessionItem& s) { s.NegotiatedAlpn = "h3x"; }, 0},
        {"http/1.1", [](SessionItem& s) { s.NegotiatedAlpn = "HTTP/1.1"; }, 11},
        {"http/1.0", [](SessionItem& s) { s.NegotiatedAlpn = "http/1.0"; }, 10},
        {"stream id beats http/1.1",
         [](SessionItem& s) {
             s.StreamId = 3;
             s.NegotiatedAlpn = "http/1.1";
         },
         20},
        {"http/1.1 beats gRPC evidence",
         [](SessionItem& s) {
             s.NegotiatedAlpn = "http/1.1";
             s.EditGrpc().GrpcService = "svc";
         },
         11},
        {"unknown ALPN falls to gRPC evidence",
         [](SessionItem& s) {
             s.NegotiatedAlpn = "spdy/3";
             s.IsGrpc = 1;
         },
         20},
        {"response message count", [](SessionItem& s) { s.EditGrpc().ResponseGrpcMessageCount = 1; }, 20},
        {"request message count", [](SessionItem& s) { s.EditGrpc().RequestGrpcMessageCount = 2; }, 20},
        {"negative count is no evidence", [](SessionItem& s) { s.EditGrpc().RequestGrpcMessageCount = -1; }, 0},
        {"gRPC method", [](SessionItem& s) { s.EditGrpc().GrpcMethod = "Get"; }, 20},
        {"gRPC status", [](SessionItem& s) { s.EditGrpc().GrpcStatus = "0"; }, 20},
        {"gRPC message", [](SessionItem& s) { s.EditGrpc().GrpcMessage = "ok"; }, 20},
        {"encoding is no evidence", [](SessionItem& s) { s.EditGrpc().GrpcEncoding = "gzip"; }, 0},
        {"already set stays",
         [](SessionItem& s) {
             s.ProtocolVersion = 11;
             s.StreamId = 5;
         },
         11},
    };
    // Each case starts from a fresh item, so one setup cannot leak into the next.
    for (const auto& c : cases) {
        SessionItem item;
        c.setup(item);
        item.DeriveProtocolVersion();
        EXPECT_EQ(item.ProtocolVersion, c.expected) << c.name;
    }
}

// Direction 1 selects the response list and any other direction selects the request list. A
// repeated (direction, number) returns the same record and adds nothing.
TEST(SessionItemTest, FindOrAddGrpcMessage) {
    SessionItem item;
    GrpcMessageRecord* first = item.FindOrAddGrpcMessage(1, 5);
    ASSERT_NE(first, nullptr);
    first->Size = 42;
    // The Size written through the first pointer is still there, which shows the call hands back
    // the stored record itself and not a copy.
    EXPECT_EQ(item.FindOrAddGrpcMessage(1, 5), first);
    EXPECT_EQ(item.Grpc().ResponseGrpcMessages.size(), 1u);
    EXPECT_EQ(first->Direction, 1u);
    EXPECT_EQ(first->Number, 5u);

    // Any direction but 1 is the request side, stored as given.
    GrpcMessageRecord* odd = item.FindOrAddGrpcMessage(2, 5);
    ASSERT_EQ(item.Grpc().RequestGrpcMessages.size(), 1u);
    EXPECT_EQ(odd, &item.Grpc().RequestGrpcMessages[0]);
    EXPECT_EQ(odd->Direction, 2u);
    EXPECT_EQ(odd->Size, 0u);
    EXPECT_EQ(item.FindOrAddGrpcMessage(0, 5), odd);

    // The first record of a number wins.
    item.EditGrpc().RequestGrpcMessages.push_back(GrpcMessageRecord{0, 5, 99, 0, 0, {}, {}});
    // Takes a fresh address of element 0 rather than reusing odd, because appending to the list
    // may move its elements.
    EXPECT_EQ(item.FindOrAddGrpcMessage(0, 5), &item.Grpc().RequestGrpcMessages[0]);
    // A number not yet in the list is appended at the end, and its other fields start at zero.
    GrpcMessageRecord* added = item.FindOrAddGrpcMessage(0, 6);
    EXPECT_EQ(item.Grpc().RequestGrpcMessages.size(), 3u);
    EXPECT_EQ(added, &item.Grpc().RequestGrpcMessages.back());
    EXPECT_EQ(added->Number, 6u);
    EXPECT_EQ(item.Grpc().ResponseGrpcMessages.size(), 1u);
}

// The lookup must give what a walk from the front gives: the first record of
// the number, or a new one at the end. Compared against such a walk over the
// same list, with calls in order, out of order and repeated, on lists that
// other code filled or extended (in order, with repeats, or in any order).
TEST(SessionItemTest, FindOrAddGrpcMessageMatchesAWalkFromTheFront) {
    // Returns the index of the first record with this number, or size() when there is none, which
    // is where a new record would be placed.
    auto walk = [](const std::vector<GrpcMessageRecord>& list, uint32_t number) {
        size_t i = 0;
        while (i < list.size() && list[i].Number != number) ++i;
        return i;
    };
    // Fixed seeds make every run draw the same calls. Even seeds first load 100 response records
    // numbered 0 to 59 in random order, with repeats; odd seeds start empty.
    for (uint32_t seed : {1u, 2u, 3u, 4u}) {
        SCOPED_TRACE(testing::Message() << "seed " << seed);
        std::mt19937 rng(seed);
        SessionItem item;
        std::vector<GrpcMessageRecord> reference[2];
        if (seed % 2 == 0) {  // a loaded call: numbers in any order, some twice
            for (int i = 0; i < 100; ++i) {
                const uint32_t number = rng() % 60;
                item.EditGrpc().ResponseGrpcMessages.push_back(GrpcMessageRecord{1, number, 0, 0, 0, {}, {}});
                reference[1].push_back(GrpcMessageRecord{1, number, 0, 0, 0, {}, {}});
            }
        }
        // Tracks the number of the message currently being received on each side, starting at 1.
        uint32_t next[2] = {1, 1};
        for (int i = 0; i < 4000; ++i) {
            const uint32_t side = rng() % 2;
            // The list is fetched again on every step because FindOrAddGrpcMessage may grow it.
            // found - list.data() then gives the index the lookup chose.
            std::vector<GrpcMessageRecord>& list = (side == 1 ? item.EditGrpc().ResponseGrpcMessages : item.EditGrpc().RequestGrpcMessages).Edit();
            const uint32_t what = rng() % 100;
            // On 2 of every 100 steps a record is appended directly, bypassing
            // FindOrAddGrpcMessage. When what is 0 it appends the current number; when what is 1
            // it appends a random one from 0 to next. This checks that the lookup copes with lists
            // it did not build itself.
            if (what < 2) {  // other code appends, sometimes a repeat or a lower number
                const uint32_t number = what == 0 ? next[side] : rng() % (next[side] + 1);
                list.push_back(GrpcMessageRecord{side, number, 0, 0, 0, {}, {}});
                reference[side].push_back(GrpcMessageRecord{side, number, 0, 0, 0, {}, {}});
                continue;
            }
            uint32_t number;
            // For what from 2 to 59 the call asks for the current number, for 60 to 89 the next
            // one, and for 90 to 99 a random number from 0 to next+4.
            if (what < 60) {
                number = next[side];  // the next chunk of the current message
            } else if (what < 90) {
                number = ++next[side];  // the next message
            } else {
                number = rng() % (next[side] + 5);  // an old or a future one
            }
            // The reference is updated before the call, so after the call both lists must have the
            // same length.
            const size_t expected = walk(reference[side], number);
            if (expected == reference[side].size()) {
                reference[side].push_back(GrpcMessageRecord{side, number, 0, 0, 0, {}, {}});
            }
            GrpcMessageRecord* found = item.FindOrAddGrpcMessage(side, number);
            // ASSERT returns from the whole test at the first mismatch. The streamed call index
            // shows which step failed.
            ASSERT_EQ(found - list.data(), static_cast<ptrdiff_t>(expected)) << "call " << i;
            ASSERT_EQ(list.size(), reference[side].size());
            ASSERT_EQ(found->Number, number);
            ASSERT_EQ(found->Direction, reference[side][expected].Direction);
        }
        // Finally, both lists must hold the same numbers in the same order as the reference.
        for (uint32_t side : {0u, 1u}) {
            const auto& list = side == 1 ? item.Grpc().ResponseGrpcMessages : item.Grpc().RequestGrpcMessages;
            ASSERT_EQ(list.size(), reference[side].size());
            for (size_t i = 0; i < list.size(); ++i) EXPECT_EQ(list[i].Number, reference[side][i].Number);
        }
    }
}

// Each case checks what WritePayload(offset, data, length, total) accepts and what it leaves. On
// success the payload is resized to total, filled with zeros when it grows and cut when it
// shrinks. The data is copied at offset and Size becomes total. A chunk may end exactly at total,
// as with 6 + 4 = 10. Calls are refused when offset + length exceeds total (8 + 4 = 12 > 10), when
// offset alone exceeds total, when length is negative, when offset or total has the top bit set,
// when data is null with a positive length, or when total is over kMaxGrpcMessageBytes.
TEST(SessionItemTest, WritePayload) {
    const struct {
        const char* name;
        std::string before;
        uint32_t offset;
        const char* data;
        int32_t length;
        uint32_t total;
        bool ok;
        std::string after;
    } cases[] = {
        {"grows with zeros", "", 0, "abcd", 4, 10, true, std::string("abcd\0\0\0\0\0\0", 10)},
        {"chunk at the end", std::string(10, '\0'), 6, "wxyz", 4, 10, true, std::string(6, '\0') + "wxyz"},
        {"shortens", "0123456789", 0, nullptr, 0, 3, true, "012"},
        {"same total keeps other bytes", "0123456789", 2, "ab", 2, 10, true, "01ab456789"},
        {"empty total", "abc", 0, nullptr, 0, 0, true, ""},
        {"past the total", "", 8, "abcd", 4, 10, false, ""},
        {"offset past the total", "", 11, nullptr, 0, 10, false, ""},
        {"negative length", "", 0, "abcd", -1, 10, false, ""},
        {"negative total", "", 0, nullptr, 0, 0x80000000u, false, ""},
        {"negative offset", "", 0x80000000u, nullptr, 0, 0xFFFFFFFFu, false, ""},
        {"missing data", "keep", 0, nullptr, 2, 4, false, "keep"},
        {"longer than the largest message", "keep", 0, "abcd", 4, kMaxGrpcMessageBytes + 1, false, "keep"},
    };
    for (const auto& c : cases) {
        GrpcMessageRecord record;
        record.Payload = c.before;
        // Size starts at 77 so a refused call can be seen to leave Size unchanged.
        record.Size = 77;
        EXPECT_EQ(record.WritePayload(c.offset, c.data, c.length, c.total), c.ok) << c.name;
        EXPECT_EQ(record.Payload, c.after) << c.name;
        EXPECT_EQ(record.Size, c.ok ? c.total : 77u) << c.name;
    }
}

TEST(SessionItemTest, AMessageOfTheLargestSizeIsTaken) {
    GrpcMessageRecord record;
    // A total of exactly kMaxGrpcMessageBytes is accepted. The byte just before the chunk comes
    // from the zero fill.
    ASSERT_TRUE(record.WritePayload(kMaxGrpcMessageBytes - 4, "wxyz", 4, kMaxGrpcMessageBytes));
    ASSERT_EQ(record.Payload.size(), kMaxGrpcMessageBytes);
    EXPECT_EQ(record.Payload.substr(kMaxGrpcMessageBytes - 5), std::string("\0wxyz", 5));
    EXPECT_EQ(record.Size, kMaxGrpcMessageBytes);
}

TEST(SessionItemTest, ChunksInAnyOrderAssembleThePayload) {
    GrpcMessageRecord record;
    // The first write, at offset 6, grows the payload to 10 zero bytes. The later writes fill the
    // gap, so chunks need not arrive in order.
    EXPECT_TRUE(record.WritePayload(6, "ghij", 4, 10));
    EXPECT_TRUE(record.WritePayload(0, "abc", 3, 10));
    EXPECT_TRUE(record.WritePayload(3, "def", 3, 10));
    EXPECT_EQ(record.Payload, "abcdefghij");
    EXPECT_EQ(record.Size, 10u);
}

// A chunk that is the whole payload replaces what an earlier size left.
TEST(SessionItemTest, AChunkThatIsTheWholePayloadIsItsBytes) {
    GrpcMessageRecord record;
    EXPECT_TRUE(record.WritePayload(0, "xyz", 3, 5));
    EXPECT_EQ(record.Payload, std::string("xyz\0\0", 5));
    // Here the total grows from 5 to 7. The resize and then the full-length copy leave only the
    // new bytes.
    EXPECT_TRUE(record.WritePayload(0, "abcdefg", 7, 7));
    EXPECT_EQ(record.Payload, "abcdefg");
    EXPECT_EQ(record.Size, 7u);
}

// A chunk handed over with its whole payload as text: the message keeps that
// text as it is; every other chunk is written as the copying way writes it,
// and the two ways leave the same messages.
TEST(SessionItemTest, AWholePayloadHandedOverIsKeptAsItIsAndOtherChunksAreWritten) {
    // Each case is one chunk of a response message. The cases run in order against the same two
    // items, so later chunks of the same number add to earlier ones.
    struct Case {
        uint32_t number, offset, size;
        std::string bytes;
        bool asText;  // the reader made the chunk's bytes text
        bool kept;    // the message holds the very text handed over
    };
    // Case 5 exceeds the limit, so both take functions must return false for it.
    const Case cases[] = {
        // Longer than a string holds in place, so that keeping is seen.
        {1, 0, 20, "hello, whole payload", true, true},
        {2, 0, 6, "ab", false, false},       // a payload's start ...
        {2, 4, 6, "ef", false, false},       // ... and its end, the gap read as 0
        {3, 0, 18, "xyz xyz xyz xyz xy", true, true},
        {3, 0, 18, "uvw uvw uvw uvw uv", true, true},  // written again whole
        {4, 0, 4, "abc", true, false},       // text shorter than its payload: written at 0
        {5, 0, kMaxGrpcMessageBytes + 1, "a", true, false},  // over the limit: refused as a chunk
    };
    // The copied item always receives the chunk through its Data bytes. The handed item receives
    // the same chunk through the owned path, sometimes with the bytes moved into Payload as text.
    SessionItem handed, copied;
    for (const Case& c : cases) {
        GrpcMessageChunkRecord chunk;
        chunk.Direction = 1;
        chunk.Number = c.number;
        chunk.Size = c.size;
        chunk.Offset = c.offset;
        chunk.ChunkLength = static_cast<uint32_t>(c.bytes.size());
        ASSERT_TRUE(chunk.Data.CopyFrom(c.bytes.data(), chunk.ChunkLength));
        EXPECT_EQ(TakeGrpcMessageChunk(copied, chunk), c.size <= kMaxGrpcMessageBytes) << c.number;
        // For text chunks, Data is emptied. The owned path must then read the bytes from Payload,
        // and the copying path had already taken them before this point.
        if (c.asText) {
            chunk.Payload = c.bytes;
            chunk.Data.Reset();
        }
        // Taken before the call. If the stored payload has the same buffer address afterwards, the
        // string's storage was moved into the message, not copied.
        const char* text = chunk.Payload.data();
        EXPECT_EQ(TakeGrpcMessageChunkOwned(handed, chunk), c.size <= kMaxGrpcMessageBytes) << c.number;
        // back() is the message this case just wrote, because the numbers only go up or repeat the
        // last one.
        const std::vector<GrpcMessageRecord>& messages = handed.Grpc().ResponseGrpcMessages.Get();
        if (c.kept) EXPECT_EQ(messages.back().Payload.data(), text) << c.number;
    }
    const std::vector<GrpcMessageRecord>& got = handed.Grpc().ResponseGrpcMessages.Get();
    const std::vector<GrpcMessageRecord>& want = copied.Grpc().ResponseGrpcMessages.Get();
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < got.size(); ++i) {
        EXPECT_EQ(got[i].Payload, want[i].Payload) << i;
        EXPECT_EQ(got[i].Size, want[i].Size) << i;
    }
    // The second message shows the zero gap between its two chunks. The third shows that a second
    // whole write replaces the first. The fourth shows that a three-byte text for a four-byte
    // payload was written at offset 0 and zero-padded.
    EXPECT_EQ(got[1].Payload, std::string("ab\0\0ef", 6));
    EXPECT_EQ(got[2].Payload, "uvw uvw uvw uvw uv");
    EXPECT_EQ(got[3].Payload, std::string("abc\0", 4));
}

// Counts DerivedItem destructor runs. The test that reads it resets it first.
int g_destroyed = 0;

// Overriding the destructor means SessionItem's destructor is virtual, so deleting through a
// SessionItem* must run this one. Extra holds heap memory that is freed only if it does.
struct DerivedItem : SessionItem {
    ~DerivedItem() override { ++g_destroyed; }
    std::string Extra = std::string(100, 'e');
};

// The vector mixes null entries with items whose request, response, gRPC and SSE parts all hold
// data. ClearSessionItems must skip the nulls, delete each item through its virtual destructor
// (g_destroyed reaches 1) and leave the vector empty.
TEST(SessionItemTest, ClearSessionItemsFreesEveryRecordAndSkipsNull) {
    std::vector<SessionItem*> items;
    items.push_back(nullptr);
    for (int i = 0; i < 3; ++i) {
        auto* item = new SessionItem;
        item->Url = std::string(200, 'u');
        item->Request.AppendChunk(1, "body", 4, 0);
        item->Response.AddWebSocketFrameChunk(1, 1, 1, 0, 0, 0, 0, 100, false, "abc", 3, 0, 0, nullptr);
        item->FindOrAddGrpcMessage(1, 1)->WritePayload(0, "x", 1, 64);
        item->EditSse().SseEvents.push_back(SseEventRecord{1, 0, 1, "id", 0, {}, std::string(64, 'd'), 0});
        items.push_back(item);
        items.push_back(nullptr);
    }
    g_destroyed = 0;
    items.push_back(new DerivedItem);
    ClearSessionItems(items);
    EXPECT_TRUE(items.empty());
    EXPECT_EQ(g_destroyed, 1);
    ClearSessionItems(items);  // an empty list stays empty
    EXPECT_TRUE(items.empty());
}

}  // namespace

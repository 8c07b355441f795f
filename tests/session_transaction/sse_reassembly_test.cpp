// Reassembly of Server-Sent Events from chunks, the bounds on pending events,
// and the stream summary, final state and captured-byte counters.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <optional>
#include <string>
#include <vector>

#include "session/http_transaction.h"
#include "sse_chunks.h"
#include "support/fresh_process.h"
#include "support/test_env.h"

using namespace velmora::session;
using namespace velmora::platform;
using namespace velmora::link;

namespace {

using sse_test::Chunk;
using sse_test::Labelled;

struct ChunkStep {
    uint32_t offset;
    std::string bytes;
    bool final;
    int64_t chunkLength = -1;  // -1: the byte count
};

// Each case feeds its steps, in order, to a new transaction as event 7 and records one letter per
// call. At the end, either one event is stored with the given data and nothing is pending, or the
// event is still pending. Trace of the out-of-order case: the final chunk at 20 with "ABCDE" fixes
// the end at 25 and leaves bytes 0 to 20 missing. The chunk at 0 fills ten of them. The chunk at
// 10 fills the rest, so only the third call reports completion, giving "FFT".
TEST(SseReassemblyTest, ChunkSequences) {
    const struct {
        const char* name;
        std::vector<ChunkStep> steps;
        // One letter for each step, so the whole string is compared at once and shows which call
        // completed the event.
        const char* completes;            // per step: 'T' completed, 'F' not
        std::optional<std::string> data;  // the stored event, or none
    } cases[] = {
        {"in order", {{0, "hello ", false}, {6, "world", true}}, "FT", "hello world"},
        {"out of order: complete only once every byte arrived",
         {{20, "ABCDE", true}, {0, "0123456789", false}, {10, "abcdefghij", false}},
         "FFT",
         "0123456789abcdefghijABCDE"},
        {"final empty chunk alone", {{0, "", true}}, "T", ""},
        {"final empty chunk at the end", {{0, "abc", false}, {3, "", true}}, "FT", "abc"},
        {"overlapping chunks", {{0, "abcd", false}, {2, "CDef", true}}, "FT", "abCDef"},
        {"a hole keeps it pending", {{0, "ab", false}, {4, "ef", true}}, "FF", std::nullopt},
        {"repeated bytes do not fill a hole", {{0, "ab", false}, {0, "ab", false}, {3, "d", true}}, "FFF",
         std::nullopt},
        {"hole filled last", {{0, "ab", false}, {3, "d", true}, {2, "c", false}}, "FFT", "abcd"},
        {"data past the final length is cut", {{0, "abcdef", false}, {0, "abc", true}}, "FT", "abc"},
        {"empty final chunk past the data waits for the gap",
         {{0, "ab", false}, {5, "", true}, {2, "cde", false}},
         "FFT",
         "abcde"},
        {"fewer bytes present than the chunk length", {{0, "abc", true, 10}}, "T", "abc"},
        {"chunk length below the bytes present", {{0, "abcd", true, 2}}, "T", "ab"},
        {"a later final chunk moves the end", {{0, "ab", false}, {6, "g", true}, {2, "cd", true}}, "FFT", "abcd"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HttpTransaction t;
        std::string completes;
        for (const ChunkStep& s : c.steps) {
            // Every case uses event number 7, so all the steps of a case go to the same event.
            completes += t.AddSseEventChunk(Chunk(7, s.offset, s.bytes, s.final, s.chunkLength)) ? 'T' : 'F';
        }
        EXPECT_EQ(completes, c.completes);
        if (c.data) {
            ASSERT_EQ(t.Sse().SseEvents.size(), 1u);
            EXPECT_EQ(t.Sse().SseEvents[0].Number, 7);
            EXPECT_EQ(t.Sse().SseEvents[0].Data, *c.data);
            EXPECT_TRUE(t.PendingSseEvents().empty());
            // Completion removes the event from the pending map, so its charge on the pending byte
            // count drops back to zero.
            EXPECT_EQ(t.PendingSseBytes(), 0u);
            EXPECT_EQ(t.Sse().SseTotalEvents, 1);
        } else {
            EXPECT_TRUE(t.Sse().SseEvents.empty());
            ASSERT_EQ(t.PendingSseEvents().size(), 1u);
            const SsePartialEvent& pending = t.PendingSseEvents().at(7);
            // The charge is two per byte of the pending Data, whatever holes are still in it.
            EXPECT_EQ(t.PendingSseBytes(), 2 * pending.Data.size());
        }
        // Every chunk marks the transaction as SSE, whether or not it completes anything, and none
        // of these cases loses an event.
        EXPECT_EQ(t.IsSse, 1);
        EXPECT_EQ(t.SseDroppedEvents(), 0u);
    }
}

// The first chunk brings the stream id, event id, type and time. The final chunk brings none of
// the flags. The stored event keeps what the earlier chunk set, but its Timing comes from the last
// chunk's time (1500). The stream id and last event id reach the transaction at the first chunk,
// before the event completes.
TEST(SseReassemblyTest, CompletedEventTakesTheFieldsOfItsChunks) {
    HttpTransaction t;
    ASSERT_FALSE(t.AddSseEventChunk(Labelled(Chunk(3, 0, "data:", false), 9, "id-1", "update", 1000)));
    EXPECT_EQ(t.StreamId, 9u);
    EXPECT_EQ(t.Sse().SseLastEventId, "id-1");

    SseEventChunkRecord last = Chunk(3, 5, "42", true);  // no id, type or stream id
    // Without HasEventId the EventId text is not taken, as the stored "id-1" shows.
    last.EventId = "ignored without its flag";
    last.Head.Time = 1500;
    ASSERT_TRUE(t.AddSseEventChunk(last));
    ASSERT_EQ(t.Sse().SseEvents.size(), 1u);
    const SseEventRecord& e = t.Sse().SseEvents[0];
    EXPECT_EQ(e.Number, 3);
    EXPECT_EQ(e.StreamId, 9u);
    EXPECT_EQ(e.HasEventId, 1);
    EXPECT_EQ(e.EventId, "id-1");
    EXPECT_EQ(e.HasEventType, 1);
    EXPECT_EQ(e.EventType, "update");
    EXPECT_EQ(e.Timing, 1500);
    EXPECT_EQ(e.Data, "data:42");
    EXPECT_EQ(t.Sse().SseFirstEventNumber, 3);
    EXPECT_EQ(t.Sse().SseLastEventNumber, 3);
    EXPECT_EQ(t.Sse().SseLastEventId, "id-1");
    EXPECT_EQ(t.StreamId, 9u);
}

// A chunk numbered 0 or below is no event: nothing is made pending or stored and the call returns
// false. Even with HasEventId set, the last event id stays empty. Only IsSse and the stream id are
// taken from it.
TEST(SseReassemblyTest, EventNumberZeroOrBelowOnlyMarksTheStream) {
    for (int32_t number : {0, -1, INT_MIN}) {
        HttpTransaction t;
        SseEventChunkRecord chunk = Chunk(number, 0, "abc", true);
        chunk.StreamId = 5;
        chunk.HasEventId = 1;
        chunk.EventId = "id";
        EXPECT_FALSE(t.AddSseEventChunk(chunk));
        EXPECT_EQ(t.IsSse, 1);
        EXPECT_EQ(t.StreamId, 5u);
        EXPECT_TRUE(t.Sse().SseLastEventId.empty());
        EXPECT_TRUE(t.PendingSseEvents().empty());
        EXPECT_TRUE(t.Sse().SseEvents.empty());
        EXPECT_EQ(t.Sse().SseTotalEvents, 0);
    }
    // A stream id of 0 leaves the record's.
    HttpTransaction t;
    // A stream id is already set here, so the next chunk's stream id of 0 can be seen to leave it
    // as it was.
    t.StreamId = 4;
    t.AddSseEventChunk(Chunk(0, 0, "", true));
    EXPECT_EQ(t.StreamId, 4u);
}

// The head of a chunk (stream id, event id, type, time) is applied before its bytes are checked,
// so a refused chunk still leaves those effects. In the first case 0xFFFFFFFE plus 3 wraps in 32
// bits, so the bytes are refused but the event stays with "ok". In the second case the end is one
// byte past the per-event bound, so the event is dropped and counted.
TEST(SseReassemblyTest, RefusedChunkKeepsTheEffectsOfItsHead) {
    const struct {
        const char* name;
        uint32_t offset;
        std::string bytes;
        bool stillPending;  // the event stays (refused) or is dropped (counted)
    } cases[] = {
        {"offset plus length wraps", 0xFFFFFFFEu, "abc", true},
        {"data would pass 256 KiB", kMaxSseEventBytes - 2, "abc", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HttpTransaction t;
        ASSERT_FALSE(t.AddSseEventChunk(Chunk(2, 0, "ok", false)));
        EXPECT_FALSE(t.AddSseEventChunk(Labelled(Chunk(2, c.offset, c.bytes, true), 77, "last", "kind", 123)));
        EXPECT_EQ(t.IsSse, 1);
        EXPECT_EQ(t.StreamId, 77u);
        EXPECT_EQ(t.Sse().SseLastEventId, "last");
        EXPECT_TRUE(t.Sse().SseEvents.empty());
        if (c.stillPending) {
            ASSERT_EQ(t.PendingSseEvents().count(2), 1u);
            const SsePartialEvent& e = t.PendingSseEvents().at(2);
            EXPECT_EQ(e.StreamId, 77u);
            EXPECT_EQ(e.EventId, "last");
            EXPECT_EQ(e.EventType, "kind");
            EXPECT_EQ(e.Timing, 123);
            EXPECT_EQ(e.Data, "ok");
            // The final flag of the refused chunk was not taken, so no expected length was set.
            EXPECT_EQ(e.ExpectedLength, -1);
            // Two bytes of "ok", charged at two each.
            EXPECT_EQ(t.PendingSseBytes(), 4u);
            EXPECT_EQ(t.SseDroppedEvents(), 0u);
        } else {
            EXPECT_TRUE(t.PendingSseEvents().empty());
            EXPECT_EQ(t.PendingSseBytes(), 0u);
            EXPECT_EQ(t.SseDroppedEvents(), 1u);
        }
    }
    // A refused chunk of a new event leaves that event pending, empty.
    HttpTransaction t;
    // 0xFFFFFFFF plus 2 wraps: the event is created by its head but receives no bytes, so it
    // charges nothing.
    EXPECT_FALSE(t.AddSseEventChunk(Chunk(4, 0xFFFFFFFFu, "ab", false)));
    ASSERT_EQ(t.PendingSseEvents().count(4), 1u);
    EXPECT_TRUE(t.PendingSseEvents().at(4).Data.empty());
    EXPECT_EQ(t.PendingSseBytes(), 0u);
}

// The final 4-byte tail alone fixes the end at exactly the bound. The charge is already twice the
// bound, because pending Data spans the unfilled gap below the tail. Filling the gap completes an
// event of exactly the bound's size. Event 2 then reaches one byte past the bound; it is dropped
// and counted.
TEST(SseReassemblyTest, EventDataUpTo256KiB) {
    HttpTransaction t;
    const std::string tail(4, 'z');
    EXPECT_FALSE(t.AddSseEventChunk(Chunk(1, kMaxSseEventBytes - 4, tail, true)));
    EXPECT_EQ(t.PendingSseBytes(), 2 * kMaxSseEventBytes);
    EXPECT_TRUE(t.AddSseEventChunk(Chunk(1, 0, std::string(kMaxSseEventBytes - 4, 'a'), false)));
    ASSERT_EQ(t.Sse().SseEvents.size(), 1u);
    EXPECT_EQ(t.Sse().SseEvents[0].Data.size(), kMaxSseEventBytes);
    EXPECT_EQ(t.PendingSseBytes(), 0u);
    EXPECT_EQ(t.SseDroppedEvents(), 0u);

    EXPECT_FALSE(t.AddSseEventChunk(Chunk(2, kMaxSseEventBytes - 4, tail + "!", false)));
    EXPECT_EQ(t.SseDroppedEvents(), 1u);
    EXPECT_TRUE(t.PendingSseEvents().empty());
}

// For each length, the chunks are given in order and then with the final chunk first. Only the
// last call may complete the event, and the stored string must carry little spare capacity.
TEST(SseReassemblyTest, AStoredEventKeepsItsBytesWithoutTheRoomItsChunksGrew) {
    // The engine's chunk size: a long event's data grows chunk by chunk.
    constexpr uint32_t kChunk = 24064;
    // The lengths are: under one chunk, exactly one chunk, between chunks, an exact multiple, and
    // a length with a short last chunk.
    const uint32_t lengths[] = {40, kChunk, 60000, 4 * kChunk, 200000};
    for (const uint32_t length : lengths) {
        std::string data(length, '\0');
        // The pattern varies with position, so a chunk copied to the wrong offset changes the
        // stored data.
        for (uint32_t i = 0; i < length; ++i) data[i] = static_cast<char>('a' + (i * 7 + i / 251) % 26);
        for (const bool lastFirst : {false, true}) {
            SCOPED_TRACE(std::to_string(length) + (lastFirst ? " bytes, the last chunk first" : " bytes in order"));
            std::vector<SseEventChunkRecord> chunks;
            for (uint32_t at = 0; at < length; at += kChunk) {
                const uint32_t count = std::min(kChunk, length - at);
                chunks.push_back(Chunk(3, at, std::string_view(data).substr(at, count), at + count == length));
            }
            // Rotating right by one puts the final chunk first, so the end is known before any
            // other byte arrives.
            if (lastFirst) std::rotate(chunks.begin(), chunks.end() - 1, chunks.end());
            HttpTransaction t;
            for (size_t i = 0; i < chunks.size(); ++i) {
                EXPECT_EQ(t.AddSseEventChunk(chunks[i]), i + 1 == chunks.size()) << "chunk " << i;
            }
            ASSERT_EQ(t.Sse().SseEvents.size(), 1u);
            const std::string& stored = t.Sse().SseEvents[0].Data;
            EXPECT_TRUE(stored == data);
            // What the string's heap buffer holds beyond the bytes: at most
            // its allocation rounding, not the doubled room of its growth.
            EXPECT_LT(stored.capacity() - stored.size(), 16u);
            EXPECT_EQ(t.PendingSseBytes(), 0u);
        }
    }
}

// 256 one-byte events numbered 2 to 257 fill the event bound, at a charge of 512.
TEST(SseReassemblyTest, A257thEventEvictsTheLowestOther) {
    HttpTransaction t;
    for (int32_t n = 2; n <= 257; ++n) ASSERT_FALSE(t.AddSseEventChunk(Chunk(n, 0, "x", false)));
    ASSERT_EQ(t.PendingSseEvents().size(), 256u);
    EXPECT_EQ(t.PendingSseBytes(), 512u);

    // A chunk of a pending event makes no room.
    EXPECT_FALSE(t.AddSseEventChunk(Chunk(2, 1, "y", false)));
    // The "y" adds one byte to event 2 (charge 514), but the count of pending events is unchanged.
    EXPECT_EQ(t.PendingSseEvents().size(), 256u);
    EXPECT_EQ(t.SseDroppedEvents(), 0u);

    // A new number, even one below all pending, evicts the lowest pending one.
    EXPECT_FALSE(t.AddSseEventChunk(Chunk(1, 0, "x", false)));
    EXPECT_EQ(t.PendingSseEvents().size(), 256u);
    EXPECT_EQ(t.PendingSseEvents().count(2), 0u);
    EXPECT_EQ(t.PendingSseEvents().count(1), 1u);
    EXPECT_EQ(t.SseDroppedEvents(), 1u);
    // Event 2 held two bytes (charge 4) and event 1 adds one byte (charge 2), so 514 - 4 + 2 gives
    // 512 again.
    EXPECT_EQ(t.PendingSseBytes(), 512u);

    // A new event that completes at once still needed its place first.
    EXPECT_TRUE(t.AddSseEventChunk(Chunk(500, 0, "done", true)));
    EXPECT_EQ(t.PendingSseEvents().size(), 255u);
    EXPECT_EQ(t.PendingSseEvents().begin()->first, 3);
    EXPECT_EQ(t.SseDroppedEvents(), 2u);
}

// Eight events, each as large as the per-event bound, bring the charge to exactly the pending
// bound, with no loss.
TEST(SseReassemblyTest, PendingBytesStayWithin4MiB) {
    HttpTransaction t;
    const std::string block(kMaxSseEventBytes, 'b');
    for (int32_t n = 1; n <= 8; ++n) ASSERT_FALSE(t.AddSseEventChunk(Chunk(n, 0, block, false)));
    EXPECT_EQ(t.PendingSseBytes(), kMaxPendingSseBytes);
    EXPECT_EQ(t.SseDroppedEvents(), 0u);

    // Growing any event needs room: the lowest other events go.
    EXPECT_FALSE(t.AddSseEventChunk(Chunk(9, 0, "abc", false)));
    EXPECT_EQ(t.SseDroppedEvents(), 1u);
    EXPECT_EQ(t.PendingSseEvents().count(1), 0u);
    EXPECT_EQ(t.PendingSseBytes(), kMaxPendingSseBytes - 2 * kMaxSseEventBytes + 6);

    EXPECT_FALSE(t.AddSseEventChunk(Chunk(5, 0, "x", false)));  // no growth, no eviction
    EXPECT_EQ(t.SseDroppedEvents(), 1u);
    // Event 9 grows from 3 bytes to a full block. That adds exactly what the eviction freed less
    // 6, landing on the bound without another eviction.
    EXPECT_FALSE(t.AddSseEventChunk(Chunk(9, 0, block, false)));  // up to the bound exactly
    EXPECT_EQ(t.SseDroppedEvents(), 1u);
    EXPECT_EQ(t.PendingSseBytes(), kMaxPendingSseBytes);
    EXPECT_FALSE(t.AddSseEventChunk(Chunk(10, 0, "x", false)));
    // Event 10's 2 bytes push past the bound, so event 2, the lowest other, goes, giving the bound
    // minus one block plus 2.
    EXPECT_EQ(t.SseDroppedEvents(), 2u);
    EXPECT_EQ(t.PendingSseEvents().count(2), 0u);
    EXPECT_EQ(t.PendingSseBytes(), kMaxPendingSseBytes - 2 * kMaxSseEventBytes + 2);
}

// Chunks handed over (AddSseEventChunkOwned) reassemble exactly as copied
// ones: the same completions, stored events, pending charge and losses,
// whatever their order; only in-order chunks that do not end their event
// are kept as they came.
TEST(SseReassemblyTest, HandedOverChunksAssembleAsCopiedOnes) {
    // 100000-byte pieces cross the event bound in three steps; blocks of the bound's size fill the
    // pending bound in eight.
    const std::string big(100000, 'b');
    const std::string block(kMaxSseEventBytes, 'k');
    struct Step {
        int32_t number;
        uint32_t offset;
        std::string bytes;
        bool final;
        int64_t chunkLength = -1;
    };
    const struct {
        const char* name;
        std::vector<Step> steps;
    } cases[] = {
        {"in order", {{7, 0, "ab", false}, {7, 2, "cd", false}, {7, 4, "ef", false}, {7, 6, "g", true}}},
        {"in order, large", {{7, 0, big, false}, {7, 100000, big, false}, {7, 200000, "end", true}}},
        {"a gap after in-order chunks",
         {{7, 0, "ab", false}, {7, 2, "cd", false}, {7, 6, "gh", true}, {7, 4, "ef", false}}},
        {"a repeat over in-order chunks", {{7, 0, "ab", false}, {7, 2, "cd", false}, {7, 1, "BC", false}, {7, 4, "e", true}}},
        {"a final chunk shorter than what was held", {{7, 0, "abcd", false}, {7, 4, "ef", false}, {7, 0, "ab", true}}},
        {"an empty final chunk", {{7, 0, "ab", false}, {7, 2, "cd", false}, {7, 4, "", true}}},
        {"an empty chunk amid", {{7, 0, "ab", false}, {7, 2, "", false}, {7, 2, "c", true}}},
        {"fewer bytes than the chunk length", {{7, 0, "ab", false, 5}, {7, 2, "cd", false}, {7, 4, "e", true}}},
        {"two events interleaved",
         {{3, 0, "a1", false}, {4, 0, "b1", false}, {3, 2, "a2", false}, {4, 2, "b2", true}, {3, 4, "a3", true}}},
        {"past the event bound", {{7, 0, big, false}, {7, 100000, big, false}, {7, 200000, big, false}}},
        {"in-order events pushed out by the pending bound",
         {{1, 0, block, false}, {2, 0, block, false}, {3, 0, block, false}, {4, 0, block, false},
          {5, 0, block, false}, {6, 0, block, false}, {7, 0, block, false}, {8, 0, block, false},
          {9, 0, "x", false}, {9, 1, "y", false}, {2, 0, "z", true}}},
    };
    // Two transactions receive the same steps: one gets a chunk to copy, the other a freshly built
    // equal chunk moved in. After each step their results, charges, losses and pending events are
    // compared. For the handed-over side, HeldBytes counts the kept pieces as well as Data, and
    // must equal the copied side's Data size.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HttpTransaction copied, handed;
        for (size_t i = 0; i < c.steps.size(); ++i) {
            SCOPED_TRACE(testing::Message() << "step " << i);
            const Step& s = c.steps[i];
            const SseEventChunkRecord chunk = Chunk(s.number, s.offset, s.bytes, s.final, s.chunkLength);
            const bool copiedDone = copied.AddSseEventChunk(chunk);
            // A new chunk is built for the handed-over call because the move consumes it, while
            // the copied one stays intact.
            ASSERT_EQ(handed.AddSseEventChunkOwned(Chunk(s.number, s.offset, s.bytes, s.final, s.chunkLength)),
                      copiedDone);
            ASSERT_EQ(handed.PendingSseBytes(), copied.PendingSseBytes());
            ASSERT_EQ(handed.SseDroppedEvents(), copied.SseDroppedEvents());
            ASSERT_EQ(handed.PendingSseEvents().size(), copied.PendingSseEvents().size());
            for (const auto& [number, event] : copied.PendingSseEvents()) {
                ASSERT_EQ(handed.PendingSseEvents().count(number), 1u) << number;
                const SsePartialEvent& kept = handed.PendingSseEvents().at(number);
                EXPECT_EQ(kept.HeldBytes(), event.Data.size()) << number;
                EXPECT_EQ(kept.ReceivedCount, event.ReceivedCount) << number;
                EXPECT_EQ(kept.Charge(), event.Charge()) << number;
            }
        }
        ASSERT_EQ(handed.Sse().SseEvents.size(), copied.Sse().SseEvents.size());
        for (size_t i = 0; i < copied.Sse().SseEvents.size(); ++i) {
            EXPECT_EQ(handed.Sse().SseEvents[i].Number, copied.Sse().SseEvents[i].Number);
            EXPECT_EQ(handed.Sse().SseEvents[i].Data, copied.Sse().SseEvents[i].Data);
        }
    }

    // In order, the handed-over bytes themselves are kept until the last chunk.
    HttpTransaction t;
    SseEventChunkRecord first = Chunk(1, 0, "abc", false);
    // The address of the chunk's heap bytes is taken before the move, to show later that the
    // pending piece holds that same buffer.
    const uint8_t* firstBytes = first.Data.Data.get();
    ASSERT_FALSE(t.AddSseEventChunkOwned(std::move(first)));
    ASSERT_FALSE(t.AddSseEventChunkOwned(Chunk(1, 3, "def", false)));
    const SsePartialEvent& pending = t.PendingSseEvents().at(1);
    // While chunks are kept as they came, the contiguous Data stays empty.
    EXPECT_TRUE(pending.Data.empty());
    ASSERT_EQ(pending.Pieces.size(), 2u);
    EXPECT_EQ(pending.Pieces[0].Data.get(), firstBytes);
    // The final chunk joins the kept pieces into the stored data.
    ASSERT_TRUE(t.AddSseEventChunkOwned(Chunk(1, 6, "g", true)));
    EXPECT_EQ(t.Sse().SseEvents.at(0).Data, "abcdefg");
}

// EvictPendingSseEvent never removes the number it is given and returns whether it removed another
// one. It returns false when nothing else is pending. With 4 and 9 pending, keeping 4 removes 9,
// leaving 8 = 2 × 4 bytes of "four". Keeping 0 then removes 4. Both removals count as dropped
// events.
TEST(SseReassemblyTest, EvictPendingSseEvent) {
    HttpTransaction t;
    EXPECT_FALSE(t.EvictPendingSseEvent(1));  // nothing pending
    t.AddSseEventChunk(Chunk(4, 0, "four", false));
    EXPECT_FALSE(t.EvictPendingSseEvent(4));  // only the kept one
    t.AddSseEventChunk(Chunk(9, 0, "nine!", false));
    EXPECT_TRUE(t.EvictPendingSseEvent(4));
    EXPECT_EQ(t.PendingSseEvents().count(9), 0u);
    EXPECT_EQ(t.PendingSseBytes(), 8u);
    EXPECT_TRUE(t.EvictPendingSseEvent(0));
    EXPECT_TRUE(t.PendingSseEvents().empty());
    EXPECT_EQ(t.PendingSseBytes(), 0u);
    EXPECT_EQ(t.SseDroppedEvents(), 2u);
}

// --- summary and final state ------------------------------------------------

TimingBlock DistinctTimes() {
    // The values 1 to 8 in field order let a test tell which timing field of the record landed in
    // which field of Timings.
    return TimingBlock{1, 2, 3, 4, 5, 6, 7, 8};
}

// Total, last number and captured bytes each take the larger of the stored and summary values. The
// first number takes the lower positive value of the two, and is left alone when the summary's is
// not positive. For example, stored 3 and summary 5 give 3, while stored -1 and summary 2 give 2.
TEST(SseStreamStateTest, SummaryTakesTheLargerValues) {
    const struct {
        int32_t storedTotal, summaryTotal, total;
        int32_t storedFirst, summaryFirst, first;
        int32_t storedLast, summaryLast, last;
        int64_t storedBytes, summaryBytes, bytes;
    } cases[] = {
        {5, 3, 5, 0, 4, 4, 9, 2, 9, 100, 50, 100},
        {2, 7, 7, 3, 5, 3, 2, 8, 8, 50, 5000000000, 5000000000},
        {0, 0, 0, 5, 3, 3, 0, -4, 0, 0, -1, 0},
        {1, -2, 1, 6, 0, 6, -3, -1, -1, -5, -2, -2},   // a first number of 0 leaves the stored one
        {0, 1, 1, -1, 2, 2, 0, 0, 0, 0, 0, 0},          // a stored first number below 1 is replaced
        {0, 1, 1, 0, -7, 0, 0, 0, 0, 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "summary first " << c.summaryFirst << " on " << c.storedFirst);
        HttpTransaction t;
        t.EditSse().SseTotalEvents = c.storedTotal;
        t.EditSse().SseFirstEventNumber = c.storedFirst;
        t.EditSse().SseLastEventNumber = c.storedLast;
        t.EditSse().SseCapturedBytes = c.storedBytes;
        SseSummaryRecord s;
        s.SseTotalEvents = c.summaryTotal;
        s.SseFirstEventNumber = c.summaryFirst;
        s.SseLastEventNumber = c.summaryLast;
        s.SseCapturedBytes = c.summaryBytes;
        t.ApplySseSummary(s);
        EXPECT_EQ(t.Sse().SseTotalEvents, c.total);
        EXPECT_EQ(t.Sse().SseFirstEventNumber, c.first);
        EXPECT_EQ(t.Sse().SseLastEventNumber, c.last);
        EXPECT_EQ(t.Sse().SseCapturedBytes, c.bytes);
    }
}

// The summary copies its completion reason, flags, end and truncation state and timings, and its
// last event id even when empty. A stream id of 0 leaves the transaction's. Pending events are
// discarded without being counted as dropped. The stored list is trimmed to its size, and later
// completions still insert in ascending order.
TEST(SseStreamStateTest, SummaryCopiesItsStateAndForgetsPendingEvents) {
    HttpTransaction t;
    t.StreamId = 3;
    t.EditSse().SseLastEventId = "from a chunk";
    t.AddSseEventChunk(Chunk(1, 0, "pending", false));
    t.AddSseEventChunk(Chunk(2, 0, "pending too", false));
    t.AddSseEventChunk(Chunk(3, 0, "x", false));
    t.EvictPendingSseEvent(3);
    ASSERT_EQ(t.SseDroppedEvents(), 1u);
    for (const int32_t number : {4, 6, 5}) ASSERT_TRUE(t.AddSseEventChunk(Chunk(number, 0, "done", true)));
    // Three completions must have left spare capacity, so the trim done by the summary can be
    // seen.
    ASSERT_GT(t.Sse().SseEvents.Get().capacity(), 3u);

    SseSummaryRecord s;
    s.Head.Timing = DistinctTimes();
    s.SseCompletionReason = 4;
    s.SseIssueFlags = 0x12;
    s.SseEndedCleanly = 1;
    s.SseWasTruncated = 1;
    t.ApplySseSummary(s);  // stream id 0, empty last id
    EXPECT_EQ(t.IsSse, 1);
    EXPECT_EQ(t.StreamId, 3u);
    EXPECT_EQ(t.Sse().SseLastEventId, "");
    EXPECT_EQ(t.Sse().SseCompletionReason, 4u);
    EXPECT_EQ(t.Sse().SseIssueFlags, 0x12u);
    EXPECT_EQ(t.Sse().SseEndedCleanly, 1);
    EXPECT_EQ(t.Sse().SseWasTruncated, 1);
    EXPECT_EQ(t.Timings.conStart, 1);
    EXPECT_EQ(t.Timings.recvEnd, 6);
    EXPECT_EQ(t.Timings.reserved, 7);
    EXPECT_EQ(t.Timings.captureStart, 8);
    EXPECT_TRUE(t.PendingSseEvents().empty());
    EXPECT_EQ(t.PendingSseBytes(), 0u);
    // The one drop is from the eviction of event 3, made before the summary.
    EXPECT_EQ(t.SseDroppedEvents(), 1u);  // the cleared ones are not counted
    // The stored events stay, in order, in a list no longer than they are.
    const auto numbers = [&t] {
        std::vector<int32_t> held;
        for (const SseEventRecord& event : t.Sse().SseEvents) held.push_back(event.Number);
        return held;
    };
    EXPECT_EQ(numbers(), (std::vector<int32_t>{4, 5, 6}));
    EXPECT_EQ(t.Sse().SseEvents.Get().capacity(), 3u);
    ASSERT_TRUE(t.AddSseEventChunk(Chunk(7, 0, "late", true)));
    ASSERT_TRUE(t.AddSseEventChunk(Chunk(2, 0, "early", true)));
    EXPECT_EQ(numbers(), (std::vector<int32_t>{2, 4, 5, 6, 7}));

    s.StreamId = 11;
    s.SseLastEventId = "final-id";
    s.SseEndedCleanly = 0;
    t.ApplySseSummary(s);
    EXPECT_EQ(t.StreamId, 11u);
    EXPECT_EQ(t.Sse().SseLastEventId, "final-id");
    EXPECT_EQ(t.Sse().SseEndedCleanly, 0);
}

// The final state raises the raw and decompressed response sizes to the larger value, compared as
// unsigned. It clears the response metadata and replaces the trailers. A stream id of 0 leaves the
// record's, while 6 replaces it.
TEST(SseStreamStateTest, FinalStateRaisesSizesAndReplacesTexts) {
    const struct {
        uint32_t storedRaw, stateRaw, raw;
        uint32_t storedUnzip, stateUnzip, unzip;
    } cases[] = {
        {100, 50, 100, 10, 400, 400},
        {0, 7, 7, 900, 900, 900},
        // Sizes of 2 GiB and more are sizes, not negative numbers.
        {100, 3000000000u, 3000000000u, 3000000000u, 5, 3000000000u},
    };
    for (const auto& c : cases) {
        HttpTransaction t;
        t.StreamId = 2;
        t.EditGrpc().ResponseMetadataRaw = "old-meta";
        t.EditGrpc().TrailersRaw = "old-trailers";
        t.Response.ContentSizeRaw = c.storedRaw;
        t.Response.ContentSizeUnzip = c.storedUnzip;
        SseFinalStateRecord s;
        s.Head.Timing = DistinctTimes();
        s.ContentSizeRaw = c.stateRaw;
        s.ContentSizeUnzip = c.stateUnzip;
        s.TrailersRaw = "grpc-status: 0\r\n";
        t.ApplySseFinalResponseState(s);
        EXPECT_EQ(t.IsSse, 1);
        EXPECT_EQ(t.StreamId, 2u);
        EXPECT_EQ(t.Timings.captureStart, 8);
        EXPECT_EQ(t.Response.ContentSizeRaw, c.raw);
        EXPECT_EQ(t.Response.ContentSizeUnzip, c.unzip);
        EXPECT_EQ(t.Grpc().ResponseMetadataRaw, "");
        EXPECT_EQ(t.Grpc().TrailersRaw, "grpc-status: 0\r\n");
        s.StreamId = 6;
        t.ApplySseFinalResponseState(s);
        EXPECT_EQ(t.StreamId, 6u);
    }
}

// The clamped value is the input bounded to the range 0 to INT_MAX. The return is how far that
// exceeds the raw response size, or 0. For example, 3000000000 with raw 1000 clamps to INT_MAX and
// returns INT_MAX - 1000.
TEST(SseStreamStateTest, ClampCapturedBytes) {
    const struct {
        int64_t value;
        uint32_t raw;
        int32_t clamped;
        int32_t growth;
    } cases[] = {
        {0, 0, 0, 0},
        {-5, 0, 0, 0},
        {100, 40, 100, 60},
        {30, 40, 30, 0},
        {40, 40, 40, 0},
        {INT_MAX, 0, INT_MAX, INT_MAX},
        {3000000000, 1000, INT_MAX, INT_MAX - 1000},
        {INT64_MAX, 0, INT_MAX, INT_MAX},
        // A raw size beyond 2 GiB is above any clamped value: no growth.
        {100, 3000000000u, 100, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        HttpTransaction t;
        t.Response.ContentSizeRaw = c.raw;
        int32_t clamped = -1;
        EXPECT_EQ(t.ClampSseCapturedBytes(c.value, clamped), c.growth);
        EXPECT_EQ(clamped, c.clamped);
    }
}

// A value of 0 or below changes nothing. Otherwise the captured byte count rises to the value if
// that is larger. The raw response size rises to the clamped value only if that is larger, so a
// raw size above 2 GiB or a negative clamped value leaves it as it was.
TEST(SseStreamStateTest, UpdateCapturedBytesOnlyRaises) {
    const struct {
        int64_t storedBytes;
        uint32_t storedRaw;
        int64_t value;
        int32_t clamped;
        int64_t bytes;
        uint32_t raw;
    } cases[] = {
        {10, 5, 20, 20, 20, 20},
        {50, 60, 20, 20, 50, 60},
        {10, 5, 0, 30, 10, 5},         // nothing for 0 or below
        {10, 5, -1, 30, 10, 5},
        {10, 5, 3000000000, INT_MAX, 3000000000, INT_MAX},
        {10, 3000000000u, 20, 20, 20, 3000000000u},
        {10, 5, 20, -7, 20, 5},
    };
    for (const auto& c : cases) {
        HttpTransaction t;
        t.EditSse().SseCapturedBytes = c.storedBytes;
        t.Response.ContentSizeRaw = c.storedRaw;
        t.UpdateSseCapturedBytes(c.value, c.clamped);
        EXPECT_EQ(t.Sse().SseCapturedBytes, c.bytes) << c.value;
        EXPECT_EQ(t.Response.ContentSizeRaw, c.raw) << c.value;
    }
}

// Each run starts a new process that clamps three times. The log count rises by one per process,
// not by one per clamp.
TEST(SseStreamStateTest, CapturedBytesClampIsLoggedOncePerProcess) {
    constexpr const char* kLine = "SSE captured byte counter reached INT_MAX and was truncated.";
    // The child process takes this branch, clamps, and returns; its exit status is checked by the
    // parent.
    if (testsupport::ChildMode()) {  // a fresh process: clamp three times
        HttpTransaction t;
        for (int i = 0; i < 3; ++i) {
            int32_t clamped = 0;
            t.ClampSseCapturedBytes(3000000000, clamped);
            EXPECT_EQ(clamped, INT_MAX);
        }
        return;
    }
    testsupport::TestEnvironment env;
    testsupport::EnableDiagnosticLog();
    ASSERT_EQ(testsupport::RunCurrentTestInFreshProcess("clamp"), 0);
    EXPECT_EQ(testsupport::CountLogLines(kLine), 1);
    ASSERT_EQ(testsupport::RunCurrentTestInFreshProcess("clamp"), 0);
    EXPECT_EQ(testsupport::CountLogLines(kLine), 2);
}

}  // namespace

/*
 * Tests MessagePart and ContentBlock. A MessagePart holds a message's head, its size counters and
 * a list of ContentBlock payloads. Appends return the new block's index or -1, add to ContentBytes
 * and ChangeCount, and either copy the bytes or take an OwnedBytes buffer. WebSocket frames that
 * arrive in chunks are built up in a single pending frame matched by packet id and offset: gaps
 * are zeroed and frames longer than kMaxWebSocketFrameBytes are refused. Wire bytes are summed
 * with a clamp at INT_MAX. The text checks and the hex dump formats, the length-limited prefix
 * included, are pinned down case by case.
 */
#include "session/message_part.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>
#include <tuple>
#include <vector>

#include "session/engine_record_fields.h"
#include "support/fresh_process.h"
#include "support/test_env.h"

using namespace velmora::session;
using namespace velmora::platform;
using namespace velmora::link;

namespace {

// Reads a block's bytes back as a string; a null payload reads as empty whatever Length says.
std::string PayloadOf(const ContentBlock& block) {
    if (!block.Payload) return {};
    return std::string(reinterpret_cast<const char*>(block.Payload.get()), block.Length);
}

// Makes a block that owns a copy of the bytes, with every other field at its default.
ContentBlock BlockOf(const std::string& bytes) {
    ContentBlock block;
    block.Length = static_cast<uint32_t>(bytes.size());
    block.Payload = OwnedBytes::CopyBuffer(bytes.data(), block.Length);
    return block;
}

// --- appends and clearing -------------------------------------------------

TEST(MessagePartTest, AppendsReturnIndexCountBytesAndRaiseChangeCount) {
    MessagePart part;
    // With no frame pending, the pending slot has no buffer and carries the body chunk opcode.
    EXPECT_EQ(part.PendingFrame().OpCode, kBodyChunkOpCode);
    EXPECT_EQ(part.PendingFrame().Buffer, nullptr);

    std::string chunk = "hello";
    // The first block gets index 0. The bytes are copied, which the write to chunk[0] then shows.
    EXPECT_EQ(part.AppendChunk(3, chunk.data(), 5, 1000), 0);
    chunk[0] = 'J';  // the block holds its own copy

    OwnedBytes owned;
    ASSERT_TRUE(owned.CopyFrom("owned!", 6));
    const uint8_t* ownedPointer = owned.Data.get();
    // The buffer is moved into the block, leaving owned null with length 0.
    EXPECT_EQ(part.AppendChunkOwned(4, std::move(owned), 2000), 1);
    EXPECT_EQ(owned.Data, nullptr);
    EXPECT_EQ(owned.Length, 0u);

    ContentBlock saved = BlockOf("abc");
    saved.PacketId = 9;
    saved.IsWebSocket = 1;
    saved.OpCode = 2;
    saved.Final = 1;
    saved.Masked = 1;
    saved.Timing = 77;
    EXPECT_EQ(part.AppendBlock(saved), 2);

    int32_t grown = -5;
    // The arguments are packet id 5, opcode 1, then the final, compress, masked and decoded flags,
    // the payload, timing 3000 and 7 wire bytes. grown receives the amount added to
    // WebSocketBytesOnWire.
    EXPECT_EQ(part.AppendWebSocketFrame(5, 1, 1, 1, 0, 1, "frame", 5, 3000, 7, &grown), 3);
    EXPECT_EQ(grown, 7);
    // Null data with length 0 is allowed and still appends a block, with a null payload and length
    // 0.
    EXPECT_EQ(part.AppendChunk(6, nullptr, 0, 4000), 4);  // an empty chunk is still a block

    ASSERT_EQ(part.Blocks.size(), 5u);
    // ContentBytes sums the payload lengths, 5 + 6 + 3 + 5 + 0 = 19. ChangeCount grows by one per
    // append.
    EXPECT_EQ(part.ContentBytes, 5u + 6u + 3u + 5u);
    EXPECT_EQ(part.ChangeCount, 5u);
    EXPECT_EQ(part.WebSocketBytesOnWire, 7u);

    const ContentBlock& body = part.Blocks[0];
    EXPECT_EQ(PayloadOf(body), "hello");
    EXPECT_EQ(body.PacketId, 3);
    EXPECT_EQ(body.IsWebSocket, 0);
    EXPECT_EQ(body.OpCode, kBodyChunkOpCode);
    EXPECT_EQ(body.Final + body.Compress + body.Masked + body.PayloadDecoded, 0);
    EXPECT_EQ(body.Timing, 1000);

    EXPECT_EQ(part.Blocks[1].Payload.get(), ownedPointer);  // taken, not copied
    EXPECT_EQ(PayloadOf(part.Blocks[1]), "owned!");

    const ContentBlock& copy = part.Blocks[2];
    EXPECT_NE(copy.Payload.get(), saved.Payload.get());
    EXPECT_EQ(PayloadOf(copy), "abc");
    EXPECT_EQ(std::tie(copy.PacketId, copy.IsWebSocket, copy.OpCode, copy.Final, copy.Masked, copy.Timing),
              std::tie(saved.PacketId, saved.IsWebSocket, saved.OpCode, saved.Final, saved.Masked, saved.Timing));

    const ContentBlock& frame = part.Blocks[3];
    EXPECT_EQ(PayloadOf(frame), "frame");
    EXPECT_EQ(std::tie(frame.PacketId, frame.IsWebSocket, frame.OpCode, frame.Final, frame.Compress,
                       frame.Masked, frame.PayloadDecoded, frame.Timing),
              std::make_tuple(5, uint8_t{1}, 1, uint8_t{1}, uint8_t{1}, uint8_t{0}, uint8_t{1}, int64_t{3000}));

    EXPECT_EQ(part.Blocks[4].Length, 0u);
    EXPECT_EQ(part.Blocks[4].Payload, nullptr);
}

// Each kind of append refuses null data with a non-zero length: it returns -1 and leaves the
// blocks and all counters unchanged.
TEST(MessagePartTest, AppendsRefuseMissingData) {
    MessagePart part;
    OwnedBytes missing(nullptr, 5);
    EXPECT_EQ(part.AppendChunkOwned(1, std::move(missing), 0), -1);
    // A refused owned append takes nothing, so the record keeps its length.
    EXPECT_EQ(missing.Length, 5u);  // nothing taken
    EXPECT_EQ(part.AppendChunk(1, nullptr, 5, 0), -1);
    int32_t grown = -1;
    EXPECT_EQ(part.AppendWebSocketFrame(1, 1, 1, 0, 0, 0, nullptr, 5, 0, 10, &grown), -1);
    // On refusal grown is set to 0 rather than left at -1.
    EXPECT_EQ(grown, 0);
    EXPECT_TRUE(part.Blocks.empty());
    EXPECT_EQ(part.ContentBytes, 0u);
    EXPECT_EQ(part.ChangeCount, 0u);
    EXPECT_EQ(part.WebSocketBytesOnWire, 0u);
}

TEST(MessagePartTest, ClearBlocksKeepsHeadSizesAndPendingFrame) {
    MessagePart part;
    part.Header = "HTTP/1.1 200 OK\r\n";
    part.ContentSizeRaw = 10;
    part.ContentSizeUnzip = 20;
    // This frame's 30 wire bytes go into WebSocketBytesOnWire, which ClearBlocks keeps.
    part.AppendWebSocketFrame(1, 1, 1, 0, 0, 0, "abc", 3, 0, 30, nullptr);
    // Packet 2, opcode 2, final set, offset 0 of an 8-byte frame, not last: the first 4 bytes stay
    // pending.
    part.AddWebSocketFrameChunk(2, 2, 1, 0, 0, 0, 0, 8, false, "part", 4, 0, 0, nullptr);
    const uint64_t changes = part.ChangeCount;

    // ClearBlocks drops the blocks and ContentBytes and counts one change. It keeps the head, the
    // size fields, the wire byte total and the pending frame.
    part.ClearBlocks();
    EXPECT_TRUE(part.Blocks.empty());
    EXPECT_EQ(part.ContentBytes, 0u);
    EXPECT_EQ(part.ChangeCount, changes + 1);
    EXPECT_EQ(part.Header, "HTTP/1.1 200 OK\r\n");
    EXPECT_EQ(part.ContentSizeRaw, 10u);
    EXPECT_EQ(part.ContentSizeUnzip, 20u);
    EXPECT_EQ(part.WebSocketBytesOnWire, 30u);
    ASSERT_NE(part.PendingFrame().Buffer, nullptr);
    // The pending frame survived the clear, so the chunk at offset 4 completes it as block 0.
    EXPECT_EQ(part.AddWebSocketFrameChunk(2, 2, 1, 0, 0, 0, 4, 8, true, "rest", 4, 0, 0, nullptr), 0);
    EXPECT_EQ(PayloadOf(part.Blocks[0]), "partrest");
}

// A frame reads as its chunks: one in a single chunk as that chunk, one whose
// chunks leave a gap with the gap's bytes zero.
TEST(MessagePartTest, AFrameReadsAsItsChunksAndTheBytesNoChunkCoveredAsZero) {
    MessagePart part;
    // A chunk at offset 0 holding the whole 5-byte frame completes it at once.
    ASSERT_EQ(part.AddWebSocketFrameChunk(1, 1, 1, 0, 0, 0, 0, 5, true, "hello", 5, 0, 0, nullptr), 0);
    ASSERT_EQ(part.AddWebSocketFrameChunk(2, 1, 1, 0, 0, 0, 0, 6, false, "ab", 2, 0, 0, nullptr), -1);
    // This chunk is marked last, so the frame completes although bytes 2 and 3 never came; they
    // read as zero.
    ASSERT_EQ(part.AddWebSocketFrameChunk(2, 1, 1, 0, 0, 0, 4, 6, true, "ef", 2, 0, 0, nullptr), 1);
    EXPECT_EQ(PayloadOf(part.Blocks[0]), "hello");
    EXPECT_EQ(PayloadOf(part.Blocks[1]), std::string("ab\0\0ef", 6));
}

// A frame chunk handed over: a frame all in the chunk keeps the chunk's buffer
// as it is (no copy); any other chunk is copied and stays the chunk's, and the
// frames read as the copying way makes them; a whole frame over the limit is
// refused and its chunk keeps its bytes.
TEST(MessagePartTest, AFrameInOneHandedOverChunkKeepsTheChunksBufferAndOthersAreCopied) {
    // Cases run in order on the same two parts, so a frame left pending by one case is completed
    // by the next. index is the expected return.
    struct Case {
        uint32_t offset, total, last;
        std::string bytes;
        bool taken;
        int index;
    };
    const Case cases[] = {
        {0, 5, 1, "hello", true, 0},                // a whole frame
        {0, 6, 0, "ab", false, -1},                 // a frame's start ...
        {4, 6, 1, "ef", false, 1},                  // ... and its end, the gap read as 0
        {0, 3, 1, "abc", true, 2},                  // whole again
        {0, 4, 1, "abc", false, 3},                 // the last chunk, but short of its frame
        {0, 0, 1, "", false, 4},                    // an empty frame
    };
    MessagePart handed, copied;
    for (const Case& c : cases) {
        WebSocketFrameChunkRecord chunk;
        chunk.PacketId = 7;
        chunk.OpCode = 2;
        chunk.Offset = c.offset;
        chunk.TotalLength = c.total;
        chunk.LastChunk = c.last;
        chunk.ChunkLength = static_cast<uint32_t>(c.bytes.size());
        ASSERT_TRUE(chunk.Data.CopyFrom(c.bytes.data(), chunk.ChunkLength));
        const uint8_t* buffer = chunk.Data.Data.get();
        int32_t grownHanded = 0, grownCopied = 0;
        // The copying path and the handed-over path must agree on the index and the wire bytes for
        // every chunk.
        EXPECT_EQ(AddWebSocketFrameChunk(copied, chunk, &grownCopied), c.index) << c.bytes;
        EXPECT_EQ(AddWebSocketFrameChunkOwned(handed, chunk, &grownHanded), c.index) << c.bytes;
        EXPECT_EQ(grownHanded, grownCopied);
        // Buffers are taken only in the cases marked taken, each a non-empty whole frame in one
        // chunk. In the other cases the buffer stays with the record.
        if (c.taken) {
            EXPECT_EQ(chunk.Data.Data, nullptr) << c.bytes;
            EXPECT_EQ(handed.Blocks[static_cast<size_t>(c.index)].Payload.get(), buffer) << c.bytes;
        } else {
            EXPECT_EQ(chunk.Data.Data.get(), buffer) << c.bytes;
        }
    }
    ASSERT_EQ(handed.Blocks.size(), copied.Blocks.size());
    for (size_t i = 0; i < handed.Blocks.size(); ++i) {
        EXPECT_EQ(PayloadOf(handed.Blocks[i]), PayloadOf(copied.Blocks[i])) << i;
        EXPECT_EQ(handed.Blocks[i].IsWebSocket, 1);
    }
    EXPECT_EQ(PayloadOf(handed.Blocks[1]), std::string("ab\0\0ef", 6));
    EXPECT_EQ(handed.ContentBytes, copied.ContentBytes);

    WebSocketFrameChunkRecord tooLong;
    tooLong.Offset = 0;
    tooLong.LastChunk = 1;
    // One byte over kMaxWebSocketFrameBytes, sent as a single whole chunk.
    tooLong.TotalLength = tooLong.ChunkLength = kMaxWebSocketFrameBytes + 1;
    ASSERT_TRUE(tooLong.Data.Allocate(tooLong.ChunkLength));
    const uint8_t* buffer = tooLong.Data.Data.get();
    // Refused with -1: the buffer stays with the record and no block is added to either part.
    EXPECT_EQ(AddWebSocketFrameChunkOwned(handed, tooLong, nullptr), -1);
    EXPECT_EQ(tooLong.Data.Data.get(), buffer);
    EXPECT_EQ(handed.Blocks.size(), copied.Blocks.size());
}

// The block list is held for every session: a few blocks take room for just
// as many, a long list at most twice as many; every block reads back.
TEST(MessagePartTest, TheBlockListHoldsLittleRoomBeyondItsBlocks) {
    MessagePart part;
    // The capacity must equal the block count for the first 8 appends, and must never exceed twice
    // the count up to 3000 blocks.
    for (uint32_t count = 1; count <= 3000; ++count) {
        const std::string bytes = std::to_string(count);
        ASSERT_EQ(part.AppendChunk(static_cast<int32_t>(count), bytes.data(), static_cast<uint32_t>(bytes.size()), count),
                  static_cast<int>(count - 1));
        if (count <= 8) ASSERT_EQ(part.Blocks.capacity(), count);
        ASSERT_LE(part.Blocks.capacity(), 2 * count) << count;
    }
    for (uint32_t i = 0; i < part.Blocks.size(); ++i) {
        ASSERT_EQ(PayloadOf(part.Blocks[i]), std::to_string(i + 1));
        ASSERT_EQ(part.Blocks[i].PacketId, static_cast<int32_t>(i + 1));
    }
}

TEST(ContentBlockTest, CopyFromDuplicatesAndFreePayloadEmpties) {
    ContentBlock source = BlockOf("payload");
    source.OpCode = 1;
    source.Compress = 1;
    source.PayloadDecoded = 1;
    ContentBlock target = BlockOf("old");
    // CopyFrom replaces the target's old payload with its own copy and copies the opcode and
    // flags.
    ASSERT_TRUE(target.CopyFrom(source));
    EXPECT_NE(target.Payload.get(), source.Payload.get());
    EXPECT_EQ(PayloadOf(target), "payload");
    EXPECT_EQ(target.OpCode, 1);
    EXPECT_EQ(target.Compress, 1);
    EXPECT_EQ(target.PayloadDecoded, 1);

    // FreePayload empties only the target; the source keeps its bytes.
    target.FreePayload();
    EXPECT_EQ(target.Payload, nullptr);
    EXPECT_EQ(target.Length, 0u);
    EXPECT_EQ(PayloadOf(source), "payload");
}

// --- WebSocket frames from chunks -----------------------------------------

struct FrameChunk {
    int32_t packetId;
    uint32_t offset;
    uint32_t frameLength;
    bool last;
    uint32_t length;  // bytes taken from the source at `offset`
    int expected;     // returned index or -1
};

struct FrameCase {
    const char* name;
    std::vector<FrameChunk> chunks;
    std::vector<uint32_t> blockLengths;  // the blocks appended, in order
    // Whether a frame is still pending after every chunk has been fed.
    bool pendingAfter;
};

TEST(MessagePartTest, WebSocketFramesFromChunks) {
    // In "zero length" a frame of length 0 appends at once as index 0 and leaves packet 1's frame
    // to finish as index 1. An offset-0 chunk drops an unfinished frame, so packet 1's later chunk
    // is then refused. A frame over the limit is refused and still drops the pending one, and the
    // 0xF0000000 length is refused as well.
    const FrameCase cases[] = {
        {"in order", {{1, 0, 300, false, 100, -1}, {1, 100, 300, false, 100, -1}, {1, 200, 300, true, 100, 0}},
         {300}, false},
        {"single chunk", {{1, 0, 50, true, 50, 0}}, {50}, false},
        {"offset without a pending frame", {{1, 100, 300, true, 100, -1}}, {}, false},
        {"another packet id", {{1, 0, 300, false, 100, -1}, {2, 100, 300, true, 100, -1}}, {}, false},
        {"past the frame length", {{1, 0, 300, false, 100, -1}, {1, 250, 300, true, 100, -1}}, {}, false},
        {"first chunk too long", {{1, 0, 50, true, 60, -1}}, {}, false},
        {"discarded frame stays lost",
         {{1, 0, 300, false, 100, -1}, {1, 250, 300, false, 100, -1}, {1, 100, 300, true, 200, -1}}, {}, false},
        {"zero length appended at once, pending frame untouched",
         {{1, 0, 300, false, 100, -1}, {9, 50, 0, false, 0, 0}, {1, 100, 300, true, 200, 1}}, {0, 300}, false},
        {"offset 0 discards an unfinished frame",
         {{1, 0, 300, false, 100, -1}, {2, 0, 10, true, 10, 0}, {1, 100, 300, true, 200, -1}}, {10}, false},
        {"unfinished frame stays pending", {{1, 0, 300, false, 100, -1}}, {}, true},
        {"a frame of the largest length is taken", {{1, 0, kMaxWebSocketFrameBytes, true, 100, 0}},
         {kMaxWebSocketFrameBytes}, false},
        {"a longer frame is refused and discards the pending one",
         {{1, 0, 300, false, 100, -1}, {2, 0, kMaxWebSocketFrameBytes + 1, true, 100, -1},
          {2, 100, kMaxWebSocketFrameBytes + 1, true, 100, -1}, {1, 100, 300, true, 200, -1},
          {3, 0, 0xF0000000u, true, 100, -1}},
         {}, false},
    };
    // 300 bytes of repeating letters A to Z, so each chunk's bytes depend on its offset.
    std::string source(300, '\0');
    for (size_t i = 0; i < source.size(); ++i) source[i] = static_cast<char>('A' + i % 26);

    for (const FrameCase& c : cases) {
        SCOPED_TRACE(c.name);
        MessagePart part;
        for (size_t i = 0; i < c.chunks.size(); ++i) {
            const FrameChunk& k = c.chunks[i];
            int32_t grown = -1;
            // Every chunk uses opcode 2, final 1, compress 0, masked 1 and decoded 0. Timing grows
            // with the chunk's position, and each chunk carries 7 wire bytes.
            const int result = part.AddWebSocketFrameChunk(k.packetId, 2, 1, 0, 1, 0, k.offset, k.frameLength, k.last,
                                                           source.data() + k.offset, k.length, 100 + i, 7, &grown);
            EXPECT_EQ(result, k.expected) << "chunk " << i;
            // Wire bytes count only for chunks that return an index. Refused chunks and chunks
            // left pending report 0.
            EXPECT_EQ(grown, result >= 0 ? 7 : 0) << "chunk " << i;
        }
        EXPECT_EQ(part.PendingFrame().Buffer != nullptr, c.pendingAfter);
        if (!c.pendingAfter) {
            // With nothing pending, the slot is back to the body chunk opcode.
            EXPECT_EQ(part.PendingFrame().OpCode, kBodyChunkOpCode);
        }
        ASSERT_EQ(part.Blocks.size(), c.blockLengths.size());
        for (size_t b = 0; b < part.Blocks.size(); ++b) {
            EXPECT_EQ(part.Blocks[b].Length, c.blockLengths[b]);
            EXPECT_EQ(part.Blocks[b].IsWebSocket, 1);
        }
    }
}

TEST(MessagePartTest, AssembledFrameHoldsChunkBytesFirstChunkFieldsAndZeroedGaps) {
    // Leave dirty heap memory behind for the frame buffer to reuse.
    std::vector<char*> dirty;
    for (int i = 0; i < 4; ++i) {
        dirty.push_back(static_cast<char*>(std::malloc(300)));
        std::memset(dirty.back(), 0x5A, 300);
    }
    for (char* d : dirty) std::free(d);

    std::string source(300, 'x');
    MessagePart part;
    ASSERT_EQ(part.AddWebSocketFrameChunk(4, 2, 1, 1, 1, 1, 0, 300, false, source.data(), 100, 500, 0, nullptr), -1);
    // The last chunk brings a different opcode, different flags and a different timing, but the
    // block keeps the first chunk's. Bytes 100 to 199 were never sent and read as zero.
    ASSERT_EQ(part.AddWebSocketFrameChunk(4, 9, 0, 0, 0, 0, 200, 300, true, source.data(), 100, 900, 0, nullptr), 0);
    const ContentBlock& frame = part.Blocks[0];
    EXPECT_EQ(std::tie(frame.PacketId, frame.OpCode, frame.Final, frame.Compress, frame.Masked,
                       frame.PayloadDecoded, frame.Timing),
              std::make_tuple(4, 2, uint8_t{1}, uint8_t{1}, uint8_t{1}, uint8_t{1}, int64_t{500}));
    EXPECT_EQ(PayloadOf(frame), std::string(100, 'x') + std::string(100, '\0') + std::string(100, 'x'));
    EXPECT_EQ(part.ContentBytes, 300u);
}

// --- wire bytes -------------------------------------------------------------

TEST(MessagePartTest, WireBytesCountUpToIntMax) {
    // before is the counter's starting value, wireBytes the amount passed, after the expected
    // counter and grown the expected amount added.
    const struct {
        uint32_t before;
        int32_t wireBytes;
        uint32_t after;
        int32_t grown;
    } cases[] = {
        {0, 100, 100, 100},
        {50, 0, 50, 0},
        {2147483600u, 100, INT_MAX, 47},
        {2147483600u, 47, INT_MAX, 47},
        {10, -1, INT_MAX, INT_MAX - 10},
        {0, INT_MIN, INT_MAX, INT_MAX},
        {INT_MAX, 5, INT_MAX, 0},
    };
    for (const auto& c : cases) {
        MessagePart part;
        part.WebSocketBytesOnWire = c.before;
        int32_t grown = -1;
        ASSERT_EQ(part.AppendWebSocketFrame(1, 2, 1, 0, 0, 0, "x", 1, 0, c.wireBytes, &grown), 0);
        EXPECT_EQ(part.WebSocketBytesOnWire, c.after) << c.before << " + " << c.wireBytes;
        EXPECT_EQ(grown, c.grown) << c.before << " + " << c.wireBytes;
        // Chunked frames count the last chunk's wire bytes the same way.
        part.WebSocketBytesOnWire = c.before;
        // Returns index 1 because the frame appended above is block 0.
        ASSERT_EQ(part.AddWebSocketFrameChunk(1, 2, 1, 0, 0, 0, 0, 1, true, "x", 1, 0, c.wireBytes, &grown), 1);
        EXPECT_EQ(part.WebSocketBytesOnWire, c.after);
        EXPECT_EQ(grown, c.grown);
    }
}

// The clamp message must be logged once per process. A child clamps three times yet writes one
// line, and a second child adds exactly one more.
TEST(MessagePartTest, WireCounterClampIsLoggedOncePerProcess) {
    // True in the fresh process that RunCurrentTestInFreshProcess starts; that run clamps and
    // returns.
    if (testsupport::ChildMode()) {  // a fresh process: clamp three times
        for (int i = 0; i < 3; ++i) {
            MessagePart part;
            part.WebSocketBytesOnWire = 2147483600u;
            part.AppendWebSocketFrame(1, 2, 1, 0, 0, 0, "x", 1, 0, 100, nullptr);
            EXPECT_EQ(part.WebSocketBytesOnWire, static_cast<uint32_t>(INT_MAX));
        }
        return;
    }
    testsupport::TestEnvironment env;
    testsupport::EnableDiagnosticLog();
    ASSERT_EQ(testsupport::RunCurrentTestInFreshProcess("clamp"), 0);
    EXPECT_EQ(testsupport::CountLogLines("WebSocket byte counter reached INT_MAX"), 1);
    ASSERT_EQ(testsupport::RunCurrentTestInFreshProcess("clamp"), 0);
    EXPECT_EQ(testsupport::CountLogLines("WebSocket byte counter reached INT_MAX"), 2);
}

// --- text test ----------------------------------------------------------------

TEST(MessagePartTest, IsTextWalksTheFirstKilobyteOfBlocks) {
    // Returns a copy of bytes with the byte at `at` replaced.
    auto with = [](std::string bytes, size_t at, char value) {
        bytes[at] = value;
        return bytes;
    };
    const std::string clean1024(1024, 'a');
    // Only the first 1,024 bytes over all blocks are walked, so a later control byte does not
    // count. NUL, white space and bytes from 0x80 up pass, and no bytes at all mean not text.
    const struct {
        const char* name;
        std::vector<std::string> blocks;
        bool expected;
    } cases[] = {
        {"control byte past the first 1,024 bytes of a block", {with(std::string(2000, 'a'), 1500, 0x01)}, true},
        {"control byte at 1,023", {with(clean1024, 1023, 0x01)}, false},
        {"escape at the start of the second block", {std::string(10, 'a'), "\x1B[0m"}, false},
        {"walk stops after 1,024 bytes", {clean1024, "\x01"}, true},
        {"walk goes on below 1,024 bytes", {std::string(1023, 'a'), "\x01"}, false},
        {"long first block ends the walk", {std::string(3000, 'a'), "\x02"}, true},
        {"empty block counts nothing", {"", "\x02"}, false},
        {"all NUL", {std::string(100, '\0')}, true},
        {"white space and high bytes", {"\t\n\v\f\r \x80\xC3\xA9\xFF~"}, true},
        {"0x08", {"ab\x08"}, false},
        {"0x0E", {"ab\x0E"}, false},
        {"0x1F", {"ab\x1F"}, false},
        {"0x7F", {"ab\x7F"}, false},
        {"only empty blocks", {"", ""}, false},
        {"no blocks", {}, false},
    };
    for (const auto& c : cases) {
        MessagePart part;
        // Each string becomes a body chunk block of a fresh part, empty strings included.
        for (const std::string& b : c.blocks) part.AppendChunk(1, b.data(), static_cast<uint32_t>(b.size()), 0);
        EXPECT_EQ(part.IsText(), c.expected) << c.name;
    }
}

TEST(ContentBlockTest, IsTextPayloadAndGetText) {
    // A control byte at 1,500 lies past the first 1,024 bytes, so the block still counts as text.
    const std::string long2000 = std::string(1500, 'a') + "\x01" + std::string(499, 'b');
    const struct {
        std::string bytes;
        bool text;
    } cases[] = {
        {long2000, true},
        {"plain\r\n", true},
        {std::string("a\0b", 3), true},
        {"bin\x03", false},
        {"", true},
    };
    for (const auto& c : cases) {
        const ContentBlock block = BlockOf(c.bytes);
        EXPECT_EQ(block.IsTextPayload(), c.text) << c.bytes.size();
        // GetText returns the bytes for a text payload and an empty string otherwise.
        EXPECT_EQ(block.GetText(), c.text ? c.bytes : "") << c.bytes.size();
    }
}

// --- hex dump -------------------------------------------------------------------

std::string Bytes(uint8_t first, uint8_t last) {
    std::string bytes;
    // The unsigned counter lets last be 0xFF without the loop wrapping.
    for (unsigned b = first; b <= last; ++b) bytes += static_cast<char>(b);
    return bytes;
}

TEST(ContentBlockTest, HexDumpWithHex) {
    // A hex row holds 16 bytes as upper-case hex, each followed by a space and padded to 48
    // characters. Then come "| ", the bytes as text with unprintable ones as blanks, and CRLF: 68
    // characters. A block that fills whole rows ends with one blank row.
    const struct {
        const char* name;
        std::string bytes;
        std::string dump;
    } cases[] = {
        {"full row", Bytes(0x41, 0x50),
         "41 42 43 44 45 46 47 48 49 4A 4B 4C 4D 4E 4F 50 | ABCDEFGHIJKLMNOP\r\n"
         "                                                |                 \r\n"},
        {"one more byte", Bytes(0x41, 0x51),
         "41 42 43 44 45 46 47 48 49 4A 4B 4C 4D 4E 4F 50 | ABCDEFGHIJKLMNOP\r\n"
         "51                                              | Q               \r\n"},
        {"partial row with unprintable bytes", std::string("\x00\x41\x7F\xC3\x20\x7E", 6),
         "00 41 7F C3 20 7E                               |  A   ~          \r\n"},
        {"several rows", Bytes(0x30, 0x50),
         "30 31 32 33 34 35 36 37 38 39 3A 3B 3C 3D 3E 3F | 0123456789:;<=>?\r\n"
         "40 41 42 43 44 45 46 47 48 49 4A 4B 4C 4D 4E 4F | @ABCDEFGHIJKLMNO\r\n"
         "50                                              | P               \r\n"},
        {"empty", "", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(BlockOf(c.bytes).HexDump(true), c.dump) << c.name;
}

TEST(ContentBlockTest, HexDumpWithoutHex) {
    const std::string printable64 = Bytes(0x21, 0x60);
    // Without hex, a row is 64 characters padded with blanks plus CRLF, 66 in all. 0x01, 0x7F and
    // 0x80 become blanks, and a full 64-byte block gets no trailing blank row.
    const struct {
        const char* name;
        std::string bytes;
        std::string dump;
    } cases[] = {
        {"one full line", printable64, printable64 + "\r\n"},
        {"one byte more", printable64 + "z", printable64 + "\r\nz" + std::string(63, ' ') + "\r\n"},
        {"unprintable bytes as blanks", "A\x01" "B\x80\x7F" "C", "A B  C" + std::string(58, ' ') + "\r\n"},
        {"empty", "", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(BlockOf(c.bytes).HexDump(false), c.dump) << c.name;
}

TEST(ContentBlockTest, HexDumpPrefixEndsAfterTheRowThatReachesTheLimit) {
    // 40 bytes: hex rows of 68 characters (16, 16 and 8 bytes), text rows of
    // 66 (one row); 64 bytes in the text form fill exactly one row.
    const ContentBlock block = BlockOf(Bytes(0x21, 0x48));
    // 80 bytes fill one text row and 16 characters of a second, so the text dump is 132
    // characters.
    const ContentBlock textRows = BlockOf(Bytes(0x21, 0x60) + Bytes(0x21, 0x30));  // 80 bytes: two text rows
    // A prefix is made of whole rows and stops after the row in which the length reaches the
    // limit. A limit of 69 passes the first row's 68, so it takes two rows, 136. A limit of 0
    // takes nothing.
    const struct {
        const char* name;
        const ContentBlock& block;
        bool withHex;
        size_t limit;
        size_t length;
    } cases[] = {
        {"no characters", block, true, 0, 0},
        {"inside the first row", block, true, 1, 68},
        {"at the end of a row", block, true, 68, 68},
        {"one into the next row", block, true, 69, 136},
        {"at the end of the block", block, true, 204, 204},
        {"past the block", block, true, 100000, 204},
        {"text form: inside the first row", textRows, false, 65, 66},
        {"text form: at the end of a row", textRows, false, 66, 66},
        {"text form: into the last row", textRows, false, 67, 132},
        {"text form: past the block", textRows, false, 1000, 132},
    };
    for (const auto& c : cases) {
        const std::string whole = c.block.HexDump(c.withHex);
        const std::string prefix = c.block.HexDumpPrefix(c.withHex, c.limit);
        EXPECT_EQ(prefix.size(), c.length) << c.name;
        EXPECT_EQ(prefix, whole.substr(0, prefix.size())) << c.name;
    }
    EXPECT_EQ(block.HexDump(true).size(), 204u);
    EXPECT_EQ(BlockOf("").HexDumpPrefix(true, 100), "");

    // A block of a multiple of 16 bytes ends with its blank row only when the
    // limit reaches it.
    const ContentBlock twoRows = BlockOf(Bytes(0x41, 0x60));
    // 32 bytes give two full rows plus the blank row, 204 in all. A limit of 136 stops after the
    // second row; 137 reaches into the blank row and returns the whole dump.
    EXPECT_EQ(twoRows.HexDumpPrefix(true, 136), twoRows.HexDump(true).substr(0, 136));
    EXPECT_EQ(twoRows.HexDumpPrefix(true, 137), twoRows.HexDump(true));
}

}  // namespace

// The decoder state of a transaction: decoding in order with a cache, the
// frames it cannot find, the size limits, waiting for the response head and
// starting afresh when the head changes.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "deflate_fixture.h"
#include "session/websocket_decoder.h"

using namespace velmora::session;
using namespace velmora::link;

using namespace deflate_test;

namespace {

// Builds a reference to response block `index`. Each test frame's packet id is 1000 plus its block
// index, so frame 2 has id 1002. The last field false picks the response (server) side, and true
// in ClientFrame picks the request side.
WebSocketFrameRef ServerFrame(uint32_t index) { return {index, 1000 + static_cast<int32_t>(index), false}; }
WebSocketFrameRef ClientFrame(uint32_t index) { return {index, 1000 + static_cast<int32_t>(index), true}; }

// Six response frames, of which only frame 3 is plain. Asking for the last one first must still
// decode every earlier compressed frame in order, because the server inflater's window carries
// from one message to the next.
TEST(WebSocketDecoderStateTest, LaterFrameFirstDecodesEarlierFramesOnceAndCachesThem) {
    HttpTransaction t;
    t.Response.Header = DeflateHead();
    DeflateSender server;
    std::vector<std::string> texts;
    for (uint32_t i = 0; i < 6; ++i) {
        texts.push_back(WordText(700 + 50 * i, 10 + i));
        if (i == 3) {
            AddFrame(t.Response, "plain", {});
        } else {
            AddCompressed(t.Response, server.Compress(texts.back()));
        }
    }
    // A body chunk at block 6 with packet id 99, so the lookups below can check that a block which
    // is not a frame is never decoded.
    t.Response.AppendChunk(99, "body", 4, 0);

    WebSocketDecoderState s;
    // Frames 0 to 4 are decoded and cached on the way to frame 5. ServerCache.NextIndex becomes 6,
    // while the client side stays at 0.
    const WebSocketDecodeResult* last = s.GetDecodedFrame(&t, ServerFrame(5));
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last->Payload, texts[5]);
    EXPECT_EQ(s.ServerCache.NextIndex, 6u);
    EXPECT_EQ(s.ServerCache.Entries.size(), 6u);
    EXPECT_EQ(s.ClientCache.NextIndex, 0u);
    const uint64_t work = s.ServerInflater.InflateCalls;
    EXPECT_EQ(work, 10u);  // five messages, each its data and the sync-flush tail

    // Earlier frames now come from the cache. No inflate call is added, and frame 5 comes back as
    // the very same pointer.
    const WebSocketDecodeResult* second = s.GetDecodedFrame(&t, ServerFrame(2));
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->Payload, texts[2]);
    EXPECT_TRUE(s.GetDecodedFrame(&t, ServerFrame(3))->IsEmpty());
    EXPECT_EQ(s.GetDecodedFrame(&t, ServerFrame(5)), last);
    EXPECT_EQ(s.ServerInflater.InflateCalls, work);
    // The plain frame 3 adds nothing to the total; only the payloads of the five decompressed
    // messages count.
    EXPECT_EQ(s.DecodedBytesTotal, texts[0].size() + texts[1].size() + texts[2].size() + texts[4].size() +
                                       texts[5].size());

    // Frames that cannot be found give nothing and decode nothing.
    EXPECT_EQ(s.GetDecodedFrame(&t, {2, 1003, false}), nullptr);  // another packet id
    EXPECT_EQ(s.GetDecodedFrame(&t, {6, 99, false}), nullptr);    // a body chunk
    EXPECT_EQ(s.GetDecodedFrame(&t, {7, 1007, false}), nullptr);  // out of range
    EXPECT_EQ(s.GetDecodedFrame(&t, ClientFrame(0)), nullptr);    // no client frames
    // A null transaction gives null before any block is looked up.
    EXPECT_EQ(s.GetDecodedFrame(nullptr, ServerFrame(0)), nullptr);
    EXPECT_EQ(s.ServerInflater.InflateCalls, work);
}

// The decoder lives inside the transaction and does not exist until EditWebSocketDecoder is
// called. The client frame starts a compressed text message that never ends, so its result is
// Incomplete and its inflater is still mid-message when the transaction goes.
TEST(WebSocketDecoderStateTest, TransactionOwnsItsDecoderFromFirstUse) {
    // Destroyed with the record while both inflaters hold zlib streams and a
    // message is open; the sanitizer build reports any leak.
    auto t = std::make_unique<HttpTransaction>();
    t->Response.Header = DeflateHead();
    DeflateSender client, server;
    AddCompressed(t->Response, server.Compress("from the server"));
    const std::string deflated = client.Compress("from the client");
    AddFrame(t->Request, deflated, {kWebSocketTextOpCode, false, true});
    EXPECT_EQ(t->WebSocketDecoder(), nullptr);
    t->EditWebSocketDecoder();
    EXPECT_EQ(t->WebSocketDecoder()->GetDecodedFrame(t.get(), ServerFrame(0))->Payload, "from the server");
    EXPECT_TRUE(t->WebSocketDecoder()->GetDecodedFrame(t.get(), ClientFrame(0))->Incomplete);
    EXPECT_TRUE(t->WebSocketDecoder()->ClientInflater.Initialised);
    EXPECT_TRUE(t->WebSocketDecoder()->ServerInflater.Initialised);
    t.reset();
}

// FindWebSocketFrameBlock looks in Request blocks for client references and in Response blocks for
// server ones. A block is returned only if it is a frame and its index and packet id both match.
TEST(WebSocketDecoderStateTest, FrameBlocksAreFoundOnTheirSide) {
    HttpTransaction t;
    AddFrame(t.Request, "sent", {});
    AddFrame(t.Response, "received", {});
    t.Response.AppendChunk(7, "chunk", 5, 0);
    EXPECT_EQ(FindWebSocketFrameBlock(&t, ClientFrame(0)), &t.Request.Blocks[0]);
    EXPECT_EQ(FindWebSocketFrameBlock(&t, ServerFrame(0)), &t.Response.Blocks[0]);
    // Block 0 exists but has id 1000, not 1001.
    EXPECT_EQ(FindWebSocketFrameBlock(&t, {0, 1001, false}), nullptr);
    // Block 1 has packet id 7, but it is a body chunk, not a frame.
    EXPECT_EQ(FindWebSocketFrameBlock(&t, {1, 7, false}), nullptr);
    // The request side holds only one block.
    EXPECT_EQ(FindWebSocketFrameBlock(&t, ClientFrame(1)), nullptr);
    EXPECT_EQ(FindWebSocketFrameBlock(nullptr, ClientFrame(0)), nullptr);
}

// CacheEntry(isClient, index) returns the stored entry for a decoded frame. For any other index it
// makes an empty one, with PacketId 0 and no Details, and gives that same entry back on later
// calls.
TEST(WebSocketDecoderStateTest, CacheEntriesKeepWhatTheDisplayStores) {
    HttpTransaction t;
    t.Response.Header = DeflateHead();
    DeflateSender server;
    AddCompressed(t.Response, server.Compress("one"));
    WebSocketDecoderState s;
    ASSERT_NE(s.GetDecodedFrame(&t, ServerFrame(0)), nullptr);
    WebSocketCacheEntry* entry = s.CacheEntry(false, 0);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->PacketId, 1000);
    EXPECT_EQ(entry->Result.Payload, "one");
    EXPECT_EQ(entry->Details, nullptr);
    // Client frame 4 does not exist, yet an entry is made for it anyway.
    WebSocketCacheEntry* fresh = s.CacheEntry(true, 4);
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(fresh->PacketId, 0);
    EXPECT_TRUE(fresh->Result.IsEmpty());
    EXPECT_EQ(s.CacheEntry(true, 4), fresh);
}

// A message of exactly kMaxDecodedMessageBytes decodes. One byte more gets the limit note and
// resets the server inflater, so the next message must come from a sender with a fresh window.
TEST(WebSocketDecoderStateTest, MessagePastEightMebibytesGivesTheLimitNoteAndResets) {
    HttpTransaction t;
    t.Response.Header = DeflateHead();
    DeflateSender server;
    const std::string exact = WordText(kMaxDecodedMessageBytes, 20);
    const std::string over(kMaxDecodedMessageBytes + 1, 'x');
    AddCompressed(t.Response, server.Compress(exact));
    const std::string overDeflated = server.Compress(over);
    // The over-limit message is split into a non-final text frame and a continuation frame. The
    // first half reports Incomplete, and the limit shows only on the frame that ends the message.
    AddFrame(t.Response, overDeflated.substr(0, overDeflated.size() / 2), {kWebSocketTextOpCode, false, true});
    AddFrame(t.Response, overDeflated.substr(overDeflated.size() / 2), {kWebSocketContinuationOpCode, true});
    // A fresh sender is needed because after the reset the inflater no longer holds the earlier
    // window.
    DeflateSender fresh;
    AddCompressed(t.Response, fresh.Compress("after the reset"));

    WebSocketDecoderState s;
    const WebSocketDecodeResult* whole = s.GetDecodedFrame(&t, ServerFrame(0));
    ASSERT_NE(whole, nullptr);
    EXPECT_TRUE(whole->Decoded);
    EXPECT_TRUE(whole->Payload == exact);  // thousands of output steps long
    EXPECT_TRUE(s.GetDecodedFrame(&t, ServerFrame(1))->Incomplete);
    const WebSocketDecodeResult* limited = s.GetDecodedFrame(&t, ServerFrame(2));
    ASSERT_NE(limited, nullptr);
    EXPECT_TRUE(limited->WasCompressed);
    EXPECT_FALSE(limited->Decoded);
    EXPECT_EQ(limited->Note, kNoteMessageLimitExceeded);
    // The reset leaves no open message and no buffered bytes behind.
    EXPECT_FALSE(s.ServerInflater.InMessage);
    EXPECT_TRUE(s.ServerInflater.MessageBuffer.empty());
    EXPECT_EQ(s.GetDecodedFrame(&t, ServerFrame(3))->Payload, "after the reset");
}

// With server_no_context_takeover, each message decodes on its own. `fill` limit-sized messages
// bring DecodedBytesTotal to exactly kMaxDecodedCacheBytes, and every later message must then be
// cached without its payload.
TEST(WebSocketDecoderStateTest, FullCachesStoreResultsWithoutPayload) {
    HttpTransaction t;
    t.Response.Header = DeflateHead("; server_no_context_takeover");
    DeflateSender server(15, false);
    const std::string big(kMaxDecodedMessageBytes, 'a');
    const std::string bigDeflated = server.Compress(big);
    const uint32_t fill = kMaxDecodedCacheBytes / kMaxDecodedMessageBytes;
    for (uint32_t i = 0; i < fill; ++i) AddCompressed(t.Response, bigDeflated);
    AddCompressed(t.Response, server.Compress("small one"));
    AddCompressed(t.Response, server.Compress("small two"));
    AddCompressed(t.Response, server.Compress(""));

    WebSocketDecoderState s;
    // Asking for frame `fill` decodes all the big messages first. The frame asked for still gets
    // its payload back once, although the total is already full and does not grow.
    const WebSocketDecodeResult* asked = s.GetDecodedFrame(&t, ServerFrame(fill));
    ASSERT_NE(asked, nullptr);
    EXPECT_TRUE(asked->Decoded);
    EXPECT_EQ(asked->Payload, "small one");
    EXPECT_EQ(asked->Note, kNoteDecoded);
    EXPECT_EQ(s.DecodedBytesTotal, kMaxDecodedCacheBytes);

    // The cache keeps the frame without its payload.
    const WebSocketDecodeResult* again = s.GetDecodedFrame(&t, ServerFrame(fill));
    ASSERT_NE(again, nullptr);
    EXPECT_TRUE(again->WasCompressed);
    EXPECT_FALSE(again->Decoded);
    EXPECT_TRUE(again->Payload.empty());
    EXPECT_EQ(again->Note, kNoteCacheLimitExceeded);
    // Decoded on the way to a later frame: stored without payload, not kept whole.
    const WebSocketDecodeResult* passed = s.GetDecodedFrame(&t, ServerFrame(fill + 2));
    ASSERT_NE(passed, nullptr);
    EXPECT_TRUE(passed->Decoded);  // an empty message still fits
    EXPECT_EQ(s.GetDecodedFrame(&t, ServerFrame(fill + 1))->Note, kNoteCacheLimitExceeded);
    // Frames cached before the limit was reached keep their whole payload.
    EXPECT_EQ(s.GetDecodedFrame(&t, ServerFrame(fill - 1))->Payload.size(), kMaxDecodedMessageBytes);
    EXPECT_EQ(s.DecodedBytesTotal, kMaxDecodedCacheBytes);
}

// With no response head yet, a compressed frame cannot be decoded. It gets the waiting note, the
// cache does not advance, and frames behind it wait too.
TEST(WebSocketDecoderStateTest, FramesWaitForTheResponseHead) {
    HttpTransaction t;
    DeflateSender server;
    AddCompressed(t.Response, server.Compress("first"));
    AddFrame(t.Response, "plain", {});
    WebSocketDecoderState s;

    // Asked twice to show that the waiting result is not stored as final: NextIndex stays 0.
    for (int attempt = 0; attempt < 2; ++attempt) {
        const WebSocketDecodeResult* waiting = s.GetDecodedFrame(&t, ServerFrame(0));
        ASSERT_NE(waiting, nullptr);
        EXPECT_TRUE(waiting->WasCompressed);
        EXPECT_FALSE(waiting->Decoded);
        EXPECT_EQ(waiting->Note, kNoteWaitingForNegotiation);
        EXPECT_EQ(s.ServerCache.NextIndex, 0u);
    }
    // A later plain frame waits behind the compressed one.
    EXPECT_EQ(s.GetDecodedFrame(&t, ServerFrame(1))->Note, kNoteWaitingForNegotiation);
    EXPECT_EQ(s.ServerCache.NextIndex, 0u);
    EXPECT_EQ(s.ServerInflater.InflateCalls, 0u);

    // Once the head arrives, the same state decodes frame 0 and passes the plain frame 1 as an
    // empty result.
    t.Response.Header = DeflateHead();
    EXPECT_EQ(s.GetDecodedFrame(&t, ServerFrame(0))->Payload, "first");
    EXPECT_TRUE(s.GetDecodedFrame(&t, ServerFrame(1))->IsEmpty());
}

TEST(WebSocketDecoderStateTest, ChangedHeadStartsAfreshAndAnUnchangedOneChangesNothing) {
    HttpTransaction t;
    t.Response.Header = DeflateHead();
    DeflateSender client, server;
    const std::string text = WordText(1000, 30);
    AddCompressed(t.Response, server.Compress(text));
    AddCompressed(t.Response, server.Compress(text));
    const std::string clientDeflated = client.Compress(text);
    AddFrame(t.Request, clientDeflated, {kWebSocketTextOpCode, false, true});

    WebSocketDecoderState s;
    // Frames 0 and 1 are decoded and counted, so the total is twice the text's size. The client
    // message is then left open.
    const WebSocketDecodeResult* first = s.GetDecodedFrame(&t, ServerFrame(1));
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(s.GetDecodedFrame(&t, ClientFrame(0))->Incomplete);
    EXPECT_TRUE(s.ClientInflater.InMessage);
    EXPECT_EQ(s.DecodedBytesTotal, 2 * text.size());

    // The same head again: nothing is decoded anew.
    const uint64_t work = s.ServerInflater.InflateCalls + s.ClientInflater.InflateCalls;
    // A head equal to the one already parsed keeps the caches, the total and the open client
    // message as they were.
    EXPECT_EQ(s.GetDecodedFrame(&t, ServerFrame(1)), first);
    EXPECT_EQ(s.ServerInflater.InflateCalls + s.ClientInflater.InflateCalls, work);
    EXPECT_TRUE(s.ClientInflater.InMessage);

    // A changed head clears both caches, the total and both inflaters.
    t.Response.Header = DeflateHead("; server_no_context_takeover");
    // The changed head is parsed again, and everything is cleared before frame 0 is decoded anew
    // under the new negotiation.
    const WebSocketDecodeResult* redone = s.GetDecodedFrame(&t, ServerFrame(0));
    ASSERT_NE(redone, nullptr);
    EXPECT_EQ(redone->Payload, text);
    EXPECT_TRUE(s.Negotiation.ServerNoContextTakeover);
    EXPECT_EQ(s.ServerCache.NextIndex, 1u);
    EXPECT_TRUE(s.ClientCache.Entries.empty());
    EXPECT_EQ(s.ClientCache.NextIndex, 0u);
    EXPECT_FALSE(s.ClientInflater.InMessage);
    EXPECT_EQ(s.DecodedBytesTotal, text.size());
    // The new negotiation holds: the dependent second message no longer decodes.
    EXPECT_EQ(s.GetDecodedFrame(&t, ServerFrame(1))->Note, kNoteDecodingFailed);
}

}  // namespace

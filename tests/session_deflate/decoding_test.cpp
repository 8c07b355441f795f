// Decoding compressed WebSocket frames of a transaction: messages in one or
// several frames, context from message to message, the two directions, the
// window-size mend and the frames that move a message's state.
#include <gtest/gtest.h>
#include <zlib.h>

#include <string>
#include <vector>

#include "deflate_fixture.h"
#include "session/websocket_decoder.h"

using namespace velmora::session;
using namespace velmora::link;

using namespace deflate_test;

namespace {

// One transaction and one decoder state serve every lookup in a test, so each direction's inflater
// context carries from call to call in the order the test asks for frames.
class WebSocketDecodingTest : public testing::Test {
protected:
    // Every test starts from a bare permessage-deflate agreement; a test that needs parameters
    // overwrites the header before its first lookup.
    void SetUp() override { transaction.Response.Header = DeflateHead(); }

    // Asks for response frame `index` with the sent flag false. Its packet id is 1000 + index, the
    // same id AddFrame gives the frame it appends at that index.
    const WebSocketDecodeResult* Server(uint32_t index) {
        return state.GetDecodedFrame(&transaction, {index, 1000 + static_cast<int32_t>(index), false});
    }
    // The request-side twin of Server: the same index and packet id, but with the sent flag true.
    const WebSocketDecodeResult* Client(uint32_t index) {
        return state.GetDecodedFrame(&transaction, {index, 1000 + static_cast<int32_t>(index), true});
    }

    HttpTransaction transaction;
    WebSocketDecoderState state;
};

// A compressed frame that decoded completely. The sizes are compared first so that a mismatch
// reports both lengths before the contents are compared.
void ExpectDecoded(const WebSocketDecodeResult* result, const std::string& text) {
    ASSERT_NE(result, nullptr);
    EXPECT_TRUE(result->WasCompressed);
    EXPECT_TRUE(result->Decoded);
    EXPECT_FALSE(result->Incomplete);
    EXPECT_EQ(result->Note, kNoteDecoded);
    EXPECT_EQ(result->Extension, kPerMessageDeflateName);
    EXPECT_EQ(result->Payload.size(), text.size());
    EXPECT_TRUE(result->Payload == text);
}

// A compressed frame that was left undecoded, with an empty payload and the given note; whether it
// is incomplete is left to the caller.
void ExpectNote(const WebSocketDecodeResult* result, std::string_view note) {
    ASSERT_NE(result, nullptr);
    EXPECT_TRUE(result->WasCompressed);
    EXPECT_FALSE(result->Decoded);
    EXPECT_TRUE(result->Payload.empty());
    EXPECT_EQ(result->Note, note);
}

// A frame the decoder has nothing to add to, such as an uncompressed frame or one the engine
// already decoded.
void ExpectEmpty(const WebSocketDecodeResult* result) {
    ASSERT_NE(result, nullptr);
    EXPECT_TRUE(result->IsEmpty());
}

// The `{}` spec is a final, uncompressed text frame, so the decoder's result for the second frame
// is empty.
TEST_F(WebSocketDecodingTest, OneFrameTextMessageDecodesAndPlainFramesShowThemselves) {
    DeflateSender server;
    AddCompressed(transaction.Response, server.Compress("Hello, WebSocket!"));
    AddFrame(transaction.Response, "plain text", {});
    ExpectDecoded(Server(0), "Hello, WebSocket!");
    ExpectEmpty(Server(1));
}

// The first two fragments report the message as incomplete, and the third yields the whole text.
// The fourth message comes from the same sender, so it decodes only if the fragmented message's
// text entered the inflater's window.
TEST_F(WebSocketDecodingTest, MessageOverSeveralFramesDecodesOnItsFinalFrame) {
    DeflateSender server;
    const std::string text = WordText(3000, 1);
    const std::string deflated = server.Compress(text);
    // The last fragment takes the remainder: for 100 deflated bytes the split is 33, 33 and 34.
    const size_t third = deflated.size() / 3;
    AddFrame(transaction.Response, deflated.substr(0, third), {kWebSocketTextOpCode, false, true});
    AddFrame(transaction.Response, deflated.substr(third, third), {kWebSocketContinuationOpCode, false, false});
    AddFrame(transaction.Response, deflated.substr(2 * third), {kWebSocketContinuationOpCode, true, false});
    // A slice of the first message plus "!", so its deflated form refers back into the earlier
    // message.
    const std::string next = text.substr(100, 500) + "!";
    AddCompressed(transaction.Response, server.Compress(next));

    for (uint32_t fragment : {0u, 1u}) {
        const WebSocketDecodeResult* result = Server(fragment);
        ASSERT_NE(result, nullptr);
        EXPECT_TRUE(result->WasCompressed);
        EXPECT_TRUE(result->Incomplete);
        EXPECT_FALSE(result->Decoded);
        EXPECT_TRUE(result->Payload.empty());
        EXPECT_EQ(result->Note, kNoteFragmentIncomplete);
        EXPECT_EQ(result->Extension, kPerMessageDeflateName);
    }
    ExpectDecoded(Server(2), text);
    ExpectDecoded(Server(3), next);
}

TEST_F(WebSocketDecodingTest, ContextCarriesFromMessageToMessage) {
    DeflateSender server;
    const std::string first = WordText(2000, 2);
    const std::string second = first.substr(0, 1500) + "changed";
    const std::string firstDeflated = server.Compress(first);
    const std::string secondDeflated = server.Compress(second);
    // The second message is mostly a reference into the first.
    EXPECT_LT(secondDeflated.size() * 4, firstDeflated.size());
    AddCompressed(transaction.Response, firstDeflated);
    AddCompressed(transaction.Response, secondDeflated);
    AddCompressed(transaction.Response, server.Compress(first));
    ExpectDecoded(Server(0), first);
    ExpectDecoded(Server(1), second);
    ExpectDecoded(Server(2), first);
}

TEST_F(WebSocketDecodingTest, NoContextTakeoverHoldsForItsOwnDirectionOnly) {
    struct Case {
        const char* params;
        bool clientReset;
        bool serverReset;
    };
    // Each case sets the no-context-takeover flag for one direction or for both, and records which
    // direction should reset between messages.
    for (const Case& c : {Case{"; client_no_context_takeover", true, false},
                          Case{"; server_no_context_takeover", false, true},
                          Case{"; client_no_context_takeover; server_no_context_takeover", true, true}}) {
        SCOPED_TRACE(c.params);
        HttpTransaction t;
        t.Response.Header = DeflateHead(c.params);
        // Both senders keep their context, so each second message depends on
        // the first; a sender that honours the flag decodes either way.
        DeflateSender client, server, honouringClient(15, false), honouringServer(15, false);
        const std::string text = WordText(1200, 3);
        AddCompressed(t.Request, client.Compress(text));
        AddCompressed(t.Request, client.Compress(text));
        AddCompressed(t.Request, honouringClient.Compress(text));
        AddCompressed(t.Request, honouringClient.Compress(text));
        AddCompressed(t.Response, server.Compress(text));
        AddCompressed(t.Response, server.Compress(text));
        AddCompressed(t.Response, honouringServer.Compress(text));
        AddCompressed(t.Response, honouringServer.Compress(text));

        WebSocketDecoderState s;
        // The sent flag true means the client (request) direction, so `reset` picks that
        // direction's flag from the case.
        for (const bool sent : {true, false}) {
            const bool reset = sent ? c.clientReset : c.serverReset;
            ExpectDecoded(s.GetDecodedFrame(&t, {0, 1000, sent}), text);
            const WebSocketDecodeResult* dependent = s.GetDecodedFrame(&t, {1, 1001, sent});
            // A direction that resets starts each message with an empty window, so the second
            // message, compressed against the first, cannot be decoded.
            if (reset) {
                ExpectNote(dependent, kNoteDecodingFailed);
            } else {
                ExpectDecoded(dependent, text);
            }
            // A decoding error resets the inflater, so the independent
            // messages decode on either side.
            ExpectDecoded(s.GetDecodedFrame(&t, {2, 1002, sent}), text);
            ExpectDecoded(s.GetDecodedFrame(&t, {3, 1003, sent}), text);
        }
    }
}

// The second server frame is asked for first and still decodes to b + a, which depends on the
// first server message. Client and server frames are then asked for in mixed order, and each one
// decodes.
TEST_F(WebSocketDecodingTest, ClientAndServerSidesAreIndependent) {
    DeflateSender client, server;
    const std::string a = WordText(900, 4), b = WordText(900, 5);
    AddCompressed(transaction.Request, client.Compress(a));
    AddCompressed(transaction.Request, client.Compress(a + b));
    AddCompressed(transaction.Response, server.Compress(b));
    AddCompressed(transaction.Response, server.Compress(b + a));
    ExpectDecoded(Server(1), b + a);
    ExpectDecoded(Client(0), a);
    ExpectDecoded(Server(0), b);
    ExpectDecoded(Client(1), a + b);
}

// Whether zlib alone inflates `deflated` with a window of 2^bits bytes, in
// output steps of 4,096 bytes, so that back-references across steps need the
// window.
bool InflatesWithWindow(const std::string& deflated, int bits) {
    z_stream stream{};
    // A negative window-bits value makes zlib inflate raw deflate with no zlib header, which is
    // the form permessage-deflate sends.
    if (inflateInit2(&stream, -bits) != Z_OK) return false;
    // Puts back the 00 00 FF FF sync-flush tail that the sender removed, so the stream ends on a
    // block boundary.
    std::string input = deflated + std::string("\x00\x00\xFF\xFF", 4);
    stream.next_in = reinterpret_cast<Bytef*>(input.data());
    stream.avail_in = static_cast<uInt>(input.size());
    int status = Z_OK;
    // The loop keeps going while input remains, or while the last call filled the whole 4,096
    // bytes and more output may be waiting.
    do {
        unsigned char area[4096];
        stream.next_out = area;
        stream.avail_out = sizeof(area);
        status = inflate(&stream, Z_SYNC_FLUSH);
    } while (status == Z_OK && (stream.avail_in != 0 || stream.avail_out == 0));
    inflateEnd(&stream);
    // Z_BUF_ERROR only means no further progress was possible once the input ran out, so it counts
    // as success. A reference beyond the window ends in Z_DATA_ERROR instead.
    return status == Z_OK || status == Z_BUF_ERROR;
}

TEST_F(WebSocketDecodingTest, SmallNegotiatedWindowDecodesTheStreamsZlibMakesForIt) {
    transaction.Response.Header =
        DeflateHead("; client_max_window_bits=8; server_max_window_bits=8");
    // A stream for a 512-byte window whose back-references all reach 300
    // bytes: it needs more than the 256 bytes that 8 window bits name. (zlib
    // asked for 8 bits compresses with 9, though its own matches stay within
    // 250 bytes; other senders use the whole window.)
    const std::string segment = NoiseText(300, 6);
    std::string text;
    // Thirty copies of a 300-byte noise segment make 9,000 bytes. The noise has no shorter
    // repeats, so the matches reach back about 300 bytes.
    for (int i = 0; i < 30; ++i) text += segment;
    // Both senders use 10 window bits, so their 300-byte references fit within their own window.
    DeflateSender client(10), server(10);
    const std::string clientDeflated = client.Compress(text);
    // These two asserts prove the stream needs more than an 8-bit window but fits in 9 bits.
    // Decoding it below therefore shows that the decoder inflates with a window larger than the
    // negotiated 8 bits.
    ASSERT_FALSE(InflatesWithWindow(clientDeflated, 8));
    ASSERT_TRUE(InflatesWithWindow(clientDeflated, 9));
    AddCompressed(transaction.Request, clientDeflated);
    AddCompressed(transaction.Response, server.Compress(text));
    ExpectDecoded(Client(0), text);
    ExpectDecoded(Server(0), text);
    // The negotiation still records the 8 bits that the head named for each side.
    EXPECT_EQ(state.Negotiation.ClientMaxWindowBits, 8);
    EXPECT_EQ(state.Negotiation.ServerMaxWindowBits, 8);
}

TEST_F(WebSocketDecodingTest, FramesMoveTheOpenMessageAsTheyShould) {
    DeflateSender sender;
    const std::string text = WordText(600, 7);
    const std::string deflated = sender.Compress(text);
    const std::string head = deflated.substr(0, deflated.size() / 2);
    const std::string tail = deflated.substr(deflated.size() / 2);
    // The first fragment is a compressed, non-final text frame. The closing continuation is final
    // and carries no compressed flag, because only a message's first frame bears that flag.
    const FrameSpec firstFragment{kWebSocketTextOpCode, false, true};
    const FrameSpec lastContinuation{kWebSocketContinuationOpCode, true, false};

    {
        SCOPED_TRACE("an uncompressed message ends the compressed one");
        HttpTransaction t;
        t.Response.Header = DeflateHead();
        AddFrame(t.Response, head, firstFragment);
        AddFrame(t.Response, "plain", {});
        AddFrame(t.Response, tail, lastContinuation);
        WebSocketDecoderState s;
        // An uncompressed final text frame arrives between the fragments and closes the open
        // message, so the tail that follows has no message to join and also comes back empty.
        ExpectEmpty(s.GetDecodedFrame(&t, {1, 1001, false}));
        EXPECT_FALSE(s.ServerInflater.InMessage);
        ExpectEmpty(s.GetDecodedFrame(&t, {2, 1002, false}));
    }
    {
        SCOPED_TRACE("a control frame between fragments leaves the message open");
        HttpTransaction t;
        t.Response.Header = DeflateHead();
        AddFrame(t.Response, head, firstFragment);
        // Opcode 9 is a ping; the second ping is marked engine-decoded. Neither one closes the
        // open message, so the tail still completes the text.
        AddFrame(t.Response, "ping", {9, true, false});
        AddFrame(t.Response, "ping", {9, true, false, true});
        AddFrame(t.Response, tail, lastContinuation);
        WebSocketDecoderState s;
        ExpectEmpty(s.GetDecodedFrame(&t, {1, 1001, false}));
        ExpectEmpty(s.GetDecodedFrame(&t, {2, 1002, false}));
        ExpectDecoded(s.GetDecodedFrame(&t, {3, 1003, false}), text);
    }
    {
        SCOPED_TRACE("an engine-decoded first fragment opens a message");
        DeflateSender fresh;
        HttpTransaction t;
        t.Response.Header = DeflateHead();
        AddFrame(t.Response, "already decoded", {kWebSocketTextOpCode, false, true, true});
        AddFrame(t.Response, "also decoded", {kWebSocketContinuationOpCode, false, false, true});
        // The tail comes from a fresh sender, so it decodes without the engine-decoded fragments
        // in the window.
        AddFrame(t.Response, fresh.Compress("the rest"), lastContinuation);
        WebSocketDecoderState s;
        ExpectEmpty(s.GetDecodedFrame(&t, {0, 1000, false}));
        EXPECT_TRUE(s.ServerInflater.InMessage);
        // A non-final engine-decoded continuation changes nothing.
        ExpectEmpty(s.GetDecodedFrame(&t, {1, 1001, false}));
        EXPECT_TRUE(s.ServerInflater.InMessage);
        ExpectDecoded(s.GetDecodedFrame(&t, {2, 1002, false}), "the rest");
    }
    {
        SCOPED_TRACE("engine-decoded final frames end the message");
        // The three endings are a final text frame, a compressed non-final text frame that opens a
        // new message, and a final continuation, each one engine-decoded.
        for (const FrameSpec ending : {FrameSpec{kWebSocketTextOpCode, true, true, true},
                                       FrameSpec{kWebSocketTextOpCode, false, false, true},
                                       FrameSpec{kWebSocketContinuationOpCode, true, false, true}}) {
            HttpTransaction t;
            t.Response.Header = DeflateHead();
            AddFrame(t.Response, head, firstFragment);
            AddFrame(t.Response, "decoded", ending);
            AddFrame(t.Response, tail, lastContinuation);
            WebSocketDecoderState s;
            ExpectEmpty(s.GetDecodedFrame(&t, {1, 1001, false}));
            // Only the compressed non-final ending leaves a message open; the other two close it.
            EXPECT_EQ(s.ServerInflater.InMessage, ending.Compress && !ending.Final);
            ExpectEmpty(s.GetDecodedFrame(&t, {2, 1002, false}));
        }
    }
}

// The binary message is not shown, but the last message refers into it. The last message therefore
// decodes only if the binary fragments were still inflated into the window.
TEST_F(WebSocketDecodingTest, CompressedBinaryMessageKeepsTheWindowInStep) {
    DeflateSender server;
    const std::string text = WordText(1500, 8);
    const std::string binary = "\x01\x02" + text.substr(200, 800);
    AddCompressed(transaction.Response, server.Compress(text));
    const std::string binaryDeflated = server.Compress(binary);
    AddFrame(transaction.Response, binaryDeflated.substr(0, 10), {2, false, true});
    AddFrame(transaction.Response, binaryDeflated.substr(10), {kWebSocketContinuationOpCode, true, false});
    const std::string last = binary.substr(2) + text.substr(0, 300);
    AddCompressed(transaction.Response, server.Compress(last));

    ExpectDecoded(Server(0), text);
    const WebSocketDecodeResult* fragment = Server(1);
    ExpectNote(fragment, kNoteNonTextNotDecoded);
    // The first binary fragment is also reported as incomplete, as text fragments are.
    EXPECT_TRUE(fragment->Incomplete);
    ExpectNote(Server(2), kNoteNonTextNotDecoded);
    ExpectDecoded(Server(3), last);
}

TEST_F(WebSocketDecodingTest, MessageThatClosesItsDeflateStreamKeepsTheWindow) {
    DeflateSender server;
    const std::string first = WordText(1000, 9);
    const std::string second = first.substr(300) + "end";
    // Each closing call ends its deflate stream with a final block. The next message still refers
    // into the earlier text, so the decoder must keep its window when a stream ends.
    AddCompressed(transaction.Response, server.CompressClosingStream(first));
    AddCompressed(transaction.Response, server.CompressClosingStream(second));
    AddCompressed(transaction.Response, server.Compress(first));
    ExpectDecoded(Server(0), first);
    ExpectDecoded(Server(1), second);
    ExpectDecoded(Server(2), first);
}

}  // namespace

// Every way a compressed frame can fail to decode ends as a note, and
// arbitrary bytes offered as compressed frames never crash the decoder.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "deflate_fixture.h"
#include "session/websocket_decoder.h"

using namespace velmora::session;
using namespace velmora::link;

using namespace deflate_test;

namespace {

// One failure scenario: the response head, the frame's shape, whether its payload is real deflate
// data, and the note expected for it.
struct FailureCase {
    const char* name;
    std::string head;
    FrameSpec frame;
    bool validData;  // else bytes that are no deflate stream
    std::string_view note;
};

TEST(WebSocketDecodeFailureTest, EachFailureEndsAsItsNote) {
    const std::string garbage("\xFF\xFF\xFF\xFF", 4);  // a block of the reserved type
    // Problems with the negotiation are reported before the frame kind is looked at; for example,
    // valid data under bits=16 still gets the invalid-bits note. Opcode 0 with the compressed flag
    // set and no open message is a continuation without a start.
    const std::vector<FailureCase> cases = {
        {"no extension header", kSwitchingHead + "\r\n", {1, true, true}, true, kNoteNotNegotiated},
        {"only an unknown extension", kSwitchingHead + "Sec-WebSocket-Extensions: mux\r\n\r\n", {1, true, true},
         true, kNoteNotNegotiated},
        {"older extension", kSwitchingHead + "Sec-WebSocket-Extensions: x-webkit-deflate-frame\r\n\r\n",
         {1, true, true}, true, kNoteDeflateFrameUnsupported},
        {"invalid client bits", DeflateHead("; client_max_window_bits=16"), {1, true, true}, true,
         kNoteInvalidClientWindowBits},
        {"invalid server bits", DeflateHead("; server_max_window_bits=x"), {1, true, true}, true,
         kNoteInvalidServerWindowBits},
        {"binary message", DeflateHead(), {2, true, true}, true, kNoteNonTextNotDecoded},
        {"compressed ping", DeflateHead(), {9, true, true}, true, kNoteNonTextNotDecoded},
        {"compressed continuation first", DeflateHead(), {0, true, true}, true, kNoteContinuationWithoutStart},
        {"damaged data", DeflateHead(), {1, true, true}, false, kNoteDecodingFailed},
        {"damaged first fragment", DeflateHead(), {1, false, true}, false, kNoteDecodingFailed},
    };
    // The same payload goes into both directions at index 0, and both directions must give the
    // same note.
    for (const FailureCase& c : cases) {
        SCOPED_TRACE(c.name);
        HttpTransaction t;
        t.Response.Header = c.head;
        DeflateSender sender;
        const std::string payload = c.validData ? sender.Compress("some text") : garbage;
        AddFrame(t.Response, payload, c.frame);
        AddFrame(t.Request, payload, c.frame);
        WebSocketDecoderState s;
        for (const bool sent : {false, true}) {
            const WebSocketDecodeResult* result = s.GetDecodedFrame(&t, {0, 1000, sent});
            ASSERT_NE(result, nullptr);
            EXPECT_TRUE(result->WasCompressed);
            EXPECT_FALSE(result->Decoded);
            EXPECT_FALSE(result->Incomplete);
            EXPECT_TRUE(result->Payload.empty());
            EXPECT_EQ(result->Extension, kPerMessageDeflateName);
            EXPECT_EQ(result->Note, c.note);
        }
    }
}

TEST(WebSocketDecodeFailureTest, DecodingErrorLosesTheContextOfThatDirection) {
    HttpTransaction t;
    t.Response.Header = DeflateHead();
    DeflateSender server;
    const std::string text = WordText(800, 40);
    std::string damaged = server.Compress(text);
    // Setting both type bits of the first block header makes the inflater fail on the very first
    // block.
    damaged[0] = static_cast<char>(damaged[0] | 0x06);  // the reserved block type
    AddCompressed(t.Response, damaged);
    AddCompressed(t.Response, server.Compress(text));
    DeflateSender fresh;
    AddCompressed(t.Response, fresh.Compress(text));

    WebSocketDecoderState s;
    EXPECT_EQ(s.GetDecodedFrame(&t, {0, 1000, false})->Note, kNoteDecodingFailed);
    // The second message was compressed with the first message as context, and that context was
    // lost when the error reset the inflater, so it fails too. The third message comes from a
    // fresh sender and decodes.
    EXPECT_EQ(s.GetDecodedFrame(&t, {1, 1001, false})->Note, kNoteDecodingFailed);
    EXPECT_EQ(s.GetDecodedFrame(&t, {2, 1002, false})->Payload, text);
}

// An allocator that always refuses, so that starting the inflater fails for lack of memory.
voidpf RefuseAllocation(voidpf, uInt, uInt) { return Z_NULL; }

TEST(WebSocketDecodeFailureTest, InflaterThatCannotStartGivesTheInitialisationNote) {
    HttpTransaction t;
    t.Response.Header = DeflateHead();
    DeflateSender server;
    AddCompressed(t.Response, server.Compress("one"));
    AddCompressed(t.Response, server.Compress("two"));
    WebSocketDecoderState s;
    // The allocator is installed before the first lookup, because the inflater starts only when
    // the first compressed frame needs it.
    s.ServerInflater.Stream.zalloc = RefuseAllocation;
    const WebSocketDecodeResult* refused = s.GetDecodedFrame(&t, {0, 1000, false});
    ASSERT_NE(refused, nullptr);
    EXPECT_TRUE(refused->WasCompressed);
    EXPECT_FALSE(refused->Decoded);
    EXPECT_EQ(refused->Note, kNoteInitialisationFailed);
    // After the refused start, the inflater stays marked as not initialised, so a later frame
    // tries to start it again.
    EXPECT_FALSE(s.ServerInflater.Initialised);

    // Once memory is there again the next message starts the stream; the first
    // message's context is lost, which this short one does not need.
    s.ServerInflater.Stream.zalloc = Z_NULL;
    const WebSocketDecodeResult* next = s.GetDecodedFrame(&t, {1, 1001, false});
    ASSERT_NE(next, nullptr);
    EXPECT_TRUE(next->Decoded);
    EXPECT_EQ(next->Payload, "two");
}

// Forty rounds of thirty random frames alternate between response and request, giving each
// direction indices 0 to 14. Opcodes run from 0 to 2; about two thirds of the frames are final,
// three quarters compressed and one tenth engine-decoded.
TEST(WebSocketDecodeFailureTest, RandomBytesAsCompressedFramesNeverCrash) {
    std::mt19937 random(1234);
    for (int round = 0; round < 40; ++round) {
        HttpTransaction t;
        // Odd rounds add server_no_context_takeover, so the server side also runs through its
        // reset path.
        t.Response.Header = DeflateHead(round % 2 ? "; server_no_context_takeover" : "");
        for (int i = 0; i < 30; ++i) {
            std::string bytes(random() % 300, '\0');
            for (char& b : bytes) b = static_cast<char>(random());
            const FrameSpec spec{static_cast<int32_t>(random() % 3), random() % 3 != 0, random() % 4 != 0,
                                 random() % 10 == 0};
            AddFrame(i % 2 ? t.Request : t.Response, bytes, spec);
        }
        WebSocketDecoderState s;
        for (uint32_t i = 0; i < 15; ++i) {
            for (const bool sent : {false, true}) {
                const WebSocketDecodeResult* result = s.GetDecodedFrame(&t, {i, 1000 + static_cast<int32_t>(i), sent});
                ASSERT_NE(result, nullptr);
                // A decoded payload never exceeds kMaxDecodedMessageBytes, and an undecoded result
                // never carries bytes.
                if (result->Decoded) {
                    EXPECT_LE(result->Payload.size(), kMaxDecodedMessageBytes);
                } else {
                    EXPECT_TRUE(result->Payload.empty());
                }
            }
        }
    }
}

}  // namespace

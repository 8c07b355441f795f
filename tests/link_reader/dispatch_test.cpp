/*
 * Drives the reader's dispatch functions with messages built by the test helpers and checks,
 * through a recording sink, which slot each message reaches and with what arguments. Each built
 * message is wrapped into a non-owning buffer before dispatch, so the dispatcher reads exactly the
 * bytes the builder wrote. The cases cover every notification type and transaction kind; short,
 * unknown and damaged messages; the default owned-content slots that forward to the plain ones;
 * and a receiver-supplied heap whose allocations and frees are counted.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "counted_heap.h"
#include "link/http_reader_events.h"
#include "support/recording_sink.h"
#include "support/fresh_process.h"
#include "support/test_env.h"

using namespace velmora::link;
using namespace velmora::platform;

using namespace readertest;

namespace {

// Returns the recorded calls by value so the sink can go out of scope; `built` must stay alive
// while dispatch reads through the wrapped view.
std::vector<SlotCall> Dispatch(const MessageBuffer& built, void (*dispatch)(MessageBuffer&, HttpReaderEvents&)) {
    RecordingSink sink;
    MessageBuffer message = MessageBuffer::Wrap(built.Bytes());
    dispatch(message, sink);
    return sink.Calls();
}

// The ASSERT on the counts stops the check before it indexes past either vector; arguments are
// compared as strings, one at a time, with the index in any failure message.
void ExpectOneCall(const std::vector<SlotCall>& calls, const SlotCall& expected) {
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].slot, expected.slot);
    ASSERT_EQ(calls[0].args.size(), expected.args.size());
    for (size_t i = 0; i < expected.args.size(); ++i) EXPECT_EQ(calls[0].args[i], expected.args[i]) << "argument " << i;
}

TEST(DispatchTest, EachNotificationTypeReachesItsSlotAndOtherTypesCallNothing) {
    struct Case {
        uint32_t type;
        SlotCall expected;  // no slot: nothing called
    };
    // TransactionId 11, Value 22, RuleId 33.
    const Case cases[] = {
        {0, {}},
        {1, {"OnTransactionFiltered", {"22", "33"}, {}}},
        {2, {"OnTransactionModified", {"11"}, {}}},
        {3, {"OnAutoResponderRuleHit", {"33"}, {}}},
        {4, {"OnModifierRuleHit", {"33"}, {}}},
        {5, {"OnDriverActive", {"22"}, {}}},
        {6, {}},
        {7, {}},
        {0x80000001u, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        // Every message carries the same fields, so only the type decides the slot; "text" appears
        // in no expected argument list, and types 0, 6, 7 and one with the top bit set must reach
        // no slot.
        const auto calls = Dispatch(BuildNotificationMessage({11, c.type, 22, "text", 33}), DispatchNotificationMessage);
        if (c.expected.slot.empty()) {
            EXPECT_TRUE(calls.empty());
        } else {
            ExpectOneCall(calls, c.expected);
        }
    }
}

TEST(DispatchTest, AConnectionRecordReachesItsSlotWithEveryField) {
    SampleMaker make(StringStyle::Mixed);
    const ConnectionInfoRecord record = make.ConnectionInfo();
    // ExpectedRecordCall turns the record into the argument list the sink should have recorded, so
    // every field must survive the build-and-dispatch round trip.
    ExpectOneCall(Dispatch(BuildConnectionInfoMessage(record), DispatchConnectionInfoMessage), ExpectedRecordCall("OnConnectionInfo", record));
}

TEST(DispatchTest, EachTransactionKindReachesItsSlotWithEveryField) {
    SampleMaker make(StringStyle::Mixed);
    struct Case {
        const char* name;
        MessageBuffer message;
        SlotCall expected;
    };
    // Request and response content reach the Owned slots, which the recording sink records under
    // those names; every other kind reaches its plain slot.
    std::vector<Case> cases;
    {
        const auto r = make.RequestHeaders();
        cases.push_back({"request headers", BuildRequestHeadersMessage(r), ExpectedRecordCall("OnRequestHeaders", r)});
    }
    {
        const auto r = make.BodyChunk();
        cases.push_back({"request content", BuildRequestContentMessage(r), ExpectedRecordCall("OnRequestContentOwned", r)});
    }
    {
        const auto r = make.ResponseHeaders();
        cases.push_back({"response headers", BuildResponseHeadersMessage(r), ExpectedRecordCall("OnResponseHeaders", r)});
    }
    {
        const auto r = make.BodyChunk();
        cases.push_back(
            {"response content", BuildResponseContentMessage(r), ExpectedRecordCall("OnResponseContentOwned", r)});
    }
    {
        const auto r = make.GrpcChunk();
        cases.push_back({"gRPC", BuildGrpcMessageChunkMessage(r), ExpectedRecordCall("OnGrpcMessage", r)});
    }
    {
        const auto r = make.SseChunk();
        cases.push_back({"SSE chunk", BuildSseEventChunkMessage(r), ExpectedRecordCall("OnSseEventChunk", r)});
    }
    {
        const auto r = make.SseSummary();
        cases.push_back({"SSE summary", BuildSseSummaryMessage(r), ExpectedRecordCall("OnSseSummary", r)});
    }
    {
        const auto r = make.SseFinalState();
        cases.push_back(
            {"SSE final", BuildSseFinalStateMessage(r), ExpectedRecordCall("OnSseFinalResponseState", r)});
    }
    {
        const auto r = make.WebSocketChunk();
        cases.push_back({"WebSocket", BuildWebSocketFrameChunkMessage(r), ExpectedRecordCall("OnWebSocketFrame", r)});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ExpectOneCall(Dispatch(c.message, DispatchTransactionMessage), c.expected);
    }
}

TEST(DispatchTest, ShortUnknownAndEmptyTransactionMessages) {
    // One to three bytes: an empty kind-0 record.
    for (int size = 1; size <= 3; ++size) {
        MessageBuffer message;
        // Append copies a prefix of 1 to 3 bytes of the literal, so no whole four-byte kind word
        // is present, yet dispatch still reports an empty kind-0 record.
        message.Append("\x05\x00\x00", size);
        ExpectOneCall(Dispatch(message, DispatchTransactionMessage), ExpectedRecordCall("OnRequestHeaders", RequestHeadersRecord{}));
    }
    // An empty message, and kinds above 8 (whatever follows), call nothing.
    EXPECT_TRUE(Dispatch(MessageBuffer(), DispatchTransactionMessage).empty());
    const MessageBuffer built = BuildRequestHeadersMessage(SampleMaker(StringStyle::Mixed).RequestHeaders());
    for (uint32_t kind : {9u, 100u, 0xFFFFFFFFu}) {
        std::string bytes(reinterpret_cast<const char*>(built.Data()), built.Size());
        // Only the leading kind word is replaced, so the rest is still a valid request-headers
        // body; kinds 9, 100 and the largest unsigned value must still call nothing.
        bytes.replace(0, 4, U32(kind));
        MessageBuffer message;
        message.Append(bytes.data(), static_cast<int32_t>(bytes.size()));
        EXPECT_TRUE(Dispatch(message, DispatchTransactionMessage).empty()) << kind;
    }
}

// The owned-data slots hand the chunk on; by default to the plain slots.
TEST(DispatchTest, TheDefaultOwnedContentSlotsPassTheChunkToThePlainOnes) {
    // Sends the owned slots back to the base-class defaults, which forward the chunk to
    // OnRequestContent and OnResponseContent; the recorded slot names show the forwarding, for a
    // 10-byte chunk and for an empty one.
    struct PlainSink : RecordingSink {
        bool OnRequestContentOwned(BodyChunkRecord chunk) override {
            return HttpReaderEvents::OnRequestContentOwned(std::move(chunk));
        }
        bool OnResponseContentOwned(BodyChunkRecord chunk) override {
            return HttpReaderEvents::OnResponseContentOwned(std::move(chunk));
        }
    } sink;
    SampleMaker make(StringStyle::Mixed);
    const BodyChunkRecord request = make.BodyChunk(10);
    const BodyChunkRecord response = make.BodyChunk(0);
    const MessageBuffer messages[] = {BuildRequestContentMessage(request), BuildResponseContentMessage(response)};
    for (const MessageBuffer& built : messages) {
        MessageBuffer message = MessageBuffer::Wrap(built.Bytes());
        DispatchTransactionMessage(message, sink);
    }
    const auto calls = sink.Calls();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].args, ExpectedRecordCall("OnRequestContent", request).args);
    EXPECT_EQ(calls[0].slot, "OnRequestContent");
    EXPECT_EQ(calls[1].args, ExpectedRecordCall("OnResponseContent", response).args);
    EXPECT_EQ(calls[1].slot, "OnResponseContent");
}

// A receiver's heap for the body chunks it keeps: the body chunks' bytes, and
// those of a WebSocket frame that comes in one chunk, come from it and go back
// through it, wherever the record is freed; the other chunk kinds (a frame's
// chunk that is not all of it among them), damaged chunks and empty ones take
// nothing from it. A gRPC chunk that is its message's whole payload comes to
// such a receiver as text; the default slot hands it on as bytes.
TEST(DispatchTest, BodyChunksAreCutFromTheReceiversHeapAndFreedThroughIt) {
    struct HeapSink : RecordingSink {
        std::vector<BodyChunkRecord> kept;
        const uint8_t* dropped = nullptr;
        // Keeps the chunk alive after dispatch returns, so its heap bytes are not freed until the
        // test releases them.
        bool OnRequestContentOwned(BodyChunkRecord chunk) override {
            kept.push_back(std::move(chunk));
            return RecordingSink::OnRequestContent(kept.back());
        }
        bool OnResponseContentOwned(BodyChunkRecord chunk) override {
            // Only the pointer is kept; the record is destroyed when the base slot returns, so
            // this address is expected among the frees.
            dropped = chunk.Data.Data.get();
            return RecordingSink::OnResponseContentOwned(std::move(chunk));  // freed on return
        }
        std::vector<std::string> grpcTexts;
        void OnGrpcMessageOwned(GrpcMessageChunkRecord chunk) override {
            // A chunk that carries bytes is noted as "bytes"; one without bytes is noted by its
            // Payload text, which is how the whole-message chunk arrives here.
            grpcTexts.push_back(chunk.Data.Data ? "bytes" : chunk.Payload);
            HttpReaderEvents::OnGrpcMessageOwned(std::move(chunk));
        }
        // Makes the reader cut body bytes and whole-frame bytes from the counted heap; without
        // this override no allocation is counted.
        const ChunkHeap* BodyChunkHeap() const override { return &counted_heap::kHeap; }
    };
    // The counted heap's state is global, so counts left by earlier tests are cleared first.
    counted_heap::Reset();
    SampleMaker make(StringStyle::Mixed);
    const BodyChunkRecord request = make.BodyChunk(300);
    const BodyChunkRecord response = make.BodyChunk(40);
    BodyChunkRecord damaged = make.BodyChunk(40);
    // One byte more than the data carries, so this message is damaged and dropped with no call and
    // no allocation.
    damaged.Length = 41;
    WebSocketFrameChunkRecord wholeFrame = make.WebSocketChunk(40);
    wholeFrame.Offset = 0;
    // Offset 0, a total length equal to the chunk and the last-chunk flag make this frame complete
    // in one chunk, the only WebSocket case that draws from the heap.
    wholeFrame.TotalLength = wholeFrame.ChunkLength;
    wholeFrame.LastChunk = 1;
    WebSocketFrameChunkRecord frameStart = make.WebSocketChunk(40);
    frameStart.Offset = 0;
    // One byte short of the whole frame, this is a first chunk and takes nothing from the heap.
    frameStart.TotalLength = frameStart.ChunkLength + 1;
    GrpcMessageChunkRecord wholeMessage = make.GrpcChunk(30);
    wholeMessage.Offset = 0;
    // A size equal to the chunk length at offset 0 makes this chunk the message's whole payload,
    // so it is delivered as text.
    wholeMessage.Size = wholeMessage.ChunkLength;
    const MessageBuffer messages[] = {
        BuildRequestContentMessage(request),  BuildResponseContentMessage(response),
        BuildRequestContentMessage(make.BodyChunk(0)), BuildResponseContentMessage(damaged),
        BuildGrpcMessageChunkMessage(make.GrpcChunk(40)), BuildWebSocketFrameChunkMessage(make.WebSocketChunk(40)),
        BuildSseEventChunkMessage(make.SseChunk(40)), BuildWebSocketFrameChunkMessage(frameStart),
        BuildWebSocketFrameChunkMessage(wholeFrame), BuildGrpcMessageChunkMessage(wholeMessage)};
    {
        HeapSink sink;
        for (const MessageBuffer& built : messages) {
            MessageBuffer message = MessageBuffer::Wrap(built.Bytes());
            DispatchTransactionMessage(message, sink);
        }
        EXPECT_EQ(sink.Count(), 9u);  // all but the damaged chunk
        // In order, the three allocations are the 300-byte request, the 40-byte response and the
        // whole frame; the empty chunk, the damaged one and the other kinds allocate nothing.
        ASSERT_EQ(counted_heap::given.size(), 3u);  // the two body chunks and the whole frame
        ASSERT_EQ(sink.kept.size(), 2u);
        EXPECT_EQ(sink.kept[0].Data.Data.get(), counted_heap::given[0].first);
        EXPECT_EQ(sink.kept[1].Data.Data.get(), nullptr);  // the empty chunk
        EXPECT_EQ(sink.dropped, counted_heap::given[1].first);
        // Two chunks are back by now: the response chunk, freed as its slot returned, and the
        // whole frame, which the default WebSocket slot let go; the kept request chunk is still
        // out.
        EXPECT_EQ(counted_heap::freed, 2);  // the dropped body chunk, the frame the default slot did not keep
        const auto calls = sink.Calls();
        EXPECT_EQ(calls[0].args, ExpectedRecordCall("OnRequestContent", request).args);
        EXPECT_EQ(calls[1].args, ExpectedRecordCall("OnResponseContentOwned", response).args);
        // The damaged response makes no call, so the last two calls are the whole frame and the
        // whole gRPC message, in the order they were sent.
        EXPECT_EQ(calls[calls.size() - 2].args, ExpectedRecordCall("OnWebSocketFrame", wholeFrame).args);
        EXPECT_EQ(calls.back().slot, "OnGrpcMessage");
        EXPECT_EQ(calls.back().args, ExpectedRecordCall("OnGrpcMessage", wholeMessage).args);
        const std::string wholeText(reinterpret_cast<const char*>(wholeMessage.Data.Data.get()), wholeMessage.Data.Length);
        EXPECT_EQ(sink.grpcTexts, (std::vector<std::string>{"bytes", wholeText}));
        // Handed on as a plain byte pointer, the kept chunk still goes back to the heap.
        BytePtr handed = std::move(sink.kept[0].Data.Data);
        handed.reset();
        EXPECT_EQ(counted_heap::freed, 3);
    }
    // Destroying the sink frees nothing more: the moved-from request record and the empty chunk
    // hold no heap bytes, so the count stays at 3.
    EXPECT_EQ(counted_heap::freed, 3);
}

TEST(DispatchTest, AMessageWithADamagedChunkIsDroppedWithOneDiagnosticsLine) {
    testsupport::TestEnvironment env;
    // Turns on the diagnostics log so each drop can be counted by its message text.
    testsupport::EnableDiagnosticLog();
    SampleMaker make(StringStyle::Mixed);
    std::vector<MessageBuffer> damaged;
    {
        BodyChunkRecord r = make.BodyChunk(40);
        r.Length = 41;  // one byte more than sent
        damaged.push_back(BuildRequestContentMessage(r));
        // A length with the top bit set, far past the data and negative if read as a signed 32-bit
        // value.
        r.Length = 0x80000000u;
        damaged.push_back(BuildResponseContentMessage(r));
    }
    {
        GrpcMessageChunkRecord r = make.GrpcChunk(40);
        // The largest unsigned chunk length, which no message can hold.
        r.ChunkLength = 0xFFFFFFFFu;
        damaged.push_back(BuildGrpcMessageChunkMessage(r));
    }
    {
        SseEventChunkRecord r = make.SseChunk(40);
        r.ChunkLength = 60;  // past the data and the captured-bytes field
        damaged.push_back(BuildSseEventChunkMessage(r));
    }
    {
        WebSocketFrameChunkRecord r = make.WebSocketChunk(40);
        MessageBuffer whole = BuildWebSocketFrameChunkMessage(r);
        damaged.push_back(MessageBuffer());
        damaged.back().Append(whole.Data(), whole.Size() - 10);  // cut inside the data
    }
    RecordingSink sink;
    for (MessageBuffer& built : damaged) {
        MessageBuffer message = MessageBuffer::Wrap(built.Bytes());
        DispatchTransactionMessage(message, sink);
    }
    EXPECT_EQ(sink.Count(), 0u);
    // Five damaged messages must give exactly five log lines, one per drop, with no slot called
    // for any of them.
    EXPECT_EQ(testsupport::CountLogLines("HTTP transaction message dropped"), static_cast<int>(damaged.size()));
}

}  // namespace

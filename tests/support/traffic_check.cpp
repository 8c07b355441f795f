/*
 * Compares a transaction the program assembled with the one a source holds, field by field,
 * through googletest expectations. ExpectSameTransaction checks the summary fields and timings
 * itself. It then hands both message parts to ExpectSamePart and both gRPC message lists to
 * ExpectSameGrpc, and checks the event list last. Every time value goes through Moved with the
 * same shift. SCOPED_TRACE labels each failure with the URL, the side and the block index.
 */
#include "support/traffic_check.h"

#include <gtest/gtest.h>

#include <string_view>

using namespace velmora::link;
using namespace velmora::session;

namespace {

// Zero marks a time that was never set, so it stays 0. With shift 500, a time of 0 stays 0 and
// 1000 becomes 1500.
int64_t Moved(int64_t time, int64_t shift) { return time != 0 ? time + shift : 0; }

// Views the block's payload bytes, so blocks are compared by content and not by where their bytes
// are stored.
std::string_view Bytes(const ContentBlock& block) {
    return {reinterpret_cast<const char*>(block.Payload.get()), block.Length};
}

void ExpectSamePart(const MessagePart& expected, const MessagePart& actual, int64_t shift, const char* side) {
    SCOPED_TRACE(side);
    EXPECT_EQ(actual.Header, expected.Header);
    EXPECT_EQ(actual.ContentSizeRaw, expected.ContentSizeRaw);
    EXPECT_EQ(actual.ContentSizeUnzip, expected.ContentSizeUnzip);
    EXPECT_EQ(actual.WebSocketBytesOnWire, expected.WebSocketBytesOnWire);
    // Empty body blocks are not sent.
    std::vector<const ContentBlock*> wanted;
    // Only expected body blocks of zero length are dropped; a WebSocket frame is kept even when it
    // is empty. Expected blocks [body 0 bytes, body 5 bytes, frame 0 bytes] leave [body 5, frame
    // 0]. The actual part must then hold exactly those, in that order.
    for (const ContentBlock& block : expected.Blocks)
        if (block.IsWebSocket || block.Length != 0) wanted.push_back(&block);
    // An ASSERT in this helper returns from the helper only, so the caller still goes on to check
    // the other side and the rest of the transaction.
    ASSERT_EQ(actual.Blocks.size(), wanted.size());
    for (size_t i = 0; i < wanted.size(); ++i) {
        const ContentBlock& want = *wanted[i];
        const ContentBlock& got = actual.Blocks[i];
        SCOPED_TRACE("block " + std::to_string(i));
        EXPECT_EQ(got.IsWebSocket, want.IsWebSocket);
        EXPECT_EQ(got.PacketId, want.PacketId);
        EXPECT_EQ(got.OpCode, want.OpCode);
        EXPECT_EQ(got.Final, want.Final);
        EXPECT_EQ(got.Compress, want.Compress);
        EXPECT_EQ(got.Masked, want.Masked);
        EXPECT_EQ(got.PayloadDecoded, want.PayloadDecoded);
        EXPECT_EQ(got.Timing, Moved(want.Timing, shift));
        EXPECT_EQ(got.Length, want.Length);
        EXPECT_TRUE(Bytes(got) == Bytes(want));
    }
}

void ExpectSameGrpc(const std::vector<GrpcMessageRecord>& expected, const std::vector<GrpcMessageRecord>& actual) {
    // Messages are matched by position, so the counts must be equal and the order the same.
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(actual[i].Direction, expected[i].Direction);
        EXPECT_EQ(actual[i].Number, expected[i].Number);
        EXPECT_EQ(actual[i].Size, expected[i].Size);
        EXPECT_EQ(actual[i].Compressed, expected[i].Compressed);
        EXPECT_EQ(actual[i].ParseSucceeded, expected[i].ParseSucceeded);
        EXPECT_EQ(actual[i].Encoding, expected[i].Encoding);
        EXPECT_TRUE(actual[i].Payload == expected[i].Payload);
    }
}

}  // namespace

void ExpectSameTransaction(const SessionItem& expected, const std::string& processName, const SessionItem& actual,
                           int64_t shift) {
    SCOPED_TRACE(expected.Url);
    EXPECT_EQ(actual.ProcessId, expected.ProcessId);
    EXPECT_EQ(actual.User, expected.User);
    // The App is checked against the process name the engine reported, not against the expected
    // item's App.
    EXPECT_EQ(actual.App, processName);
    EXPECT_EQ(actual.Is64bit, expected.Is64bit);
    EXPECT_EQ(actual.IsClient, expected.IsClient);
    EXPECT_EQ(actual.IpAddr, expected.IpAddr);
    EXPECT_EQ(actual.Url, expected.Url);
    EXPECT_EQ(actual.StatusCode, expected.StatusCode);
    EXPECT_EQ(actual.ConnectionId, expected.ConnectionId);
    EXPECT_EQ(actual.StreamId, expected.StreamId);
    EXPECT_EQ(actual.ProtocolVersion, expected.ProtocolVersion);
    EXPECT_EQ(actual.NegotiatedAlpn, expected.NegotiatedAlpn);
    EXPECT_EQ(actual.IsGrpc, expected.IsGrpc);
    EXPECT_EQ(actual.Grpc().GrpcService, expected.Grpc().GrpcService);
    EXPECT_EQ(actual.Grpc().GrpcMethod, expected.Grpc().GrpcMethod);
    EXPECT_EQ(actual.Grpc().GrpcStatus, expected.Grpc().GrpcStatus);
    EXPECT_EQ(actual.Grpc().GrpcMessage, expected.Grpc().GrpcMessage);
    EXPECT_EQ(actual.Grpc().GrpcEncoding, expected.Grpc().GrpcEncoding);
    EXPECT_EQ(actual.Grpc().GrpcAcceptEncoding, expected.Grpc().GrpcAcceptEncoding);
    EXPECT_EQ(actual.Grpc().RequestMetadataRaw, expected.Grpc().RequestMetadataRaw);
    EXPECT_EQ(actual.Grpc().ResponseMetadataRaw, expected.Grpc().ResponseMetadataRaw);
    EXPECT_EQ(actual.Grpc().TrailersRaw, expected.Grpc().TrailersRaw);
    EXPECT_EQ(actual.Grpc().RequestGrpcMessageCount, expected.Grpc().RequestGrpcMessageCount);
    EXPECT_EQ(actual.Grpc().ResponseGrpcMessageCount, expected.Grpc().ResponseGrpcMessageCount);
    EXPECT_EQ(actual.IsModified, expected.IsModified);
    EXPECT_EQ(actual.IsWebsocket, expected.IsWebsocket);
    EXPECT_EQ(actual.IsSse, expected.IsSse);
    EXPECT_EQ(actual.Sse().SseFinalResponseStateReceived, expected.Sse().SseFinalResponseStateReceived);
    EXPECT_EQ(actual.Sse().SseSummaryReceived, expected.Sse().SseSummaryReceived);
    EXPECT_EQ(actual.Sse().SseTotalEvents, expected.Sse().SseTotalEvents);
    EXPECT_EQ(actual.Sse().SseFirstEventNumber, expected.Sse().SseFirstEventNumber);
    EXPECT_EQ(actual.Sse().SseLastEventNumber, expected.Sse().SseLastEventNumber);
    EXPECT_EQ(actual.Sse().SseCapturedBytes, expected.Sse().SseCapturedBytes);
    EXPECT_EQ(actual.Sse().SseLastEventId, expected.Sse().SseLastEventId);
    EXPECT_EQ(actual.Sse().SseCompletionReason, expected.Sse().SseCompletionReason);
    EXPECT_EQ(actual.Sse().SseIssueFlags, expected.Sse().SseIssueFlags);
    EXPECT_EQ(actual.Sse().SseEndedCleanly, expected.Sse().SseEndedCleanly);
    EXPECT_EQ(actual.Sse().SseWasTruncated, expected.Sse().SseWasTruncated);

    // All six phase times move by the same shift. A phase left at 0 in the expected item must also
    // be 0 in the actual one.
    const TimingBlock& want = expected.Timings;
    const TimingBlock& got = actual.Timings;
    EXPECT_EQ(got.conStart, Moved(want.conStart, shift));
    EXPECT_EQ(got.conEnd, Moved(want.conEnd, shift));
    EXPECT_EQ(got.sendStart, Moved(want.sendStart, shift));
    EXPECT_EQ(got.sendEnd, Moved(want.sendEnd, shift));
    EXPECT_EQ(got.recvStart, Moved(want.recvStart, shift));
    EXPECT_EQ(got.recvEnd, Moved(want.recvEnd, shift));

    ExpectSamePart(expected.Request, actual.Request, shift, "request");
    ExpectSamePart(expected.Response, actual.Response, shift, "response");
    ExpectSameGrpc(expected.Grpc().RequestGrpcMessages, actual.Grpc().RequestGrpcMessages);
    ExpectSameGrpc(expected.Grpc().ResponseGrpcMessages, actual.Grpc().ResponseGrpcMessages);
    // This ASSERT ends the whole check when the event counts differ. Because it comes last, it
    // skips only the per-event loop, which indexes both lists by the expected count.
    ASSERT_EQ(actual.Sse().SseEvents.size(), expected.Sse().SseEvents.size());
    for (size_t i = 0; i < expected.Sse().SseEvents.size(); ++i) {
        const SseEventRecord& w = expected.Sse().SseEvents[i];
        const SseEventRecord& g = actual.Sse().SseEvents[i];
        EXPECT_EQ(g.Number, w.Number);
        EXPECT_EQ(g.StreamId, w.StreamId);
        EXPECT_EQ(g.HasEventId, w.HasEventId);
        EXPECT_EQ(g.EventId, w.EventId);
        EXPECT_EQ(g.HasEventType, w.HasEventType);
        EXPECT_EQ(g.EventType, w.EventType);
        // The event data is compared whole, and a failure names the event's own Number.
        EXPECT_TRUE(g.Data == w.Data) << "event " << w.Number;
        EXPECT_EQ(g.Timing, Moved(w.Timing, shift));
    }
}

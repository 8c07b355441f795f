/*
 * Supplies the shared fixtures for the session-file tests: an owning list of heap-allocated
 * SessionItem records, helpers that build byte strings and append body chunks or WebSocket frames,
 * a filler that adds five records in a fixed order, and a comparison that walks every stored
 * field. Tests fill an ItemList with FillMixedCorpus, save and load it through the session-file
 * functions, then call ExpectSameStoredFields pairwise by index, relying on the corpus order
 * (index 0 is Id 101 through index 4, Id 105). The shortForm flag switches the comparison so that
 * content blocks, gRPC messages, SSE events and SSE summary values must come back empty or zero.
 */
#pragma once
// Records for the session-file tests: a mixed corpus covering every kind of
// transaction the file stores, and the field-by-field comparison of a record
// with the one read back.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "session/session_item.h"

using namespace velmora::session;

namespace sessionfile_test {

// Owns the records of a list (as the program's lists do).
struct ItemList {
    // Raw owning pointers in insertion order, exposed as a plain vector so they can go straight to
    // SaveSessionFile and LoadSessionFile.
    std::vector<SessionItem*> items;
    ItemList() = default;
    // Copying is deleted so two lists never hold the same pointers and hand them to
    // ClearSessionItems twice.
    ItemList(const ItemList&) = delete;
    ItemList& operator=(const ItemList&) = delete;
    // Releases whatever the vector holds at destruction, including records a loader put there in
    // place of the ones added.
    ~ItemList() { ClearSessionItems(items); }
    // The returned reference points at heap storage, not into the vector, so it stays valid when
    // later Add calls grow the vector.
    SessionItem& Add() {
        items.push_back(new SessionItem);
        return *items.back();
    }
    // Unchecked index; it yields a mutable record even through a const list because the stored
    // pointer is not const.
    SessionItem& operator[](size_t i) const { return *items[i]; }
    size_t size() const { return items.size(); }
};

// Each value is truncated to char, so 0x89 or 0xFF give the byte of that value and 0x00 gives an
// embedded NUL that a string literal would stop at.
inline std::string Bytes(std::initializer_list<int> values) {
    std::string out;
    for (const int v : values) out += static_cast<char>(v);
    return out;
}

inline void AddChunk(MessagePart& part, int32_t packetId, const std::string& bytes, int64_t time) {
    // ASSERT_GE fails the test fatally but, inside a void helper, only returns from this function,
    // so the calling code keeps running after a failed append.
    ASSERT_GE(part.AppendChunk(packetId, bytes.data(), static_cast<uint32_t>(bytes.size()), time), 0);
}

// Same as AddChunk for a WebSocket frame; after the packet id come the opcode, the flag bytes
// final, compress, masked and decoded, the payload, the time and the wire size.
inline void AddFrame(MessagePart& part, int32_t packetId, int32_t opCode, uint8_t final, uint8_t compress,
                     uint8_t masked, uint8_t decoded, const std::string& bytes, int64_t time, int32_t wire) {
    ASSERT_GE(part.AppendWebSocketFrame(packetId, opCode, final, compress, masked, decoded, bytes.data(),
                                        static_cast<uint32_t>(bytes.size()), time, wire),
              0);
}

// HTTP/1.1 with a text and a binary body, an HTTP/2 gRPC call with messages
// on both sides, metadata and trailers, an SSE stream, a WebSocket
// connection with frames in both directions and every flag, and a record
// whose parts are empty. `reserved` and `captureStart` are set everywhere so
// that their absence from the file shows.
inline void FillMixedCorpus(ItemList& list) {
    {
        // Record 0 (Id 101): an HTTP/1.1 client exchange with attribute text that needs escaping
        // and a response made of one awkward text chunk and one binary chunk.
        SessionItem& s = list.Add();
        s.Id = 101;
        s.ClientId = 1;
        s.ConnectionId = 7;
        s.ProtocolVersion = kProtocolHttp11;
        s.ProcessId = 4242;
        // Backslash, space and ampersand, all of which must survive attribute escaping.
        s.User = "DOMAIN\\jane doe & co";
        s.App = "firefox x64";
        s.Is64bit = 1;
        s.IpAddr = "93.184.216.34";
        s.Url = "https://example.com/a b?q=1&r=<2>";
        s.StatusCode = "HTTP/1.1 200 OK";
        s.Comment = "checked \"twice\"";
        s.IsBookmarked = 1;
        // Distinct values per field, so a swapped or dropped timing shows in the comparison.
        s.Timings = {10, 11, 12, 13, 14, 15, 99, 98};
        s.Request.Header = "POST /a HTTP/1.1\r\nHost: example.com\r\n\r\n";
        s.Request.ContentSizeRaw = 9;
        s.Request.ContentSizeUnzip = 9;
        // A literal backslash followed by r, which must come back as those two characters and not
        // as a carriage return.
        AddChunk(s.Request, 3, "a=1&b=\\r2", 12);
        s.Response.Header = "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\n\r\n";
        s.Response.ContentSizeRaw = 3000000000u;  // beyond the signed range the file writes it in
        s.Response.ContentSizeUnzip = 20;
        // Holds both ]]> and <![CDATA[ and is still expected as a text block (PacketId 5 with
        // IsText 1 in MixedCorpusSurvivesSaveAndLoad).
        AddChunk(s.Response, 5, "<html>]]></html>\r\n<![CDATA[x]]> a[b[c]]]>0", 14);
        // Bytes that are not text, including a NUL; expected as a Base64 block (PacketId 6 with
        // IsText 0).
        AddChunk(s.Response, 6, Bytes({0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 0x00, 0x01}), 15);
    }
    {
        // Record 1 (Id 102): an HTTP/2 gRPC call whose protocol is left unknown, so the loader has
        // to derive it from StreamId and NegotiatedAlpn.
        SessionItem& s = list.Add();
        s.Id = 102;
        s.ClientId = 2;
        s.ConnectionId = 8;
        s.StreamId = 5;
        s.ProtocolVersion = kProtocolUnknown;  // derived on reading
        s.NegotiatedAlpn = "h2";
        s.IsGrpc = 1;
        s.EditGrpc().GrpcService = "helloworld.Greeter";
        s.EditGrpc().GrpcMethod = "SayHello";
        s.EditGrpc().GrpcStatus = "0";
        s.EditGrpc().GrpcMessage = "all fine";
        s.EditGrpc().GrpcEncoding = "gzip";
        s.EditGrpc().GrpcAcceptEncoding = "gzip,identity";
        s.EditGrpc().RequestMetadataRaw = "x-id: 1\r\nuser-agent: grpc-c++";
        s.EditGrpc().ResponseMetadataRaw = "x-served-by: a";
        s.EditGrpc().TrailersRaw = "grpc-status: 0\r\ngrpc-message: ok";
        s.EditGrpc().RequestGrpcMessageCount = 1;
        s.EditGrpc().ResponseGrpcMessageCount = 2;
        // One message under first argument 0 and two under 1, in step with the request count of 1
        // and response count of 2 set above.
        GrpcMessageRecord* m = s.FindOrAddGrpcMessage(0, 1);
        m->Size = 7;
        m->Compressed = 1;
        m->ParseSucceeded = 1;
        m->Encoding = "gzip";
        // Binary payload, compared byte for byte after reading.
        m->Payload = Bytes({0x0A, 0x05, 'w', 'o', 'r', 'l', 'd'});
        m = s.FindOrAddGrpcMessage(1, 1);
        m->Size = 3;
        m->Payload = Bytes({0x00, 0xFF, 0x10});
        m = s.FindOrAddGrpcMessage(1, 2);  // an empty message
        m->ParseSucceeded = 1;
        s.StatusCode = "HTTP/2 200";
        s.Timings = {20, 21, 22, 23, 24, 25, 7, 8};
        s.Request.Header = ":method: POST\r\n:path: /helloworld.Greeter/SayHello";
        s.Response.Header = ":status: 200";
        AddChunk(s.Request, 9, Bytes({0x00, 0x00, 0x00, 0x00, 0x07, 0x0A, 0x05}), 22);
    }
    {
        // Record 2 (Id 103): a server-side HTTP/2 SSE stream with a summary, two events and a
        // captured byte count above 32 bits.
        SessionItem& s = list.Add();
        s.Id = 103;
        s.ServerId = 1;
        s.IsClient = 0;
        s.ProtocolVersion = kProtocolHttp2;
        s.StreamId = 3;
        s.IsSse = 1;
        s.EditSse().SseFinalResponseStateReceived = 1;
        s.EditSse().SseSummaryReceived = 1;
        s.EditSse().SseTotalEvents = 2;
        s.EditSse().SseFirstEventNumber = 1;
        s.EditSse().SseLastEventNumber = 2;
        // 5,000,000,000 exceeds 2^32 (4,294,967,296), so any 32-bit store on the way would change
        // it.
        s.EditSse().SseCapturedBytes = 5000000000LL;
        s.EditSse().SseLastEventId = "id 2";
        // Reason 3 together with nonzero captured bytes is the case for which the loaded
        // SseWasTruncated is expected as 1.
        s.EditSse().SseCompletionReason = 3;
        s.EditSse().SseIssueFlags = 0;
        s.EditSse().SseEndedCleanly = 0;
        s.EditSse().SseWasTruncated = 0;  // the file writes the derived flag, here 1
        SseEventRecord& e1 = s.EditSse().SseEvents.emplace_back();
        e1.Number = 1;
        e1.StreamId = 3;
        e1.HasEventId = 1;
        e1.EventId = "id 1";
        // CRLF inside event data must come back unchanged.
        e1.Data = "line one\r\nline two";
        e1.Timing = 31;
        SseEventRecord& e2 = s.EditSse().SseEvents.emplace_back();
        e2.Number = 2;
        e2.StreamId = 3;
        e2.HasEventType = 1;
        e2.EventType = "update";
        // An event with empty data must round-trip as empty, not vanish.
        e2.Data = "";
        e2.Timing = 32;
        s.Url = "http://localhost:8080/events";
        s.StatusCode = "HTTP/2 200";
        s.Timings = {30, 30, 30, 30, 31, 0, 1, 2};
        s.Request.Header = "GET /events HTTP/2";
        s.Response.Header = "HTTP/2 200\r\ncontent-type: text/event-stream";
        AddChunk(s.Response, 11, "data: line one\ndata: line two\n\n", 31);
    }
    {
        // Record 3 (Id 104): an HTTP/1.1 WebSocket upgrade flagged as error and modified, with two
        // frames each way so every frame flag is seen both set and cleared.
        SessionItem& s = list.Add();
        s.Id = 104;
        s.ClientId = 3;
        s.ProtocolVersion = kProtocolHttp11;
        s.IsWebsocket = 1;
        s.IsError = 1;
        s.IsModified = 1;
        s.Url = "wss://chat.example/socket";
        s.StatusCode = "HTTP/1.1 101 Switching Protocols";
        s.Timings = {40, 41, 42, 43, 44, 45, 5, 6};
        s.Request.Header = "GET /socket HTTP/1.1\r\nUpgrade: websocket";
        s.Response.Header = "HTTP/1.1 101 Switching Protocols";
        AddFrame(s.Request, 20, 1, 1, 0, 1, 0, "hello", 42, 11);
        AddFrame(s.Request, 21, 2, 0, 1, 1, 1, Bytes({0x00, 0x01, 0x02}), 43, 9);
        AddFrame(s.Response, 22, 1, 1, 1, 0, 1, "hi ]]> there", 44, 14);
        AddFrame(s.Response, 23, 9, 1, 0, 0, 0, "", 45, 2);  // empty ping
    }
    {
        SessionItem& s = list.Add();  // empty parts, defaults everywhere
        s.Id = 105;
    }
}

// Expects `actual` (read back) to hold the stored fields of `expected`.
// Derived values are checked by the callers.
inline void ExpectSameStoredFields(const SessionItem& expected, const SessionItem& actual, bool shortForm) {
    // Labels each failure with the record id, since callers run this for every record in a loop.
    SCOPED_TRACE("record " + std::to_string(expected.Id));
    EXPECT_EQ(actual.Id, expected.Id);
    EXPECT_EQ(actual.ClientId, expected.ClientId);
    EXPECT_EQ(actual.ServerId, expected.ServerId);
    EXPECT_EQ(actual.ConnectionId, expected.ConnectionId);
    EXPECT_EQ(actual.StreamId, expected.StreamId);
    EXPECT_EQ(actual.ProcessId, expected.ProcessId);
    EXPECT_EQ(actual.User, expected.User);
    EXPECT_EQ(actual.App, expected.App);
    EXPECT_EQ(actual.Is64bit, expected.Is64bit);
    EXPECT_EQ(actual.IsClient, expected.IsClient);
    EXPECT_EQ(actual.IpAddr, expected.IpAddr);
    EXPECT_EQ(actual.Url, expected.Url);
    EXPECT_EQ(actual.StatusCode, expected.StatusCode);
    EXPECT_EQ(actual.Comment, expected.Comment);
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
    EXPECT_EQ(actual.IsSse, expected.IsSse);
    EXPECT_EQ(actual.Sse().SseFinalResponseStateReceived, expected.Sse().SseFinalResponseStateReceived);
    EXPECT_EQ(actual.IsError, expected.IsError);
    EXPECT_EQ(actual.IsModified, expected.IsModified);
    EXPECT_EQ(actual.IsWebsocket, expected.IsWebsocket);
    EXPECT_EQ(actual.IsBookmarked, expected.IsBookmarked);

    EXPECT_EQ(actual.Timings.conStart, expected.Timings.conStart);
    EXPECT_EQ(actual.Timings.conEnd, expected.Timings.conEnd);
    EXPECT_EQ(actual.Timings.sendStart, expected.Timings.sendStart);
    EXPECT_EQ(actual.Timings.sendEnd, expected.Timings.sendEnd);
    EXPECT_EQ(actual.Timings.recvStart, expected.Timings.recvStart);
    EXPECT_EQ(actual.Timings.recvEnd, expected.Timings.recvEnd);
    // Compared with 0 rather than with expected: the corpus sets both to nonzero values, so a
    // value that was written and read back fails here.
    EXPECT_EQ(actual.Timings.reserved, 0);
    EXPECT_EQ(actual.Timings.captureStart, 0);

    // Pairs each expected part with its read-back part so one loop checks request and response
    // alike.
    const MessagePart* parts[][2] = {{&expected.Request, &actual.Request}, {&expected.Response, &actual.Response}};
    for (const auto& [want, got] : parts) {
        EXPECT_EQ(got->Header, want->Header);
        EXPECT_EQ(got->ContentSizeRaw, want->ContentSizeRaw);
        EXPECT_EQ(got->ContentSizeUnzip, want->ContentSizeUnzip);
        EXPECT_EQ(got->WebSocketBytesOnWire, want->WebSocketBytesOnWire);
        // In short form no content is read, so only header and sizes are compared and Blocks must
        // be empty.
        if (shortForm) {
            EXPECT_TRUE(got->Blocks.empty());
            continue;
        }
        EXPECT_EQ(got->ContentBytes, want->ContentBytes);
        // ASSERT so a count mismatch returns before the index loop reads past the shorter list.
        ASSERT_EQ(got->Blocks.size(), want->Blocks.size());
        for (size_t i = 0; i < want->Blocks.size(); ++i) {
            const ContentBlock& a = want->Blocks[i];
            const ContentBlock& b = got->Blocks[i];
            SCOPED_TRACE("block " + std::to_string(i));
            EXPECT_EQ(b.PacketId, a.PacketId);
            EXPECT_EQ(b.IsWebSocket, a.IsWebSocket);
            EXPECT_EQ(b.OpCode, a.OpCode);
            EXPECT_EQ(b.Final, a.Final);
            EXPECT_EQ(b.Compress, a.Compress);
            EXPECT_EQ(b.Masked, a.Masked);
            EXPECT_EQ(b.PayloadDecoded, a.PayloadDecoded);
            EXPECT_EQ(b.Timing, a.Timing);
            // Lengths must match before payloads are compared; an empty block is checked by length
            // alone, without touching Payload.
            ASSERT_EQ(b.Length, a.Length);
            if (a.Length != 0) {
                // Compared as strings of explicit length so embedded NUL bytes take part.
                EXPECT_EQ(std::string(reinterpret_cast<const char*>(b.Payload.get()), b.Length),
                          std::string(reinterpret_cast<const char*>(a.Payload.get()), a.Length));
            }
        }
    }

    // The short form carries no gRPC messages, SSE events or SSE summary values, so all must read
    // back empty or zero while the flags compared above still match.
    if (shortForm) {
        EXPECT_TRUE(actual.Grpc().RequestGrpcMessages.empty());
        EXPECT_TRUE(actual.Grpc().ResponseGrpcMessages.empty());
        EXPECT_TRUE(actual.Sse().SseEvents.empty());
        EXPECT_EQ(actual.Sse().SseSummaryReceived, 0);
        EXPECT_EQ(actual.Sse().SseTotalEvents, 0);
        EXPECT_EQ(actual.Sse().SseFirstEventNumber, 0);
        EXPECT_EQ(actual.Sse().SseLastEventNumber, 0);
        EXPECT_EQ(actual.Sse().SseCapturedBytes, 0);
        EXPECT_TRUE(actual.Sse().SseLastEventId.empty());
        EXPECT_EQ(actual.Sse().SseCompletionReason, 0u);
        EXPECT_EQ(actual.Sse().SseIssueFlags, 0u);
        EXPECT_EQ(actual.Sse().SseEndedCleanly, 0);
        EXPECT_EQ(actual.Sse().SseWasTruncated, 0);
        return;
    }
    // Full form: every stored SSE summary value comes back; SseWasTruncated is left to the callers
    // because the reader derives it.
    EXPECT_EQ(actual.Sse().SseSummaryReceived, expected.Sse().SseSummaryReceived);
    EXPECT_EQ(actual.Sse().SseTotalEvents, expected.Sse().SseTotalEvents);
    EXPECT_EQ(actual.Sse().SseFirstEventNumber, expected.Sse().SseFirstEventNumber);
    EXPECT_EQ(actual.Sse().SseLastEventNumber, expected.Sse().SseLastEventNumber);
    EXPECT_EQ(actual.Sse().SseCapturedBytes, expected.Sse().SseCapturedBytes);
    EXPECT_EQ(actual.Sse().SseLastEventId, expected.Sse().SseLastEventId);
    EXPECT_EQ(actual.Sse().SseCompletionReason, expected.Sse().SseCompletionReason);
    EXPECT_EQ(actual.Sse().SseIssueFlags, expected.Sse().SseIssueFlags);
    EXPECT_EQ(actual.Sse().SseEndedCleanly, expected.Sse().SseEndedCleanly);

    // The underlying vectors of both message lists, so request and response messages are checked
    // by one loop.
    const std::vector<GrpcMessageRecord>* lists[][2] = {
        {&expected.Grpc().RequestGrpcMessages.Get(), &actual.Grpc().RequestGrpcMessages.Get()},
        {&expected.Grpc().ResponseGrpcMessages.Get(), &actual.Grpc().ResponseGrpcMessages.Get()}};
    for (const auto& [want, got] : lists) {
        // Same fatal count check as for blocks, guarding the index loop.
        ASSERT_EQ(got->size(), want->size());
        for (size_t i = 0; i < want->size(); ++i) {
            const GrpcMessageRecord& a = (*want)[i];
            const GrpcMessageRecord& b = (*got)[i];
            EXPECT_EQ(b.Direction, a.Direction);
            EXPECT_EQ(b.Number, a.Number);
            EXPECT_EQ(b.Size, a.Size);
            EXPECT_EQ(b.Compressed, a.Compressed);
            EXPECT_EQ(b.ParseSucceeded, a.ParseSucceeded);
            EXPECT_EQ(b.Encoding, a.Encoding);
            EXPECT_EQ(b.Payload, a.Payload);
        }
    }
    // Fatal count check before walking the events by index.
    ASSERT_EQ(actual.Sse().SseEvents.size(), expected.Sse().SseEvents.size());
    for (size_t i = 0; i < expected.Sse().SseEvents.size(); ++i) {
        const SseEventRecord& a = expected.Sse().SseEvents[i];
        const SseEventRecord& b = actual.Sse().SseEvents[i];
        EXPECT_EQ(b.Number, a.Number);
        EXPECT_EQ(b.StreamId, a.StreamId);
        EXPECT_EQ(b.HasEventId, a.HasEventId);
        EXPECT_EQ(b.EventId, a.EventId);
        EXPECT_EQ(b.HasEventType, a.HasEventType);
        EXPECT_EQ(b.EventType, a.EventType);
        EXPECT_EQ(b.Data, a.Data);
        EXPECT_EQ(b.Timing, a.Timing);
    }
}

}  // namespace sessionfile_test

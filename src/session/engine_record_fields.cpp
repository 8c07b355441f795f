/*
 * Copies fields between the engine's records and the session's transactions, in both directions.
 * The Take functions write a received head into an HttpTransaction, while the RecordOf functions
 * build head records back from a SessionItem. gRPC and event-stream fields are set through the
 * UpdateGrpc and UpdateSse callbacks, not by direct assignment. Each chunk function has a copying
 * form and an owning form. The owning WebSocket form moves the buffer out of the chunk and puts it
 * back when the part does not keep it.
 */
#include "session/engine_record_fields.h"

#include <algorithm>

#include "session/head_text.h"

namespace velmora::session {
using namespace velmora::link;

void TakeRequestHeadFields(HttpTransaction& t, const RequestHeadersRecord& record) {
    t.Request.Header = record.RequestHead;
    // GetHeaderValue gives the value lower-cased and trimmed, and empty when there is no
    // Content-Type line or that line has no LF.
    t.RequestContentType = GetHeaderValue(record.RequestHead, "content-type:");
    t.Request.ContentSizeRaw = record.ContentSizeRaw;
    t.Request.ContentSizeUnzip = record.ContentSizeUnzip;
    // The method is the head's first word, and is empty when the trimmed head has no blank.
    t.Method = SplitRequestLine(record.RequestHead);

    t.ProcessId = record.ProcessId;
    t.User = record.User;
    t.Is64bit = static_cast<int32_t>(record.Is64bit);
    // IsClient is folded to 0 or 1, while the other flags are copied as their numbers, so any
    // other value passes through unchanged.
    t.IsClient = record.IsClient != 0 ? 1 : 0;
    t.IpAddr = record.IpAddr;
    t.IsModified = static_cast<int32_t>(record.Head.IsModified);
    t.IsWebsocket = static_cast<int32_t>(record.IsWebsocket);
    t.ConnectionId = record.ConnectionId;
    t.StreamId = record.StreamId;
    t.ProtocolVersion = static_cast<int32_t>(record.ProtocolVersion);
    t.NegotiatedAlpn = record.NegotiatedAlpn;
    t.IsGrpc = static_cast<int32_t>(record.IsGrpc);
    // Most heads carry none of the call's fields: they make no block.
    t.UpdateGrpc([&record](GrpcCallFields& grpc) {
        grpc.GrpcService = record.GrpcService;
        grpc.GrpcMethod = record.GrpcMethod;
        grpc.GrpcEncoding = record.GrpcEncoding;
        grpc.GrpcAcceptEncoding = record.GrpcAcceptEncoding;
        grpc.RequestMetadataRaw = record.MetadataRaw;
        grpc.RequestGrpcMessageCount = static_cast<int32_t>(record.GrpcMessageCount);
    });
}

// IsModified and IsWebsocket are written again here, so the later response head overrides what the
// request head set.
void TakeResponseHeadFields(HttpTransaction& t, const ResponseHeadersRecord& record) {
    t.Response.Header = record.ResponseHead;
    t.ResponseContentType = GetHeaderValue(record.ResponseHead, "content-type:");
    t.Response.ContentSizeRaw = record.ContentSizeRaw;
    t.Response.ContentSizeUnzip = record.ContentSizeUnzip;
    t.StatusCode = record.StatusCode;
    t.Version = SplitStatusLine(record.StatusCode);
    t.IsModified = static_cast<int32_t>(record.Head.IsModified);
    t.IsWebsocket = static_cast<int32_t>(record.IsWebsocket);
    // Only the response's gRPC fields are written; the request's service, method, encodings and
    // metadata stay as they were.
    t.UpdateGrpc([&record](GrpcCallFields& grpc) {
        grpc.GrpcStatus = record.GrpcStatus;
        grpc.GrpcMessage = record.GrpcMessage;
        grpc.ResponseMetadataRaw = record.MetadataRaw;
        grpc.TrailersRaw = record.TrailersRaw;
        grpc.ResponseGrpcMessageCount = static_cast<int32_t>(record.GrpcMessageCount);
    });
}

// The record starts default-constructed, so any field not assigned here, such as the head's Time,
// keeps its default.
RequestHeadersRecord RequestHeadRecordOf(const SessionItem& item) {
    RequestHeadersRecord r;
    r.Head.TransactionId = item.Id;
    r.Head.IsModified = static_cast<uint32_t>(item.IsModified);
    r.Head.Timing = item.Timings;
    r.ProcessId = item.ProcessId;
    r.User = item.User;
    r.ProcessName = item.App;
    r.Is64bit = static_cast<uint32_t>(item.Is64bit);
    r.IsClient = static_cast<uint32_t>(item.IsClient);
    r.IpAddr = item.IpAddr;
    r.Url = item.Url;
    r.RequestHead = item.Request.Header;
    r.ContentSizeRaw = item.Request.ContentSizeRaw;
    r.ContentSizeUnzip = item.Request.ContentSizeUnzip;
    r.ConnectionId = item.ConnectionId;
    r.ProtocolVersion = static_cast<uint32_t>(item.ProtocolVersion);
    r.StreamId = item.StreamId;
    r.NegotiatedAlpn = item.NegotiatedAlpn;
    r.IsGrpc = static_cast<uint32_t>(item.IsGrpc);
    // The gRPC fields are copied from the item's block whether or not IsGrpc is set.
    const GrpcCallFields& grpc = item.Grpc();
    r.GrpcService = grpc.GrpcService;
    r.GrpcMethod = grpc.GrpcMethod;
    r.GrpcEncoding = grpc.GrpcEncoding;
    r.GrpcAcceptEncoding = grpc.GrpcAcceptEncoding;
    r.MetadataRaw = grpc.RequestMetadataRaw;
    r.GrpcMessageCount = static_cast<uint32_t>(grpc.RequestGrpcMessageCount);
    r.IsWebsocket = static_cast<uint32_t>(item.IsWebsocket);
    return r;
}

// Process, connection and protocol fields stay at their defaults, but StreamId is filled even
// though TakeResponseHeadFields does not read it.
ResponseHeadersRecord ResponseHeadRecordOf(const SessionItem& item) {
    ResponseHeadersRecord r;
    r.Head.TransactionId = item.Id;
    r.Head.IsModified = static_cast<uint32_t>(item.IsModified);
    r.Head.Timing = item.Timings;
    r.StatusCode = item.StatusCode;
    r.ResponseHead = item.Response.Header;
    r.ContentSizeRaw = item.Response.ContentSizeRaw;
    r.ContentSizeUnzip = item.Response.ContentSizeUnzip;
    r.IsWebsocket = static_cast<uint32_t>(item.IsWebsocket);
    r.StreamId = item.StreamId;
    const GrpcCallFields& grpc = item.Grpc();
    r.GrpcStatus = grpc.GrpcStatus;
    r.GrpcMessage = grpc.GrpcMessage;
    r.MetadataRaw = grpc.ResponseMetadataRaw;
    r.TrailersRaw = grpc.TrailersRaw;
    r.GrpcMessageCount = static_cast<uint32_t>(grpc.ResponseGrpcMessageCount);
    return r;
}

namespace {

// The message of the chunk's direction and number, with the chunk's fields.
GrpcMessageRecord& GrpcMessageOf(SessionItem& item, const GrpcMessageChunkRecord& chunk) {
    // Direction, number, size, flags and encoding are written on every chunk, so for an existing
    // message the latest chunk's values win.
    GrpcMessageRecord* message = item.FindOrAddGrpcMessage(chunk.Direction, chunk.Number);
    message->Direction = chunk.Direction;
    message->Number = chunk.Number;
    message->Size = chunk.Size;
    message->Compressed = chunk.Compressed;
    message->ParseSucceeded = chunk.ParseSucceeded;
    message->Encoding = chunk.Encoding;
    return *message;
}

}  // namespace

bool TakeGrpcMessageChunk(SessionItem& item, const GrpcMessageChunkRecord& chunk) {
    GrpcMessageRecord& message = GrpcMessageOf(item, chunk);
    // The bytes held: never more than the data the record carries.
    const uint32_t length = std::min(chunk.ChunkLength, chunk.Data.Length);
    // Example: ChunkLength 4096 with only 1000 bytes in Data writes 1000 bytes at Offset; the
    // message's full Size goes along with them.
    return message.WritePayload(chunk.Offset, chunk.Data.Data.get(), static_cast<int32_t>(length), chunk.Size);
}

bool TakeGrpcMessageChunkOwned(SessionItem& item, GrpcMessageChunkRecord& chunk) {
    // An empty Payload means the bytes are in Data, so the copying path runs and Data stays with
    // the chunk.
    if (chunk.Payload.empty()) return TakeGrpcMessageChunk(item, chunk);
    // TakePayload receives the whole payload by move, together with the message's size.
    return GrpcMessageOf(item, chunk).TakePayload(std::move(chunk.Payload), chunk.Size);
}

namespace {

// Shared by both forms: flags are folded to 0 or 1, the length is clamped to the bytes Data holds,
// and `owned` is null on the copying path.
int AddFrameChunk(MessagePart& part, const WebSocketFrameChunkRecord& chunk, const uint8_t* data, int32_t* grown,
                  BodyBytes* owned) {
    const uint32_t length = std::min(chunk.ChunkLength, chunk.Data.Length);
    return part.AddWebSocketFrameChunk(
        static_cast<int32_t>(chunk.PacketId), static_cast<int32_t>(chunk.OpCode), chunk.Final != 0 ? 1 : 0,
        chunk.Compress != 0 ? 1 : 0, chunk.Masked != 0 ? 1 : 0, chunk.PayloadDecoded != 0 ? 1 : 0, chunk.Offset,
        chunk.TotalLength, chunk.LastChunk != 0, data, length, chunk.Head.Time, static_cast<int32_t>(chunk.WireBytes),
        grown, owned);
}

}  // namespace

// With no owned buffer, the part can only copy from the chunk's bytes.
int AddWebSocketFrameChunk(MessagePart& part, const WebSocketFrameChunkRecord& chunk, int32_t* grown) {
    return AddFrameChunk(part, chunk, chunk.Data.Data.get(), grown, nullptr);
}

int AddWebSocketFrameChunkOwned(MessagePart& part, WebSocketFrameChunkRecord& chunk, int32_t* grown) {
    // Taken over only when the chunk's bytes are all the frame's; else the
    // buffer goes back to the chunk, with the chunk's own way of freeing it.
    const uint8_t* data = chunk.Data.Data.get();
    // The address is read before release, because release empties the chunk's pointer.
    BodyBytes owned(chunk.Data.Data.release());
    const int index = AddFrameChunk(part, chunk, data, grown, &owned);
    // A buffer the part did not take goes back into the chunk; when the part kept it, Length is
    // zeroed so the chunk reports no bytes it no longer holds.
    if (owned) chunk.Data.Data.reset(owned.release());
    else chunk.Data.Length = 0;
    return index;
}

// Copies the stream's counts, numbers, last id and ending, but not the events list itself.
void TakeSseSummaryFields(HttpTransaction& record, const SessionItem& item) {
    const SseStreamFields& from = item.Sse();
    record.UpdateSse([&from](SseStreamFields& to) {
        to.SseFinalResponseStateReceived = from.SseFinalResponseStateReceived;
        to.SseSummaryReceived = from.SseSummaryReceived;
        to.SseTotalEvents = from.SseTotalEvents;
        to.SseFirstEventNumber = from.SseFirstEventNumber;
        to.SseLastEventNumber = from.SseLastEventNumber;
        to.SseCapturedBytes = from.SseCapturedBytes;
        to.SseLastEventId = from.SseLastEventId;
        to.SseCompletionReason = from.SseCompletionReason;
        to.SseIssueFlags = from.SseIssueFlags;
        to.SseEndedCleanly = from.SseEndedCleanly;
        to.SseWasTruncated = from.SseWasTruncated;
    });
}

}  // namespace velmora::session

#include "session/engine_record_fields.h"

#include <algorithm>

#include "session/head_text.h"

namespace velmora::session {
using namespace velmora::link;

void TakeRequestHeadFields(HttpTransaction& t, const RequestHeadersRecord& record) {
    t.Request.Header = record.RequestHead;
    t.RequestContentType = GetHeaderValue(record.RequestHead, "content-type:");
    t.Request.ContentSizeRaw = record.ContentSizeRaw;
    t.Request.ContentSizeUnzip = record.ContentSizeUnzip;
    t.Method = SplitRequestLine(record.RequestHead);

    t.ProcessId = record.ProcessId;
    t.User = record.User;
    t.Is64bit = static_cast<int32_t>(record.Is64bit);
    t.IsClient = record.IsClient != 0 ? 1 : 0;
    t.IpAddr = record.IpAddr;
    t.IsModified = static_cast<int32_t>(record.Head.IsModified);
    t.IsWebsocket = static_cast<int32_t>(record.IsWebsocket);
    t.ConnectionId = record.ConnectionId;
    t.StreamId = record.StreamId;
    t.ProtocolVersion = static_cast<int32_t>(record.ProtocolVersion);
    t.NegotiatedAlpn = record.NegotiatedAlpn;
    t.IsGrpc = static_cast<int32_t>(record.IsGrpc);
    t.GrpcService = record.GrpcService;
    t.GrpcMethod = record.GrpcMethod;
    t.GrpcEncoding = record.GrpcEncoding;
    t.GrpcAcceptEncoding = record.GrpcAcceptEncoding;
    t.RequestMetadataRaw = record.MetadataRaw;
    t.RequestGrpcMessageCount = static_cast<int32_t>(record.GrpcMessageCount);
}

void TakeResponseHeadFields(HttpTransaction& t, const ResponseHeadersRecord& record) {
    t.Response.Header = record.ResponseHead;
    t.ResponseContentType = GetHeaderValue(record.ResponseHead, "content-type:");
    t.Response.ContentSizeRaw = record.ContentSizeRaw;
    t.Response.ContentSizeUnzip = record.ContentSizeUnzip;
    t.StatusCode = record.StatusCode;
    t.Version = SplitStatusLine(record.StatusCode);
    t.IsModified = static_cast<int32_t>(record.Head.IsModified);
    t.IsWebsocket = static_cast<int32_t>(record.IsWebsocket);
    t.GrpcStatus = record.GrpcStatus;
    t.GrpcMessage = record.GrpcMessage;
    t.ResponseMetadataRaw = record.MetadataRaw;
    t.TrailersRaw = record.TrailersRaw;
    t.ResponseGrpcMessageCount = static_cast<int32_t>(record.GrpcMessageCount);
}

bool TakeGrpcMessageChunk(SessionItem& item, const GrpcMessageChunkRecord& chunk) {
    GrpcMessageRecord* message = item.FindOrAddGrpcMessage(chunk.Direction, chunk.Number);
    message->Direction = chunk.Direction;
    message->Number = chunk.Number;
    message->Size = chunk.Size;
    message->Compressed = chunk.Compressed;
    message->ParseSucceeded = chunk.ParseSucceeded;
    message->Encoding = chunk.Encoding;
    // The bytes held: never more than the data the record carries.
    const uint32_t length = std::min(chunk.ChunkLength, chunk.Data.Length);
    return message->WritePayload(chunk.Offset, chunk.Data.Data.get(), static_cast<int32_t>(length), chunk.Size);
}

int AddWebSocketFrameChunk(MessagePart& part, const WebSocketFrameChunkRecord& chunk, int32_t* grown) {
    const uint32_t length = std::min(chunk.ChunkLength, chunk.Data.Length);
    return part.AddWebSocketFrameChunk(
        static_cast<int32_t>(chunk.PacketId), static_cast<int32_t>(chunk.OpCode), chunk.Final != 0 ? 1 : 0,
        chunk.Compress != 0 ? 1 : 0, chunk.Masked != 0 ? 1 : 0, chunk.PayloadDecoded != 0 ? 1 : 0, chunk.Offset,
        chunk.TotalLength, chunk.LastChunk != 0, chunk.Data.Data.get(), length, chunk.Head.Time,
        static_cast<int32_t>(chunk.WireBytes), grown);
}

}  // namespace velmora::session

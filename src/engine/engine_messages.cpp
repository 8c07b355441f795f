/*
 * Writes and reads the engine's messages over a MessageBuffer, one Build…Message and one
 * ReadRecord per record type, the reader taking fields in exactly the order the builder appends
 * them. Transaction messages open with a 32-bit kind, read on its own by
 * ReadTransactionMessageKind, then a shared header of id, modified flag, 64-byte timing block and
 * time. Notification messages carry neither kind nor header, and connection-info messages carry
 * the header without a kind. Records with chunk data take their bytes through ReadChunk, whose
 * refusal is the only way a ReadRecord returns false. Every builder rewinds its buffer so the
 * result reads from its first byte.
 */
#include "engine/engine_messages.h"

#include <climits>

namespace {

// Eight values of eight bytes each.
constexpr int32_t kTimingBlockBytes = 64;

// The timing block travels as eight little-endian 64-bit values. It is read
// as one block: all 64 bytes, or zero-filled with the cursor left in place.
void ReadTimingBlock(MessageBuffer& message, TimingBlock& timing) {
    unsigned char bytes[kTimingBlockBytes];
    message.ReadBytes(bytes, kTimingBlockBytes);
    // The pointer order is the wire order and must match the value list in AppendHeader.
    int64_t* const values[] = {&timing.conStart, &timing.conEnd,   &timing.sendStart, &timing.sendEnd,
                               &timing.recvStart, &timing.recvEnd, &timing.reserved,  &timing.captureStart};
    for (int i = 0; i < 8; ++i) {
        uint64_t value = 0;
        // Byte b of a value lands at bit 8*b, so a value whose first two bytes are 01 02 and whose
        // rest are zero reads as 0x0201, that is 513.
        for (int b = 0; b < 8; ++b) value |= static_cast<uint64_t>(bytes[8 * i + b]) << (8 * b);
        *values[i] = static_cast<int64_t>(value);
    }
}

// Read right after the kind on transaction messages, and first on connection-info messages.
void ReadHeader(MessageBuffer& message, TransactionHeader& header) {
    header.TransactionId = message.ReadUInt32();
    header.IsModified = message.ReadUInt32();
    ReadTimingBlock(message, header.Timing);
    header.Time = message.ReadInt64();
}

// Reads `length` bytes of chunk data into `data`. False when the length is
// negative as a signed 32-bit value, more than the bytes left, or the heap
// refuses the buffer: the message is then not to be delivered.
bool ReadChunk(MessageBuffer& message, uint32_t length, OwnedBytes& data) {
    // Cleared first, so that on a false return or a zero length the record holds no stale bytes.
    data.Reset();
    // The length is widened to signed 64 bits before comparing with what remains. A length of
    // 0x80000000 fails the first test before any allocation is tried.
    if (length > static_cast<uint32_t>(INT32_MAX) || static_cast<int64_t>(length) > message.Remaining()) {
        return false;
    }
    // An empty chunk succeeds without touching the heap or the cursor.
    if (length == 0) return true;
    if (!data.Allocate(length)) return false;
    // After the check above the length fits in int32_t, so the cast keeps its value.
    message.ReadBytes(data.Data.get(), static_cast<int32_t>(length));
    return true;
}

// Mirrors ReadHeader: the id and flag as 32-bit values, then the timing values in
// ReadTimingBlock's order, then the time.
void AppendHeader(MessageBuffer& message, const TransactionHeader& header) {
    message.AppendUInt32(header.TransactionId);
    message.AppendUInt32(header.IsModified);
    const TimingBlock& t = header.Timing;
    for (int64_t value : {t.conStart, t.conEnd, t.sendStart, t.sendEnd, t.recvStart, t.recvEnd, t.reserved,
                          t.captureStart}) {
        message.AppendInt64(value);
    }
    message.AppendInt64(header.Time);
}

// Only the bytes are written. The length field before them comes from the record, not from
// data.Length, so the two must agree for a reader to stay aligned. Empty data writes nothing,
// which matches a zero length on the reading side.
void AppendData(MessageBuffer& message, const OwnedBytes& data) {
    if (data.Length > 0) message.Append(data.Data.get(), static_cast<int32_t>(data.Length));
}

// The kind goes first so that ReadTransactionMessageKind can pick the ReadRecord overload before
// the header is read.
MessageBuffer StartTransactionMessage(TransactionMessageKind kind, const TransactionHeader& header) {
    MessageBuffer message;
    message.AppendUInt32(static_cast<uint32_t>(kind));
    AppendHeader(message, header);
    return message;
}

// Moves the read cursor back to the start, so a freshly built message can be read at once,
// beginning with its kind where it has one.
MessageBuffer Finish(MessageBuffer message) {
    message.Rewind();
    return message;
}

// Request and response content share this layout and differ only in the kind.
MessageBuffer BuildBodyChunkMessage(TransactionMessageKind kind, const BodyChunkRecord& record) {
    MessageBuffer message = StartTransactionMessage(kind, record.Head);
    message.AppendUInt32(record.PacketId);
    message.AppendUInt32(record.Length);
    AppendData(message, record.Data);
    return Finish(std::move(message));
}

}  // namespace

// Call this before ReadRecord on transaction messages only. Notification and connection-info
// messages have no kind, and reading one would consume their first field.
uint32_t ReadTransactionMessageKind(MessageBuffer& message) { return message.ReadUInt32(); }

// A notification record has no header. Like every overload without chunk data, this one returns
// true whatever the buffer held.
bool ReadRecord(MessageBuffer& message, NotificationRecord& record) {
    record.TransactionId = message.ReadUInt32();
    record.Type = message.ReadUInt32();
    record.Value = message.ReadUInt32();
    record.Text = message.ReadString();
    record.RuleId = message.ReadUInt32();
    return true;
}

// Begins straight at the header, since BuildConnectionInfoMessage writes no kind.
bool ReadRecord(MessageBuffer& message, ConnectionInfoRecord& record) {
    ReadHeader(message, record.Head);
    record.ProcessId = message.ReadUInt32();
    record.User = message.ReadString();
    record.ProcessName = message.ReadString();
    record.Is64bit = message.ReadUInt32();
    record.IsClient = message.ReadUInt32();
    record.IpAddr = message.ReadString();
    record.ConnectionFlag = message.ReadUInt32();
    record.ConnectionId = message.ReadUInt32();
    record.ProtocolVersion = message.ReadUInt32();
    return true;
}

// The field order must stay identical to BuildRequestHeadersMessage. Inserting a field on only one
// side shifts every later read.
bool ReadRecord(MessageBuffer& message, RequestHeadersRecord& record) {
    ReadHeader(message, record.Head);
    record.ProcessId = message.ReadUInt32();
    record.User = message.ReadString();
    record.ProcessName = message.ReadString();
    record.Is64bit = message.ReadUInt32();
    record.IsClient = message.ReadUInt32();
    record.IpAddr = message.ReadString();
    record.Url = message.ReadString();
    record.RequestHead = message.ReadString();
    record.ContentSizeRaw = message.ReadUInt32();
    record.ContentSizeUnzip = message.ReadUInt32();
    record.ConnectionId = message.ReadUInt32();
    record.ProtocolVersion = message.ReadUInt32();
    record.StreamId = message.ReadUInt32();
    record.NegotiatedAlpn = message.ReadString();
    record.IsGrpc = message.ReadUInt32();
    record.GrpcService = message.ReadString();
    record.GrpcMethod = message.ReadString();
    record.GrpcEncoding = message.ReadString();
    record.GrpcAcceptEncoding = message.ReadString();
    record.MetadataRaw = message.ReadString();
    record.GrpcMessageCount = message.ReadUInt32();
    record.Reserved = message.ReadUInt32();
    record.IsWebsocket = message.ReadUInt32();
    return true;
}

// Length is stored before ReadChunk checks it, so on a false return the record still holds the
// refused length but has empty Data.
bool ReadRecord(MessageBuffer& message, BodyChunkRecord& record) {
    ReadHeader(message, record.Head);
    record.PacketId = message.ReadUInt32();
    record.Length = message.ReadUInt32();
    return ReadChunk(message, record.Length, record.Data);
}

bool ReadRecord(MessageBuffer& message, ResponseHeadersRecord& record) {
    ReadHeader(message, record.Head);
    record.StatusCode = message.ReadString();
    record.ResponseHead = message.ReadString();
    record.ContentSizeRaw = message.ReadUInt32();
    record.ContentSizeUnzip = message.ReadUInt32();
    record.IsWebsocket = message.ReadUInt32();
    record.StreamId = message.ReadUInt32();
    record.GrpcStatus = message.ReadString();
    record.GrpcMessage = message.ReadString();
    record.MetadataRaw = message.ReadString();
    record.TrailersRaw = message.ReadString();
    record.GrpcMessageCount = message.ReadUInt32();
    record.Reserved = message.ReadUInt32();
    return true;
}

// The data's size is taken from ChunkLength. Size is only copied through and does not affect how
// many bytes are read.
bool ReadRecord(MessageBuffer& message, GrpcMessageChunkRecord& record) {
    ReadHeader(message, record.Head);
    record.Direction = message.ReadUInt32();
    record.Number = message.ReadUInt32();
    record.Size = message.ReadUInt32();
    record.Compressed = message.ReadUInt32();
    record.ParseSucceeded = message.ReadUInt32();
    record.Encoding = message.ReadString();
    record.Offset = message.ReadUInt32();
    record.ChunkLength = message.ReadUInt32();
    record.Reserved = message.ReadUInt32();
    return ReadChunk(message, record.ChunkLength, record.Data);
}

// CapturedBytes follows the data on the wire, so it can only be read once the chunk has been
// consumed.
bool ReadRecord(MessageBuffer& message, SseEventChunkRecord& record) {
    ReadHeader(message, record.Head);
    record.Number = message.ReadInt32();
    record.StreamId = message.ReadUInt32();
    record.EventId = message.ReadString();
    record.EventType = message.ReadString();
    record.HasEventId = message.ReadUInt32();
    record.HasEventType = message.ReadUInt32();
    record.Offset = message.ReadUInt32();
    record.ChunkLength = message.ReadUInt32();
    record.FinalChunk = message.ReadUInt32();
    // A length above kMaxSseChunkLength gives a true return with an empty chunk and zero
    // CapturedBytes. The cursor then sits where the data would begin.
    if (record.ChunkLength > kMaxSseChunkLength) {
        // Longer than the engine ever sends: the rest is not read.
        record.ChunkLength = 0;
        record.Data.Reset();
        record.CapturedBytes = 0;
        return true;
    }
    // A refused chunk returns before CapturedBytes, leaving that field as it was.
    if (!ReadChunk(message, record.ChunkLength, record.Data)) return false;
    record.CapturedBytes = message.ReadInt64();
    return true;
}

// Reads no chunk data, so it returns true whatever the buffer held.
bool ReadRecord(MessageBuffer& message, SseSummaryRecord& record) {
    ReadHeader(message, record.Head);
    record.SseTotalEvents = message.ReadInt32();
    record.SseFirstEventNumber = message.ReadInt32();
    record.SseLastEventNumber = message.ReadInt32();
    record.StreamId = message.ReadUInt32();
    record.SseCapturedBytes = message.ReadInt64();
    record.SseLastEventId = message.ReadString();
    record.SseEndedCleanly = message.ReadUInt32();
    record.SseWasTruncated = message.ReadUInt32();
    record.SseCompletionReason = message.ReadUInt32();
    record.SseIssueFlags = message.ReadUInt32();
    return true;
}

bool ReadRecord(MessageBuffer& message, SseFinalStateRecord& record) {
    ReadHeader(message, record.Head);
    record.StreamId = message.ReadUInt32();
    record.ContentSizeRaw = message.ReadUInt32();
    record.ContentSizeUnzip = message.ReadUInt32();
    record.MetadataRaw = message.ReadString();
    record.TrailersRaw = message.ReadString();
    return true;
}

// WireBytes follows the data, so a refused chunk leaves it unread and unchanged.
bool ReadRecord(MessageBuffer& message, WebSocketFrameChunkRecord& record) {
    ReadHeader(message, record.Head);
    record.Direction = message.ReadUInt32();
    record.PacketId = message.ReadUInt32();
    record.OpCode = message.ReadUInt32();
    record.Final = message.ReadUInt32();
    record.Compress = message.ReadUInt32();
    record.Masked = message.ReadUInt32();
    record.PayloadDecoded = message.ReadUInt32();
    record.TotalLength = message.ReadUInt32();
    record.Offset = message.ReadUInt32();
    record.ChunkLength = message.ReadUInt32();
    record.LastChunk = message.ReadUInt32();
    if (!ReadChunk(message, record.ChunkLength, record.Data)) return false;
    record.WireBytes = message.ReadUInt32();
    return true;
}

// Has no kind and no header. The reader is the NotificationRecord overload, called without
// ReadTransactionMessageKind.
MessageBuffer BuildNotificationMessage(const NotificationRecord& record) {
    MessageBuffer message;
    message.AppendUInt32(record.TransactionId);
    message.AppendUInt32(record.Type);
    message.AppendUInt32(record.Value);
    message.AppendString(record.Text);
    message.AppendUInt32(record.RuleId);
    return Finish(std::move(message));
}

// Has the header but no kind. This must stay in step with the ConnectionInfoRecord reader, which
// also skips the kind.
MessageBuffer BuildConnectionInfoMessage(const ConnectionInfoRecord& record) {
    MessageBuffer message;
    AppendHeader(message, record.Head);
    message.AppendUInt32(record.ProcessId);
    message.AppendString(record.User);
    message.AppendString(record.ProcessName);
    message.AppendUInt32(record.Is64bit);
    message.AppendUInt32(record.IsClient);
    message.AppendString(record.IpAddr);
    message.AppendUInt32(record.ConnectionFlag);
    message.AppendUInt32(record.ConnectionId);
    message.AppendUInt32(record.ProtocolVersion);
    return Finish(std::move(message));
}

// Each append here has a read at the same position in the RequestHeadersRecord overload, so
// changes must be made to both together.
MessageBuffer BuildRequestHeadersMessage(const RequestHeadersRecord& record) {
    MessageBuffer message = StartTransactionMessage(TransactionMessageKind::RequestHeaders, record.Head);
    message.AppendUInt32(record.ProcessId);
    message.AppendString(record.User);
    message.AppendString(record.ProcessName);
    message.AppendUInt32(record.Is64bit);
    message.AppendUInt32(record.IsClient);
    message.AppendString(record.IpAddr);
    message.AppendString(record.Url);
    message.AppendString(record.RequestHead);
    message.AppendUInt32(record.ContentSizeRaw);
    message.AppendUInt32(record.ContentSizeUnzip);
    message.AppendUInt32(record.ConnectionId);
    message.AppendUInt32(record.ProtocolVersion);
    message.AppendUInt32(record.StreamId);
    message.AppendString(record.NegotiatedAlpn);
    message.AppendUInt32(record.IsGrpc);
    message.AppendString(record.GrpcService);
    message.AppendString(record.GrpcMethod);
    message.AppendString(record.GrpcEncoding);
    message.AppendString(record.GrpcAcceptEncoding);
    message.AppendString(record.MetadataRaw);
    message.AppendUInt32(record.GrpcMessageCount);
    message.AppendUInt32(record.Reserved);
    message.AppendUInt32(record.IsWebsocket);
    return Finish(std::move(message));
}

MessageBuffer BuildRequestContentMessage(const BodyChunkRecord& record) {
    return BuildBodyChunkMessage(TransactionMessageKind::RequestContent, record);
}

// Status code and head go as strings ahead of the sizes, matching the ResponseHeadersRecord
// reader's order.
MessageBuffer BuildResponseHeadersMessage(const ResponseHeadersRecord& record) {
    MessageBuffer message = StartTransactionMessage(TransactionMessageKind::ResponseHeaders, record.Head);
    message.AppendString(record.StatusCode);
    message.AppendString(record.ResponseHead);
    message.AppendUInt32(record.ContentSizeRaw);
    message.AppendUInt32(record.ContentSizeUnzip);
    message.AppendUInt32(record.IsWebsocket);
    message.AppendUInt32(record.StreamId);
    message.AppendString(record.GrpcStatus);
    message.AppendString(record.GrpcMessage);
    message.AppendString(record.MetadataRaw);
    message.AppendString(record.TrailersRaw);
    message.AppendUInt32(record.GrpcMessageCount);
    message.AppendUInt32(record.Reserved);
    return Finish(std::move(message));
}

MessageBuffer BuildResponseContentMessage(const BodyChunkRecord& record) {
    return BuildBodyChunkMessage(TransactionMessageKind::ResponseContent, record);
}

// The Data written must hold exactly ChunkLength bytes, since the reader takes that many from the
// ChunkLength field.
MessageBuffer BuildGrpcMessageChunkMessage(const GrpcMessageChunkRecord& record) {
    MessageBuffer message = StartTransactionMessage(TransactionMessageKind::GrpcMessage, record.Head);
    message.AppendUInt32(record.Direction);
    message.AppendUInt32(record.Number);
    message.AppendUInt32(record.Size);
    message.AppendUInt32(record.Compressed);
    message.AppendUInt32(record.ParseSucceeded);
    message.AppendString(record.Encoding);
    message.AppendUInt32(record.Offset);
    message.AppendUInt32(record.ChunkLength);
    message.AppendUInt32(record.Reserved);
    AppendData(message, record.Data);
    return Finish(std::move(message));
}

// Any ChunkLength is written as given. A reader drops a chunk longer than kMaxSseChunkLength and
// leaves both its bytes and CapturedBytes unread.
MessageBuffer BuildSseEventChunkMessage(const SseEventChunkRecord& record) {
    MessageBuffer message = StartTransactionMessage(TransactionMessageKind::SseEventChunk, record.Head);
    message.AppendInt32(record.Number);
    message.AppendUInt32(record.StreamId);
    message.AppendString(record.EventId);
    message.AppendString(record.EventType);
    message.AppendUInt32(record.HasEventId);
    message.AppendUInt32(record.HasEventType);
    message.AppendUInt32(record.Offset);
    message.AppendUInt32(record.ChunkLength);
    message.AppendUInt32(record.FinalChunk);
    AppendData(message, record.Data);
    message.AppendInt64(record.CapturedBytes);
    return Finish(std::move(message));
}

// Holds no chunk data, and its three counters are written as signed 32-bit values.
MessageBuffer BuildSseSummaryMessage(const SseSummaryRecord& record) {
    MessageBuffer message = StartTransactionMessage(TransactionMessageKind::SseSummary, record.Head);
    message.AppendInt32(record.SseTotalEvents);
    message.AppendInt32(record.SseFirstEventNumber);
    message.AppendInt32(record.SseLastEventNumber);
    message.AppendUInt32(record.StreamId);
    message.AppendInt64(record.SseCapturedBytes);
    message.AppendString(record.SseLastEventId);
    message.AppendUInt32(record.SseEndedCleanly);
    message.AppendUInt32(record.SseWasTruncated);
    message.AppendUInt32(record.SseCompletionReason);
    message.AppendUInt32(record.SseIssueFlags);
    return Finish(std::move(message));
}

// Ends with the metadata and trailer strings, matching the SseFinalStateRecord reader.
MessageBuffer BuildSseFinalStateMessage(const SseFinalStateRecord& record) {
    MessageBuffer message = StartTransactionMessage(TransactionMessageKind::SseFinalResponseState, record.Head);
    message.AppendUInt32(record.StreamId);
    message.AppendUInt32(record.ContentSizeRaw);
    message.AppendUInt32(record.ContentSizeUnzip);
    message.AppendString(record.MetadataRaw);
    message.AppendString(record.TrailersRaw);
    return Finish(std::move(message));
}

// WireBytes is written after the data, in the same spot the reader expects it once the chunk has
// been read.
MessageBuffer BuildWebSocketFrameChunkMessage(const WebSocketFrameChunkRecord& record) {
    MessageBuffer message = StartTransactionMessage(TransactionMessageKind::WebSocketFrame, record.Head);
    message.AppendUInt32(record.Direction);
    message.AppendUInt32(record.PacketId);
    message.AppendUInt32(record.OpCode);
    message.AppendUInt32(record.Final);
    message.AppendUInt32(record.Compress);
    message.AppendUInt32(record.Masked);
    message.AppendUInt32(record.PayloadDecoded);
    message.AppendUInt32(record.TotalLength);
    message.AppendUInt32(record.Offset);
    message.AppendUInt32(record.ChunkLength);
    message.AppendUInt32(record.LastChunk);
    AppendData(message, record.Data);
    message.AppendUInt32(record.WireBytes);
    return Finish(std::move(message));
}

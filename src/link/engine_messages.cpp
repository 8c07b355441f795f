/*
 * Reads and builds the engine's records by writing each record's wire layout once, as a templated
 * Walk over its fields in wire order, and running it with one of two field handlers. FieldReader
 * pulls each field from the message's cursor, and FieldWriter appends it to a new buffer. Read
 * wraps a FieldReader around the message and an optional body heap. Build either writes the record
 * alone or puts the kind word first, then rewinds the buffer. Walks that carry chunk data return
 * the chunk step's result, so a refused chunk stops the read at that field.
 */
#include "link/engine_messages.h"

#include <climits>
#include <concepts>
#include <new>
#include <type_traits>

namespace velmora::link {

namespace {

// Each record's layout is written once, as a walk over its fields in wire
// order; FieldReader walks it to read a message, FieldWriter to build one.

template <class R, class Record>
concept RecordOf = std::same_as<std::remove_const_t<R>, Record>;

// Scalar and string reads take MessageBuffer's short-message behaviour. Only the chunk methods can
// refuse, and Walk passes that refusal up.
class FieldReader {
public:
    // Body chunks are cut from `bodyHeap` when one is given.
    explicit FieldReader(MessageBuffer& message, const ChunkHeap* bodyHeap = nullptr)
        : message_(message), bodyHeap_(bodyHeap) {}

    void U32(uint32_t& value) { value = message_.ReadUInt32(); }
    void I32(int32_t& value) { value = message_.ReadInt32(); }
    void I64(int64_t& value) { value = message_.ReadInt64(); }
    void Str(std::string& text) { text = message_.ReadString(); }
    // The timing block is read as one block: all 64 bytes, or zero-filled
    // with the cursor left in place.
    void Timing(TimingBlock& timing) {
        unsigned char bytes[64];
        message_.ReadBytes(bytes, sizeof bytes);
        // This pointer order is the wire order of the eight timing values and must match the list
        // in FieldWriter::Timing.
        int64_t* const values[] = {&timing.conStart, &timing.conEnd,   &timing.sendStart, &timing.sendEnd,
                                   &timing.recvStart, &timing.recvEnd, &timing.reserved,  &timing.captureStart};
        for (int i = 0; i < 8; ++i) {
            uint64_t value = 0;
            // Byte b of value i shifts to bits 8b, so the value is little-endian. For example,
            // bytes 0x10 0x02 followed by six zeros give 0x0210, which is 528.
            for (int b = 0; b < 8; ++b) value |= static_cast<uint64_t>(bytes[8 * i + b]) << (8 * b);
            *values[i] = static_cast<int64_t>(value);
        }
    }
    // Reads `length` bytes of chunk data. False when the length is negative
    // as a signed 32-bit value, more than the bytes left, or the heap refuses
    // the buffer: the message is then not to be delivered.
    bool Chunk(uint32_t length, OwnedBytes& data) { return ReadChunk(length, data, nullptr); }
    // With no heap given, this is the same as Chunk: a plain allocation.
    bool BodyChunk(uint32_t length, OwnedBytes& data) { return ReadChunk(length, data, bodyHeap_); }
    // A gRPC chunk that is its message's whole payload, read for a receiver
    // that names a body heap (it keeps payloads as text), goes straight into
    // Payload; any other chunk, or one whose text cannot be allocated, into
    // Data.
    bool GrpcChunk(GrpcMessageChunkRecord& r) {
        // Cleared first, so a reused record never keeps an earlier payload when this chunk falls
        // through to Data.
        r.Payload.clear();
        // Example: Offset 0, Size 10, ChunkLength 10 and at least 10 bytes left goes to Payload.
        // Offset 4 or ChunkLength 6 goes to Data. Both length checks come before the resize, so a
        // damaged length never sizes the string.
        const bool whole = bodyHeap_ != nullptr && r.Offset == 0 && r.ChunkLength == r.Size && r.Size != 0 &&
                           r.ChunkLength <= static_cast<uint32_t>(INT32_MAX) &&
                           static_cast<int64_t>(r.ChunkLength) <= message_.Remaining();
        if (whole) {
            try {
                r.Payload.resize(r.ChunkLength);
                // Only one of Payload and Data holds the bytes.
                r.Data.Reset();
                message_.ReadBytes(r.Payload.data(), static_cast<int32_t>(r.ChunkLength));
                return true;
            } catch (const std::bad_alloc&) {
                // The fallback reads into Data with a plain allocation and can still refuse if
                // that allocation fails too.
                r.Payload.clear();
            }
        }
        // Size 0 always lands here. A zero ChunkLength then gives true with empty Data.
        return Chunk(r.ChunkLength, r.Data);
    }
    // An SSE chunk longer than the engine ever sends ends the record: it is
    // kept with no data and no captured-byte count.
    bool EndsOverlongSseChunk(SseEventChunkRecord& record) {
        // Example: ChunkLength 24065 ends the record. Walk then returns true without reading the
        // data or CapturedBytes, and those bytes stay unread.
        if (record.ChunkLength <= kMaxSseChunkLength) return false;
        record.ChunkLength = 0;
        record.Data.Reset();
        record.CapturedBytes = 0;
        return true;
    }

private:
    bool ReadChunk(uint32_t length, OwnedBytes& data, const ChunkHeap* heap) {
        // Reset first, so a refused chunk leaves Data empty rather than stale.
        data.Reset();
        // Example: a length of 0x80000000 is refused as negative. A length of 100 with 40 bytes
        // left is refused too. Nothing is allocated in either case.
        if (length > static_cast<uint32_t>(INT32_MAX) || static_cast<int64_t>(length) > message_.Remaining()) {
            return false;
        }
        // An empty chunk succeeds without touching the heap or the cursor.
        if (length == 0) return true;
        // The heap or allocator returning false refuses the message just like a bad length.
        if (!(heap != nullptr ? data.AllocateFrom(*heap, length) : data.Allocate(length))) return false;
        message_.ReadBytes(data.Data.get(), static_cast<int32_t>(length));
        return true;
    }

    MessageBuffer& message_;
    const ChunkHeap* bodyHeap_;
};

// Builds into its own buffer. A chunk's length word is written by Walk from the record, and the
// chunk step writes only the data, so the two can disagree.
class FieldWriter {
public:
    void U32(uint32_t value) { message_.AppendUInt32(value); }
    void I32(int32_t value) { message_.AppendInt32(value); }
    void I64(int64_t value) { message_.AppendInt64(value); }
    void Str(const std::string& text) { message_.AppendString(text); }
    void Timing(const TimingBlock& t) {
        for (int64_t value : {t.conStart, t.conEnd, t.sendStart, t.sendEnd, t.recvStart, t.recvEnd, t.reserved,
                              t.captureStart}) {
            message_.AppendInt64(value);
        }
    }
    // The length is ignored: exactly Data.Length bytes are written, none when Data is empty.
    bool Chunk(uint32_t, const OwnedBytes& data) {
        if (data.Length > 0) message_.Append(data.Data.get(), static_cast<int32_t>(data.Length));
        return true;
    }
    bool BodyChunk(uint32_t length, const OwnedBytes& data) { return Chunk(length, data); }
    bool GrpcChunk(const GrpcMessageChunkRecord& r) {
        // A non-empty Payload wins over Data, mirroring how FieldReader fills them.
        if (r.Payload.empty()) return Chunk(r.ChunkLength, r.Data);
        message_.Append(r.Payload.data(), static_cast<int32_t>(r.Payload.size()));
        return true;
    }
    // Never ends a record early, so an SSE chunk is always written with its data and CapturedBytes
    // whatever its length.
    bool EndsOverlongSseChunk(const SseEventChunkRecord&) { return false; }

    // The message built, cursor at 0.
    MessageBuffer Finish() {
        // Rewound so the built message can be handed straight to a reader.
        message_.Rewind();
        return std::move(message_);
    }

private:
    MessageBuffer message_;
};

// 4 + 4 + 64 + 8 bytes, the 80 bytes every record but the notification begins with.
template <class IO, RecordOf<TransactionHeader> R>
bool Walk(IO& io, R& r) {
    io.U32(r.TransactionId);
    io.U32(r.IsModified);
    io.Timing(r.Timing);
    io.I64(r.Time);
    return true;
}

template <class IO, RecordOf<NotificationRecord> R>
bool Walk(IO& io, R& r) {
    io.U32(r.TransactionId);
    io.U32(r.Type);
    io.U32(r.Value);
    io.Str(r.Text);
    io.U32(r.RuleId);
    return true;
}

template <class IO, RecordOf<ConnectionInfoRecord> R>
bool Walk(IO& io, R& r) {
    // The header comes first. Its Walk always returns true, so its result is not checked.
    Walk(io, r.Head);
    io.U32(r.ProcessId);
    io.Str(r.User);
    io.Str(r.ProcessName);
    io.U32(r.Is64bit);
    io.U32(r.IsClient);
    io.Str(r.IpAddr);
    io.U32(r.ConnectionFlag);
    io.U32(r.ConnectionId);
    io.U32(r.ProtocolVersion);
    return true;
}

template <class IO, RecordOf<RequestHeadersRecord> R>
bool Walk(IO& io, R& r) {
    Walk(io, r.Head);
    io.U32(r.ProcessId);
    io.Str(r.User);
    io.Str(r.ProcessName);
    io.U32(r.Is64bit);
    io.U32(r.IsClient);
    io.Str(r.IpAddr);
    io.Str(r.Url);
    io.Str(r.RequestHead);
    io.U32(r.ContentSizeRaw);
    io.U32(r.ContentSizeUnzip);
    io.U32(r.ConnectionId);
    io.U32(r.ProtocolVersion);
    io.U32(r.StreamId);
    io.Str(r.NegotiatedAlpn);
    io.U32(r.IsGrpc);
    io.Str(r.GrpcService);
    io.Str(r.GrpcMethod);
    io.Str(r.GrpcEncoding);
    io.Str(r.GrpcAcceptEncoding);
    io.Str(r.MetadataRaw);
    io.U32(r.GrpcMessageCount);
    io.U32(r.Reserved);
    io.U32(r.IsWebsocket);
    return true;
}

template <class IO, RecordOf<BodyChunkRecord> R>
bool Walk(IO& io, R& r) {
    Walk(io, r.Head);
    io.U32(r.PacketId);
    io.U32(r.Length);
    // The chunk step is last, and its result is the record's result.
    return io.BodyChunk(r.Length, r.Data);
}

template <class IO, RecordOf<ResponseHeadersRecord> R>
bool Walk(IO& io, R& r) {
    Walk(io, r.Head);
    io.Str(r.StatusCode);
    io.Str(r.ResponseHead);
    io.U32(r.ContentSizeRaw);
    io.U32(r.ContentSizeUnzip);
    io.U32(r.IsWebsocket);
    io.U32(r.StreamId);
    io.Str(r.GrpcStatus);
    io.Str(r.GrpcMessage);
    io.Str(r.MetadataRaw);
    io.Str(r.TrailersRaw);
    io.U32(r.GrpcMessageCount);
    io.U32(r.Reserved);
    return true;
}

template <class IO, RecordOf<GrpcMessageChunkRecord> R>
bool Walk(IO& io, R& r) {
    Walk(io, r.Head);
    io.U32(r.Direction);
    io.U32(r.Number);
    io.U32(r.Size);
    io.U32(r.Compressed);
    io.U32(r.ParseSucceeded);
    io.Str(r.Encoding);
    io.U32(r.Offset);
    io.U32(r.ChunkLength);
    io.U32(r.Reserved);
    // Runs after Offset, Size and ChunkLength are read, because GrpcChunk decides on those fields.
    return io.GrpcChunk(r);
}

template <class IO, RecordOf<SseEventChunkRecord> R>
bool Walk(IO& io, R& r) {
    Walk(io, r.Head);
    io.I32(r.Number);
    io.U32(r.StreamId);
    io.Str(r.EventId);
    io.Str(r.EventType);
    io.U32(r.HasEventId);
    io.U32(r.HasEventType);
    io.U32(r.Offset);
    io.U32(r.ChunkLength);
    io.U32(r.FinalChunk);
    // The reader stops here for an overlong chunk. The writer never does.
    if (io.EndsOverlongSseChunk(r)) return true;
    if (!io.Chunk(r.ChunkLength, r.Data)) return false;
    // CapturedBytes follows the data, so a refused chunk leaves it unread.
    io.I64(r.CapturedBytes);
    return true;
}

template <class IO, RecordOf<SseSummaryRecord> R>
bool Walk(IO& io, R& r) {
    Walk(io, r.Head);
    io.I32(r.SseTotalEvents);
    io.I32(r.SseFirstEventNumber);
    io.I32(r.SseLastEventNumber);
    io.U32(r.StreamId);
    io.I64(r.SseCapturedBytes);
    io.Str(r.SseLastEventId);
    io.U32(r.SseEndedCleanly);
    io.U32(r.SseWasTruncated);
    io.U32(r.SseCompletionReason);
    io.U32(r.SseIssueFlags);
    return true;
}

template <class IO, RecordOf<SseFinalStateRecord> R>
bool Walk(IO& io, R& r) {
    Walk(io, r.Head);
    io.U32(r.StreamId);
    io.U32(r.ContentSizeRaw);
    io.U32(r.ContentSizeUnzip);
    io.Str(r.MetadataRaw);
    io.Str(r.TrailersRaw);
    return true;
}

template <class IO, RecordOf<WebSocketFrameChunkRecord> R>
bool Walk(IO& io, R& r) {
    Walk(io, r.Head);
    io.U32(r.Direction);
    io.U32(r.PacketId);
    io.U32(r.OpCode);
    io.U32(r.Final);
    io.U32(r.Compress);
    io.U32(r.Masked);
    io.U32(r.PayloadDecoded);
    io.U32(r.TotalLength);
    io.U32(r.Offset);
    io.U32(r.ChunkLength);
    io.U32(r.LastChunk);
    // A frame in one chunk is kept as read, where bodies are kept; the
    // chunks of a longer frame are copied into it and freed.
    const bool wholeFrame = r.Offset == 0 && r.LastChunk != 0 && r.ChunkLength == r.TotalLength;
    // Example: Offset 0, LastChunk 1, ChunkLength = TotalLength = 500 uses the body heap. Offset
    // 500 on the same frame uses a plain allocation.
    if (!(wholeFrame ? io.BodyChunk(r.ChunkLength, r.Data) : io.Chunk(r.ChunkLength, r.Data))) return false;
    // WireBytes follows the data and is not read when the chunk is refused.
    io.U32(r.WireBytes);
    return true;
}

template <class Record>
bool Read(MessageBuffer& message, Record& record, const ChunkHeap* bodyHeap = nullptr) {
    // The optional body heap is only used by walks that call BodyChunk or GrpcChunk.
    FieldReader reader(message, bodyHeap);
    return Walk(reader, record);
}

// A notification or connection record: the record alone.
template <class Record>
MessageBuffer Build(const Record& record) {
    FieldWriter writer;
    // The walk's result is not needed here, since FieldWriter never refuses.
    Walk(writer, record);
    return writer.Finish();
}

// A transaction message: the kind word, then the record.
template <class Record>
MessageBuffer Build(TransactionMessageKind kind, const Record& record) {
    FieldWriter writer;
    // The kind word comes before the record, the same order in which ReadTransactionMessageKind
    // and then ReadRecord consume it.
    writer.U32(static_cast<uint32_t>(kind));
    Walk(writer, record);
    return writer.Finish();
}

}  // namespace

// Only the kind word is taken. The caller picks the ReadRecord overload from it.
uint32_t ReadTransactionMessageKind(MessageBuffer& message) { return message.ReadUInt32(); }

bool ReadRecord(MessageBuffer& message, NotificationRecord& record) { return Read(message, record); }
bool ReadRecord(MessageBuffer& message, ConnectionInfoRecord& record) { return Read(message, record); }
bool ReadRecord(MessageBuffer& message, RequestHeadersRecord& record) { return Read(message, record); }
bool ReadRecord(MessageBuffer& message, BodyChunkRecord& record, const ChunkHeap* bodyHeap) {
    return Read(message, record, bodyHeap);
}
bool ReadRecord(MessageBuffer& message, ResponseHeadersRecord& record) { return Read(message, record); }
bool ReadRecord(MessageBuffer& message, GrpcMessageChunkRecord& record, const ChunkHeap* bodyHeap) {
    return Read(message, record, bodyHeap);
}
bool ReadRecord(MessageBuffer& message, SseEventChunkRecord& record) { return Read(message, record); }
bool ReadRecord(MessageBuffer& message, SseSummaryRecord& record) { return Read(message, record); }
bool ReadRecord(MessageBuffer& message, SseFinalStateRecord& record) { return Read(message, record); }
// The three overloads with a heap are the ones whose walks can cut bytes from it.
bool ReadRecord(MessageBuffer& message, WebSocketFrameChunkRecord& record, const ChunkHeap* bodyHeap) {
    return Read(message, record, bodyHeap);
}

// Notification and connection-info messages get no kind word, because each has a channel to
// itself.
MessageBuffer BuildNotificationMessage(const NotificationRecord& record) { return Build(record); }
MessageBuffer BuildConnectionInfoMessage(const ConnectionInfoRecord& record) { return Build(record); }
MessageBuffer BuildRequestHeadersMessage(const RequestHeadersRecord& record) {
    return Build(TransactionMessageKind::RequestHeaders, record);
}
MessageBuffer BuildRequestContentMessage(const BodyChunkRecord& record) {
    return Build(TransactionMessageKind::RequestContent, record);
}
MessageBuffer BuildResponseHeadersMessage(const ResponseHeadersRecord& record) {
    return Build(TransactionMessageKind::ResponseHeaders, record);
}
MessageBuffer BuildResponseContentMessage(const BodyChunkRecord& record) {
    return Build(TransactionMessageKind::ResponseContent, record);
}
MessageBuffer BuildGrpcMessageChunkMessage(const GrpcMessageChunkRecord& record) {
    return Build(TransactionMessageKind::GrpcMessage, record);
}
MessageBuffer BuildSseEventChunkMessage(const SseEventChunkRecord& record) {
    return Build(TransactionMessageKind::SseEventChunk, record);
}
MessageBuffer BuildSseSummaryMessage(const SseSummaryRecord& record) {
    return Build(TransactionMessageKind::SseSummary, record);
}
MessageBuffer BuildSseFinalStateMessage(const SseFinalStateRecord& record) {
    return Build(TransactionMessageKind::SseFinalResponseState, record);
}
// Every transaction builder shares the kind-prefixed Build and differs only in the kind passed.
MessageBuffer BuildWebSocketFrameChunkMessage(const WebSocketFrameChunkRecord& record) {
    return Build(TransactionMessageKind::WebSocketFrame, record);
}

}  // namespace velmora::link

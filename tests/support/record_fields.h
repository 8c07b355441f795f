/*
 * Each record becomes an ordered list of Field entries. Their wire strings come from the
 * little-endian helpers U32 and I64 and the length-prefixed Str, so joining the wire strings of
 * FieldsOf(r) in order gives the record's expected bytes. AddHead puts the shared transaction
 * header first for every record type except NotificationRecord. SampleMaker keeps one counter,
 * next_, that N, L, Mixed-style S and Chunk all advance or read. A sample's values therefore
 * depend on every call made before it, and two makers with the same style and seed give identical
 * records only when called in the same order.
 */
#pragma once
// The engine's message records described field by field in wire order, each
// field with its own encoding, written here independently of the builders:
// the tests compare built messages with them and parsed records field by
// field. Also sample records that fill every field with a distinct value.
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "link/engine_messages.h"

using namespace velmora::link;

namespace readertest {

// isChunkData marks fields filled by Bytes: the raw payload with no length prefix of its own,
// whose size travels in a separate Length or ChunkLength field.
struct Field {
    std::string name;
    std::string wire;        // the field's bytes in the message
    bool isChunkData = false;
};
using Fields = std::vector<Field>;

// Byte i holds bits 8*i to 8*i+7, so 0x01020304 becomes the bytes 04 03 02 01; the char cast keeps
// only the low eight bits of each shift.
inline std::string U32(uint32_t value) {
    std::string bytes(4, '\0');
    for (int i = 0; i < 4; ++i) bytes[i] = static_cast<char>(value >> (8 * i));
    return bytes;
}
// Casting to uint64_t before shifting moves zeros in rather than sign bits; a negative value still
// encodes as its two's-complement pattern, so -1 gives eight 0xff bytes.
inline std::string I64(int64_t value) {
    std::string bytes(8, '\0');
    for (int i = 0; i < 8; ++i) bytes[i] = static_cast<char>(static_cast<uint64_t>(value) >> (8 * i));
    return bytes;
}
// The byte count as a U32, then the bytes unchanged, embedded NULs included because std::string
// carries its size. "ab" becomes 02 00 00 00 'a' 'b', and an empty string is just four zero bytes.
inline std::string Str(const std::string& text) { return U32(static_cast<uint32_t>(text.size())) + text; }
// The eight timing values as consecutive I64s, 64 bytes in total, in exactly this order.
inline std::string Block(const TimingBlock& t) {
    return I64(t.conStart) + I64(t.conEnd) + I64(t.sendStart) + I64(t.sendEnd) + I64(t.recvStart) + I64(t.recvEnd) +
           I64(t.reserved) + I64(t.captureStart);
}
// A zero Length returns an empty string without dereferencing Data, so a record with no payload is
// handled even when its pointer is null.
inline std::string Bytes(const OwnedBytes& data) {
    return data.Length ? std::string(reinterpret_cast<const char*>(data.Data.get()), data.Length) : std::string();
}
// The inverse of Bytes for sample payloads; the size is narrowed to uint32_t before CopyFrom.
inline OwnedBytes MakeBytes(const std::string& bytes) {
    OwnedBytes data;
    data.CopyFrom(bytes.data(), static_cast<uint32_t>(bytes.size()));
    return data;
}

// The header is 80 bytes on the wire (two U32s, the 64-byte Block and one I64), and every other
// FieldsOf below starts with it.
inline void AddHead(Fields& f, const TransactionHeader& h) {
    f.push_back({"TransactionId", U32(h.TransactionId)});
    f.push_back({"IsModified", U32(h.IsModified)});
    f.push_back({"Timing", Block(h.Timing)});
    f.push_back({"Time", I64(h.Time)});
}

// A notification has no transaction header: its TransactionId is a plain U32 first field, and this
// is the only FieldsOf that skips AddHead.
inline Fields FieldsOf(const NotificationRecord& r) {
    return {{"TransactionId", U32(r.TransactionId)}, {"Type", U32(r.Type)}, {"Value", U32(r.Value)},
            {"Text", Str(r.Text)}, {"RuleId", U32(r.RuleId)}};
}

inline Fields FieldsOf(const ConnectionInfoRecord& r) {
    Fields f;
    AddHead(f, r.Head);
    f.insert(f.end(), {{"ProcessId", U32(r.ProcessId)}, {"User", Str(r.User)}, {"ProcessName", Str(r.ProcessName)},
                       {"Is64bit", U32(r.Is64bit)}, {"IsClient", U32(r.IsClient)}, {"IpAddr", Str(r.IpAddr)},
                       {"ConnectionFlag", U32(r.ConnectionFlag)}, {"ConnectionId", U32(r.ConnectionId)},
                       {"ProtocolVersion", U32(r.ProtocolVersion)}});
    return f;
}

// The longest record, with 23 fields after the header. The gRPC strings and IsWebsocket are
// written whatever IsGrpc holds, so a plain request still carries them, empty or zero.
inline Fields FieldsOf(const RequestHeadersRecord& r) {
    Fields f;
    AddHead(f, r.Head);
    f.insert(f.end(),
             {{"ProcessId", U32(r.ProcessId)}, {"User", Str(r.User)}, {"ProcessName", Str(r.ProcessName)},
              {"Is64bit", U32(r.Is64bit)}, {"IsClient", U32(r.IsClient)}, {"IpAddr", Str(r.IpAddr)},
              {"Url", Str(r.Url)}, {"RequestHead", Str(r.RequestHead)}, {"ContentSizeRaw", U32(r.ContentSizeRaw)},
              {"ContentSizeUnzip", U32(r.ContentSizeUnzip)}, {"ConnectionId", U32(r.ConnectionId)},
              {"ProtocolVersion", U32(r.ProtocolVersion)}, {"StreamId", U32(r.StreamId)},
              {"NegotiatedAlpn", Str(r.NegotiatedAlpn)}, {"IsGrpc", U32(r.IsGrpc)},
              {"GrpcService", Str(r.GrpcService)}, {"GrpcMethod", Str(r.GrpcMethod)},
              {"GrpcEncoding", Str(r.GrpcEncoding)}, {"GrpcAcceptEncoding", Str(r.GrpcAcceptEncoding)},
              {"MetadataRaw", Str(r.MetadataRaw)}, {"GrpcMessageCount", U32(r.GrpcMessageCount)},
              {"Reserved", U32(r.Reserved)}, {"IsWebsocket", U32(r.IsWebsocket)}});
    return f;
}

// Length is encoded from the record's own field, not from Data.Length, so a mismatch between the
// two shows up as a different wire value; the samples keep them equal.
inline Fields FieldsOf(const BodyChunkRecord& r) {
    Fields f;
    AddHead(f, r.Head);
    f.push_back({"PacketId", U32(r.PacketId)});
    f.push_back({"Length", U32(r.Length)});
    f.push_back({"Data", Bytes(r.Data), true});
    return f;
}

// StatusCode is a length-prefixed Str here, not a U32, so the status travels as text.
inline Fields FieldsOf(const ResponseHeadersRecord& r) {
    Fields f;
    AddHead(f, r.Head);
    f.insert(f.end(), {{"StatusCode", Str(r.StatusCode)}, {"ResponseHead", Str(r.ResponseHead)},
                       {"ContentSizeRaw", U32(r.ContentSizeRaw)}, {"ContentSizeUnzip", U32(r.ContentSizeUnzip)},
                       {"IsWebsocket", U32(r.IsWebsocket)}, {"StreamId", U32(r.StreamId)},
                       {"GrpcStatus", Str(r.GrpcStatus)}, {"GrpcMessage", Str(r.GrpcMessage)},
                       {"MetadataRaw", Str(r.MetadataRaw)}, {"TrailersRaw", Str(r.TrailersRaw)},
                       {"GrpcMessageCount", U32(r.GrpcMessageCount)}, {"Reserved", U32(r.Reserved)}});
    return f;
}

// Data is the last field and raw; ChunkLength, two fields earlier, is what tells a reader where it
// ends.
inline Fields FieldsOf(const GrpcMessageChunkRecord& r) {
    Fields f;
    AddHead(f, r.Head);
    f.insert(f.end(), {{"Direction", U32(r.Direction)}, {"Number", U32(r.Number)}, {"Size", U32(r.Size)},
                       {"Compressed", U32(r.Compressed)}, {"ParseSucceeded", U32(r.ParseSucceeded)},
                       {"Encoding", Str(r.Encoding)}, {"Offset", U32(r.Offset)}, {"ChunkLength", U32(r.ChunkLength)},
                       {"Reserved", U32(r.Reserved)}, {"Data", Bytes(r.Data), true}});
    return f;
}

// Number is signed in the record and goes out through U32's cast, so -1 becomes ff ff ff ff.
// CapturedBytes follows Data, so the payload is not last and only ChunkLength marks its end.
inline Fields FieldsOf(const SseEventChunkRecord& r) {
    Fields f;
    AddHead(f, r.Head);
    f.insert(f.end(), {{"Number", U32(static_cast<uint32_t>(r.Number))}, {"StreamId", U32(r.StreamId)},
                       {"EventId", Str(r.EventId)}, {"EventType", Str(r.EventType)},
                       {"HasEventId", U32(r.HasEventId)}, {"HasEventType", U32(r.HasEventType)},
                       {"Offset", U32(r.Offset)}, {"ChunkLength", U32(r.ChunkLength)},
                       {"FinalChunk", U32(r.FinalChunk)}, {"Data", Bytes(r.Data), true},
                       {"CapturedBytes", I64(r.CapturedBytes)}});
    return f;
}

// The three event counts are signed and travel as their two's-complement U32 patterns;
// SseCapturedBytes is the one I64 outside the header.
inline Fields FieldsOf(const SseSummaryRecord& r) {
    Fields f;
    AddHead(f, r.Head);
    f.insert(f.end(), {{"SseTotalEvents", U32(static_cast<uint32_t>(r.SseTotalEvents))},
                       {"SseFirstEventNumber", U32(static_cast<uint32_t>(r.SseFirstEventNumber))},
                       {"SseLastEventNumber", U32(static_cast<uint32_t>(r.SseLastEventNumber))},
                       {"StreamId", U32(r.StreamId)}, {"SseCapturedBytes", I64(r.SseCapturedBytes)},
                       {"SseLastEventId", Str(r.SseLastEventId)}, {"SseEndedCleanly", U32(r.SseEndedCleanly)},
                       {"SseWasTruncated", U32(r.SseWasTruncated)},
                       {"SseCompletionReason", U32(r.SseCompletionReason)}, {"SseIssueFlags", U32(r.SseIssueFlags)}});
    return f;
}

// Sizes and raw header text only; this record carries no payload bytes.
inline Fields FieldsOf(const SseFinalStateRecord& r) {
    Fields f;
    AddHead(f, r.Head);
    f.insert(f.end(), {{"StreamId", U32(r.StreamId)}, {"ContentSizeRaw", U32(r.ContentSizeRaw)},
                       {"ContentSizeUnzip", U32(r.ContentSizeUnzip)}, {"MetadataRaw", Str(r.MetadataRaw)},
                       {"TrailersRaw", Str(r.TrailersRaw)}});
    return f;
}

// As in the SSE chunk, a field (WireBytes) follows Data, so the payload's end is known only from
// ChunkLength.
inline Fields FieldsOf(const WebSocketFrameChunkRecord& r) {
    Fields f;
    AddHead(f, r.Head);
    f.insert(f.end(), {{"Direction", U32(r.Direction)}, {"PacketId", U32(r.PacketId)}, {"OpCode", U32(r.OpCode)},
                       {"Final", U32(r.Final)}, {"Compress", U32(r.Compress)}, {"Masked", U32(r.Masked)},
                       {"PayloadDecoded", U32(r.PayloadDecoded)}, {"TotalLength", U32(r.TotalLength)},
                       {"Offset", U32(r.Offset)}, {"ChunkLength", U32(r.ChunkLength)},
                       {"LastChunk", U32(r.LastChunk)}, {"Data", Bytes(r.Data), true},
                       {"WireBytes", U32(r.WireBytes)}});
    return f;
}

// --- sample records ----------------------------------------------------------------

enum class StringStyle { Empty, Long, Mixed };

// Fills records with values that differ from field to field and from
// record to record: high bits set on every other value, strings per style.
class SampleMaker {
public:
    // The seed is scaled by 1000, so makers with seeds 1 and 2 start 1000 steps apart and share no
    // value until one of them has made about 1000 numbers.
    explicit SampleMaker(StringStyle style, uint32_t seed = 1) : style_(style), next_(seed * 1000) {}

    // next_ is advanced first and the result is next_ * 7 + 1, with the top bit added when next_
    // is odd. From seed 1, next_ 1001 gives 0x80000000 + 7008 and 1002 gives 7015, so consecutive
    // values differ and every other one has the high bit set.
    uint32_t N() {
        ++next_;
        return (next_ % 2 ? 0x80000000u : 0u) + next_ * 7 + 1;
    }
    // A fresh N shifted into bits 20 to 51, with the sign chosen from next_ % 3, so roughly one
    // value in three is negative and the I64 encoding is exercised on both signs.
    int64_t L() { return (static_cast<int64_t>(N()) << 20) * (next_ % 3 == 0 ? -1 : 1); }
    // Empty and Long never touch the counter, while Mixed draws an N, so the style changes every
    // value drawn after a string. Long stops at the first length reaching 700: "user" gives
    // exactly 700 bytes, "proc.exe" 704.
    std::string S(const char* tag) {
        switch (style_) {
            case StringStyle::Empty:
                return {};
            case StringStyle::Long: {
                std::string text;
                while (text.size() < 700) text += tag;
                return text;
            }
            case StringStyle::Mixed:
                break;
        }
        // The explicit length 4 keeps the embedded NUL, which a plain literal would end at. The
        // trailing N makes each Mixed string distinct.
        return std::string(tag) + std::string("\0\xff\x80\x01", 4) + "\xc3\xa9" + std::to_string(N());
    }
    // Chunk bytes: never empty, holding NUL and high bytes.
    std::string Chunk(size_t size) {
        // Byte i is (i * 37 + next_) & 0xff. next_ is only read here, so with next_ 1003 byte 0 is
        // 0xeb and the pattern shifts with the calls made before.
        std::string bytes(size, '\0');
        for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 37 + next_) & 0xff);
        return bytes;
    }

    // A braced init-list evaluates left to right, so the eight L calls fill TimingBlock's members
    // in order and each gets its own value.
    TransactionHeader Head() {
        TransactionHeader h;
        h.TransactionId = N();
        h.IsModified = N();
        h.Timing = {L(), L(), L(), L(), L(), L(), L(), L()};
        h.Time = L();
        return h;
    }

    // Aggregate initialization in member order; the braced list sequences the N and S calls left
    // to right.
    NotificationRecord Notification() { return {N(), N(), N(), S("text"), N()}; }

    // Members are drawn in the same order FieldsOf encodes them, so consecutive wire fields carry
    // consecutive counter values.
    ConnectionInfoRecord ConnectionInfo() {
        ConnectionInfoRecord r;
        r.Head = Head();
        r.ProcessId = N();
        r.User = S("user");
        r.ProcessName = S("proc.exe");
        r.Is64bit = N();
        r.IsClient = N();
        r.IpAddr = S("10.0.0.1");
        r.ConnectionFlag = N();
        r.ConnectionId = N();
        r.ProtocolVersion = N();
        return r;
    }

    RequestHeadersRecord RequestHeaders() {
        RequestHeadersRecord r;
        r.Head = Head();
        r.ProcessId = N();
        r.User = S("user");
        r.ProcessName = S("proc");
        r.Is64bit = N();
        r.IsClient = N();
        r.IpAddr = S("ip");
        r.Url = S("https://example.test/a");
        r.RequestHead = S("GET / HTTP/1.1\r\nHost: x\r\n");
        r.ContentSizeRaw = N();
        r.ContentSizeUnzip = N();
        r.ConnectionId = N();
        r.ProtocolVersion = N();
        r.StreamId = N();
        r.NegotiatedAlpn = S("h2");
        r.IsGrpc = N();
        r.GrpcService = S("svc");
        r.GrpcMethod = S("method");
        r.GrpcEncoding = S("gzip");
        r.GrpcAcceptEncoding = S("identity");
        r.MetadataRaw = S("meta: 1\r\n");
        r.GrpcMessageCount = N();
        r.Reserved = N();
        r.IsWebsocket = N();
        return r;
    }

    // Length is copied from Data.Length after MakeBytes so both agree; the payload defaults to 300
    // bytes.
    BodyChunkRecord BodyChunk(size_t size = 300) {
        BodyChunkRecord r;
        r.Head = Head();
        r.PacketId = N();
        r.Data = MakeBytes(Chunk(size));
        r.Length = r.Data.Length;
        return r;
    }

    ResponseHeadersRecord ResponseHeaders() {
        ResponseHeadersRecord r;
        r.Head = Head();
        r.StatusCode = S("HTTP/1.1 200 OK");
        r.ResponseHead = S("HTTP/1.1 200 OK\r\nA: b\r\n");
        r.ContentSizeRaw = N();
        r.ContentSizeUnzip = N();
        r.IsWebsocket = N();
        r.StreamId = N();
        r.GrpcStatus = S("0");
        r.GrpcMessage = S("ok");
        r.MetadataRaw = S("m: 1\r\n");
        r.TrailersRaw = S("t: 2\r\n");
        r.GrpcMessageCount = N();
        r.Reserved = N();
        return r;
    }

    // ChunkLength is taken from the payload actually stored, while Offset is just another counter
    // value unrelated to it.
    GrpcMessageChunkRecord GrpcChunk(size_t size = 200) {
        GrpcMessageChunkRecord r;
        r.Head = Head();
        r.Direction = N();
        r.Number = N();
        r.Size = N();
        r.Compressed = N();
        r.ParseSucceeded = N();
        r.Encoding = S("deflate");
        r.Offset = N();
        r.Data = MakeBytes(Chunk(size));
        r.ChunkLength = r.Data.Length;
        r.Reserved = N();
        return r;
    }

    // Number goes through a signed cast, so odd counter steps with the high bit set make it
    // negative.
    SseEventChunkRecord SseChunk(size_t size = 100) {
        SseEventChunkRecord r;
        r.Head = Head();
        r.Number = static_cast<int32_t>(N());
        r.StreamId = N();
        r.EventId = S("id");
        r.EventType = S("type");
        r.HasEventId = N();
        r.HasEventType = N();
        r.Offset = N();
        r.Data = MakeBytes(Chunk(size));
        r.ChunkLength = r.Data.Length;
        r.FinalChunk = N();
        r.CapturedBytes = L();
        return r;
    }

    SseSummaryRecord SseSummary() {
        SseSummaryRecord r;
        r.Head = Head();
        r.SseTotalEvents = static_cast<int32_t>(N());
        r.SseFirstEventNumber = static_cast<int32_t>(N());
        r.SseLastEventNumber = static_cast<int32_t>(N());
        r.StreamId = N();
        r.SseCapturedBytes = L();
        r.SseLastEventId = S("last");
        r.SseEndedCleanly = N();
        r.SseWasTruncated = N();
        r.SseCompletionReason = N();
        r.SseIssueFlags = N();
        return r;
    }

    SseFinalStateRecord SseFinalState() {
        SseFinalStateRecord r;
        r.Head = Head();
        r.StreamId = N();
        r.ContentSizeRaw = N();
        r.ContentSizeUnzip = N();
        r.MetadataRaw = S("meta");
        r.TrailersRaw = S("trailers");
        return r;
    }

    // TotalLength and Offset are independent counter values; only ChunkLength is tied to Data.
    WebSocketFrameChunkRecord WebSocketChunk(size_t size = 150) {
        WebSocketFrameChunkRecord r;
        r.Head = Head();
        r.Direction = N();
        r.PacketId = N();
        r.OpCode = N();
        r.Final = N();
        r.Compress = N();
        r.Masked = N();
        r.PayloadDecoded = N();
        r.TotalLength = N();
        r.Offset = N();
        r.Data = MakeBytes(Chunk(size));
        r.ChunkLength = r.Data.Length;
        r.LastChunk = N();
        r.WireBytes = N();
        return r;
    }

private:
    StringStyle style_;
    uint32_t next_;
};

}  // namespace readertest

#pragma once
// The messages the engine sends on its three incoming channels, as records,
// with their readers and the engine-side builders (the engine stand-in and
// the tests write with the builders, so both ends speak one layout).
//
// Wire encoding: 32-bit fields little-endian and unsigned, 64-bit fields
// little-endian and signed; a string is its 32-bit byte length and the bytes
// (no terminator); a chunk is as many bytes as an earlier field of the same
// message says. A message has no length or type word of its own.
//
// Notification channel: a NotificationRecord. Connection-info channel: a
// ConnectionInfoRecord. Transaction channel: a 32-bit TransactionMessageKind
// followed by the record of that kind. Every record but the notification
// begins with the 80-byte TransactionHeader.
//
// Reading never fails on a short message: the missing fields read as 0, empty
// or zero-filled (MessageBuffer's reads). The one refusal: a chunk whose
// length is negative as a signed 32-bit value or larger than the bytes left
// makes ReadRecord return false; such a message must be dropped, since
// filling the gap would invent body bytes nobody sent (and let a damaged
// message of a few bytes ask for gigabytes). An SSE ChunkLength above
// kMaxSseChunkLength is the exception: the record ends there and is kept
// with ChunkLength 0, no data and CapturedBytes 0.
#include <cstdint>
#include <string>

#include "link/message_buffer.h"
#include "link/owned_bytes.h"
#include "link/sse_records.h"
#include "link/transaction_header.h"

namespace velmora::link {

// --- notification channel ----------------------------------------------------

enum class NotificationType : uint32_t {
    TransactionFiltered = 1,   // an HTTP filter rule suppressed a transaction
    TransactionModified = 2,
    AutoResponderRuleHit = 3,
    ModifierRuleHit = 4,
    DriverActive = 5,
};

struct NotificationRecord {
    uint32_t TransactionId = 0;  // the transaction concerned (type 2)
    uint32_t Type = 0;           // a NotificationType; other values mean nothing
    uint32_t Value = 0;          // type 1: 1 outbound, 0 inbound; type 5: driver active
    std::string Text;            // carried, not used
    uint32_t RuleId = 0;         // the rule concerned (types 1, 3, 4)
};

// --- connection-info channel ---------------------------------------------------

struct ConnectionInfoRecord {
    TransactionHeader Head;
    uint32_t ProcessId = 0;       // owner of the connection
    std::string User;             // user of that process
    std::string ProcessName;      // file name of its executable
    uint32_t Is64bit = 0;
    uint32_t IsClient = 0;        // 1 outbound, 0 inbound
    std::string IpAddr;           // the peer's address
    uint32_t ConnectionFlag = 0;  // the main window ignores a record where it is set
    uint32_t ConnectionId = 0;
    uint32_t ProtocolVersion = 0;
};

// --- transaction channel ---------------------------------------------------------

enum class TransactionMessageKind : uint32_t {
    RequestHeaders = 0,
    RequestContent = 1,
    ResponseHeaders = 2,
    ResponseContent = 3,
    GrpcMessage = 4,
    SseEventChunk = 5,
    SseSummary = 6,
    SseFinalResponseState = 7,
    WebSocketFrame = 8,
};
// Kinds above this one are not messages of this link and are ignored.
constexpr uint32_t kLastTransactionMessageKind = 8;

// The most data one SSE chunk carries.
constexpr uint32_t kMaxSseChunkLength = 24064;

// A new transaction (kind 0).
struct RequestHeadersRecord {
    TransactionHeader Head;
    uint32_t ProcessId = 0;
    std::string User;
    std::string ProcessName;
    uint32_t Is64bit = 0;
    uint32_t IsClient = 0;
    std::string IpAddr;
    std::string Url;
    std::string RequestHead;        // request line and header lines, CR LF separated
    uint32_t ContentSizeRaw = 0;    // body bytes as sent
    uint32_t ContentSizeUnzip = 0;  // after decompression
    uint32_t ConnectionId = 0;
    uint32_t ProtocolVersion = 0;   // 0, 10, 11, 20 or 30
    uint32_t StreamId = 0;
    std::string NegotiatedAlpn;
    uint32_t IsGrpc = 0;
    std::string GrpcService;
    std::string GrpcMethod;
    std::string GrpcEncoding;
    std::string GrpcAcceptEncoding;
    std::string MetadataRaw;        // the request's gRPC metadata
    uint32_t GrpcMessageCount = 0;
    uint32_t Reserved = 0;          // carried, not used
    uint32_t IsWebsocket = 0;
};

// A piece of a request body (kind 1) or a response body (kind 3).
struct BodyChunkRecord {
    TransactionHeader Head;  // its Time is the chunk's time
    uint32_t PacketId = 0;   // the engine's number of the chunk
    uint32_t Length = 0;     // bytes in the chunk
    OwnedBytes Data;         // as read: Length bytes
};

// The response head (kind 2).
struct ResponseHeadersRecord {
    TransactionHeader Head;
    std::string StatusCode;         // the status line
    std::string ResponseHead;       // raw response head
    uint32_t ContentSizeRaw = 0;
    uint32_t ContentSizeUnzip = 0;
    uint32_t IsWebsocket = 0;
    uint32_t StreamId = 0;
    std::string GrpcStatus;
    std::string GrpcMessage;
    std::string MetadataRaw;        // the response's gRPC metadata
    std::string TrailersRaw;
    uint32_t GrpcMessageCount = 0;
    uint32_t Reserved = 0;
};

// One piece of one gRPC message (kind 4).
struct GrpcMessageChunkRecord {
    TransactionHeader Head;
    uint32_t Direction = 0;       // 0 request, 1 response
    uint32_t Number = 0;          // within its direction
    uint32_t Size = 0;            // the whole payload's size
    uint32_t Compressed = 0;
    uint32_t ParseSucceeded = 0;
    std::string Encoding;
    uint32_t Offset = 0;          // where this chunk starts in the payload
    uint32_t ChunkLength = 0;     // bytes in this chunk
    uint32_t Reserved = 0;
    OwnedBytes Data;              // as read: ChunkLength bytes
    // A chunk that is its message's whole payload, read for a receiver that
    // keeps payloads as text: its bytes here, Data then empty. Empty
    // otherwise (see ReadRecord). A message is built from it when set.
    std::string Payload;
};

// One piece of one WebSocket frame (kind 8).
struct WebSocketFrameChunkRecord {
    TransactionHeader Head;       // its Time becomes the frame's time
    uint32_t Direction = 0;       // 0 sent by the client, 1 by the server
    uint32_t PacketId = 0;        // the frame's number
    uint32_t OpCode = 0;
    uint32_t Final = 0;           // FIN
    uint32_t Compress = 0;        // RSV1 (permessage-deflate)
    uint32_t Masked = 0;
    uint32_t PayloadDecoded = 0;  // the engine already decoded the payload
    uint32_t TotalLength = 0;     // the frame's whole payload length
    uint32_t Offset = 0;          // where this chunk starts in the payload
    uint32_t ChunkLength = 0;
    uint32_t LastChunk = 0;       // non-zero on the frame's last chunk
    OwnedBytes Data;              // as read: ChunkLength bytes
    uint32_t WireBytes = 0;       // bytes the frame took on the wire
};

// --- reading -----------------------------------------------------------------------

// Reads the kind word of a transaction message (0 when the message is shorter
// than 4 bytes; the cursor then stays).
uint32_t ReadTransactionMessageKind(MessageBuffer& message);

// Each ReadRecord replaces `record` with the fields read from the cursor on
// (for a transaction message, after the kind word). False only for the chunk
// refusal described at the top; `record` is then partly filled.
bool ReadRecord(MessageBuffer& message, NotificationRecord& record);
bool ReadRecord(MessageBuffer& message, ConnectionInfoRecord& record);
bool ReadRecord(MessageBuffer& message, RequestHeadersRecord& record);
// A body chunk's bytes come from `bodyHeap` when one is given.
bool ReadRecord(MessageBuffer& message, BodyChunkRecord& record, const ChunkHeap* bodyHeap = nullptr);
bool ReadRecord(MessageBuffer& message, ResponseHeadersRecord& record);
// A gRPC chunk that is its message's whole payload is read into Payload
// (not Data) when a body heap is given: the receiver keeps payloads as text.
bool ReadRecord(MessageBuffer& message, GrpcMessageChunkRecord& record, const ChunkHeap* bodyHeap = nullptr);
bool ReadRecord(MessageBuffer& message, SseEventChunkRecord& record);
bool ReadRecord(MessageBuffer& message, SseSummaryRecord& record);
bool ReadRecord(MessageBuffer& message, SseFinalStateRecord& record);
// A chunk that is a whole frame has its bytes cut from `bodyHeap` when one is given.
bool ReadRecord(MessageBuffer& message, WebSocketFrameChunkRecord& record, const ChunkHeap* bodyHeap = nullptr);

// --- building (the engine's side) ---------------------------------------------------

// Each builder returns the whole message, cursor at 0. Fields are written as
// they stand: a chunk's length word is the record's Length or ChunkLength and
// its data is every byte of Data, so keep the two equal for a sound message
// (tests make damaged ones by letting them differ).
MessageBuffer BuildNotificationMessage(const NotificationRecord& record);
MessageBuffer BuildConnectionInfoMessage(const ConnectionInfoRecord& record);
MessageBuffer BuildRequestHeadersMessage(const RequestHeadersRecord& record);
MessageBuffer BuildRequestContentMessage(const BodyChunkRecord& record);
MessageBuffer BuildResponseHeadersMessage(const ResponseHeadersRecord& record);
MessageBuffer BuildResponseContentMessage(const BodyChunkRecord& record);
MessageBuffer BuildGrpcMessageChunkMessage(const GrpcMessageChunkRecord& record);
MessageBuffer BuildSseEventChunkMessage(const SseEventChunkRecord& record);
MessageBuffer BuildSseSummaryMessage(const SseSummaryRecord& record);
MessageBuffer BuildSseFinalStateMessage(const SseFinalStateRecord& record);
MessageBuffer BuildWebSocketFrameChunkMessage(const WebSocketFrameChunkRecord& record);

}  // namespace velmora::link

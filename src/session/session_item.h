#pragma once
// The record of one captured HTTP transaction, and the small records it holds:
// its times, its gRPC messages and its completed Server-Sent Events.
//
// Texts are byte strings: heads, bodies, metadata and event data exactly as
// the engine delivers them. Records live on the UI thread; nothing is locked.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "link/timing_block.h"
#include "session/lazy_field.h"
#include "session/message_part.h"
#include "session/shared_text.h"

namespace tinyxml2 {
class XMLElement;
}

namespace velmora::formats {
class XmlElementRef;
}

namespace velmora::session {

// The name of the element that holds a request or response head in the
// session file; the header-edit grids take it as their header column's caption.
inline constexpr const char* kSessionHeaderElement = "Header";

// The longest gRPC message assembled from chunks (64 MiB): the payload is
// sized at the first chunk from the total it declares, and a damaged message
// of a few bytes must not make it take gigabytes.
constexpr uint32_t kMaxGrpcMessageBytes = 64u << 20;

struct GrpcMessageRecord {
    uint32_t Direction = 0;        // 0 request side, 1 response side (stored as given)
    uint32_t Number = 0;           // message number within the call
    uint32_t Size = 0;             // declared length in bytes
    uint32_t Compressed = 0;       // sent compressed
    uint32_t ParseSucceeded = 0;   // the engine could parse it
    SharedText Encoding;           // compression encoding name: a few values shared by every message
    std::string Payload;           // message bytes, assembled from chunks

    // Stores one chunk of the message: the payload is resized to `total`
    // (new bytes 0, a longer payload cut), `length` bytes of `data` are
    // copied to `offset`, and Size becomes `total`. Chunks may come in any
    // order. Refused (false, nothing changed) when total, offset or length is
    // negative as a signed 32-bit value, when offset exceeds total, when
    // length exceeds total - offset, when `data` is null with a non-zero
    // length, when total is above kMaxGrpcMessageBytes or when the payload
    // cannot be allocated (these two with one diagnostics line).
    bool WritePayload(uint32_t offset, const void* data, int32_t length, uint32_t total);
    // The same for a chunk that is the whole payload of `total` bytes, taken
    // over as it is (written as a chunk at offset 0 when its length is not
    // `total`).
    bool TakePayload(std::string&& payload, uint32_t total);
    // Payload in Base64; empty for an empty payload or when encoding fails.
    std::string GetPayloadBase64() const;
};

// What a gRPC call adds to its record: the call's names, status and
// encodings, the message counts its heads declared, its messages, and the
// metadata and trailer blocks beside the heads (a Server-Sent-Events stream
// may carry those too). Most records have none of these, so a record holds
// them in a block made on first use (SessionItem::Grpc and EditGrpc). A call
// fills most of its texts, so the block holds them itself: the names, status
// and encodings repeat from call to call and are shared; the metadata and
// trailer blocks are the call's own.
struct GrpcCallFields {
    SharedText GrpcService;
    SharedText GrpcMethod;
    SharedText GrpcStatus;
    SharedText GrpcMessage;
    SharedText GrpcEncoding;
    SharedText GrpcAcceptEncoding;
    std::string RequestMetadataRaw;
    std::string ResponseMetadataRaw;
    std::string TrailersRaw;
    int32_t RequestGrpcMessageCount = 0;
    int32_t ResponseGrpcMessageCount = 0;
    LazyField<std::vector<GrpcMessageRecord>> RequestGrpcMessages;
    LazyField<std::vector<GrpcMessageRecord>> ResponseGrpcMessages;

    // Whether every text and list is empty and both counts are 0.
    bool IsEmpty() const;
};

struct SseEventRecord {
    int32_t Number = 0;            // event number given by the engine (positive)
    uint32_t StreamId = 0;
    int32_t HasEventId = 0;
    std::string EventId;
    int32_t HasEventType = 0;
    SharedText EventType;          // a few values shared by every event
    std::string Data;
    int64_t Timing = 0;            // milliseconds of the chunk that completed the event
};

// What a Server-Sent-Events stream adds to its record: the engine's summary
// and final state, the first and last event numbers and id, and the stored
// events. Most records have none of these, so a record holds them in a block
// made on first use (SessionItem::Sse and EditSse).
// The stored events; a write that is no append takes a new stamp, so a view
// of them can tell that the events it holds are unchanged without reading
// them all.
using SseEventList = LazyField<std::vector<SseEventRecord>, EditStamp>;

struct SseStreamFields {
    int32_t SseFinalResponseStateReceived = 0;
    int32_t SseSummaryReceived = 0;
    int32_t SseTotalEvents = 0;
    int32_t SseFirstEventNumber = 0;    // 0 = none seen
    int32_t SseLastEventNumber = 0;
    uint32_t SseCompletionReason = 0;
    uint32_t SseIssueFlags = 0;         // non-zero means a problem
    int32_t SseEndedCleanly = 0;
    int32_t SseWasTruncated = 0;
    int64_t SseCapturedBytes = 0;
    LazyText SseLastEventId;
    SseEventList SseEvents;  // ascending Number

    // Whether every field is 0 or empty.
    bool IsEmpty() const;
    // The stream counts as cut short when the engine reported an issue, or
    // when it ended for reason 3 after bytes were captured.
    bool DerivedTruncation() const;
};

// Protocol versions of SessionItem::ProtocolVersion.
constexpr int32_t kProtocolUnknown = 0;
constexpr int32_t kProtocolHttp10 = 10;
constexpr int32_t kProtocolHttp11 = 11;
constexpr int32_t kProtocolHttp2 = 20;
constexpr int32_t kProtocolHttp3 = 30;

// What a transaction's protocol version is derived from when nothing gave it.
struct ProtocolEvidence {
    uint32_t StreamId = 0;
    std::string_view NegotiatedAlpn;
    int32_t IsGrpc = 0;
    std::string_view GrpcService;
    std::string_view GrpcMethod;
    std::string_view GrpcStatus;
    std::string_view GrpcMessage;
    int32_t RequestMessageCount = 0;
    int32_t ResponseMessageCount = 0;
};

// The protocol version the evidence points to: from the stream id, the ALPN
// (any case), then gRPC evidence; kProtocolUnknown when none says anything.
int32_t ProtocolVersionFromEvidence(const ProtocolEvidence& evidence);

struct RecordStreamState;  // session/record_stream_state.h

// Fields are ordered so that the record has no padding: it is held once for
// every captured session.
struct SessionItem {
    uint32_t Id = 0;                    // the engine's transaction id
    uint32_t ClientId = 0;              // sequence number of an outbound transaction
    uint32_t ServerId = 0;              // sequence number of an inbound transaction
    uint32_t ConnectionId = 0;
    uint32_t StreamId = 0;              // HTTP/2 or HTTP/3 stream; 0 on HTTP/1.x
    int32_t ProtocolVersion = kProtocolUnknown;
    uint32_t ProcessId = 0;
    int32_t Is64bit = 0;
    SharedText User;
    SharedText App;                     // process name with " x64" or " x86"
    int32_t IsClient = 1;               // 1 outbound, 0 inbound: inbound must be set explicitly
    int32_t IsGrpc = 0;
    SharedText IpAddr;
    std::string Url;
    SharedText StatusCode;              // the response's status line
    LazyText Comment;
    SharedText NegotiatedAlpn;
    link::TimingBlock Timings;
    int32_t IsSse = 0;
    int32_t IsError = 0;
    int32_t IsModified = 0;
    int32_t IsWebsocket = 0;
    int32_t IsBookmarked = 0;
    MessagePart Request;
    MessagePart Response;

    SessionItem();
    // Virtual: lists of records may hold records of a derived kind.
    virtual ~SessionItem();
    SessionItem(const SessionItem&) = delete;
    SessionItem& operator=(const SessionItem&) = delete;

    // The gRPC fields; empty ones while the block is not made. Reading
    // makes nothing.
    const GrpcCallFields& Grpc() const { return grpc_.Get(); }
    // The gRPC fields to change, made when there are none.
    GrpcCallFields& EditGrpc() { return grpc_.Edit(); }
    // Replaces every gRPC field; a set that is all empty frees the block.
    void SetGrpc(GrpcCallFields&& fields) { grpc_.Set(std::move(fields)); }
    // Lets `fill` write gRPC fields; one that writes only empty values makes
    // no block.
    template <class Fill>
    void UpdateGrpc(Fill&& fill) { grpc_.Update(std::forward<Fill>(fill)); }
    // Whether the gRPC block is made (tests of what a record costs).
    bool IsGrpcMade() const { return grpc_.IsMade(); }

    // The event stream's fields; empty ones while the block is not made.
    // Reading makes nothing.
    const SseStreamFields& Sse() const { return sse_.Get(); }
    // The event stream's fields to change, made when there are none.
    SseStreamFields& EditSse() { return sse_.Edit(); }
    // Replaces every event stream field; a set that is all empty frees the
    // block.
    void SetSse(SseStreamFields&& fields) { sse_.Set(std::move(fields)); }
    // Lets `fill` write event stream fields; one that writes only empty
    // values makes no block.
    template <class Fill>
    void UpdateSse(Fill&& fill) { sse_.Update(std::forward<Fill>(fill)); }
    // Whether the event stream block is made (tests of what a record costs).
    bool IsSseMade() const { return sse_.IsMade(); }

    // The record of that number in ResponseGrpcMessages when direction is 1,
    // else in RequestGrpcMessages (the first of that number wins). A missing
    // one is appended with the direction as given. Never null; valid until
    // that list next grows. Messages arriving in ascending number cost a
    // constant or logarithmic time, whatever the list's length.
    GrpcMessageRecord* FindOrAddGrpcMessage(uint32_t direction, uint32_t number);

    // Fills ProtocolVersion when it is 0: from the stream id, the ALPN
    // (any case), then gRPC evidence; else leaves it 0.
    void DeriveProtocolVersion();

    // The stream counts as cut short when the engine reported an issue, or
    // when it ended for reason 3 after bytes were captured. The stored forms
    // (session file, JSON) write this instead of SseWasTruncated.
    bool DerivedSseTruncation() const;

    // The record's element in the session file (session_file.h). WriteXml
    // fills an empty "Http" element; the short form leaves out the body
    // blocks, gRPC messages and events. False when a payload cannot be
    // encoded or memory runs out (the element is then incomplete).
    bool WriteXml(tinyxml2::XMLElement* element, bool shortForm) const;
    // Fills this record from an "Http" element: every stored field is
    // replaced, `reserved` and `captureStart` become 0 and ProtocolVersion is
    // derived. False when a required element is missing (Timings, Request,
    // Response, a Header without a CDATA section, in the full form a Content
    // or a block without a CDATA section) or memory runs out; the record is
    // then only partly filled.
    bool ReadXml(const tinyxml2::XMLElement* element, bool shortForm);
    // The same from an element of an XmlElementTree (formats/xml_element_tree.h).
    bool ReadXml(const formats::XmlElementRef& element, bool shortForm);

protected:
    // The stream state, made when there is none.
    RecordStreamState& EditStreamState();
    // Unmade until a field of the call is set.
    LazyBlock<GrpcCallFields> grpc_;
    // Unmade until a field of the event stream is set.
    LazyBlock<SseStreamFields> sse_;
    // Null until a gRPC message, an event or a WebSocket decoding needs it.
    // Declared last: it goes first when the record is destroyed.
    std::unique_ptr<RecordStreamState> streamState_;
};

// Destroys every record of the list and leaves it empty; null entries are
// skipped.
void ClearSessionItems(std::vector<SessionItem*>& items);

}  // namespace velmora::session

#pragma once
// What the engine reader tells its owner: one call per engine message, on
// the UI thread. The main window implements every slot; the log-folder
// import drives the slots directly, filling the records itself.
//
// Each slot receives the decoded record of its message; the record lives
// only for the call. The *Owned slots hand over the chunk record itself, so
// the receiver may keep its bytes.
#include <cstdint>
#include <variant>

#include "link/engine_messages.h"
#include "link/sse_records.h"

namespace velmora::link {

class HttpReaderEvents {
public:
    // Slot 0: an HTTP filter rule suppressed a transaction (value 1 outbound,
    // 0 inbound).
    virtual void OnTransactionFiltered(uint32_t value, uint32_t ruleId) = 0;
    // Slot 1.
    virtual void OnTransactionModified(uint32_t transactionId) = 0;
    // Slots 2 to 4.
    virtual void OnAutoResponderRuleHit(uint32_t ruleId) {}
    virtual void OnModifierRuleHit(uint32_t ruleId) {}
    virtual void OnDriverActive(uint32_t active) {}

    // Slot 5 (the record's client flag is not used).
    virtual void OnConnectionInfo(const ConnectionInfoRecord& record) = 0;

    // Slot 6: a new transaction.
    virtual void OnRequestHeaders(const RequestHeadersRecord& record) = 0;

    // Slot 7: a request body chunk; its bytes stay the caller's. False when
    // the record the chunk belongs to could not keep its bytes (no memory
    // for them, or the receiver's memory limit reached): that body is cut
    // from there. True when the bytes were kept or no record takes them.
    virtual bool OnRequestContent(const BodyChunkRecord& chunk) = 0;
    // Slot 8: the same, the receiver keeping the chunk (chunk.Data). By
    // default it calls slot 7 and the bytes are freed on return.
    virtual bool OnRequestContentOwned(BodyChunkRecord chunk) { return OnRequestContent(chunk); }

    // Slot 9.
    virtual void OnResponseHeaders(const ResponseHeadersRecord& record) = 0;

    // Slots 10 and 11: as slots 7 and 8, for the response body.
    virtual bool OnResponseContent(const BodyChunkRecord& chunk) = 0;
    virtual bool OnResponseContentOwned(BodyChunkRecord chunk) { return OnResponseContent(chunk); }
    // Where the bytes of the body chunks handed to slots 8 and 11 are cut
    // from: null for malloc. A receiver that keeps them in a heap of its own
    // names it here, so that they are not copied a second time. The engine
    // reader asks once, at its Start, and cuts the chunks on its channel's
    // thread: the heap must take calls from any thread.
    virtual const ChunkHeap* BodyChunkHeap() const { return nullptr; }

    // Slots 12 to 16.
    virtual void OnGrpcMessage(const GrpcMessageChunkRecord& record) = 0;
    virtual void OnWebSocketFrame(const WebSocketFrameChunkRecord& record) = 0;
    virtual void OnSseEventChunk(const SseEventChunkRecord& record) = 0;
    // The same, the receiver keeping the chunk's bytes if it will (as slot 8
    // for slot 7); by default it calls OnSseEventChunk.
    virtual void OnSseEventChunkOwned(SseEventChunkRecord record) { OnSseEventChunk(record); }
    // The same for a WebSocket frame's chunk; by default it calls
    // OnWebSocketFrame. A chunk that is a whole frame has its bytes cut from
    // BodyChunkHeap, as a body chunk has.
    virtual void OnWebSocketFrameOwned(WebSocketFrameChunkRecord record) { OnWebSocketFrame(record); }
    // The same for a gRPC message's chunk. A chunk that is its message's
    // whole payload may come with its bytes in record.Payload (a receiver
    // that names a BodyChunkHeap keeps what it is handed); by default they go
    // back to record.Data and OnGrpcMessage is called.
    virtual void OnGrpcMessageOwned(GrpcMessageChunkRecord record);
    virtual void OnSseSummary(const SseSummaryRecord& record) = 0;
    virtual void OnSseFinalResponseState(const SseFinalStateRecord& record) = 0;

protected:
    // Never deleted through this interface.
    ~HttpReaderEvents() = default;
};

// Decoding one engine message and calling its slot: what the engine reader
// does on the UI thread, usable on its own.

// A notification: types 1 to 5 call slots 0 to 4; other types call nothing.
void DispatchNotificationMessage(MessageBuffer& message, HttpReaderEvents& sink);
// A connection record: slot 5.
void DispatchConnectionInfoMessage(MessageBuffer& message, HttpReaderEvents& sink);
// A transaction message: its kind's slot. Nothing is called for an empty
// message or a kind above 8; a message whose chunk is damaged (ReadRecord
// false) is dropped with one diagnostics line. A message of one to three
// bytes reads as an empty kind-0 record.
void DispatchTransactionMessage(MessageBuffer& message, HttpReaderEvents& sink);

// A transaction message read ahead of its slot's call, on any thread: the
// engine reader reads each as it arrives, so that the UI thread only calls
// the slot (and a body chunk's bytes are copied once, from the channel to
// where the receiver keeps them). The two body chunk kinds have a type each.
struct RequestContentRecord : BodyChunkRecord {};
struct ResponseContentRecord : BodyChunkRecord {};
using TransactionRecord =
    std::variant<std::monostate, RequestHeadersRecord, RequestContentRecord, ResponseHeadersRecord,
                 ResponseContentRecord, GrpcMessageChunkRecord, SseEventChunkRecord, SseSummaryRecord,
                 SseFinalStateRecord, WebSocketFrameChunkRecord>;
// Reads the transaction message at the cursor, a body chunk's bytes cut from
// `bodyHeap` (malloc when null). None for an empty message or a kind above
// 8, and for a message whose chunk is damaged, which is dropped with one
// diagnostics line.
TransactionRecord ReadTransactionMessage(MessageBuffer& message, const ChunkHeap* bodyHeap);
// Calls the record's slot (nothing for none), handing a body chunk's bytes over.
void DispatchTransactionRecord(TransactionRecord&& record, HttpReaderEvents& sink);

}  // namespace velmora::link

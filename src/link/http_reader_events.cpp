/*
 * Decodes engine messages into records and calls one HttpReaderEvents slot for each. Notifications
 * and connection records are read and dispatched in one step. A transaction message goes through
 * two steps: ReadTransactionMessage builds a TransactionRecord on any thread, cutting a chunk's
 * bytes from the given heap, and DispatchTransactionRecord later calls that record's slot. The two
 * steps can therefore run on different threads and at different times. DispatchTransactionMessage
 * runs both back to back, asking the sink for its heap on each call.
 */
#include "link/http_reader_events.h"

#include <utility>

#include "platform/diag_log.h"

namespace velmora::link {
using namespace velmora::platform;

namespace {

// Logs the message's kind and its whole size, not the chunk length that failed.
void LogDroppedMessage(uint32_t kind, const MessageBuffer& message) {
    LogDiagnostic("HTTP transaction message dropped: chunk length beyond the message. kind=%u, size=%d", kind,
                  message.Size());
}

}  // namespace

// The result of ReadRecord is not checked here. A type outside the five cases has no default
// branch, so nothing is called.
void DispatchNotificationMessage(MessageBuffer& message, HttpReaderEvents& sink) {
    NotificationRecord record;
    ReadRecord(message, record);
    switch (static_cast<NotificationType>(record.Type)) {
        case NotificationType::TransactionFiltered:
            sink.OnTransactionFiltered(record.Value, record.RuleId);
            break;
        case NotificationType::TransactionModified:
            sink.OnTransactionModified(record.TransactionId);
            break;
        case NotificationType::AutoResponderRuleHit:
            sink.OnAutoResponderRuleHit(record.RuleId);
            break;
        case NotificationType::ModifierRuleHit:
            sink.OnModifierRuleHit(record.RuleId);
            break;
        case NotificationType::DriverActive:
            sink.OnDriverActive(record.Value);
            break;
    }
}

void DispatchConnectionInfoMessage(MessageBuffer& message, HttpReaderEvents& sink) {
    ConnectionInfoRecord record;
    ReadRecord(message, record);
    sink.OnConnectionInfo(record);
}

void DispatchTransactionMessage(MessageBuffer& message, HttpReaderEvents& sink) {
    DispatchTransactionRecord(ReadTransactionMessage(message, sink.BodyChunkHeap()), sink);
}

// Bytes are copied from Payload into Data only when Payload is non-empty and Data has none yet. If
// that copy fails, the chunk is dropped without calling OnGrpcMessage. Payload is cleared so that
// the slot finds the bytes only in Data.
void HttpReaderEvents::OnGrpcMessageOwned(GrpcMessageChunkRecord record) {
    if (!record.Payload.empty() && !record.Data.Data &&
        !record.Data.CopyFrom(record.Payload.data(), static_cast<uint32_t>(record.Payload.size()))) {
        return;  // no memory for the chunk: dropped as a chunk the reader could not read
    }
    record.Payload.clear();
    OnGrpcMessage(record);
}

TransactionRecord ReadTransactionMessage(MessageBuffer& message, const ChunkHeap* bodyHeap) {
    // A size of zero or below yields the empty record (monostate), for which no slot is called.
    if (message.Size() <= 0) return {};
    const uint32_t kind = ReadTransactionMessageKind(message);
    // The record of the message's kind (a body chunk or a frame with the heap
    // it may go to, a gRPC chunk with the heap that says its receiver keeps
    // payloads as text); none (logged) when it must be dropped.
    auto read = [&]<class Record>(std::in_place_type_t<Record>, auto... heap) -> TransactionRecord {
        TransactionRecord record(std::in_place_type<Record>);
        if (ReadRecord(message, std::get<Record>(record), heap...)) return record;
        LogDroppedMessage(kind, message);
        return {};
    };
    // A kind not listed here falls out of the switch and gets the empty record.
    switch (static_cast<TransactionMessageKind>(kind)) {
        case TransactionMessageKind::RequestHeaders: return read(std::in_place_type<RequestHeadersRecord>);
        case TransactionMessageKind::RequestContent: return read(std::in_place_type<RequestContentRecord>, bodyHeap);
        case TransactionMessageKind::ResponseHeaders: return read(std::in_place_type<ResponseHeadersRecord>);
        case TransactionMessageKind::ResponseContent: return read(std::in_place_type<ResponseContentRecord>, bodyHeap);
        case TransactionMessageKind::GrpcMessage: return read(std::in_place_type<GrpcMessageChunkRecord>, bodyHeap);
        case TransactionMessageKind::SseEventChunk: return read(std::in_place_type<SseEventChunkRecord>);
        case TransactionMessageKind::SseSummary: return read(std::in_place_type<SseSummaryRecord>);
        case TransactionMessageKind::SseFinalResponseState: return read(std::in_place_type<SseFinalStateRecord>);
        case TransactionMessageKind::WebSocketFrame:
            return read(std::in_place_type<WebSocketFrameChunkRecord>, bodyHeap);
    }
    // A kind above 8: not a message of this link.
    return {};
}

// The owned kinds are taken by non-const reference and moved into their slots, which is why the
// record arrives as an rvalue.
void DispatchTransactionRecord(TransactionRecord&& record, HttpReaderEvents& sink) {
    struct Slots {
        HttpReaderEvents& sink;
        void operator()(std::monostate) const {}
        void operator()(const RequestHeadersRecord& r) const { sink.OnRequestHeaders(r); }
        // A chunk the receiver could not keep is its to tell: the engine
        // cannot send it again.
        void operator()(RequestContentRecord& r) const { (void)sink.OnRequestContentOwned(std::move(r)); }
        // The slot's false result (a body cut short) is not acted on here.
        void operator()(ResponseContentRecord& r) const { (void)sink.OnResponseContentOwned(std::move(r)); }
        void operator()(const ResponseHeadersRecord& r) const { sink.OnResponseHeaders(r); }
        void operator()(GrpcMessageChunkRecord& r) const { sink.OnGrpcMessageOwned(std::move(r)); }
        void operator()(SseEventChunkRecord& r) const { sink.OnSseEventChunkOwned(std::move(r)); }
        void operator()(const SseSummaryRecord& r) const { sink.OnSseSummary(r); }
        void operator()(const SseFinalStateRecord& r) const { sink.OnSseFinalResponseState(r); }
        void operator()(WebSocketFrameChunkRecord& r) const { sink.OnWebSocketFrameOwned(std::move(r)); }
    };
    // Visiting the variant as an lvalue selects the non-const overloads, so the chunk records can
    // be moved.
    std::visit(Slots{sink}, record);
}

}  // namespace velmora::link

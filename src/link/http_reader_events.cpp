#include "link/http_reader_events.h"

#include <utility>

#include "platform/diag_log.h"

namespace velmora::link {
using namespace velmora::platform;

namespace {

void LogDroppedMessage(uint32_t kind, const MessageBuffer& message) {
    LogDiagnostic("HTTP transaction message dropped: chunk length beyond the message. kind=%u, size=%d", kind,
                  message.Size());
}

}  // namespace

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
    if (message.Size() <= 0) return;
    const uint32_t kind = ReadTransactionMessageKind(message);
    // Reads the record of the message's kind (a body chunk with the heap it
    // may go to); false (logged) when it must be dropped.
    auto read = [&](auto& record, auto... bodyHeap) {
        if (ReadRecord(message, record, bodyHeap...)) return true;
        LogDroppedMessage(kind, message);
        return false;
    };
    switch (static_cast<TransactionMessageKind>(kind)) {
        case TransactionMessageKind::RequestHeaders: {
            RequestHeadersRecord r;
            if (!read(r)) return;
            sink.OnRequestHeaders(r);
            return;
        }
        case TransactionMessageKind::RequestContent:
        case TransactionMessageKind::ResponseContent: {
            BodyChunkRecord r;
            if (!read(r, sink.BodyChunkHeap())) return;
            // A chunk the receiver could not keep is its to tell: the engine
            // cannot send it again.
            if (kind == static_cast<uint32_t>(TransactionMessageKind::RequestContent)) {
                (void)sink.OnRequestContentOwned(std::move(r));
            } else {
                (void)sink.OnResponseContentOwned(std::move(r));
            }
            return;
        }
        case TransactionMessageKind::ResponseHeaders: {
            ResponseHeadersRecord r;
            if (!read(r)) return;
            sink.OnResponseHeaders(r);
            return;
        }
        case TransactionMessageKind::GrpcMessage: {
            GrpcMessageChunkRecord r;
            if (read(r)) sink.OnGrpcMessage(r);
            return;
        }
        case TransactionMessageKind::SseEventChunk: {
            SseEventChunkRecord r;
            if (read(r)) sink.OnSseEventChunk(r);
            return;
        }
        case TransactionMessageKind::SseSummary: {
            SseSummaryRecord r;
            if (read(r)) sink.OnSseSummary(r);
            return;
        }
        case TransactionMessageKind::SseFinalResponseState: {
            SseFinalStateRecord r;
            if (read(r)) sink.OnSseFinalResponseState(r);
            return;
        }
        case TransactionMessageKind::WebSocketFrame: {
            WebSocketFrameChunkRecord r;
            if (read(r)) sink.OnWebSocketFrame(r);
            return;
        }
    }
    // A kind above 8: not a message of this link.
}

}  // namespace velmora::link

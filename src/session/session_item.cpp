/*
 * Stores gRPC message payloads chunk by chunk, finds or adds gRPC message records by direction and
 * number, and derives a record's protocol version from the evidence captured with it. A record's
 * stream state is made on first edit by EditStreamState, which FindOrAddGrpcMessage calls to reach
 * the order memo of the chosen list. The emptiness and truncation checks of the gRPC and
 * Server-Sent Events fields, and the deletion of a list of heap records, complete it.
 */
#include "session/session_item.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "platform/base64.h"
#include "platform/diag_log.h"
#include "session/record_stream_state.h"

namespace velmora::session {
using namespace velmora::platform;
using namespace velmora::link;

namespace {

// Only A to Z change; all other bytes, including non-ASCII ones, pass through unchanged.
std::string AsciiLower(std::string text) {
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return text;
}

}  // namespace

// ---------------------------------------------------------------------------
// GrpcMessageRecord

bool GrpcMessageRecord::WritePayload(uint32_t offset, const void* data, int32_t length, uint32_t total) {
    // The end test subtracts instead of adding, so it cannot overflow. For example, with total
    // 100, offset 90 and length 20, 20 exceeds the 10 bytes left and the chunk is refused.
    if (total > INT_MAX || offset > INT_MAX || length < 0) return false;
    if (offset > total || static_cast<uint32_t>(length) > total - offset) return false;
    if (length > 0 && data == nullptr) return false;
    // Each chunk of an over-long message is refused and logged on its own.
    if (total > kMaxGrpcMessageBytes) {
        LogDiagnostic("gRPC message %u of %u bytes is longer than %u; chunk dropped", Number, total,
                      kMaxGrpcMessageBytes);
        return false;
    }
    // The payload is resized only when the total differs from its current size; a resize keeps the
    // bytes that fit.
    if (Payload.size() != total) {
        try {
            // The whole payload in one chunk is copied in directly, skipping the zero fill.
            if (offset == 0 && length > 0 && static_cast<uint32_t>(length) == total) {
                // The chunk is the whole payload: nothing to zero first.
                Payload.assign(static_cast<const char*>(data), total);
                Size = total;
                return true;
            }
            Payload.resize(total);  // new bytes are 0
        } catch (const std::exception&) {
            LogDiagnostic("gRPC message %u: no memory for a payload of %u bytes; chunk dropped", Number, total);
            return false;
        }
    }
    // Chunks may come in any order. Bytes not yet written stay zero, and the payload keeps its
    // full length throughout.
    if (length > 0) std::memcpy(Payload.data() + offset, data, static_cast<size_t>(length));
    Size = total;
    return true;
}

// Takes the string over only when its size is exactly the total and within the limit. Otherwise
// the string is written as a chunk at offset 0: a 40-byte string with total 100 fills the first 40
// bytes of a zeroed payload, and a string longer than total is refused.
bool GrpcMessageRecord::TakePayload(std::string&& payload, uint32_t total) {
    if (payload.size() != total || total > kMaxGrpcMessageBytes)
        return WritePayload(0, payload.data(), static_cast<int32_t>(std::min<size_t>(payload.size(), INT_MAX)), total);
    Payload = std::move(payload);
    Size = total;
    return true;
}

// Encodes the whole payload, including any zero-filled gaps.
std::string GrpcMessageRecord::GetPayloadBase64() const { return Base64Encode(Payload); }

// ---------------------------------------------------------------------------
// SessionItem

// Out of line, where RecordStreamState is complete.
SessionItem::SessionItem() = default;
SessionItem::~SessionItem() = default;

// ---------------------------------------------------------------------------
// GrpcCallFields

bool GrpcCallFields::IsEmpty() const {
    // True only when every name, status, metadata field, count and message list is empty or zero.
    return GrpcService.empty() && GrpcMethod.empty() && GrpcStatus.empty() && GrpcMessage.empty() &&
           GrpcEncoding.empty() && GrpcAcceptEncoding.empty() && RequestMetadataRaw.empty() &&
           ResponseMetadataRaw.empty() && TrailersRaw.empty() && RequestGrpcMessageCount == 0 &&
           ResponseGrpcMessageCount == 0 && RequestGrpcMessages.empty() && ResponseGrpcMessages.empty();
}

// ---------------------------------------------------------------------------
// SseStreamFields

bool SseStreamFields::IsEmpty() const {
    return SseFinalResponseStateReceived == 0 && SseSummaryReceived == 0 && SseTotalEvents == 0 &&
           SseFirstEventNumber == 0 && SseLastEventNumber == 0 && SseCompletionReason == 0 && SseIssueFlags == 0 &&
           SseEndedCleanly == 0 && SseWasTruncated == 0 && SseCapturedBytes == 0 && SseLastEventId.empty() &&
           SseEvents.empty();
}

// A truncation is derived from any issue flag, or from the kSseCompletionCut reason together with
// some captured bytes; that reason with nothing captured does not count.
bool SseStreamFields::DerivedTruncation() const {
    constexpr uint32_t kSseCompletionCut = 3;
    return SseIssueFlags != 0 || (SseCompletionReason == kSseCompletionCut && SseCapturedBytes > 0);
}

RecordStreamState& SessionItem::EditStreamState() {
    // The state is made on first edit, so records without streams keep only a null pointer.
    if (!streamState_) streamState_ = std::make_unique<RecordStreamState>();
    return *streamState_;
}

// Direction 1 selects the response list, and any other value the request list. The returned
// pointer points into the vector, so a later append to the same list can invalidate it.
GrpcMessageRecord* SessionItem::FindOrAddGrpcMessage(uint32_t direction, uint32_t number) {
    GrpcCallFields& grpc = EditGrpc();
    std::vector<GrpcMessageRecord>& list =
        (direction == 1 ? grpc.ResponseGrpcMessages : grpc.RequestGrpcMessages).Edit();
    RecordStreamState& state = EditStreamState();
    AscendingListMemo<GrpcMessageRecord, &GrpcMessageRecord::Number>& order =
        direction == 1 ? state.ResponseGrpcOrder : state.RequestGrpcOrder;
    const size_t found = order.FindFirst(list, number);
    if (found < list.size()) return &list[found];
    // The order is judged before the append. Numbers 1, 2, 5 followed by 7 stay ascending, while 3
    // would not; Remember stores that answer for the new list.
    const bool stillAscending = order.IsAscending(list) && (list.empty() || list.back().Number < number);
    GrpcMessageRecord& added = list.emplace_back();
    added.Direction = direction;
    added.Number = number;
    order.Remember(list, stillAscending);
    return &added;
}

// The checks run in order and the first match wins. A non-zero stream id or "h2" means HTTP/2,
// even when the ALPN reads h3. Next come "h3" or any "h3-" name, then the two HTTP/1 names,
// compared lower-cased so "H2" counts. Any gRPC evidence at all also means HTTP/2.
int32_t ProtocolVersionFromEvidence(const ProtocolEvidence& evidence) {
    const std::string alpn = AsciiLower(std::string(evidence.NegotiatedAlpn));
    if (evidence.StreamId != 0 || alpn == "h2") return kProtocolHttp2;
    if (alpn == "h3" || alpn.starts_with("h3-")) return kProtocolHttp3;
    if (alpn == "http/1.1") return kProtocolHttp11;
    if (alpn == "http/1.0") return kProtocolHttp10;
    if (evidence.IsGrpc != 0 || !evidence.GrpcService.empty() || !evidence.GrpcMethod.empty() ||
        !evidence.GrpcStatus.empty() || !evidence.GrpcMessage.empty() || evidence.RequestMessageCount > 0 ||
        evidence.ResponseMessageCount > 0) {
        return kProtocolHttp2;
    }
    return kProtocolUnknown;
}

void SessionItem::DeriveProtocolVersion() {
    // A version already known is kept; only an unknown one is derived.
    if (ProtocolVersion != kProtocolUnknown) return;
    const GrpcCallFields& grpc = Grpc();
    ProtocolVersion = ProtocolVersionFromEvidence({StreamId, NegotiatedAlpn, IsGrpc, grpc.GrpcService,
                                                   grpc.GrpcMethod, grpc.GrpcStatus, grpc.GrpcMessage,
                                                   grpc.RequestGrpcMessageCount, grpc.ResponseGrpcMessageCount});
}

bool SessionItem::DerivedSseTruncation() const { return Sse().DerivedTruncation(); }

// Deletes each record in the list, then empties the list.
void ClearSessionItems(std::vector<SessionItem*>& items) {
    for (SessionItem* item : items) delete item;  // delete of null is a no-op
    items.clear();
}

}  // namespace velmora::session

/*
 * Stores and derives per-transaction data. gRPC message payloads are assembled from chunks written
 * at offsets, and message records are kept in one list per direction and looked up by number. The
 * protocol version and SSE truncation are derived from fields already set. ClearSessionItems frees
 * a whole list of owned items.
 */
#include "engine/session_item.h"

#include <climits>
#include <cstring>

#include "engine/base64.h"
#include "engine/diag_log.h"

namespace {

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
    // Bounds above INT_MAX are refused, so every size and offset fits a signed int. With total 10,
    // offset 6 and length 5, the next check sees 5 > 4 and rejects the chunk.
    if (total > INT_MAX || offset > INT_MAX || length < 0) return false;
    if (offset > total || static_cast<uint32_t>(length) > total - offset) return false;
    if (length > 0 && data == nullptr) return false;
    // The buffer is resized only when the announced total changes, so chunks of the same message
    // keep the bytes written earlier.
    if (Payload.size() != total) {
        try {
            Payload.resize(total);  // new bytes are 0
        } catch (const std::exception&) {
            LogDiagnostic("gRPC message %u: no memory for a payload of %u bytes; chunk dropped", Number, total);
            return false;
        }
    }
    if (length > 0) std::memcpy(Payload.data() + offset, data, static_cast<size_t>(length));
    Size = total;
    return true;
}

std::string GrpcMessageRecord::GetPayloadBase64() const { return Base64Encode(Payload); }

// ---------------------------------------------------------------------------
// SessionItem

GrpcMessageRecord* SessionItem::FindOrAddGrpcMessage(uint32_t direction, uint32_t number) {
    // Direction 1 selects the response list and any other value selects the request list. A
    // returned pointer stays valid only until the next record is added to that list, because
    // emplace_back may reallocate.
    std::vector<GrpcMessageRecord>& list = direction == 1 ? ResponseGrpcMessages : RequestGrpcMessages;
    for (GrpcMessageRecord& record : list) {
        if (record.Number == number) return &record;
    }
    GrpcMessageRecord& added = list.emplace_back();
    added.Direction = direction;
    added.Number = number;
    return &added;
}

void SessionItem::DeriveProtocolVersion() {
    // A version already set is kept; when no rule below matches, the version stays unknown.
    if (ProtocolVersion != kProtocolUnknown) return;
    // Lower-cased so that an ALPN such as "H2" also matches.
    const std::string alpn = AsciiLower(NegotiatedAlpn);
    if (StreamId != 0 || alpn == "h2") {
        ProtocolVersion = kProtocolHttp2;
    } else if (alpn == "h3" || alpn.starts_with("h3-")) {
        ProtocolVersion = kProtocolHttp3;
    } else if (alpn == "http/1.1") {
        ProtocolVersion = kProtocolHttp11;
    } else if (alpn == "http/1.0") {
        ProtocolVersion = kProtocolHttp10;
    } else if (IsGrpc != 0 || !GrpcService.empty() || !GrpcMethod.empty() || !GrpcStatus.empty() ||
               !GrpcMessage.empty() || RequestGrpcMessageCount > 0 || ResponseGrpcMessageCount > 0) {
        ProtocolVersion = kProtocolHttp2;
    }
}

bool SessionItem::DerivedSseTruncation() const {
    constexpr uint32_t kSseCompletionCut = 3;
    return SseIssueFlags != 0 || (SseCompletionReason == kSseCompletionCut && SseCapturedBytes > 0);
}

void ClearSessionItems(std::vector<SessionItem*>& items) {
    for (SessionItem* item : items) delete item;  // delete of null is a no-op
    items.clear();
}

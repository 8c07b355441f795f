/*
 * Implements the reader sink: a request head creates a transaction under its id and records the id
 * in Order, and every later message for that id goes through Take, which counts it and tallies an
 * orphan when no head came first. Each handler adds its payload size to PayloadBytes before any
 * early return, so orphan traffic is still counted. Body chunks reach the matching message side
 * through one member pointer. WebSocket chunks are checked against a per (id, direction) expected
 * offset kept across calls.
 */
#include "support/assembling_sink.h"

#include <algorithm>

#include "session/engine_record_fields.h"

using namespace velmora::link;
using namespace velmora::session;

// Uses find rather than operator[] so a lookup never inserts an empty entry for an unknown id.
HttpTransaction* AssemblingSink::Find(uint32_t id) {
    const auto found = Transactions.find(id);
    return found == Transactions.end() ? nullptr : found->second.get();
}

// Counts every non-head message, including ones for unknown ids, which also raise Orphans.
HttpTransaction* AssemblingSink::Take(uint32_t id) {
    ++Messages;
    HttpTransaction* t = Find(id);
    if (t == nullptr) ++Orphans;
    return t;
}

void AssemblingSink::OnTransactionFiltered(uint32_t value, uint32_t ruleId) { Filtered.emplace_back(value, ruleId); }
void AssemblingSink::OnTransactionModified(uint32_t transactionId) { Modified.push_back(transactionId); }
void AssemblingSink::OnAutoResponderRuleHit(uint32_t ruleId) { AutoResponderHits.push_back(ruleId); }
void AssemblingSink::OnModifierRuleHit(uint32_t ruleId) { ModifierHits.push_back(ruleId); }
void AssemblingSink::OnDriverActive(uint32_t active) { DriverActive.push_back(active); }

void AssemblingSink::OnConnectionInfo(const ConnectionInfoRecord& r) {
    Connections.push_back({r.Head.TransactionId, r.ProcessId, r.User, r.ProcessName, r.Is64bit, r.IpAddr,
                           r.ConnectionFlag, r.ConnectionId, r.ProtocolVersion});
}

void AssemblingSink::OnRequestHeaders(const RequestHeadersRecord& r) {
    ++Messages;
    PayloadBytes += r.RequestHead.size();
    const uint32_t id = r.Head.TransactionId;
    // A repeated head replaces the earlier transaction in the map, and its id appears in Order a
    // second time.
    if (Find(id) != nullptr) ++RepeatedIds;
    auto t = std::make_unique<HttpTransaction>();
    t->Id = id;
    TakeRequestHeadFields(*t, r);
    t->App = r.ProcessName;
    t->Url = r.Url;
    t->Timings = r.Head.Timing;
    if (r.IsClient) {
        // Only client heads are compared: starts 100 then 90 raise StartsBackwards once and keep
        // the latest at 100.
        if (r.Head.Timing.sendStart < latestOutboundStart_) ++StartsBackwards;
        latestOutboundStart_ = std::max(latestOutboundStart_, r.Head.Timing.sendStart);
    }
    Order.push_back(id);
    Transactions[id] = std::move(t);
}

bool AssemblingSink::Content(MessagePart HttpTransaction::*side, const BodyChunkRecord& chunk) {
    HttpTransaction* t = Take(chunk.Head.TransactionId);
    PayloadBytes += chunk.Data.Length;
    // Skipped chunks (orphan, WebSocket or empty) return true, so false means only that the append
    // failed with a negative result.
    if (t == nullptr || t->IsWebsocket || chunk.Data.Length == 0) return true;
    return (t->*side).AppendChunk(static_cast<int32_t>(chunk.PacketId), chunk.Data.Data.get(), chunk.Data.Length,
                                  chunk.Head.Time) >= 0;
}

bool AssemblingSink::OnRequestContent(const BodyChunkRecord& chunk) {
    return Content(&HttpTransaction::Request, chunk);
}

bool AssemblingSink::OnResponseContent(const BodyChunkRecord& chunk) {
    return Content(&HttpTransaction::Response, chunk);
}

void AssemblingSink::OnResponseHeaders(const ResponseHeadersRecord& r) {
    HttpTransaction* t = Take(r.Head.TransactionId);
    PayloadBytes += r.ResponseHead.size();
    if (t == nullptr) return;
    t->Timings = r.Head.Timing;
    TakeResponseHeadFields(*t, r);
}

void AssemblingSink::OnGrpcMessage(const GrpcMessageChunkRecord& record) {
    HttpTransaction* t = Take(record.Head.TransactionId);
    PayloadBytes += record.ChunkLength;
    if (t == nullptr) return;
    TakeGrpcMessageChunk(*t, record);
}

void AssemblingSink::OnWebSocketFrame(const WebSocketFrameChunkRecord& record) {
    HttpTransaction* t = Take(record.Head.TransactionId);
    PayloadBytes += record.ChunkLength;
    if (t == nullptr) return;
    t->IsWebsocket = 1;
    // operator[] creates the entry at 0, so a direction's first chunk must have offset 0. For
    // example, offset 0 with length 100, not last, makes 100 due; a next chunk at 120 is an
    // anomaly, yet due moves on from it; a last chunk resets due to 0 for the next frame.
    uint32_t& due = frameOffsets_[{record.Head.TransactionId, record.Direction}];
    if (record.Offset != due) ++FrameAnomalies;
    due = record.LastChunk ? 0 : record.Offset + record.ChunkLength;
    MessagePart& part = record.Direction != 0 ? t->Response : t->Request;
    int32_t grown = 0;
    AddWebSocketFrameChunk(part, record, &grown);
    // The end time only moves forward, and only when the chunk grew the part and carries a
    // positive time.
    if (grown != 0 && record.Head.Time > 0) {
        int64_t& end = record.Direction != 0 ? t->Timings.recvEnd : t->Timings.sendEnd;
        end = std::max(end, record.Head.Time);
    }
}

void AssemblingSink::OnSseEventChunk(const SseEventChunkRecord& record) {
    HttpTransaction* t = Take(record.Head.TransactionId);
    PayloadBytes += record.ChunkLength;
    // An oversized chunk is counted but still assembled below.
    if (record.ChunkLength > 24064) ++OversizedSseChunks;
    if (t == nullptr) return;
    // The clamp call gets clamped before UpdateSseCapturedBytes is given it, so the two calls keep
    // this order.
    int32_t clamped = 0;
    t->ClampSseCapturedBytes(record.CapturedBytes, clamped);
    t->UpdateSseCapturedBytes(record.CapturedBytes, clamped);
    t->IsSse = 1;
    t->AddSseEventChunk(record);
}

void AssemblingSink::OnSseSummary(const SseSummaryRecord& record) {
    HttpTransaction* t = Take(record.Head.TransactionId);
    if (t == nullptr) return;
    t->ApplySseSummary(record);
    t->EditSse().SseSummaryReceived = 1;
}

void AssemblingSink::OnSseFinalResponseState(const SseFinalStateRecord& record) {
    HttpTransaction* t = Take(record.Head.TransactionId);
    if (t == nullptr) return;
    t->ApplySseFinalResponseState(record);
    t->EditSse().SseFinalResponseStateReceived = 1;
}

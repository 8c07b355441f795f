/*
 * Collects what the link delivers into whole transactions for tests, and counts anything that
 * breaks the stream's expected shape. Request headers create a transaction under its id and record
 * the arrival order. Later content, response headers, gRPC, WebSocket and SSE records find that id
 * through Take, which counts each such message and counts an orphan when the id is unknown.
 * Notifications and connection records are only appended in arrival order. The counters let a test
 * check the stream's soundness in one place.
 */
#include "assembling_sink.h"

#include <algorithm>

using namespace velmora::link;
using namespace velmora::session;

// Returns null for an unknown id; the map keeps ownership of the transaction.
HttpTransaction* AssemblingSink::Find(uint32_t id) {
    const auto found = Transactions.find(id);
    return found == Transactions.end() ? nullptr : found->second.get();
}

// Every message for an existing transaction passes through here, so Messages counts it whether or
// not the id is known. An unknown id also counts as an orphan, and the caller then drops the
// message.
HttpTransaction* AssemblingSink::Take(uint32_t id) {
    ++Messages;
    HttpTransaction* t = Find(id);
    if (t == nullptr) ++Orphans;
    return t;
}

// Notification handlers only append in arrival order and leave Messages alone.
void AssemblingSink::OnTransactionFiltered(uint32_t value, uint32_t ruleId) { Filtered.emplace_back(value, ruleId); }
void AssemblingSink::OnTransactionModified(uint32_t transactionId) { Modified.push_back(transactionId); }
void AssemblingSink::OnAutoResponderRuleHit(uint32_t ruleId) { AutoResponderHits.push_back(ruleId); }
void AssemblingSink::OnModifierRuleHit(uint32_t ruleId) { ModifierHits.push_back(ruleId); }
void AssemblingSink::OnDriverActive(uint32_t active) { DriverActive.push_back(active); }

void AssemblingSink::OnConnectionInfo(uint32_t transactionId, uint32_t processId, const std::string& user,
                                      const std::string& processName, uint32_t is64bit, const std::string& ipAddr,
                                      uint32_t isModified, uint32_t connectionFlag, const TimingBlock* timing,
                                      uint32_t connectionId, uint32_t protocolVersion) {
    // The timing block and isModified are not kept in the record.
    Connections.push_back(
        {transactionId, processId, user, processName, is64bit, ipAddr, connectionFlag, connectionId, protocolVersion});
}

void AssemblingSink::OnRequestHeaders(uint32_t transactionId, uint32_t processId, const std::string& user,
                                      const std::string& processName, uint32_t is64bit, uint32_t isClient,
                                      const std::string& ipAddr, const std::string& url,
                                      const std::string& requestHead, uint32_t contentSizeRaw,
                                      uint32_t contentSizeUnzip, const TimingBlock* timing, uint32_t isModified,
                                      uint32_t isWebsocket, uint32_t connectionId, uint32_t protocolVersion,
                                      uint32_t streamId, const std::string& negotiatedAlpn, uint32_t isGrpc,
                                      const std::string& grpcService, const std::string& grpcMethod,
                                      const std::string& grpcEncoding, const std::string& grpcAcceptEncoding,
                                      const std::string& requestMetadata, uint32_t requestGrpcMessageCount) {
    // Counted here directly rather than through Take, since the id is new. A repeat of a known id
    // is counted, replaces the old transaction in the map, and appears in Order a second time.
    ++Messages;
    PayloadBytes += requestHead.size();
    if (Find(transactionId) != nullptr) ++RepeatedIds;
    auto t = std::make_unique<HttpTransaction>();
    t->Id = transactionId;
    t->ProcessId = processId;
    t->User = user;
    t->App = processName;
    t->Is64bit = static_cast<int32_t>(is64bit);
    t->IsClient = static_cast<int32_t>(isClient);
    t->IpAddr = ipAddr;
    t->Url = url;
    t->Request.Header = requestHead;
    t->Request.ContentSizeRaw = contentSizeRaw;
    t->Request.ContentSizeUnzip = contentSizeUnzip;
    // timing is dereferenced without a check, so callers must pass a block.
    t->Timings = *timing;
    t->IsModified = static_cast<int32_t>(isModified);
    t->IsWebsocket = static_cast<int32_t>(isWebsocket);
    t->ConnectionId = connectionId;
    t->ProtocolVersion = static_cast<int32_t>(protocolVersion);
    t->StreamId = streamId;
    t->NegotiatedAlpn = negotiatedAlpn;
    t->IsGrpc = static_cast<int32_t>(isGrpc);
    t->GrpcService = grpcService;
    t->GrpcMethod = grpcMethod;
    t->GrpcEncoding = grpcEncoding;
    t->GrpcAcceptEncoding = grpcAcceptEncoding;
    t->RequestMetadataRaw = requestMetadata;
    t->RequestGrpcMessageCount = static_cast<int32_t>(requestGrpcMessageCount);
    // Only outbound transactions take part. Each send start must be at or after the latest
    // outbound one seen so far; for example, starts 100 then 90 count one step backwards and leave
    // the latest at 100.
    if (isClient) {
        if (timing->sendStart < latestOutboundStart_) ++StartsBackwards;
        latestOutboundStart_ = std::max(latestOutboundStart_, timing->sendStart);
    }
    Order.push_back(transactionId);
    Transactions[transactionId] = std::move(t);
}

// side selects Request or Response, so both content handlers share one body. Bytes are counted
// even when the chunk is dropped: for an unknown id, for a WebSocket transaction (whose data comes
// as frames), or for an empty chunk.
void AssemblingSink::Content(MessagePart HttpTransaction::*side, uint32_t id, uint32_t packetId,
                             const uint8_t* data, uint32_t length, int64_t time) {
    HttpTransaction* t = Take(id);
    PayloadBytes += length;
    if (t == nullptr || t->IsWebsocket || length == 0) return;
    (t->*side).AppendChunk(static_cast<int32_t>(packetId), data, length, time);
}

void AssemblingSink::OnRequestContent(uint32_t transactionId, uint32_t packetId, const uint8_t* data,
                                      uint32_t length, int64_t time) {
    Content(&HttpTransaction::Request, transactionId, packetId, data, length, time);
}

void AssemblingSink::OnResponseContent(uint32_t transactionId, uint32_t packetId, const uint8_t* data,
                                       uint32_t length, int64_t time) {
    Content(&HttpTransaction::Response, transactionId, packetId, data, length, time);
}

// The response's timing block replaces the one taken from the request headers. A WebSocket flag
// set here makes later content chunks for this transaction be ignored.
void AssemblingSink::OnResponseHeaders(uint32_t transactionId, const std::string& statusLine,
                                       const std::string& responseHead, uint32_t contentSizeRaw,
                                       uint32_t contentSizeUnzip, const TimingBlock* timing, uint32_t isModified,
                                       uint32_t isWebsocket, uint32_t streamId, const std::string& grpcStatus,
                                       const std::string& grpcMessage, const std::string& responseMetadata,
                                       const std::string& trailers, uint32_t responseGrpcMessageCount) {
    HttpTransaction* t = Take(transactionId);
    PayloadBytes += responseHead.size();
    if (t == nullptr) return;
    t->Timings = *timing;
    t->StatusCode = statusLine;
    t->Response.Header = responseHead;
    t->Response.ContentSizeRaw = contentSizeRaw;
    t->Response.ContentSizeUnzip = contentSizeUnzip;
    t->IsModified = static_cast<int32_t>(isModified);
    t->IsWebsocket = static_cast<int32_t>(isWebsocket);
    t->GrpcStatus = grpcStatus;
    t->GrpcMessage = grpcMessage;
    t->ResponseMetadataRaw = responseMetadata;
    t->TrailersRaw = trailers;
    t->ResponseGrpcMessageCount = static_cast<int32_t>(responseGrpcMessageCount);
}

// Each chunk is written at its offset into the message found or added for its direction and
// number, which is sized to the record's total.
void AssemblingSink::OnGrpcMessage(const GrpcMessageChunkRecord* record) {
    HttpTransaction* t = Take(record->Head.TransactionId);
    PayloadBytes += record->ChunkLength;
    if (t == nullptr) return;
    GrpcMessageRecord* message = t->FindOrAddGrpcMessage(record->Direction, record->Number);
    message->Compressed = record->Compressed;
    message->ParseSucceeded = record->ParseSucceeded;
    message->Encoding = record->Encoding;
    message->WritePayload(record->Offset, record->Data.Data.get(), static_cast<int32_t>(record->ChunkLength),
                          record->Size);
}

void AssemblingSink::OnWebSocketFrame(const WebSocketFrameChunkRecord* record) {
    HttpTransaction* t = Take(record->Head.TransactionId);
    PayloadBytes += record->ChunkLength;
    if (t == nullptr) return;
    t->IsWebsocket = 1;
    // Holds, per transaction and direction, the offset at which the next chunk must start: 0 after
    // a last chunk, otherwise the end of this one. For example, a 100-byte chunk at 0 sets 100; a
    // following chunk at 50 counts an anomaly.
    uint32_t& due = frameOffsets_[{record->Head.TransactionId, record->Direction}];
    if (record->Offset != due) ++FrameAnomalies;
    due = record->LastChunk ? 0 : record->Offset + record->ChunkLength;
    // A nonzero direction means the response side.
    MessagePart& part = record->Direction != 0 ? t->Response : t->Request;
    int32_t grown = 0;
    part.AddWebSocketFrameChunk(static_cast<int32_t>(record->PacketId), static_cast<int32_t>(record->OpCode),
                                record->Final != 0, record->Compress != 0, record->Masked != 0,
                                record->PayloadDecoded != 0, record->Offset, record->TotalLength,
                                record->LastChunk != 0, record->Data.Data.get(), record->ChunkLength,
                                record->Head.Time, static_cast<int32_t>(record->WireBytes), &grown);
    // When the chunk grew the part, the matching end time only moves forward to the frame's time;
    // a time of zero or below leaves it.
    if (grown != 0 && record->Head.Time > 0) {
        int64_t& end = record->Direction != 0 ? t->Timings.recvEnd : t->Timings.sendEnd;
        end = std::max(end, record->Head.Time);
    }
}

void AssemblingSink::OnSseEventChunk(const SseEventChunkRecord* record) {
    HttpTransaction* t = Take(record->Head.TransactionId);
    PayloadBytes += record->ChunkLength;
    // A chunk over 24064 bytes is counted as oversized but still stored.
    if (record->ChunkLength > 24064) ++OversizedSseChunks;
    if (t == nullptr) return;
    int32_t clamped = 0;
    t->ClampSseCapturedBytes(record->CapturedBytes, clamped);
    t->UpdateSseCapturedBytes(record->CapturedBytes, clamped);
    t->IsSse = 1;
    t->AddSseEventChunk(*record);
}

// Summary and final-state records carry no payload bytes; each one marks the transaction once it
// has been applied.
void AssemblingSink::OnSseSummary(const SseSummaryRecord* record) {
    HttpTransaction* t = Take(record->Head.TransactionId);
    if (t == nullptr) return;
    t->ApplySseSummary(*record);
    t->SseSummaryReceived = 1;
}

void AssemblingSink::OnSseFinalResponseState(const SseFinalStateRecord* record) {
    HttpTransaction* t = Take(record->Head.TransactionId);
    if (t == nullptr) return;
    t->ApplySseFinalResponseState(*record);
    t->SseFinalResponseStateReceived = 1;
}

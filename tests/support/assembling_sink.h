#pragma once
// A sink of the engine reader that assembles every transaction with the
// core's record operations, as the main window does, and keeps the
// notifications and connection records it is given. It also counts what the
// engine must never send: a message for an id without a request head, a
// repeated id, a frame chunk out of place, an outbound start below an earlier
// one. All of it lives on the reader's window thread.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "link/http_reader_events.h"
#include "session/http_transaction.h"

using namespace velmora::link;
using namespace velmora::session;

struct SeenConnection {
    uint32_t TransactionId;
    uint32_t ProcessId;
    std::string User;
    std::string ProcessName;
    uint32_t Is64bit;
    std::string IpAddr;
    uint32_t ConnectionFlag;
    uint32_t ConnectionId;
    uint32_t ProtocolVersion;
};

class AssemblingSink : public HttpReaderEvents {
public:
    // The transactions by id, and their ids in the order their heads came.
    std::map<uint32_t, std::unique_ptr<HttpTransaction>> Transactions;
    std::vector<uint32_t> Order;
    std::vector<SeenConnection> Connections;
    std::vector<std::pair<uint32_t, uint32_t>> Filtered;  // (value, rule id)
    std::vector<uint32_t> Modified;                       // transaction ids
    std::vector<uint32_t> AutoResponderHits;              // rule ids
    std::vector<uint32_t> ModifierHits;                   // rule ids
    std::vector<uint32_t> DriverActive;                   // flags
    // What a sound engine never causes.
    int Orphans = 0;          // a message for an id without a request head
    int RepeatedIds = 0;      // a request head for an id already seen
    int FrameAnomalies = 0;   // a frame chunk that does not continue its frame at its offset
    int StartsBackwards = 0;  // an outbound sendStart below an earlier outbound one
    int OversizedSseChunks = 0;
    // Messages taken, and their payload bytes (heads, chunks, events).
    uint64_t Messages = 0;
    uint64_t PayloadBytes = 0;

    // The transaction of that id; null when none came.
    HttpTransaction* Find(uint32_t id);
    // Notifications taken, of every type.
    size_t NotificationCount() const {
        return Filtered.size() + Modified.size() + AutoResponderHits.size() + ModifierHits.size() + DriverActive.size();
    }

    void OnTransactionFiltered(uint32_t value, uint32_t ruleId) override;
    void OnTransactionModified(uint32_t transactionId) override;
    void OnAutoResponderRuleHit(uint32_t ruleId) override;
    void OnModifierRuleHit(uint32_t ruleId) override;
    void OnDriverActive(uint32_t active) override;
    void OnConnectionInfo(const ConnectionInfoRecord& record) override;
    void OnRequestHeaders(const RequestHeadersRecord& record) override;
    bool OnRequestContent(const BodyChunkRecord& chunk) override;
    void OnResponseHeaders(const ResponseHeadersRecord& record) override;
    bool OnResponseContent(const BodyChunkRecord& chunk) override;
    void OnGrpcMessage(const GrpcMessageChunkRecord& record) override;
    void OnWebSocketFrame(const WebSocketFrameChunkRecord& record) override;
    void OnSseEventChunk(const SseEventChunkRecord& record) override;
    void OnSseSummary(const SseSummaryRecord& record) override;
    void OnSseFinalResponseState(const SseFinalStateRecord& record) override;

private:
    HttpTransaction* Take(uint32_t id);
    bool Content(MessagePart HttpTransaction::*side, const BodyChunkRecord& chunk);

    int64_t latestOutboundStart_ = 0;
    // Where the next chunk of the frame under way is due, per (id, direction).
    std::map<std::pair<uint32_t, uint32_t>, uint32_t> frameOffsets_;
};

/*
 * Forwards each reader event one-to-one to the TransactionStore method of the same name. It holds
 * the store by reference and keeps no state of its own, and it adds no filtering or reordering, so
 * calls reach the store in the order the reader makes them.
 */
#pragma once
// The engine reader's slots, every one handed to the transaction store as the
// main window forwards them: for benchmarks that run the store without a
// window.
#include <utility>

#include "link/http_reader_events.h"
#include "shell/core/transaction_store.h"

namespace bench {

class StoreSink : public velmora::link::HttpReaderEvents {
public:
    // The store is bound by reference and not owned, so it must outlive this sink; the sink never
    // copies the store.
    explicit StoreSink(velmora::ui::TransactionStore& store) : store_(store) {}
    void OnTransactionFiltered(uint32_t value, uint32_t ruleId) override { store_.OnTransactionFiltered(value, ruleId); }
    void OnTransactionModified(uint32_t id) override { store_.OnTransactionModified(id); }
    void OnAutoResponderRuleHit(uint32_t ruleId) override { store_.OnAutoResponderRuleHit(ruleId); }
    void OnModifierRuleHit(uint32_t ruleId) override { store_.OnModifierRuleHit(ruleId); }
    void OnDriverActive(uint32_t active) override { store_.OnDriverActive(active); }
    void OnConnectionInfo(const velmora::link::ConnectionInfoRecord& r) override { store_.OnConnectionInfo(r); }
    void OnRequestHeaders(const velmora::link::RequestHeadersRecord& r) override { store_.OnRequestHeaders(r); }
    // The store's bool result goes back to the reader unchanged; the sink adds no meaning of its
    // own to it.
    bool OnRequestContent(const velmora::link::BodyChunkRecord& c) override { return store_.OnRequestContent(c); }
    // Each Owned variant takes the record by value and moves it on, so a caller that moves its
    // record in reaches the store without the sink adding a copy.
    bool OnRequestContentOwned(velmora::link::BodyChunkRecord c) override {
        return store_.OnRequestContentOwned(std::move(c));
    }
    void OnResponseHeaders(const velmora::link::ResponseHeadersRecord& r) override { store_.OnResponseHeaders(r); }
    bool OnResponseContent(const velmora::link::BodyChunkRecord& c) override { return store_.OnResponseContent(c); }
    bool OnResponseContentOwned(velmora::link::BodyChunkRecord c) override {
        return store_.OnResponseContentOwned(std::move(c));
    }
    void OnGrpcMessage(const velmora::link::GrpcMessageChunkRecord& r) override { store_.OnGrpcMessage(r); }
    void OnGrpcMessageOwned(velmora::link::GrpcMessageChunkRecord r) override { store_.OnGrpcMessageOwned(std::move(r)); }
    void OnWebSocketFrame(const velmora::link::WebSocketFrameChunkRecord& r) override { store_.OnWebSocketFrame(r); }
    void OnWebSocketFrameOwned(velmora::link::WebSocketFrameChunkRecord r) override {
        store_.OnWebSocketFrameOwned(std::move(r));
    }
    void OnSseEventChunk(const velmora::link::SseEventChunkRecord& r) override { store_.OnSseEventChunk(r); }
    void OnSseEventChunkOwned(velmora::link::SseEventChunkRecord r) override {
        store_.OnSseEventChunkOwned(std::move(r));
    }
    void OnSseSummary(const velmora::link::SseSummaryRecord& r) override { store_.OnSseSummary(r); }
    void OnSseFinalResponseState(const velmora::link::SseFinalStateRecord& r) override {
        store_.OnSseFinalResponseState(r);
    }

private:
    velmora::ui::TransactionStore& store_;
};

}  // namespace bench

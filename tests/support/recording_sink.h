/*
 * Each override turns its arguments into strings: numbers through D, records through
 * Wires(FieldsOf(r)). It then passes them to Record, which appends under mutex_ and calls
 * afterCall once the lock is released. The content slots always return true. ExpectedRecordCall
 * builds the same SlotCall shape from a record, with a default thread id, so a test compares slot
 * and args against a recorded call.
 */
#pragma once
// An HttpReaderEvents that records every call: the slot, its arguments as
// bytes (numbers in decimal, records in their wire encoding, field by field)
// and the calling thread. Safe to read
// from another thread while it is called.
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "link/http_reader_events.h"
#include "support/record_fields.h"

using namespace velmora::link;

namespace readertest {

// thread is the caller's id; in an expected call it stays default-constructed, the id of no
// thread.
struct SlotCall {
    std::string slot;
    std::vector<std::string> args;
    std::thread::id thread;
};

inline std::string D(uint32_t value) { return std::to_string(value); }

// Drops names and the chunk flag, keeping only each field's bytes in wire order.
inline std::vector<std::string> Wires(const Fields& fields) {
    std::vector<std::string> wires;
    for (const Field& f : fields) wires.push_back(f.wire);
    return wires;
}

class RecordingSink : public HttpReaderEvents {
public:
    // Called on the calling thread after each call was recorded.
    std::function<void(const SlotCall&)> afterCall;

    // Returns a copy taken under the lock, so the caller can iterate while new calls keep
    // arriving.
    std::vector<SlotCall> Calls() const {
        std::lock_guard lock(mutex_);
        return calls_;
    }
    size_t Count() const {
        std::lock_guard lock(mutex_);
        return calls_.size();
    }
    void Clear() {
        std::lock_guard lock(mutex_);
        calls_.clear();
    }

    void OnTransactionFiltered(uint32_t value, uint32_t ruleId) override {
        Record("OnTransactionFiltered", {D(value), D(ruleId)});
    }
    void OnTransactionModified(uint32_t transactionId) override {
        Record("OnTransactionModified", {D(transactionId)});
    }
    void OnAutoResponderRuleHit(uint32_t ruleId) override { Record("OnAutoResponderRuleHit", {D(ruleId)}); }
    void OnModifierRuleHit(uint32_t ruleId) override { Record("OnModifierRuleHit", {D(ruleId)}); }
    void OnDriverActive(uint32_t active) override { Record("OnDriverActive", {D(active)}); }
    void OnConnectionInfo(const ConnectionInfoRecord& r) override { Record("OnConnectionInfo", Wires(FieldsOf(r))); }
    void OnRequestHeaders(const RequestHeadersRecord& r) override { Record("OnRequestHeaders", Wires(FieldsOf(r))); }
    bool OnRequestContent(const BodyChunkRecord& r) override {
        Record("OnRequestContent", Wires(FieldsOf(r)));
        return true;
    }
    // Taking the record by value lets the caller move a chunk in; the recorded args match those of
    // the reference form.
    bool OnRequestContentOwned(BodyChunkRecord r) override {
        Record("OnRequestContentOwned", Wires(FieldsOf(r)));
        return true;
    }
    void OnResponseHeaders(const ResponseHeadersRecord& r) override {
        Record("OnResponseHeaders", Wires(FieldsOf(r)));
    }
    bool OnResponseContent(const BodyChunkRecord& r) override {
        Record("OnResponseContent", Wires(FieldsOf(r)));
        return true;
    }
    bool OnResponseContentOwned(BodyChunkRecord r) override {
        Record("OnResponseContentOwned", Wires(FieldsOf(r)));
        return true;
    }
    void OnGrpcMessage(const GrpcMessageChunkRecord& r) override { Record("OnGrpcMessage", Wires(FieldsOf(r))); }
    void OnWebSocketFrame(const WebSocketFrameChunkRecord& r) override {
        Record("OnWebSocketFrame", Wires(FieldsOf(r)));
    }
    void OnSseEventChunk(const SseEventChunkRecord& r) override { Record("OnSseEventChunk", Wires(FieldsOf(r))); }
    void OnSseSummary(const SseSummaryRecord& r) override { Record("OnSseSummary", Wires(FieldsOf(r))); }
    void OnSseFinalResponseState(const SseFinalStateRecord& r) override {
        Record("OnSseFinalResponseState", Wires(FieldsOf(r)));
    }

private:
    // afterCall runs outside the lock, so it may call Calls, Count or Clear without deadlocking;
    // it gets the local copy, not the stored element.
    void Record(const char* slot, std::vector<std::string> args) {
        SlotCall call{slot, std::move(args), std::this_thread::get_id()};
        {
            std::lock_guard lock(mutex_);
            calls_.push_back(call);
        }
        if (afterCall) afterCall(call);
    }

    mutable std::mutex mutex_;
    std::vector<SlotCall> calls_;
};

// The call each message is expected to make, from the record it was built of:
// every field of the record arrives.
template <class Record>
SlotCall ExpectedRecordCall(const char* slot, const Record& r) {
    return {slot, Wires(FieldsOf(r)), {}};
}

}  // namespace readertest

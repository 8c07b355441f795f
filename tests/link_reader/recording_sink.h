/*
 * Each overridden slot turns its arguments into strings and hands them to Record, which appends a
 * SlotCall under the mutex and then runs the afterCall hook. Calls, Count and Clear take the same
 * mutex, so a test thread can poll while the reader calls in from its own thread. The ExpectedCall
 * helpers build SlotCalls from the records a test sent, with arguments in the same order and form
 * as the matching slot, so recorded and expected args can be compared directly.
 */
#pragma once
// An HttpReaderEvents that records every call: the slot, its arguments as
// bytes (numbers in decimal, strings raw, the timing block and records in
// their wire encoding, field by field) and the calling thread. Safe to read
// from another thread while it is called.
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "link/http_reader_events.h"
#include "record_fields.h"

using namespace velmora::link;

namespace readertest {

// One recorded slot call; the ExpectedCall helpers leave thread default-constructed, an id that
// belongs to no running thread.
struct SlotCall {
    std::string slot;
    std::vector<std::string> args;
    std::thread::id thread;
};

// Numbers become decimal text so they can share one argument vector with raw strings, e.g. D(42)
// gives "42".
inline std::string D(uint32_t value) { return std::to_string(value); }
inline std::string D64(int64_t value) { return std::to_string(value); }

// Keeps only the wire encoding of each field, in the order the Fields are given, so a
// record-carrying slot becomes one argument per field.
inline std::vector<std::string> Wires(const Fields& fields) {
    std::vector<std::string> wires;
    for (const Field& f : fields) wires.push_back(f.wire);
    return wires;
}

class RecordingSink : public HttpReaderEvents {
public:
    // Called on the calling thread after each call was recorded.
    std::function<void(const SlotCall&)> afterCall;

    // Returns a copy taken under the lock, so the caller can walk it while further calls are still
    // being recorded.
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
    void OnConnectionInfo(uint32_t transactionId, uint32_t processId, const std::string& user,
                          const std::string& processName, uint32_t is64bit, const std::string& ipAddr,
                          uint32_t isModified, uint32_t connectionFlag, const TimingBlock* timing,
                          uint32_t connectionId, uint32_t protocolVersion) override {
        // Dereferences timing without a check, so OnConnectionInfo must be given a non-null timing
        // block; the same holds for both header slots.
        Record("OnConnectionInfo", {D(transactionId), D(processId), user, processName, D(is64bit), ipAddr,
                                    D(isModified), D(connectionFlag), Block(*timing), D(connectionId),
                                    D(protocolVersion)});
    }
    void OnRequestHeaders(uint32_t transactionId, uint32_t processId, const std::string& user,
                          const std::string& processName, uint32_t is64bit, uint32_t isClient,
                          const std::string& ipAddr, const std::string& url, const std::string& requestHead,
                          uint32_t contentSizeRaw, uint32_t contentSizeUnzip, const TimingBlock* timing,
                          uint32_t isModified, uint32_t isWebsocket, uint32_t connectionId, uint32_t protocolVersion,
                          uint32_t streamId, const std::string& negotiatedAlpn, uint32_t isGrpc,
                          const std::string& grpcService, const std::string& grpcMethod,
                          const std::string& grpcEncoding, const std::string& grpcAcceptEncoding,
                          const std::string& requestMetadata, uint32_t requestGrpcMessageCount) override {
        Record("OnRequestHeaders",
               {D(transactionId), D(processId), user, processName, D(is64bit), D(isClient), ipAddr, url, requestHead,
                D(contentSizeRaw), D(contentSizeUnzip), Block(*timing), D(isModified), D(isWebsocket),
                D(connectionId), D(protocolVersion), D(streamId), negotiatedAlpn, D(isGrpc), grpcService, grpcMethod,
                grpcEncoding, grpcAcceptEncoding, requestMetadata, D(requestGrpcMessageCount)});
    }
    void OnRequestContent(uint32_t transactionId, uint32_t packetId, const uint8_t* data, uint32_t length,
                          int64_t time) override {
        // The borrowed data is copied into the argument at once, so the record does not depend on
        // the buffer outliving the call.
        Record("OnRequestContent", {D(transactionId), D(packetId), Raw(data, length), D64(time)});
    }
    void OnRequestContentOwned(uint32_t transactionId, uint32_t packetId, OwnedBytes data, int64_t time) override {
        // The owned variant records its bytes in the same argument position as the borrowed one.
        Record("OnRequestContentOwned", {D(transactionId), D(packetId), Bytes(data), D64(time)});
    }
    void OnResponseHeaders(uint32_t transactionId, const std::string& statusLine, const std::string& responseHead,
                           uint32_t contentSizeRaw, uint32_t contentSizeUnzip, const TimingBlock* timing,
                           uint32_t isModified, uint32_t isWebsocket, uint32_t streamId,
                           const std::string& grpcStatus, const std::string& grpcMessage,
                           const std::string& responseMetadata, const std::string& trailers,
                           uint32_t responseGrpcMessageCount) override {
        Record("OnResponseHeaders",
               {D(transactionId), statusLine, responseHead, D(contentSizeRaw), D(contentSizeUnzip), Block(*timing),
                D(isModified), D(isWebsocket), D(streamId), grpcStatus, grpcMessage, responseMetadata, trailers,
                D(responseGrpcMessageCount)});
    }
    void OnResponseContent(uint32_t transactionId, uint32_t packetId, const uint8_t* data, uint32_t length,
                           int64_t time) override {
        Record("OnResponseContent", {D(transactionId), D(packetId), Raw(data, length), D64(time)});
    }
    void OnResponseContentOwned(uint32_t transactionId, uint32_t packetId, OwnedBytes data, int64_t time) override {
        Record("OnResponseContentOwned", {D(transactionId), D(packetId), Bytes(data), D64(time)});
    }
    // The five record slots dereference their pointer and record one argument per field of the
    // record.
    void OnGrpcMessage(const GrpcMessageChunkRecord* record) override {
        Record("OnGrpcMessage", Wires(FieldsOf(*record)));
    }
    void OnWebSocketFrame(const WebSocketFrameChunkRecord* record) override {
        Record("OnWebSocketFrame", Wires(FieldsOf(*record)));
    }
    void OnSseEventChunk(const SseEventChunkRecord* record) override {
        Record("OnSseEventChunk", Wires(FieldsOf(*record)));
    }
    void OnSseSummary(const SseSummaryRecord* record) override { Record("OnSseSummary", Wires(FieldsOf(*record))); }
    void OnSseFinalResponseState(const SseFinalStateRecord* record) override {
        Record("OnSseFinalResponseState", Wires(FieldsOf(*record)));
    }

private:
    // A zero length yields an empty string without reading data, so data may be null when length
    // is 0.
    static std::string Raw(const uint8_t* data, uint32_t length) {
        return length ? std::string(reinterpret_cast<const char*>(data), length) : std::string();
    }
    // The call is copied into calls_ under the lock, while the local copy is what the hook
    // receives.
    void Record(const char* slot, std::vector<std::string> args) {
        SlotCall call{slot, std::move(args), std::this_thread::get_id()};
        {
            std::lock_guard lock(mutex_);
            calls_.push_back(call);
        }
        // The hook runs after the lock is released, so it may call Calls or Count without
        // deadlocking on the non-recursive mutex; a poller can therefore see the call counted
        // before its hook has run.
        if (afterCall) afterCall(call);
    }

    mutable std::mutex mutex_;
    std::vector<SlotCall> calls_;
};

// The call each message is expected to make, from the record it was built of.
inline SlotCall ExpectedCall(const RequestHeadersRecord& r) {
    // Follows the argument order of OnRequestHeaders: Head.IsModified fills the isModified
    // position, MetadataRaw stands for requestMetadata, and GrpcMessageCount for
    // requestGrpcMessageCount.
    return {"OnRequestHeaders",
            {D(r.Head.TransactionId), D(r.ProcessId), r.User, r.ProcessName, D(r.Is64bit), D(r.IsClient), r.IpAddr,
             r.Url, r.RequestHead, D(r.ContentSizeRaw), D(r.ContentSizeUnzip), Block(r.Head.Timing),
             D(r.Head.IsModified), D(r.IsWebsocket), D(r.ConnectionId), D(r.ProtocolVersion), D(r.StreamId),
             r.NegotiatedAlpn, D(r.IsGrpc), r.GrpcService, r.GrpcMethod, r.GrpcEncoding, r.GrpcAcceptEncoding,
             r.MetadataRaw, D(r.GrpcMessageCount)},
            {}};
}
inline SlotCall ExpectedCall(const ResponseHeadersRecord& r) {
    // StatusCode fills the statusLine position, and MetadataRaw and TrailersRaw fill
    // responseMetadata and trailers, matching the order OnResponseHeaders records.
    return {"OnResponseHeaders",
            {D(r.Head.TransactionId), r.StatusCode, r.ResponseHead, D(r.ContentSizeRaw), D(r.ContentSizeUnzip),
             Block(r.Head.Timing), D(r.Head.IsModified), D(r.IsWebsocket), D(r.StreamId), r.GrpcStatus,
             r.GrpcMessage, r.MetadataRaw, r.TrailersRaw, D(r.GrpcMessageCount)},
            {}};
}
inline SlotCall ExpectedCall(const ConnectionInfoRecord& r) {
    // Head.IsModified precedes ConnectionFlag and the timing block, the same order
    // OnConnectionInfo records.
    return {"OnConnectionInfo",
            {D(r.Head.TransactionId), D(r.ProcessId), r.User, r.ProcessName, D(r.Is64bit), r.IpAddr,
             D(r.Head.IsModified), D(r.ConnectionFlag), Block(r.Head.Timing), D(r.ConnectionId),
             D(r.ProtocolVersion)},
            {}};
}
inline SlotCall ExpectedBodyCall(const char* slot, const BodyChunkRecord& r) {
    // The caller names the slot, so one helper covers request and response chunks, e.g.
    // "OnResponseContent"; the expected time comes from Head.Time.
    return {slot, {D(r.Head.TransactionId), D(r.PacketId), Bytes(r.Data), D64(r.Head.Time)}, {}};
}
template <class Record>
SlotCall ExpectedRecordCall(const char* slot, const Record& r) {
    // Built with the same Wires(FieldsOf(...)) as the record slots, so it matches a recorded call
    // exactly when the slot name agrees and every field's wire encoding is equal.
    return {slot, Wires(FieldsOf(r)), {}};
}

}  // namespace readertest

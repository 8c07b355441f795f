#pragma once
// What the engine reader tells its owner: one call per engine message, on
// the UI thread. The main window implements every slot; the log-folder
// import drives the slots directly.
//
// Strings are byte strings passed by reference, records and the timing block
// by address; they live only for the call. The *Owned slots hand over the
// chunk's bytes to keep.
#include <cstdint>
#include <string>

#include "link/engine_messages.h"
#include "link/owned_bytes.h"
#include "session/session_item.h"
#include "link/sse_records.h"

namespace velmora::link {

class HttpReaderEvents {
public:
    // Slot 0: an HTTP filter rule suppressed a transaction (value 1 outbound,
    // 0 inbound).
    virtual void OnTransactionFiltered(uint32_t value, uint32_t ruleId) = 0;
    // Slot 1.
    virtual void OnTransactionModified(uint32_t transactionId) = 0;
    // Slots 2 to 4.
    virtual void OnAutoResponderRuleHit(uint32_t ruleId) {}
    virtual void OnModifierRuleHit(uint32_t ruleId) {}
    virtual void OnDriverActive(uint32_t active) {}

    // Slot 5 (the record's client flag is not passed).
    virtual void OnConnectionInfo(uint32_t transactionId, uint32_t processId, const std::string& user,
                                  const std::string& processName, uint32_t is64bit, const std::string& ipAddr,
                                  uint32_t isModified, uint32_t connectionFlag, const TimingBlock* timing,
                                  uint32_t connectionId, uint32_t protocolVersion) = 0;

    // Slot 6: a new transaction.
    virtual void OnRequestHeaders(uint32_t transactionId, uint32_t processId, const std::string& user,
                                  const std::string& processName, uint32_t is64bit, uint32_t isClient,
                                  const std::string& ipAddr, const std::string& url,
                                  const std::string& requestHead, uint32_t contentSizeRaw,
                                  uint32_t contentSizeUnzip, const TimingBlock* timing, uint32_t isModified,
                                  uint32_t isWebsocket, uint32_t connectionId, uint32_t protocolVersion,
                                  uint32_t streamId, const std::string& negotiatedAlpn, uint32_t isGrpc,
                                  const std::string& grpcService, const std::string& grpcMethod,
                                  const std::string& grpcEncoding, const std::string& grpcAcceptEncoding,
                                  const std::string& requestMetadata, uint32_t requestGrpcMessageCount) = 0;

    // Slot 7: a request body chunk; the bytes stay the caller's.
    virtual void OnRequestContent(uint32_t transactionId, uint32_t packetId, const uint8_t* data, uint32_t length,
                                  int64_t time) = 0;
    // Slot 8: the same, the receiver keeping `data` (data.Length bytes). By
    // default it calls slot 7 and frees the bytes.
    virtual void OnRequestContentOwned(uint32_t transactionId, uint32_t packetId, OwnedBytes data, int64_t time) {
        OnRequestContent(transactionId, packetId, data.Data.get(), data.Length, time);
    }

    // Slot 9.
    virtual void OnResponseHeaders(uint32_t transactionId, const std::string& statusLine,
                                   const std::string& responseHead, uint32_t contentSizeRaw,
                                   uint32_t contentSizeUnzip, const TimingBlock* timing, uint32_t isModified,
                                   uint32_t isWebsocket, uint32_t streamId, const std::string& grpcStatus,
                                   const std::string& grpcMessage, const std::string& responseMetadata,
                                   const std::string& trailers, uint32_t responseGrpcMessageCount) = 0;

    // Slots 10 and 11: as slots 7 and 8, for the response body.
    virtual void OnResponseContent(uint32_t transactionId, uint32_t packetId, const uint8_t* data, uint32_t length,
                                   int64_t time) = 0;
    virtual void OnResponseContentOwned(uint32_t transactionId, uint32_t packetId, OwnedBytes data, int64_t time) {
        OnResponseContent(transactionId, packetId, data.Data.get(), data.Length, time);
    }

    // Slots 12 to 16.
    virtual void OnGrpcMessage(const GrpcMessageChunkRecord* record) = 0;
    virtual void OnWebSocketFrame(const WebSocketFrameChunkRecord* record) = 0;
    virtual void OnSseEventChunk(const SseEventChunkRecord* record) = 0;
    virtual void OnSseSummary(const SseSummaryRecord* record) = 0;
    virtual void OnSseFinalResponseState(const SseFinalStateRecord* record) = 0;

protected:
    // Never deleted through this interface.
    ~HttpReaderEvents() = default;
};

// Decoding one engine message and calling its slot: what the engine reader
// does on the UI thread, usable on its own.

// A notification: types 1 to 5 call slots 0 to 4; other types call nothing.
void DispatchNotificationMessage(MessageBuffer& message, HttpReaderEvents& sink);
// A connection record: slot 5.
void DispatchConnectionInfoMessage(MessageBuffer& message, HttpReaderEvents& sink);
// A transaction message: its kind's slot. Nothing is called for an empty
// message or a kind above 8; a message whose chunk is damaged (ReadRecord
// false) is dropped with one diagnostics line. A message of one to three
// bytes reads as an empty kind-0 record.
void DispatchTransactionMessage(MessageBuffer& message, HttpReaderEvents& sink);

}  // namespace velmora::link

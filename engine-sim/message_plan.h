#pragma once
// How one transaction becomes engine messages, the same for every source:
//   - a connection record (ConnectionFlag 0) when its connection is new;
//   - the request head (kind 0) first, then the request body blocks (kind 1)
//     and gRPC messages (kind 4); the response head (kind 2), its body blocks
//     (kind 3) and gRPC messages; the WebSocket frames of both directions in
//     time order (kind 8); the events (kind 5), the summary (kind 6) and the
//     final state (kind 7) of an event stream;
//   - a block, frame or gRPC message longer than kBodyChunkBytes goes in
//     several chunk messages; an event's data in chunks of kSseChunkBytes;
//   - every message carries the transaction's timing as it stands then: the
//     receiving times appear with the response head, or with the final state
//     of an event stream; frames raise the sending or receiving end;
//   - times move by the plan's shift (0 stays 0), and an outbound sendStart
//     never goes below the last outbound one planned.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "link/engine_messages.h"
#include "link/message_buffer.h"
#include "source_transaction.h"

namespace velmora::sim {

// The channels the engine writes.
enum class EngineChannel { Notification, ConnectionInfo, Transaction };

struct PlanContext {
    uint32_t TransactionId = 1;      // never 0
    int64_t Shift = 0;               // added to every time that is set
    bool AnnounceConnection = true;  // send the connection record first
    // The last outbound sendStart planned; raised by this plan.
    int64_t* LastOutboundSendStart = nullptr;
};

using MessageOutput = std::function<void(EngineChannel channel, link::MessageBuffer&& message)>;

// Hands the transaction's messages to `output`, in order.
void PlanTransaction(const SourceTransaction& transaction, const PlanContext& context, const MessageOutput& output);

// The heads among those messages as the program reads them: the request head
// and, when the transaction has one, the response head.
struct PlannedHeads {
    link::RequestHeadersRecord Request;
    std::optional<link::ResponseHeadersRecord> Response;
};
PlannedHeads PlanHeads(const SourceTransaction& transaction, const PlanContext& context);

}  // namespace velmora::sim

#pragma once
// One transaction as a traffic source hands it to the stand-in: the record of
// what it holds (heads, body blocks, WebSocket frames, gRPC messages, events,
// sizes and times on the source's own clock), the process name the engine
// reports and the notifications it should raise. The generator builds them,
// the replays read them from a session file or a log folder; the message
// plan turns each into engine messages the same way.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "session/session_item.h"

namespace velmora::sim {

// The largest body block, WebSocket frame chunk or gRPC message chunk the
// stand-in sends in one message (three channel packets), and the largest
// Server-Sent-Events chunk (the most a reader takes).
constexpr uint32_t kBodyChunkBytes = 65536;
constexpr uint32_t kSseChunkBytes = 24064;

// Bytes a WebSocket frame with `payloadLength` payload bytes takes on the
// wire: two header bytes, the extended length, the masking key when masked.
uint32_t WebSocketFrameWireBytes(uint64_t payloadLength, bool masked);

// Bytes an event takes in the stream: its "id:" and "event:" lines when it
// has them, one "data:" line per line of its data and the closing empty line.
uint64_t SseEventWireBytes(const session::SseEventRecord& event);

// Notification types a source asks for (the rule-hit types name a rule of the
// engine's current store when the transaction is sent).
enum class SourceNotification : uint32_t {
    Modified = 2,          // the engine changed the transaction
    AutoResponderHit = 3,  // an auto-responder rule answered it
    ModifierHit = 4,       // an HTTP modifier rule changed it
};

struct SourceTransaction {
    // Id 0: the stand-in gives every transaction a fresh id when it sends it.
    // Blocks are sent one message each (a block longer than a message may be
    // is cut into several); frames are cut into chunks. Times of 0 mean
    // "not set" and stay 0.
    std::unique_ptr<session::SessionItem> Item = std::make_unique<session::SessionItem>();
    // The executable's file name as the engine reports it; the program adds
    // the architecture suffix.
    std::string ProcessName;
    std::vector<SourceNotification> Notifications;
};

}  // namespace velmora::sim

#pragma once
// What a record keeps while its streams arrive and are shown: the order
// memos of its gRPC messages and Server-Sent Events, the events still being
// assembled from their chunks and the WebSocket decoder. Most records have
// none of these streams, so the record holds one pointer to this state,
// made on first use. UI thread only.
#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "link/owned_bytes.h"
#include "session/ascending_list_memo.h"
#include "session/lazy_field.h"
#include "session/session_item.h"

namespace velmora::session {

struct WebSocketDecoderState;  // session/websocket_decoder.h

// Limits of the events still being assembled.
constexpr size_t kMaxPendingSseEvents = 256;
constexpr uint32_t kMaxSseEventBytes = 262144;       // data of one event
constexpr uint32_t kMaxPendingSseBytes = 4194304;    // charged to all pending events

// One Server-Sent Event still being assembled from its chunks.
struct SsePartialEvent {
    uint32_t StreamId = 0;
    int32_t HasEventId = 0;
    std::string EventId;              // the last id carried
    int32_t HasEventType = 0;
    std::string EventType;            // the last type carried
    int64_t Timing = 0;               // message time of the latest chunk, milliseconds
    std::string Data;                 // as long as the highest chunk end seen
    // One per byte of Data, 1 once it arrived; made only when a chunk left a
    // gap before it. Empty, every byte of Data arrived (chunks in order, the
    // usual case, need no marks).
    std::vector<uint8_t> ReceivedMap;
    uint32_t ReceivedCount = 0;       // distinct data bytes received
    int32_t ExpectedLength = -1;      // the data length once a final chunk fixed it
    // Chunks handed over whole that continued the data without a gap and did
    // not end it, kept as they came: the event's bytes are Data, then these.
    // They are joined to Data when it completes (copied once, into data of
    // its length) or when a chunk that does not simply follow them comes.
    std::vector<link::OwnedBytes> Pieces;
    uint32_t PieceBytes = 0;

    // The event's bytes so far: Data and the pieces after it.
    uint32_t HeldBytes() const { return static_cast<uint32_t>(Data.size()) + PieceBytes; }
    // Appends the pieces to Data, which first makes room for `length` bytes
    // (at least what it holds then).
    void JoinPieces(uint32_t length = 0) {
        if (Pieces.empty()) return;
        Data.reserve(std::max(length, HeldBytes()));
        for (const link::OwnedBytes& piece : Pieces) {
            Data.append(reinterpret_cast<const char*>(piece.Data.get()), piece.Length);
        }
        Pieces.clear();
        PieceBytes = 0;
    }
    // What the event counts against the pending-bytes bound: its data and a
    // received map of the same length, so each data byte twice, whether or
    // not the map was made (the bound does not depend on the chunks' order).
    uint32_t Charge() const { return 2 * HeldBytes(); }
};

struct RecordStreamState {
    // Whether each gRPC list and the event list is in ascending Number.
    // Appending, clearing or replacing a list from outside is noticed;
    // renumbering records in the middle of a list in place is not, and
    // nothing does that.
    AscendingListMemo<GrpcMessageRecord, &GrpcMessageRecord::Number> RequestGrpcOrder;
    AscendingListMemo<GrpcMessageRecord, &GrpcMessageRecord::Number> ResponseGrpcOrder;
    AscendingListMemo<SseEventRecord, &SseEventRecord::Number> SseEventOrder;
    uint32_t SseDroppedEvents = 0;    // events the reassembly limits dropped
    uint32_t SseReplacedEvents = 0;   // stored events AddSseEvent replaced
    uint32_t PendingSseBytes = 0;     // charged to the pending events, at most 4 MiB
    LazyField<std::map<int32_t, SsePartialEvent>> PendingSseEvents;  // by event number
    std::unique_ptr<WebSocketDecoderState> WebSocketDecoder;

    RecordStreamState();
    ~RecordStreamState();  // where WebSocketDecoderState is complete
    RecordStreamState(const RecordStreamState&) = delete;
    RecordStreamState& operator=(const RecordStreamState&) = delete;
};

}  // namespace velmora::session

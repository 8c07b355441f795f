#pragma once
// The engine's three Server-Sent-Events messages as the receiver holds them:
// one piece of one event, the stream's summary and the response's final
// state. They live only for the call that hands them over.
#include <cstdint>
#include <string>

#include "link/owned_bytes.h"
#include "link/transaction_header.h"

namespace velmora::link {

// One piece of one event. A FinalChunk fixes the event's data length at
// Offset + ChunkLength.
struct SseEventChunkRecord {
    TransactionHeader Head;       // its Time becomes the event's time
    int32_t Number = 0;           // event number; 0 or below is not an event
    uint32_t StreamId = 0;        // 0 when absent
    std::string EventId;
    std::string EventType;
    uint32_t HasEventId = 0;
    uint32_t HasEventType = 0;
    uint32_t Offset = 0;          // where this chunk starts within the event's data
    uint32_t ChunkLength = 0;     // bytes in this chunk, at most 24,064
    uint32_t FinalChunk = 0;      // non-zero on the event's last chunk
    OwnedBytes Data;              // the chunk's bytes (may be fewer than ChunkLength)
    int64_t CapturedBytes = 0;    // bytes of the stream captured so far
};

// The engine's summary of a whole stream.
struct SseSummaryRecord {
    TransactionHeader Head;
    int32_t SseTotalEvents = 0;
    int32_t SseFirstEventNumber = 0;
    int32_t SseLastEventNumber = 0;
    uint32_t StreamId = 0;
    int64_t SseCapturedBytes = 0;
    std::string SseLastEventId;
    uint32_t SseEndedCleanly = 0;
    uint32_t SseWasTruncated = 0;
    uint32_t SseCompletionReason = 0;
    uint32_t SseIssueFlags = 0;
};

// The response's final state at the end of an event stream.
struct SseFinalStateRecord {
    TransactionHeader Head;
    uint32_t StreamId = 0;        // 0 when absent
    uint32_t ContentSizeRaw = 0;  // response bytes as received
    uint32_t ContentSizeUnzip = 0;  // after decompression
    std::string MetadataRaw;      // response metadata
    std::string TrailersRaw;
};

}  // namespace velmora::link

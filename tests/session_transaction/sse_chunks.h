#pragma once
// Builders of the engine's Server-Sent-Events messages for the tests.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "link/sse_records.h"

using namespace velmora::link;

namespace sse_test {

// A chunk of `bytes` at `offset`; ChunkLength is the byte count unless given.
inline SseEventChunkRecord Chunk(int32_t number, uint32_t offset, std::string_view bytes, bool final,
                                 int64_t chunkLength = -1) {
    SseEventChunkRecord chunk;
    chunk.Number = number;
    chunk.Offset = offset;
    chunk.ChunkLength = chunkLength < 0 ? static_cast<uint32_t>(bytes.size()) : static_cast<uint32_t>(chunkLength);
    chunk.FinalChunk = final ? 1 : 0;
    if (!chunk.Data.CopyFrom(bytes.data(), static_cast<uint32_t>(bytes.size()))) std::abort();
    return chunk;
}

// The same chunk carrying a stream id, an event id and type, and a time.
inline SseEventChunkRecord Labelled(SseEventChunkRecord chunk, uint32_t streamId, std::string_view eventId,
                                    std::string_view eventType, int64_t time) {
    chunk.StreamId = streamId;
    chunk.HasEventId = 1;
    chunk.EventId = eventId;
    chunk.HasEventType = 1;
    chunk.EventType = eventType;
    chunk.Head.Time = time;
    return chunk;
}

}  // namespace sse_test

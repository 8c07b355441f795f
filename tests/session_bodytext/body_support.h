#pragma once
// Small builders of parts and transactions for the body-text tests.
#include <string>
#include <vector>

#include "session/message_part.h"

using namespace velmora::session;

namespace bodytest {

// Appends each text as one body chunk (an empty text as a block without bytes).
inline void AppendChunks(MessagePart& part, const std::vector<std::string>& chunks) {
    for (const std::string& chunk : chunks) {
        part.AppendChunk(1, chunk.data(), static_cast<uint32_t>(chunk.size()), 0);
    }
}

}  // namespace bodytest

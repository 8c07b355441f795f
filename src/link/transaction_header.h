#pragma once
// The common head of the engine's transaction messages (80 bytes on the
// wire): whose transaction, its modified flag, its times and the time of
// this message.
#include <cstdint>

#include "link/timing_block.h"

namespace velmora::link {

struct TransactionHeader {
    uint32_t TransactionId = 0;   // the engine's id of the transaction
    uint32_t IsModified = 0;      // the transaction's modified flag
    TimingBlock Timing;           // copied as it stands
    int64_t Time = 0;             // milliseconds: the time of this message
};

}  // namespace velmora::link

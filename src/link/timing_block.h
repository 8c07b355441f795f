#pragma once
#include <cstdint>

namespace velmora::link {

// A transaction's times in milliseconds on the engine's clock. Travels as one
// 64-byte unit in every engine message header and is copied as a unit.
struct TimingBlock {
    int64_t conStart = 0;      // connecting began
    int64_t conEnd = 0;        // connecting finished
    int64_t sendStart = 0;     // first request byte sent
    int64_t sendEnd = 0;       // request sent (raised by later outgoing frames)
    int64_t recvStart = 0;     // first response byte received
    int64_t recvEnd = 0;       // response received (raised by later incoming frames); 0 while unfinished
    int64_t reserved = 0;      // supplied by the engine, copied, never interpreted
    int64_t captureStart = 0;  // the capture's zero time (outbound transactions)

    void Clear() { *this = TimingBlock{}; }
};
static_assert(sizeof(TimingBlock) == 64, "TimingBlock travels as 64 bytes");

}  // namespace velmora::link

#pragma once
// What the main window counts of the outbound transactions captured since the
// last clear. The grids measure their offset column, and the exports their
// offsets, from EarliestStart.
#include <cstdint>

namespace velmora::session {

struct CaptureTotals {
    // 64 bits: a long capture passes 2 GiB.
    int64_t BytesSent = 0;       // request heads, bodies and outgoing frames
    int64_t BytesReceived = 0;   // response heads, bodies and incoming frames
    int64_t EarliestStart = 0;   // milliseconds: the first counted send start; 0 before any
    int64_t LatestEnd = 0;       // milliseconds: the latest receive end counted
};

}  // namespace velmora::session

#pragma once
// Comparison of what arrived at the program with what a source holds.
#include <cstdint>
#include <string>

#include "session/session_item.h"

using namespace velmora::session;

// Checks that `actual` (assembled from the engine's messages, its App the
// process name as sent) holds everything `expected` holds: heads, sizes,
// blocks (body chunks and WebSocket frames, one for one), gRPC messages,
// events and the stream's summary facts, every time moved by `shift` (a
// time of 0 stays 0). `processName` is what the engine reported.
void ExpectSameTransaction(const SessionItem& expected, const std::string& processName, const SessionItem& actual,
                           int64_t shift);

// The amount the engine moved the transaction's times by (from its sendStart).
inline int64_t TimeShift(const SessionItem& expected, const SessionItem& actual) {
    return actual.Timings.sendStart - expected.Timings.sendStart;
}

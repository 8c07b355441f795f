#pragma once
// What the main window counts of the outbound transactions captured since the
// last clear; every grid measures its offset column from earliestStart.
#include <cstdint>

struct CaptureTotals {
    int32_t bytesSent = 0;
    int32_t bytesReceived = 0;
    int64_t earliestStart = 0;  // ms, engine clock
    int64_t latestEnd = 0;      // ms, engine clock
};

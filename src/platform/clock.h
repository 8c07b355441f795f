#pragma once
#include <cstdint>

namespace velmora::platform {

// Milliseconds on the monotonic clock: the program's tick count. Also the
// engine's clock for transaction timings.
int64_t TickCountMs();

// The tick count cut to 32 bits: it wraps every 49.7 days, so two readings
// are compared by their unsigned difference.
uint32_t TickCount32();

// A high-resolution counter and its frequency (counts per second).
int64_t HighResCounter();
int64_t HighResFrequency();

}  // namespace velmora::platform

#pragma once
#include <cstdint>

namespace velmora::platform {

// Milliseconds on the monotonic clock: the program's tick count. Also the
// engine's clock for transaction timings.
int64_t TickCountMs();

// A high-resolution counter and its frequency (counts per second).
int64_t HighResCounter();
int64_t HighResFrequency();

}  // namespace velmora::platform

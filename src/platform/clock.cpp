/*
 * Reads the monotonic clock and expresses it as milliseconds, a wrapping 32-bit tick and
 * nanoseconds.
 */
#include "platform/clock.h"

#include <ctime>

namespace velmora::platform {

namespace {
timespec Monotonic() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return ts;
}
}  // namespace

int64_t TickCountMs() {
    const timespec ts = Monotonic();
    // Example: 5 s and 7,300,000 ns give 5,007 ms, with the sub-millisecond part truncated.
    return static_cast<int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

uint32_t TickCount32() { return static_cast<uint32_t>(TickCountMs()); }

int64_t HighResCounter() {
    const timespec ts = Monotonic();
    return static_cast<int64_t>(ts.tv_sec) * 1000000000LL + ts.tv_nsec;
}

int64_t HighResFrequency() { return 1000000000LL; }

}  // namespace velmora::platform

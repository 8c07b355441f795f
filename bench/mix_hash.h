#pragma once
// A cheap integer hash that spreads a counter over 32 bits, for synthetic
// data that looks varied but is the same on every run.
#include <cstdint>

inline uint32_t Mix(uint32_t x) {
    x ^= x >> 16;
    x *= 0x7feb352d;
    x ^= x >> 15;
    x *= 0x846ca68b;
    x ^= x >> 16;
    return x;
}

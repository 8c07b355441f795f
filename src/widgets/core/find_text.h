#pragma once
// Byte-wise search of an ASCII pattern in captured data.
#include <cstdint>

namespace velmora::ui {

// The first position p >= `start` where `pattern` (zero-terminated) matches the
// data, searching below the smaller of the two limits; -1 when there is none,
// when `data` or `pattern` is null, the pattern is empty or `start` is negative.
// Only ASCII matches: a data byte of 0x80 or above never matches, and without
// `matchCase` the letters A-Z and a-z compare equal.
std::int64_t FindTextInBuffer(const char* data, const char* pattern, std::int64_t start,
                              std::uint64_t limitA, std::uint64_t limitB, bool matchCase);

}  // namespace velmora::ui

#pragma once
// How a long read of outside input reports its progress and is cancelled.
#include <cstdint>
#include <functional>

namespace velmora::formats {

// Called with what is done of the whole (bytes of a file's size, files of a
// folder's), after each piece: `done` grows and never passes `total`.
// Returning false cancels the read, which then stops before the next piece.
using ReadProgress = std::function<bool(uint64_t done, uint64_t total)>;

}  // namespace velmora::formats

#pragma once
// Start-up marks for timing the program's start from outside: when the
// environment names a file in VELMORA_STARTUP_MARKS, each mark appends one
// line "<step> <wall clock seconds since the epoch> <process's processor
// seconds, all threads>" (both with nanoseconds) to it, so a script that notes
// the clock before it launches the program sees where the start's time goes.
// Without the variable a mark does nothing.
#include <string_view>

namespace velmora::platform {

// Appends the step's line; each step only the first time it is marked.
// UI thread only.
void MarkStartup(std::string_view step);

}  // namespace velmora::platform

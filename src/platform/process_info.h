#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace velmora::platform {

// The file name (no folder) of the running executable, from /proc/self/exe.
std::string ExecutableFileName();

// The absolute path of the running executable's folder.
std::string ExecutableFolder();

// The kernel's id of the calling thread.
int CurrentThreadId();

// The processors this process may run on (its affinity mask), at least 1.
int UsableProcessorCount();

// The name of the effective user: getpwuid_r(geteuid()), else $USER, else empty.
std::string CurrentUserName();

// The process's private bytes: the anonymous resident memory plus what of it
// was swapped out, the "RssAnon" and "VmSwap" lines of /proc/self/status
// (shared library and file pages do not count), less the pages of mappings
// kept for reuse that the system may take back at any time (bulk_memory.h).
// Nothing when the file or either line cannot be read.
std::optional<uint64_t> ReadPrivateBytes();

// Hands the heap pages that hold no allocation back to the system, so that
// memory freed in bulk (a cleared capture) no longer counts as private bytes.
void ReturnFreedMemory();

// The same from the text of a status file: each of the two lines must read
// "<name>:", blanks, a decimal count, blanks and the unit "kB" (the first
// line of each name counts); a line that is missing or damaged, or a count
// too large to give bytes in 64 bits, gives nothing.
std::optional<uint64_t> ParsePrivateBytes(std::string_view statusText);

}  // namespace velmora::platform

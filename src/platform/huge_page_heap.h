#pragma once
// The heap in transparent huge pages. A large capture or session file fills
// hundreds of megabytes of fresh heap, and touching it page by page costs
// more than filling it: a session file of 1.4 GB loads at about 140 MB/s into
// a fresh heap against about 400 MB/s into a warm one. glibc backs its heap
// with huge pages (where the kernel allows them on request) when the tunable
// glibc.malloc.hugetlb=1 is set at start; a process can only ask for that by
// starting again with it.
#include <optional>
#include <string>

namespace velmora::platform {

// The value of GLIBC_TUNABLES (null: unset) with the huge-page heap asked
// for; nothing when it already names that tunable (whatever it sets it to:
// the user's choice stands).
std::optional<std::string> TunablesWithHugePageHeap(const char* current);

// Starts the running executable again, with the same arguments and process
// id, with the huge-page heap asked for, unless GLIBC_TUNABLES already names
// it. Returns only when it does not restart (asked for already, or the exec
// failed), so the program goes on either way. Call it first thing in main,
// before any thread starts.
void RestartWithHugePageHeap(char** argv);

// Whether the running process asked for the huge-page heap at start.
bool HugePageHeapAsked();

}  // namespace velmora::platform

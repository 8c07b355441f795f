#pragma once
// Names the calling thread, as debuggers, `top -H` and /proc/<pid>/task/*/comm
// show it. Linux keeps at most 15 bytes of the name; longer names are cut.
namespace velmora::platform {

// Prefix of the names of the engine link's threads.
inline constexpr char kLinkThreadNamePrefix[] = "vm-link";

void SetCurrentThreadName(const char* name);

}  // namespace velmora::platform

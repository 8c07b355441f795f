#pragma once
#include <string>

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

}  // namespace velmora::platform

#pragma once
// Finding programs the way a shell would, without a shell.
#include <string>
#include <string_view>

namespace velmora::platform {

// The full path of the first executable regular file called `name` in the
// colon-separated folder list `searchPath` (a PATH value). Only absolute entries
// are searched: empty and relative entries would make the result depend on the
// working folder. Empty when none is found or `name` holds a slash.
std::string FindExecutableInPath(std::string_view name, std::string_view searchPath);

// The same over the process's PATH variable (empty when it is unset).
std::string FindExecutableOnPath(std::string_view name);

}  // namespace velmora::platform

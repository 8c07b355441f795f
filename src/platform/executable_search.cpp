/*
 * Walks a colon-separated folder list in order and returns the first entry, in an absolute folder,
 * that is an executable regular file. The PATH variant only feeds the environment value into that
 * walk.
 */
#include "platform/executable_search.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

namespace velmora::platform {

std::string FindExecutableInPath(std::string_view name, std::string_view searchPath) {
    if (name.empty() || name.find('/') != std::string_view::npos) return {};
    size_t begin = 0;
    // Using <= visits the last entry even when it is empty; after it, begin becomes size+1 and the
    // loop ends, so "/bin:" ends with begin at 6.
    while (begin <= searchPath.size()) {
        size_t end = searchPath.find(':', begin);
        if (end == std::string_view::npos) end = searchPath.size();
        const std::string_view folder = searchPath.substr(begin, end - begin);
        if (!folder.empty() && folder.front() == '/') {
            std::string candidate(folder);
            if (candidate.back() != '/') candidate.push_back('/');
            candidate.append(name);
            struct stat st {};
            if (stat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
                access(candidate.c_str(), X_OK) == 0) {
                return candidate;
            }
        }
        begin = end + 1;
    }
    return {};
}

std::string FindExecutableOnPath(std::string_view name) {
    const char* path = std::getenv("PATH");
    return path ? FindExecutableInPath(name, path) : std::string();
}

}  // namespace velmora::platform

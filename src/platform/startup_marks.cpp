/*
 * Appends one timing line per start-up step to the file the environment names, once per step.
 */
#include "platform/startup_marks.h"

#include <time.h>

#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>

namespace velmora::platform {

void MarkStartup(std::string_view step) {
    // Read at the first mark only; later changes to the environment are not seen.
    static const char* const path = std::getenv("VELMORA_STARTUP_MARKS");
    if (path == nullptr || *path == '\0') return;
    static std::set<std::string, std::less<>> marked;
    if (marked.find(step) != marked.end()) return;
    marked.emplace(step);
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    timespec cpu{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &cpu);
    // The file is opened and closed for each mark, so each line is on disk even if the start stops
    // part way. A failed open drops the line, and the step still counts as marked.
    if (FILE* file = std::fopen(path, "a")) {
        std::fprintf(file, "%.*s %lld.%09ld %lld.%09ld\n", static_cast<int>(step.size()), step.data(),
                     static_cast<long long>(now.tv_sec), now.tv_nsec, static_cast<long long>(cpu.tv_sec), cpu.tv_nsec);
        std::fclose(file);
    }
}

}  // namespace velmora::platform

#pragma once
// The process's memory figures that the benchmarks print: values of
// /proc/self/status and the reset of its peak before a phase.
#include <cstdlib>
#include <fstream>
#include <string>

namespace bench {

// A value of /proc/self/status in kB ("VmRSS", "VmHWM"); -1 when missing.
inline long StatusKb(const char* key) {
    std::ifstream status("/proc/self/status");
    std::string line;
    const std::string prefix = std::string(key) + ":";
    while (std::getline(status, line)) {
        if (line.rfind(prefix, 0) == 0) return std::strtol(line.c_str() + prefix.size(), nullptr, 10);
    }
    return -1;
}

// Resets VmHWM to the current resident size; false when the kernel refuses.
inline bool ResetPeak() {
    std::ofstream clear("/proc/self/clear_refs");
    clear << "5";
    clear.flush();
    return static_cast<bool>(clear);
}

}  // namespace bench

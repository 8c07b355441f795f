/*
 * Reports facts about the running Linux process, gathered from /proc files, libc and system calls,
 * with a fallback for each value that a source can fail to give. The executable path is read once
 * per call and split at its last slash. Private memory comes from ParsePrivateBytes applied to the
 * text of /proc/self/status. When huge-page mappings are kept (KeptHugePageBytes),
 * ReadPrivateBytes also reads smaps_rollup and subtracts the lazily freed bytes.
 */
#include "platform/process_info.h"

#include <malloc.h>
#include <pwd.h>
#include <sched.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <limits>
#include <vector>

#include "platform/bulk_memory.h"

namespace velmora::platform {

namespace {
std::string ExecutablePath() {
    std::vector<char> buf(4096);
    // readlink writes no terminating NUL, so the string is built from exactly n bytes; a failure
    // (-1) or an empty result gives an empty path.
    const ssize_t n = readlink("/proc/self/exe", buf.data(), buf.size() - 1);
    if (n <= 0) return {};
    return std::string(buf.data(), static_cast<size_t>(n));
}
}  // namespace

std::string ExecutableFileName() {
    const std::string path = ExecutablePath();
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string ExecutableFolder() {
    const std::string path = ExecutablePath();
    const auto slash = path.rfind('/');
    // A path directly under the root, such as "/app", has its slash at 0 and gives "/" rather than
    // an empty folder; a path with no slash gives empty.
    return slash == std::string::npos ? std::string() : path.substr(0, slash == 0 ? 1 : slash);
}

int CurrentThreadId() { return static_cast<int>(syscall(SYS_gettid)); }

std::string CurrentUserName() {
    long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    // sysconf may report no limit (-1); a 16384-byte buffer is used then.
    if (size <= 0) size = 16384;
    std::vector<char> buf(static_cast<size_t>(size));
    passwd pw{};
    passwd* result = nullptr;
    // $USER is used when the lookup fails, finds no entry (result stays null) or finds an entry
    // without a name.
    if (getpwuid_r(geteuid(), &pw, buf.data(), buf.size(), &result) == 0 && result && result->pw_name) {
        return result->pw_name;
    }
    const char* env = std::getenv("USER");
    return env ? env : "";
}

int UsableProcessorCount() {
    cpu_set_t set;
    CPU_ZERO(&set);
    // Pid 0 means the calling thread; the online count is used only when the call fails or the
    // mask is empty, and 1 is the floor.
    if (sched_getaffinity(0, sizeof set, &set) == 0) {
        const int count = CPU_COUNT(&set);
        if (count > 0) return count;
    }
    const long online = sysconf(_SC_NPROCESSORS_ONLN);
    return online > 0 ? static_cast<int>(online) : 1;
}

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// The count of kilobytes on the status line `name` ("RssAnon:" ...).
std::optional<uint64_t> StatusKilobytes(std::string_view text, std::string_view name) {
    size_t at = 0;
    while (at < text.size()) {
        const size_t end = std::min(text.find('\n', at), text.size());
        std::string_view line = text.substr(at, end - at);
        at = end + 1;
        // Only a line that starts with exactly `name` and then ':' matches, so "RssAnonX:" is not
        // "RssAnon"; the first match decides the result, damaged or not.
        if (line.size() <= name.size() || line.substr(0, name.size()) != name || line[name.size()] != ':') continue;
        line.remove_prefix(name.size() + 1);
        while (!line.empty() && IsBlank(line.front())) line.remove_prefix(1);
        uint64_t count = 0;
        size_t digits = 0;
        for (; digits < line.size() && line[digits] >= '0' && line[digits] <= '9'; ++digits) {
            const uint64_t digit = static_cast<uint64_t>(line[digits] - '0');
            // Keeps count at or below max/1024 so callers can multiply by 1024 without overflow:
            // count*10+digit fits exactly when count ≤ (max/1024 − digit)/10.
            if (count > (std::numeric_limits<uint64_t>::max() / 1024 - digit) / 10) return std::nullopt;
            count = count * 10 + digit;
        }
        if (digits == 0) return std::nullopt;
        line.remove_prefix(digits);
        while (!line.empty() && IsBlank(line.front())) line.remove_prefix(1);
        while (!line.empty() && (IsBlank(line.back()) || line.back() == '\r')) line.remove_suffix(1);
        // After blanks and a trailing '\r' are trimmed, "12 kB" gives 12, while "12 MB" or a bare
        // "12" gives nothing.
        if (line != "kB") return std::nullopt;
        return count;
    }
    return std::nullopt;
}

}  // namespace

std::optional<uint64_t> ParsePrivateBytes(std::string_view statusText) {
    const auto resident = StatusKilobytes(statusText, "RssAnon");
    const auto swapped = StatusKilobytes(statusText, "VmSwap");
    if (!resident || !swapped) return std::nullopt;
    const uint64_t limit = std::numeric_limits<uint64_t>::max() / 1024;
    // Each count is already at most max/1024; this checks that their sum is too. For example, 100
    // and 20 kB give 122880 bytes.
    if (*resident > limit - *swapped) return std::nullopt;
    return (*resident + *swapped) * 1024;
}

namespace {

std::optional<std::string> ReadProcFile(const char* path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) return std::nullopt;
    std::string text{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    if (file.bad()) return std::nullopt;
    return text;
}

}  // namespace

std::optional<uint64_t> ReadPrivateBytes() {
    const std::optional<std::string> status = ReadProcFile("/proc/self/status");
    if (!status) return std::nullopt;
    std::optional<uint64_t> bytes = ParsePrivateBytes(*status);
    // The huge-page mappings kept for reuse were given back lazily: their
    // pages stay resident until the system needs them, and are free for it.
    // Only then is the costlier summary of every mapping read.
    if (bytes && KeptHugePageBytes() > 0) {
        if (const std::optional<std::string> rollup = ReadProcFile("/proc/self/smaps_rollup")) {
            // StatusKilobytes bounds LazyFree to max/1024, so multiplying it by 1024 cannot
            // overflow; the result is clamped at zero rather than wrapping.
            if (const std::optional<uint64_t> lazy = StatusKilobytes(*rollup, "LazyFree"))
                *bytes -= std::min(*bytes, *lazy * 1024);
        }
    }
    return bytes;
}

// A pad of 0 keeps no extra slack at the top of the heap.
void ReturnFreedMemory() { malloc_trim(0); }

}  // namespace velmora::platform

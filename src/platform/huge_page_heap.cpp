#include "platform/huge_page_heap.h"

#include <unistd.h>

#include <cstdlib>
#include <string_view>

namespace velmora::platform {

namespace {

constexpr std::string_view kHugePageTunable = "glibc.malloc.hugetlb";

// The value the colon-separated "name=value" list gives the tunable; nothing
// when it does not name it.
std::optional<std::string_view> HugePageTunableValue(std::string_view tunables) {
    while (!tunables.empty()) {
        const size_t end = tunables.find(':');
        const std::string_view item = tunables.substr(0, end);
        const size_t equals = item.find('=');
        if (item.substr(0, equals) == kHugePageTunable)
            return equals == std::string_view::npos ? std::string_view() : item.substr(equals + 1);
        if (end == std::string_view::npos) break;
        tunables.remove_prefix(end + 1);
    }
    return std::nullopt;
}

}  // namespace

std::optional<std::string> TunablesWithHugePageHeap(const char* current) {
    const std::string_view now = current != nullptr ? current : "";
    if (HugePageTunableValue(now)) return std::nullopt;
    std::string value(now);
    if (!value.empty()) value += ':';
    value += kHugePageTunable;
    value += "=1";
    return value;
}

void RestartWithHugePageHeap(char** argv) {
    const std::optional<std::string> tunables = TunablesWithHugePageHeap(std::getenv("GLIBC_TUNABLES"));
    if (!tunables || argv == nullptr || argv[0] == nullptr) return;
    if (setenv("GLIBC_TUNABLES", tunables->c_str(), 1) != 0) return;
    execv("/proc/self/exe", argv);
    // Not restarted: the program runs on with the heap as it is, and the
    // tunable stays named so that nothing started later tries again.
}

bool HugePageHeapAsked() {
    const char* tunables = std::getenv("GLIBC_TUNABLES");
    return tunables != nullptr && HugePageTunableValue(tunables) == std::string_view("1");
}

}  // namespace velmora::platform

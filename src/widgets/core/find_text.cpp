#include "widgets/core/find_text.h"

#include "platform/ascii_case.h"
#include "platform/first_byte_scanner.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace velmora::ui {
using namespace velmora::platform;

std::int64_t FindTextInBuffer(const char* data, const char* pattern, std::int64_t start,
                              std::uint64_t limitA, std::uint64_t limitB, bool matchCase) {
    if (!data || !pattern || pattern[0] == '\0' || start < 0) return -1;
    const auto n = static_cast<std::int64_t>(std::strlen(pattern));
    // A data byte of 0x80 or above never matches, so neither does such a pattern byte.
    if (std::any_of(pattern, pattern + n, [](char c) { return static_cast<unsigned char>(c) >= 0x80; })) return -1;
    const std::uint64_t limit =
        std::min<std::uint64_t>(std::min(limitA, limitB), std::numeric_limits<std::int64_t>::max());
    // Signed: a limit shorter than the pattern leaves no position to try.
    const std::int64_t end = static_cast<std::int64_t>(limit) - n + 1;
    if (start >= end) return -1;
    // Only where the pattern's first byte stands is the rest compared.
    FirstByteScanner scanner(data, static_cast<size_t>(end), pattern[0], !matchCase);
    for (auto p = static_cast<std::int64_t>(scanner.Next(static_cast<size_t>(start))); p < end;
         p = static_cast<std::int64_t>(scanner.Next(static_cast<size_t>(p + 1)))) {
        std::int64_t k = 1;
        for (; k < n; ++k) {
            char d = data[p + k];
            char w = pattern[k];
            if (static_cast<unsigned char>(d) >= 0x80) break;
            if (!matchCase) {
                d = AsciiToLower(d);
                w = AsciiToLower(w);
            }
            if (d != w) break;
        }
        if (k == n) return p;
    }
    return -1;
}

}  // namespace velmora::ui

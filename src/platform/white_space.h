#pragma once
// White space as the C library's isspace sees it in the "C" locale, for byte
// strings whatever the process locale says.
#include <string>
#include <string_view>

namespace velmora::platform {

inline constexpr std::string_view kCWhiteSpace = " \t\n\v\f\r";

// `text` without white space at either end.
constexpr std::string_view TrimWhiteSpace(std::string_view text) {
    const size_t first = text.find_first_not_of(kCWhiteSpace);
    if (first == std::string_view::npos) return {};
    const size_t last = text.find_last_not_of(kCWhiteSpace);
    return text.substr(first, last - first + 1);
}

// The same as an owned text.
inline std::string TrimCopy(std::string_view text) { return std::string(TrimWhiteSpace(text)); }

}  // namespace velmora::platform

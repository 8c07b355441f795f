#include "platform/number_format.h"

#include <charconv>

namespace velmora::platform {

std::string FormatDoubleG17(double value) {
    // "%.17g" needs at most a sign, 17 digits, a point and "e-308".
    char text[32];
    const auto result = std::to_chars(text, text + sizeof text, value, std::chars_format::general, 17);
    return std::string(text, result.ptr);
}

std::string FormatFixedDecimals(double value, int decimals) {
    // 1e308 in fixed notation takes 309 digits before the point.
    char text[400];
    const auto result = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, decimals);
    if (result.ec != std::errc()) return FormatDoubleG17(value);
    return std::string(text, result.ptr);
}

}  // namespace velmora::platform

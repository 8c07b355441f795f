#include "platform/number_scan.h"

#include <charconv>

#include <locale.h>

#include <cstdlib>
#include <limits>

namespace velmora::platform {

namespace {

locale_t CLocale() {
    // Made once and kept for the life of the process.
    static const locale_t locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return locale;
}

// Runs one of the C library's strto*_l conversions in the "C" locale; nothing
// when it consumed no character.
template <typename Convert>
auto ScanWith(const std::string& text, Convert convert, size_t* consumed = nullptr)
    -> std::optional<decltype(convert(nullptr, nullptr, CLocale()))> {
    const char* begin = text.c_str();
    char* end = nullptr;
    const auto value = convert(begin, &end, CLocale());
    if (consumed) *consumed = static_cast<size_t>(end - begin);
    if (end == begin) return std::nullopt;
    return value;
}

// The common form of a decimal integer, read without the C library: an
// optional '-' and up to 18 digits, which cannot overflow 64 bits. Anything
// else (leading blanks, '+', more digits) is left to strtoll; nothing then.
std::optional<int64_t> ScanPlainDecimal(std::string_view text, size_t& consumed) {
    constexpr size_t kMostDigits = 18;
    const bool negative = !text.empty() && text[0] == '-';
    auto isDigit = [&](size_t at) { return at < text.size() && text[at] >= '0' && text[at] <= '9'; };
    const size_t first = negative ? 1 : 0;
    size_t i = first;
    int64_t value = 0;
    for (; i - first < kMostDigits && isDigit(i); ++i) value = value * 10 + (text[i] - '0');
    if (i == first || isDigit(i)) return std::nullopt;
    consumed = i;
    return negative ? -value : value;
}

}  // namespace

std::optional<int32_t> ScanInt32(std::string_view text) {
    size_t consumed = 0;
    return ScanInt32(text, consumed);
}

std::optional<int32_t> ScanInt32(std::string_view text, size_t& consumed) {
    // ScanInt64 already saturates at the 64-bit range; narrow that to 32 bits.
    const auto value = ScanInt64(text, consumed);
    if (!value) return std::nullopt;
    if (*value > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
    if (*value < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(*value);
}

std::optional<uint32_t> ScanUInt32(std::string_view text) {
    const auto value = ScanInt64(text);
    if (!value) return std::nullopt;
    if (*value > std::numeric_limits<uint32_t>::max()) return std::numeric_limits<uint32_t>::max();
    return static_cast<uint32_t>(*value);  // negative values wrap, as "%u" reads them
}

std::optional<int64_t> ScanInt64(std::string_view text) {
    size_t consumed = 0;
    return ScanInt64(text, consumed);
}

std::optional<int64_t> ScanInt64(std::string_view text, size_t& consumed) {
    if (const auto plain = ScanPlainDecimal(text, consumed)) return plain;
    const auto value = ScanWith(
        std::string(text), [](const char* s, char** end, locale_t l) { return strtoll_l(s, end, 10, l); }, &consumed);
    if (!value) return std::nullopt;
    return static_cast<int64_t>(*value);
}

std::optional<uint64_t> ScanUInt64(const std::string& text) {
    const auto value =
        ScanWith(text, [](const char* s, char** end, locale_t l) { return strtoull_l(s, end, 10, l); });
    if (!value) return std::nullopt;
    return static_cast<uint64_t>(*value);
}

std::optional<float> ScanFloat(const std::string& text) {
    return ScanWith(text, [](const char* s, char** end, locale_t l) { return strtof_l(s, end, l); });
}

namespace {

// The common form of a decimal fraction, read without the C library: an
// optional '-', digits with at most one '.' among them, and no exponent or
// hexadecimal digit after; from_chars rounds it as strtod does. Anything else
// is left to strtod.
std::optional<double> ScanPlainFraction(std::string_view text) {
    size_t i = !text.empty() && text[0] == '-' ? 1 : 0;
    size_t digits = 0;
    bool point = false;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (c >= '0' && c <= '9') {
            ++digits;
        } else if (c == '.' && !point) {
            point = true;
        } else {
            break;
        }
    }
    if (digits == 0 || digits > 30) return std::nullopt;
    if (i < text.size() && std::string_view("eEpPxX.").find(text[i]) != std::string_view::npos) return std::nullopt;
    double value = 0;
    const auto result = std::from_chars(text.data(), text.data() + i, value, std::chars_format::fixed);
    if (result.ec != std::errc() || result.ptr != text.data() + i) return std::nullopt;
    return value;
}

}  // namespace

std::optional<double> ScanDouble(const std::string& text) {
    if (const auto plain = ScanPlainFraction(text)) return plain;
    return ScanWith(text, [](const char* s, char** end, locale_t l) { return strtod_l(s, end, l); });
}

}  // namespace velmora::platform

#include "widgets/core/cell_format.h"

#include <langinfo.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <iterator>
#include <optional>

namespace velmora::ui {

namespace {

// Widths and precisions above this are refused: a constant format never needs
// them and they would only make huge texts.
constexpr int kMaxFieldNumber = 128;

struct Conversion {
    std::string prefix;   // literal text before the conversion, "%%" resolved
    std::string suffix;   // literal text after it
    std::string flags;
    int width = -1;       // -1: none
    int precision = -1;   // -1: none
    char type = 0;
};

// Reads a decimal field number at `pos`; nullopt when it is out of range.
std::optional<int> ReadFieldNumber(std::string_view s, size_t& pos) {
    int value = 0;
    while (pos < s.size() && s[pos] >= '0' && s[pos] <= '9') {
        value = value * 10 + (s[pos] - '0');
        if (value > kMaxFieldNumber) return std::nullopt;
        ++pos;
    }
    return value;
}

// Reads a conversion's flags (those in `allowedFlags`, each kept once), width
// and precision at `pos`, up to its type; false when a number is out of range.
bool ReadConversionFields(std::string_view format, size_t& pos, std::string_view allowedFlags, Conversion& c) {
    while (pos < format.size() && allowedFlags.find(format[pos]) != std::string_view::npos) {
        if (c.flags.find(format[pos]) == std::string::npos) c.flags.push_back(format[pos]);
        ++pos;
    }
    if (pos < format.size() && format[pos] >= '1' && format[pos] <= '9') {
        const auto width = ReadFieldNumber(format, pos);
        if (!width) return false;
        c.width = *width;
    }
    if (pos < format.size() && format[pos] == '.') {
        ++pos;
        const auto precision = ReadFieldNumber(format, pos);
        if (!precision) return false;
        c.precision = *precision;
    }
    return true;
}

// Splits `format` around its single conversion, accepting only the types in
// `allowedTypes` and the flags in `allowedFlags`.
std::optional<Conversion> ParseSingleConversion(std::string_view format, std::string_view allowedTypes,
                                                std::string_view allowedFlags) {
    Conversion c;
    bool found = false;
    size_t pos = 0;
    while (pos < format.size()) {
        const char ch = format[pos++];
        if (ch != '%') {
            (found ? c.suffix : c.prefix).push_back(ch);
            continue;
        }
        if (pos < format.size() && format[pos] == '%') {
            (found ? c.suffix : c.prefix).push_back('%');
            ++pos;
            continue;
        }
        if (found) return std::nullopt;  // a second conversion
        found = true;
        if (!ReadConversionFields(format, pos, allowedFlags, c)) return std::nullopt;
        if (pos >= format.size() || allowedTypes.find(format[pos]) == std::string_view::npos) {
            return std::nullopt;
        }
        c.type = format[pos++];
    }
    if (!found) return std::nullopt;
    return c;
}

// Number of UTF-8 characters (bytes that are not continuation bytes).
size_t CountCharacters(std::string_view s) {
    size_t n = 0;
    for (const char ch : s) {
        if ((static_cast<unsigned char>(ch) & 0xC0) != 0x80) ++n;
    }
    return n;
}

// The first `count` UTF-8 characters of `s`.
std::string_view FirstCharacters(std::string_view s, size_t count) {
    size_t seen = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) {
            if (seen == count) return s.substr(0, i);
            ++seen;
        }
    }
    return s;
}

// A label format: literal runs around one or two conversions.
struct LabelConversions {
    std::string literals[3];
    Conversion conversions[2];
    int count = 0;
};

// Splits a label format: the first conversion of `firstTypes` (integer types
// may carry a length "I64", "ll" or "l"), an optional second one "d" or "i".
std::optional<LabelConversions> ParseLabelFormat(std::string_view format, std::string_view firstTypes,
                                                 bool firstTakesLength) {
    LabelConversions out;
    size_t pos = 0;
    while (pos < format.size()) {
        const char ch = format[pos++];
        if (ch != '%') {
            out.literals[out.count].push_back(ch);
            continue;
        }
        if (pos < format.size() && format[pos] == '%') {
            out.literals[out.count].push_back('%');
            ++pos;
            continue;
        }
        if (out.count == 2) return std::nullopt;
        Conversion& c = out.conversions[out.count];
        if (!ReadConversionFields(format, pos, "-+ #0", c)) return std::nullopt;
        if (out.count == 0 && firstTakesLength) {
            for (std::string_view length : {"I64", "ll", "l"}) {
                if (format.substr(pos, length.size()) == length) {
                    pos += length.size();
                    break;
                }
            }
        }
        const std::string_view types = out.count == 0 ? firstTypes : std::string_view("di");
        if (pos >= format.size() || types.find(format[pos]) == std::string_view::npos) return std::nullopt;
        c.type = format[pos++];
        ++out.count;
    }
    if (out.count == 0) return std::nullopt;
    return out;
}

// The printf conversion rebuilt from its checked parts, with `length` before the type.
std::string ConversionSpec(const Conversion& c, std::string_view length) {
    std::string spec = "%" + c.flags;
    if (c.width >= 0) spec += std::to_string(c.width);
    if (c.precision >= 0) spec += "." + std::to_string(c.precision);
    spec.append(length);
    spec.push_back(c.type);
    return spec;
}

template <class T>
std::string FormatOne(const std::string& spec, T value) {
    char buf[2 * kMaxFieldNumber + 400];
    const int n = std::snprintf(buf, sizeof buf, spec.c_str(), value);
    if (n <= 0) return {};
    return std::string(buf, static_cast<size_t>(n) < sizeof buf ? static_cast<size_t>(n) : sizeof buf - 1);
}

// The label from a parsed format, the number already formatted.
std::string JoinLabel(const LabelConversions& parts, const std::string& number, int count) {
    std::string out = parts.literals[0] + number + parts.literals[1];
    if (parts.count == 2) {
        out += FormatOne(ConversionSpec(parts.conversions[1], ""), count);
        out += parts.literals[2];
    }
    return out;
}

// "%.<precision>f" of `value` into `buf` (at least 48 bytes), the C library's
// digits, when they can be had from a 64-bit integer: the value times
// 10^precision, rounded to the nearest. Below 2^52 every k + 1/2 is a double
// and the rounded product lies on the same side of it as the exact one, so
// its rounding is the exact value's, except where it is a half: the exact
// value may be a tie (the library rounds it to even) or just beside one.
// There, and for larger values or more decimals, ec is set and the caller
// takes the general path. Counts, sizes and times, a grid's cells, go here.
std::to_chars_result FormatFixedFast(double value, int precision, char* buf) {
    static constexpr double kPowersOfTen[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9};
    constexpr double kLimit = 4503599627370496.0;  // 2^52
    if (precision < 0 || precision >= static_cast<int>(std::size(kPowersOfTen))) return {buf, std::errc::value_too_large};
    const double scaled = std::fabs(value) * kPowersOfTen[precision];
    if (!(scaled < kLimit)) return {buf, std::errc::value_too_large};
    double whole = std::floor(scaled);
    const double fraction = scaled - whole;
    if (fraction == 0.5) return {buf, std::errc::value_too_large};
    if (fraction > 0.5) whole += 1;
    char digits[24];
    char* end = std::to_chars(digits, digits + sizeof digits, static_cast<uint64_t>(whole)).ptr;
    // At least one digit before the point.
    size_t count = static_cast<size_t>(end - digits);
    const size_t places = static_cast<size_t>(precision);
    char* out = buf;
    if (std::signbit(value)) *out++ = '-';  // as the C library: "-0.000" for -0.0001 and -0
    if (count <= places) {
        *out++ = '0';
        if (places > 0) {
            *out++ = '.';
            out = std::fill_n(out, places - count, '0');
            out = std::copy(digits, end, out);
        }
        return {out, std::errc()};
    }
    out = std::copy(digits, end - places, out);
    if (places > 0) {
        *out++ = '.';
        out = std::copy(end - places, end, out);
    }
    return {out, std::errc()};
}

std::string ShortestDouble(double value) {
    char buf[64];
    const auto result = std::to_chars(buf, buf + sizeof buf, value);
    return std::string(buf, result.ptr);
}

}  // namespace

std::string FormatTextValue(std::string_view format, std::string_view value) {
    const auto c = ParseSingleConversion(format, "s", "-");
    if (!c) return std::string(value);
    std::string_view shown = value;
    if (c->precision >= 0) shown = FirstCharacters(shown, static_cast<size_t>(c->precision));
    const size_t characters = CountCharacters(shown);
    const size_t padding =
        c->width > 0 && static_cast<size_t>(c->width) > characters ? c->width - characters : 0;
    const bool leftAligned = c->flags.find('-') != std::string::npos;
    std::string out = c->prefix;
    if (!leftAligned) out.append(padding, ' ');
    out.append(shown);
    if (leftAligned) out.append(padding, ' ');
    out.append(c->suffix);
    return out;
}

std::string FormatNumberValue(std::string_view format, double value) {
    std::string out;
    NumberFormat(format).Format(value, out);
    return out;
}

NumberFormat::NumberFormat(std::string_view format) {
    const auto c = ParseSingleConversion(format, "fFeEgGaA", "-+ #0");
    if (!c) return;
    valid_ = true;
    prefix_ = c->prefix;
    suffix_ = c->suffix;
    type_ = c->type;
    plainFixed_ = c->type == 'f' && c->flags.empty() && c->width < 0;
    if (c->precision >= 0) precision_ = c->precision;
    // Rebuilt from the checked parts, so the C library sees one conversion of a double.
    conversion_ = "%" + c->flags;
    if (c->width >= 0) conversion_ += std::to_string(c->width);
    if (c->precision >= 0) conversion_ += "." + std::to_string(c->precision);
    conversion_.push_back(c->type);
}

std::string_view NumberFormat::ValueLetters() const {
    switch (type_) {
    case 'f': case 'F': return "afin";
    case 'e': case 'E': case 'g': case 'G': return "aefin";
    default: return "abcdefinpx";  // hexadecimal digits and exponents, and the plain value's
    }
}

void NumberFormat::Format(double value, std::string& out) const {
    // %f of the largest double has 309 digits before the point.
    char buf[2 * kMaxFieldNumber + 400];
    if (!valid_) {
        const auto result = std::to_chars(buf, buf + sizeof buf, value);
        out.assign(buf, result.ptr);
        return;
    }
    out.assign(prefix_);
    if (plainFixed_ && std::isfinite(value)) {
        // The same digits as the C library's; its decimal separator follows
        // the locale, so it is put in the same way.
        std::to_chars_result result = FormatFixedFast(value, precision_, buf);
        if (result.ec != std::errc()) {
            result = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, precision_);
        }
        if (result.ec == std::errc()) {
            const char* point = nl_langinfo(RADIXCHAR);
            const std::string_view text(buf, static_cast<size_t>(result.ptr - buf));
            const size_t at = text.find('.');
            if (at == std::string_view::npos || point == nullptr || std::string_view(point) == ".") {
                out.append(text);
            } else {
                out.append(text.substr(0, at)).append(point).append(text.substr(at + 1));
            }
            out.append(suffix_);
            return;
        }
    }
    const int n = std::snprintf(buf, sizeof buf, conversion_.c_str(), value);
    if (n > 0) out.append(buf, static_cast<size_t>(n) < sizeof buf ? static_cast<size_t>(n) : sizeof buf - 1);
    out.append(suffix_);
}

std::string FormatLabelValue(std::string_view format, double number, int count) {
    const auto parts = ParseLabelFormat(format, "fFeEgGaA", false);
    if (!parts) return ShortestDouble(number);
    return JoinLabel(*parts, FormatOne(ConversionSpec(parts->conversions[0], ""), number), count);
}

std::string FormatLabelValue(std::string_view format, int64_t number, int count) {
    const auto parts = ParseLabelFormat(format, "di", true);
    if (!parts) return std::to_string(number);
    return JoinLabel(*parts, FormatOne(ConversionSpec(parts->conversions[0], "ll"), static_cast<long long>(number)),
                     count);
}

}  // namespace velmora::ui

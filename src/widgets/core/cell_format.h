#pragma once
// Formatting a value with a printf-style format that takes exactly one argument.
//
// The format is checked before use: it may hold literal text, "%%" and exactly
// one conversion of the expected kind with optional flags, width and precision
// (no "*", no length modifier). Any other format shows the plain value, so a
// format can never read past its one argument.
#include <cstdint>
#include <string>
#include <string_view>

namespace velmora::ui {

// `format` with its one "%s" replaced by `value` (width and precision count
// UTF-8 characters); the plain value when the format is not such a format.
std::string FormatTextValue(std::string_view format, std::string_view value);

// `format` with its one floating conversion (f, F, e, E, g, G, a, A) applied to
// `value`; the shortest text that reads back as `value` when the format is not
// such a format.
std::string FormatNumberValue(std::string_view format, double value);

// A number format checked once, for formatting many values as
// FormatNumberValue does.
class NumberFormat {
public:
    NumberFormat() : NumberFormat(std::string_view()) {}
    explicit NumberFormat(std::string_view format);

    // The value's text into `out` (replacing what it held).
    void Format(double value, std::string& out) const;
    // The letters, lower-cased, that the formatted value itself can show
    // (the format's own text aside): "inf" and "nan" in every form, exponents
    // and hexadecimal digits where the conversion writes them.
    std::string_view ValueLetters() const;
    // The decimals of a format that is "%f" or "%.<n>f" alone, with no text
    // around it; -1 for any other.
    int BareFixedDecimals() const { return valid_ && plainFixed_ && prefix_.empty() && suffix_.empty() ? precision_ : -1; }

private:
    bool valid_ = false;      // a format of one floating conversion; else the plain value
    bool plainFixed_ = false; // "%f" or "%.<n>f" with nothing else in the conversion
    int precision_ = 6;
    char type_ = 0;
    std::string prefix_;
    std::string suffix_;
    std::string conversion_;  // for the C library
};

// Labels that show a number and a count, such as "%.1f kb (%d)" or "%I64d ms":
// `format` may hold one or two conversions, checked as above. The first takes
// `number`: a floating conversion for the double form; "d" or "i" for the
// 64-bit form, with an optional length "I64", "ll" or "l" (all read as 64 bits).
// A second conversion, when there is one, is "d" or "i" without a length and
// takes `count`. Numbers use the process locale's decimal mark, as
// FormatNumberValue does. Any other format shows the plain number.
std::string FormatLabelValue(std::string_view format, double number, int count);
std::string FormatLabelValue(std::string_view format, int64_t number, int count);

}  // namespace velmora::ui

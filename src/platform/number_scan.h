#pragma once
// Numbers read the way the C library's scanf conversions read them ("%d",
// "%g", "%lg"): leading white space, an optional sign, and reading stops at the
// first character that does not fit. Always in the "C" locale, so a decimal-comma
// LC_NUMERIC set by the toolkit never changes how "2.5" reads. Empty when no
// number could be read.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace velmora::platform {

// A decimal integer; a value beyond the 32-bit range saturates.
std::optional<int32_t> ScanInt32(std::string_view text);

// The same, also giving in `consumed` how many characters the number took,
// leading white space included (0 when no number could be read), for texts
// that go on after the number.
std::optional<int32_t> ScanInt32(std::string_view text, size_t& consumed);

// A decimal integer as "%u" reads it: a negative value wraps around ("-1"
// gives 4294967295); a value above the 32-bit range saturates.
std::optional<uint32_t> ScanUInt32(std::string_view text);

// A decimal integer as "%lld" reads it; a value beyond the 64-bit range
// saturates. The second form also gives the characters taken, as above.
std::optional<int64_t> ScanInt64(std::string_view text);
std::optional<int64_t> ScanInt64(std::string_view text, size_t& consumed);

// An unsigned decimal integer read into 64 bits ("%llu"): a leading '-'
// negates modulo 2^64 and a value beyond the range saturates, so neither
// passes for a small number.
std::optional<uint64_t> ScanUInt64(const std::string& text);

// A floating-point number ("%g" into a float): decimal or hexadecimal forms,
// "inf" and "nan"; an overflow gives an infinity.
std::optional<float> ScanFloat(const std::string& text);

// The same into a double ("%lg").
std::optional<double> ScanDouble(const std::string& text);

}  // namespace velmora::platform

#pragma once
// Numbers written for other programs to read: always in the "C" locale, so a
// decimal-comma LC_NUMERIC set by the toolkit never turns "1.5" into "1,5".
#include <string>

namespace velmora::platform {

// The double as printf's "%.17g" prints it in the "C" locale: 17 significant
// digits, no trailing zeros, an exponent only for very large or small values;
// "inf", "-inf" or "nan" for those values.
std::string FormatDoubleG17(double value);

// The double with `decimals` digits after the point, as printf's "%.3f" does
// for 3, in the "C" locale; "inf", "-inf" or "nan" for those values.
std::string FormatFixedDecimals(double value, int decimals);

}  // namespace velmora::platform

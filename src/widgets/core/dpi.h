#pragma once

namespace velmora::ui {
// Pixel measures of the custom controls are given at 96 dots per inch and
// scaled by the DPI of the axis they lie on.

// GTK 3 lays windows out in logical pixels, so the run-time DPI is 96.
inline constexpr int kLogicalDpi = 96;

// value x dpi / 96, rounded to the nearest pixel (halves away from zero).
constexpr int ScaleByDpi(int value, int dpi) {
    const long long product = static_cast<long long>(value) * dpi;
    return static_cast<int>(product >= 0 ? (product + 48) / 96 : (product - 48) / 96);
}

// A 96-DPI measure in the program's run-time pixels.
constexpr int ScaleForScreen(int value) { return ScaleByDpi(value, kLogicalDpi); }

}  // namespace velmora::ui

#pragma once
// Colours as the program keeps them: COLORREF integers 0x00BBGGRR (red in the
// low byte). They become toolkit colours in exactly one place (widgets/wx_color.h).
#include <cstdint>
#include <string_view>

namespace velmora::ui {

using COLORREF = std::uint32_t;

constexpr COLORREF MakeColorRef(unsigned red, unsigned green, unsigned blue) {
    return (red & 0xFFu) | ((green & 0xFFu) << 8) | ((blue & 0xFFu) << 16);
}
constexpr unsigned ColorRefRed(COLORREF color) { return color & 0xFFu; }
constexpr unsigned ColorRefGreen(COLORREF color) { return (color >> 8) & 0xFFu; }
constexpr unsigned ColorRefBlue(COLORREF color) { return (color >> 16) & 0xFFu; }

// Reads a red-green-blue text such as "1A2B3C" the way the C conversion
// "%02x%02x%02x" does: three fields of one or two hexadecimal digits (either
// case), each optionally preceded by blanks. Returns red + green * 256 +
// blue * 65536 when all three fields are read, otherwise 0. Text after the
// third field is ignored.
COLORREF ParseHexColor(std::string_view text);

}  // namespace velmora::ui

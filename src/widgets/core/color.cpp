/*
 * Parses three hexadecimal colour fields into a COLORREF, skipping blanks before each field as the
 * C "%02x" conversion does.
 */
#include "widgets/core/color.h"

#include "platform/white_space.h"

namespace velmora::ui {
using namespace velmora::platform;

namespace {

int HexDigitValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// One "%02x" field: leading blanks, then one or two hexadecimal digits.
bool ReadHexField(std::string_view text, size_t& pos, unsigned& value) {
    // Blanks are those of kCWhiteSpace; a field of only blanks reads no digit, so the whole parse
    // fails.
    while (pos < text.size() && velmora::platform::kCWhiteSpace.find(text[pos]) != std::string_view::npos)
        ++pos;
    value = 0;
    int digits = 0;
    // A field stops after two digits or at the first non-digit, so "1A2B3C" reads 1A, 2B, 3C and
    // "1 2 3" reads 1, 2, 3.
    while (digits < 2 && pos < text.size()) {
        const int digit = HexDigitValue(text[pos]);
        if (digit < 0) break;
        value = value * 16 + static_cast<unsigned>(digit);
        ++pos;
        ++digits;
    }
    return digits > 0;
}

}  // namespace

COLORREF ParseHexColor(std::string_view text) {
    size_t pos = 0;
    unsigned red = 0, green = 0, blue = 0;
    // A failed field anywhere gives 0, the same value as black.
    if (!ReadHexField(text, pos, red) || !ReadHexField(text, pos, green) ||
        !ReadHexField(text, pos, blue))
        return 0;
    return MakeColorRef(red, green, blue);
}

}  // namespace velmora::ui

#include "shell/core/tooltip_text.h"

namespace {

// The length in bytes of the character that starts at `pos`: a whole
// well-formed UTF-8 sequence, or 1 for a byte that starts none.
size_t CharLength(std::string_view text, size_t pos) {
    const auto lead = static_cast<unsigned char>(text[pos]);
    size_t length;
    unsigned char min2 = 0x80, max2 = 0xBF;  // bounds of the second byte
    if (lead < 0x80) return 1;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0) min2 = 0xA0;       // no overlong forms
        if (lead == 0xED) max2 = 0x9F;       // no surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0) min2 = 0x90;
        if (lead == 0xF4) max2 = 0x8F;       // nothing above U+10FFFF
    } else {
        return 1;
    }
    if (pos + length > text.size()) return 1;
    for (size_t i = 1; i < length; ++i) {
        const auto byte = static_cast<unsigned char>(text[pos + i]);
        const unsigned char lo = i == 1 ? min2 : 0x80;
        const unsigned char hi = i == 1 ? max2 : 0xBF;
        if (byte < lo || byte > hi) return 1;
    }
    return length;
}

}  // namespace

std::string WrapToolTipText(std::string_view text) {
    if (text.empty()) return {};

    // The byte length of the first kToolTipMaxChars characters.
    size_t kept = 0;
    size_t chars = 0;
    while (kept < text.size() && chars < kToolTipMaxChars) {
        kept += CharLength(text, kept);
        ++chars;
    }
    std::string source(text.substr(0, kept));
    if (kept < text.size()) source += "...";

    std::string result;
    result.reserve(source.size() + source.size() / kToolTipLineChars + 1);
    size_t lineChars = 0;
    for (size_t pos = 0; pos < source.size();) {
        const size_t length = CharLength(source, pos);
        const char c = source[pos];
        if (c == '\r' || c == '\n') {
            lineChars = 0;
        } else {
            if (lineChars >= kToolTipLineChars) {
                result += '\n';
                lineChars = 0;
            }
            ++lineChars;
        }
        result.append(source, pos, length);
        pos += length;
    }
    return result;
}

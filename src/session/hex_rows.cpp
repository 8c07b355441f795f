/*
 * Formats one hex-dump row into a stack buffer and appends it to the output with a single append.
 */
#include "session/hex_rows.h"

#include <algorithm>

namespace velmora::session {

void AppendHexRow(std::string& out, const uint8_t* bytes, size_t count, char unprintable, bool padCharacters) {
    static constexpr char kHexDigits[] = "0123456789ABCDEF";
    count = std::min(count, kHexRowBytes);
    // Sixteen three-character cells, "| ", sixteen characters and CR LF make 68 bytes, the longest
    // row possible.
    char row[kHexRowBytes * 3 + 2 + kHexRowBytes + 2];
    char* p = row;
    for (size_t i = 0; i < kHexRowBytes; ++i) {
        if (i < count) {
            *p++ = kHexDigits[bytes[i] >> 4];
            *p++ = kHexDigits[bytes[i] & 0x0F];
        } else {
            *p++ = ' ';
            *p++ = ' ';
        }
        *p++ = ' ';
    }
    *p++ = '|';
    *p++ = ' ';
    for (size_t i = 0; i < count; ++i) {
        *p++ = bytes[i] >= 0x20 && bytes[i] <= 0x7E ? static_cast<char>(bytes[i]) : unprintable;
    }
    // Without padding, a 5-byte row ends right after its fifth character.
    if (padCharacters) p = std::fill_n(p, kHexRowBytes - count, ' ');
    *p++ = '\r';
    *p++ = '\n';
    out.append(row, static_cast<size_t>(p - row));
}

}  // namespace velmora::session

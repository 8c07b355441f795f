#pragma once
// The rows of the program's hex dumps: sixteen bytes a row, each as two
// upper-case hexadecimal digits and a blank ("XX "; three blanks where a
// short row has no byte there), then "| " and one character per byte, the
// row ending in CR LF. The dumps run often while streams are live, so a row
// is written in one piece from a small table.
#include <cstddef>
#include <cstdint>
#include <string>

namespace velmora::session {

inline constexpr size_t kHexRowBytes = 16;

// Appends the row of `count` (at most 16) bytes. Bytes 0x20 to 0x7E show as
// themselves in the character column, every other byte as `unprintable`;
// with `padCharacters` that column is filled up to sixteen characters with
// blanks, else it holds one character per byte.
void AppendHexRow(std::string& out, const uint8_t* bytes, size_t count, char unprintable, bool padCharacters);

}  // namespace velmora::session

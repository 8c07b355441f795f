#pragma once
// Raw bytes (captured data, records, file names) turned into UTF-8 text for the
// toolkit, the clipboard and captions.
#include <cstdint>
#include <string>
#include <string_view>

namespace velmora::platform {

// Well-formed UTF-8 sequences are kept as they are; every other byte becomes the
// code point of the same value (U+0080..U+00FF), so no byte is lost and the result
// is always valid UTF-8. Overlong forms, surrogates and values above U+10FFFF count
// as bytes that are not UTF-8.
std::string BytesToUtf8(std::string_view bytes);

// The length in bytes (1 to 4) of the well-formed UTF-8 sequence that starts at
// `pos`, or 0 when the byte there starts none.
size_t Utf8SequenceLength(std::string_view bytes, size_t pos);

// True when `bytes` is well-formed UTF-8 throughout.
bool IsValidUtf8(std::string_view bytes);

// Appends the UTF-8 form of `codePoint` (below 0x200000; surrogates are encoded
// as they are, for readers that keep a lone one).
void AppendUtf8(std::string& out, uint32_t codePoint);

// A name as a list shows it: each control byte (below 0x20, and 0x7F) as
// "\x" and two upper-case hex digits, every other byte as it is, so names
// that differ only in control bytes stay apart and none is cut or drawn
// as a box. For the rule lists and the composer's saved requests.
std::string EscapeControlBytes(std::string_view name);

}  // namespace velmora::platform

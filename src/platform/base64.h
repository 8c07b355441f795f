#pragma once
// The program's Base64 codec: the standard alphabet (A-Z a-z 0-9 + /), "="
// padding, no line breaks. Binary payloads in the session file, the JSON form
// and the data converter all go through it.
#include <cstddef>
#include <string>
#include <string_view>

namespace velmora::platform {

// Encodes `length` bytes; empty for no bytes, and empty when the text cannot
// be allocated.
std::string Base64Encode(const void* data, size_t length);
inline std::string Base64Encode(std::string_view bytes) { return Base64Encode(bytes.data(), bytes.size()); }

// Decodes leniently: characters outside the alphabet (line breaks, blanks,
// "=") are skipped and decoding stops at the first NUL. A trailing group of
// two or three characters yields one or two bytes; a lone trailing character
// yields nothing. Empty when the result cannot be allocated.
std::string Base64Decode(std::string_view text);

// The most bytes that decoding `textLength` characters can give.
constexpr size_t Base64DecodedMaxLength(size_t textLength) { return textLength / 4 * 3 + 2; }

// Decodes as Base64Decode does into `out`, which must hold
// Base64DecodedMaxLength(text.size()) bytes; returns the number written.
size_t Base64DecodeTo(std::string_view text, void* out);

}  // namespace velmora::platform

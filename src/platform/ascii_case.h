#pragma once
// Case-insensitive comparisons of byte strings: ASCII letters fold, bytes of
// 0x80 and above compare exactly, whatever the process locale says.
#include <string>
#include <string_view>
#include <type_traits>

namespace velmora::platform {

constexpr char AsciiToLower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// Same length and the same bytes after folding.
constexpr bool EqualsNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (AsciiToLower(a[i]) != AsciiToLower(b[i])) return false;
    }
    return true;
}

// `text` is at least as long as `prefix` and begins with it after folding.
constexpr bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && EqualsNoCase(text.substr(0, prefix.size()), prefix);
}

// `text` is at least as long as `suffix` and ends with it after folding.
constexpr bool EndsWithNoCase(std::string_view text, std::string_view suffix) {
    return text.size() >= suffix.size() && EqualsNoCase(text.substr(text.size() - suffix.size()), suffix);
}

// Position of the first occurrence of `needle` in `text` at or after `start`,
// after folding; npos when there is none. An empty needle is found at `start`
// (when it lies within the text).
size_t FindNoCaseScan(std::string_view text, std::string_view needle, size_t start);

constexpr size_t FindNoCase(std::string_view text, std::string_view needle, size_t start = 0) {
    if (start > text.size() || text.size() - start < needle.size()) return std::string_view::npos;
    if (needle.empty()) return start;
    if (!std::is_constant_evaluated()) return FindNoCaseScan(text, needle, start);
    // Only where the first byte matches is the rest compared.
    const char first = AsciiToLower(needle[0]);
    const char firstUpper = first >= 'a' && first <= 'z' ? static_cast<char>(first - 'a' + 'A') : first;
    for (size_t pos = start; pos + needle.size() <= text.size(); ++pos) {
        if (text[pos] != first && text[pos] != firstUpper) continue;
        if (EqualsNoCase(text.substr(pos + 1, needle.size() - 1), needle.substr(1))) return pos;
    }
    return std::string_view::npos;
}

constexpr bool ContainsNoCase(std::string_view text, std::string_view needle) {
    return FindNoCase(text, needle) != std::string_view::npos;
}

// A copy with the ASCII letters lower-cased; other bytes unchanged.
inline std::string AsciiLowerCopy(std::string_view text) {
    std::string lower(text);
    for (char& c : lower) c = AsciiToLower(c);
    return lower;
}

// A copy with the ASCII letters upper-cased; other bytes unchanged.
inline std::string AsciiUpperCopy(std::string_view text) {
    std::string upper(text);
    for (char& c : upper) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return upper;
}

}  // namespace velmora::platform

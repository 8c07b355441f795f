#include "formats/xml_escaping.h"

#include <tinyxml2.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <utility>

#include "platform/regular_file.h"

namespace velmora::formats {

namespace {

constexpr std::string_view kCDataOpen = "<![CDATA";
constexpr std::string_view kCDataOpenEscaped = "\\<\\!\\[\\CDATA";
constexpr std::string_view kBrackets = "]]";
constexpr std::string_view kBracketsEscaped = "\\]\\]";
// A backslash before a run of three ']' closed by '>': with the lone ']' in
// front, the backslash and the first ']' read back as the start of a pair.
constexpr std::string_view kBackslashOddRunClosed = "\\]]]>";

// ! ' ( ) * - . / 0-9 : A-Z _ a-z ~
bool IsKeptAttributeByte(unsigned char c) {
    return c == 0x21 || (c >= 0x27 && c <= 0x2A) || (c >= 0x2D && c <= 0x3A) || (c >= 0x41 && c <= 0x5A) ||
           c == 0x5F || (c >= 0x61 && c <= 0x7A) || c == 0x7E;
}

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The bytes that EscapeCDataText may change or that begin a sequence it
// changes.
constexpr std::array<bool, 256> MakeCDataSpecialTable() {
    std::array<bool, 256> table{};
    for (const char c : {']', '<', '\\', '\r'}) table[static_cast<unsigned char>(c)] = true;
    return table;
}
constexpr std::array<bool, 256> kCDataSpecial = MakeCDataSpecialTable();

// The byte repeated in all eight bytes of a word.
constexpr uint64_t kEvery(char c) { return 0x0101010101010101ull * static_cast<unsigned char>(c); }

// The high bit of each zero byte of `word`: exact for the lowest one (a
// borrow may mark bytes above it as well).
constexpr uint64_t ZeroBytes(uint64_t word) {
    return (word - 0x0101010101010101ull) & ~word & 0x8080808080808080ull;
}

bool Contains(std::string_view text, char c) { return text.find(c) != std::string_view::npos; }

// ReplaceAll for a replacement no longer than what it replaces, done in place
// over `size` bytes at `data`, left to right; returns the new size.
size_t ReplaceShrinking(char* data, size_t size, std::string_view from, std::string_view to) {
    const std::string_view text(data, size);
    size_t at = text.find(from);
    if (from.empty() || at == std::string_view::npos) return size;
    size_t write = at;
    size_t read = at;
    while (at != std::string_view::npos) {
        if (read != write) std::memmove(data + write, data + read, at - read);
        write += at - read;
        std::memcpy(data + write, to.data(), to.size());
        write += to.size();
        read = at + from.size();
        at = text.find(from, read);
    }
    std::memmove(data + write, data + read, size - read);
    return write + size - read;
}

// Steps 2 and 3 of UnescapeCDataText in one pass: "\<\!\[\CDATA" becomes
// "<![CDATA" and "\]\]" becomes "]]", left to right. The same as the two
// replacements in turn: the forms never overlap, and neither replacement
// holds a byte of the other form, so neither can make or break the other.
size_t UnescapeCDataForms(char* data, size_t size) {
    size_t read = 0;
    size_t write = 0;
    for (;;) {
        const void* found = std::memchr(data + read, '\\', size - read);
        const size_t at = found ? static_cast<size_t>(static_cast<const char*>(found) - data) : size;
        if (write != read) std::memmove(data + write, data + read, at - read);
        write += at - read;
        if (at == size) return write;
        const std::string_view rest(data + at, size - at);
        std::string_view replacement = "\\";
        size_t taken = 1;
        if (rest.substr(0, kCDataOpenEscaped.size()) == kCDataOpenEscaped) {
            replacement = kCDataOpen;
            taken = kCDataOpenEscaped.size();
        } else if (rest.substr(0, kBracketsEscaped.size()) == kBracketsEscaped) {
            replacement = kBrackets;
            taken = kBracketsEscaped.size();
        }
        std::memcpy(data + write, replacement.data(), replacement.size());
        write += replacement.size();
        read = at + taken;
    }
}

}  // namespace

void ReplaceAll(std::string& text, std::string_view from, std::string_view to) {
    if (from.empty()) return;
    size_t at = text.find(from);
    if (at == std::string::npos) return;
    if (to.size() <= from.size()) {
        text.resize(ReplaceShrinking(text.data(), text.size(), from, to));
        return;
    }
    std::string out;
    out.reserve(text.size() + (to.size() - from.size()) * 4);
    size_t copied = 0;
    while (at != std::string::npos) {
        out.append(text, copied, at - copied);
        out.append(to);
        copied = at + from.size();
        at = text.find(from, copied);
    }
    out.append(text, copied, std::string::npos);
    text = std::move(out);
}

std::string EscapeAttributeText(std::string_view value) {
    static constexpr char kHexDigits[] = "0123456789abcdef";
    std::string escaped;
    escaped.reserve(value.size());
    for (const char ch : value) {
        const auto c = static_cast<unsigned char>(ch);
        if (IsKeptAttributeByte(c)) {
            escaped += ch;
        } else {
            escaped += '%';
            escaped += kHexDigits[c >> 4];
            escaped += kHexDigits[c & 0x0F];
        }
    }
    return escaped;
}

void SetEscapedAttribute(tinyxml2::XMLElement* element, const char* name, std::string_view value) {
    element->SetAttribute(name, EscapeAttributeText(value).c_str());
}

std::string GetEscapedAttribute(const tinyxml2::XMLElement* element, const char* name,
                                std::string_view defaultValue) {
    const char* raw = element->Attribute(name);
    return raw == nullptr ? std::string(defaultValue) : UnescapeAttributeText(raw);
}

std::string UnescapeAttributeText(std::string_view text) {
    if (!Contains(text, '%')) return std::string(text);
    std::string decoded;
    decoded.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            decoded += text[i];
            continue;
        }
        const int high = i + 1 < text.size() ? HexValue(text[i + 1]) : -1;
        const int low = i + 2 < text.size() ? HexValue(text[i + 2]) : -1;
        const int value = high < 0 || low < 0 ? 0 : high * 16 + low;
        if (value == 0) return std::string(text);  // not an escape, or %00
        decoded += static_cast<char>(value);
        i += 2;
    }
    return decoded;
}

void AppendEscapedCDataText(std::string_view text, std::string& out) {
    // One pass doing what the steps do in turn: the "<![CDATA" and "]]"
    // replacements never overlap (neither holds a byte of the other), and the
    // backslashes they insert are doubled like every other one.
    static constexpr std::string_view kCDataOpenOut = "\\\\<\\\\!\\\\[\\\\CDATA";
    static constexpr std::string_view kPairOut = "\\\\]\\\\]";
    // No byte grows into more than three: "]]" becomes six bytes.
    const size_t start = out.size();
    out.resize(start + text.size() * 3);
    const auto* src = reinterpret_cast<const unsigned char*>(text.data());
    const size_t size = text.size();
    char* const first = out.data() + start;
    char* dst = first;
    auto put = [&](std::string_view bytes) {
        std::memcpy(dst, bytes.data(), bytes.size());
        dst += bytes.size();
    };
    size_t i = 0;
    while (i < size) {
        // Bodies are mostly plain bytes: copy them one by one without a call.
        while (i < size && !kCDataSpecial[src[i]]) *dst++ = static_cast<char>(src[i++]);
        if (i == size) break;

        const char c = static_cast<char>(src[i]);
        if (c == ']') {
            size_t end = i;
            while (end < size && src[end] == ']') ++end;
            const size_t run = end - i;
            // The lone ']' of an odd run goes behind the pairs, except when
            // '>' closes the run: "\]\]]>" would end the section, so it goes
            // before the last pair instead.
            const size_t pairs = run / 2;
            const bool loneBeforeLastPair = run >= 3 && run % 2 == 1 && end < size && src[end] == '>';
            for (size_t pair = 0; pair < pairs; ++pair) {
                if (loneBeforeLastPair && pair + 1 == pairs) *dst++ = ']';
                put(kPairOut);
            }
            if (run % 2 == 1 && !loneBeforeLastPair) *dst++ = ']';
            i = end;
        } else if (c == '<') {
            if (text.substr(i, kCDataOpen.size()) == kCDataOpen) {
                put(kCDataOpenOut);
                i += kCDataOpen.size();
            } else {
                *dst++ = '<';
                ++i;
            }
        } else {
            *dst++ = '\\';
            *dst++ = c == '\\' ? '\\' : 'r';
            ++i;
        }
    }
    out.resize(start + static_cast<size_t>(dst - first));
}

void EscapeCDataText(std::string& text) {
    if (text.find_first_of("]<\\\r") == std::string::npos) return;
    std::string out;
    AppendEscapedCDataText(text, out);
    text = std::move(out);
}

void UnescapeCDataText(std::string& text) {
    // Every escape form begins with a backslash.
    if (text.find('\\') == std::string::npos) return;
    std::string out(text.size(), '\0');
    out.resize(UnescapeCDataText(text, out.data()));
    text = std::move(out);
}

size_t UnescapeCDataText(std::string_view text, char* out) {
    const char* src = text.data();
    const size_t size = text.size();
    size_t read = 0;
    size_t write = 0;
    while (read < size) {
        if (read + 8 <= size) {
            // Plain bytes eight at a time: the word is stored whole, and the
            // output moves on only up to its first backslash.
            uint64_t word;
            std::memcpy(&word, src + read, sizeof word);
            std::memcpy(out + write, &word, sizeof word);
            const uint64_t backslashes = ZeroBytes(word ^ kEvery('\\'));
            if (backslashes == 0) {
                read += 8;
                write += 8;
                continue;
            }
            const size_t plain = static_cast<size_t>(std::countr_zero(backslashes)) / 8;
            read += plain;
            write += plain;
        } else if (src[read] != '\\') {
            out[write++] = src[read++];
            continue;
        }
        // A backslash: "\r" and "\\" are one byte each, any other is kept.
        if (read + 1 < size && (src[read + 1] == 'r' || src[read + 1] == '\\')) {
            out[write++] = src[read + 1] == 'r' ? '\r' : '\\';
            read += 2;
        } else {
            out[write++] = '\\';
            ++read;
        }
    }
    return UnescapeCDataForms(out, write);
}

bool SurvivesCDataEscaping(std::string_view text) {
    if (Contains(text, '\0')) return false;
    // Every other case begins with a backslash: one look at each.
    for (size_t at = text.find('\\'); at != std::string_view::npos; at = text.find('\\', at + 1)) {
        const std::string_view rest = text.substr(at);
        if (rest.starts_with(kBracketsEscaped) || rest.starts_with(kCDataOpenEscaped) ||
            rest.starts_with(kBackslashOddRunClosed)) {
            return false;
        }
    }
    return true;
}

bool LoadXmlFile(tinyxml2::XMLDocument& document, const std::string& path, std::string& openProblem) {
    platform::FileOpenProblem problem;
    const int fd = platform::OpenRegularFileForReading(path, &problem);
    std::FILE* file = fd >= 0 ? fdopen(fd, "r") : nullptr;
    if (file == nullptr) {
        if (fd >= 0) {
            problem = {errno, false};
            close(fd);
        }
        openProblem = problem.Text();
        return false;
    }
    document.LoadFile(file);
    std::fclose(file);
    return true;
}

}  // namespace velmora::formats

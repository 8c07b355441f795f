/*
 * Converts bytes to Base64 text and back. The encoder packs each three bytes into 24 bits and
 * emits four alphabet characters per group. The decoder looks each character up in a 256-entry
 * table built at compile time, skips any that are not in the alphabet, and writes three bytes per
 * four sextets. Base64Decode sizes its buffer to the largest possible result, decodes into it,
 * then shrinks it to the bytes written.
 */
#include "platform/base64.h"

#include <array>
#include <cstdint>
#include <new>

namespace velmora::platform {

namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr uint8_t kNotInAlphabet = 0xFF;

// Every byte outside the alphabet, '=' included, maps to kNotInAlphabet, which is why padding is
// skipped while decoding.
constexpr std::array<uint8_t, 256> MakeDecodeTable() {
    std::array<uint8_t, 256> table{};
    for (auto& value : table) value = kNotInAlphabet;
    for (uint8_t i = 0; i < 64; ++i) table[static_cast<uint8_t>(kAlphabet[i])] = i;
    return table;
}

constexpr std::array<uint8_t, 256> kDecodeTable = MakeDecodeTable();

}  // namespace

std::string Base64Encode(const void* data, size_t length) {
    std::string out;
    if (length == 0 || data == nullptr) return out;
    try {
        // Each started group of three bytes takes four characters: 4 bytes give (4 + 2) / 3 * 4 =
        // 8.
        out.resize((length + 2) / 3 * 4);
    } catch (const std::exception&) {
        return {};
    }
    const auto* in = static_cast<const uint8_t*>(data);
    char* dst = out.data();
    size_t i = 0;
    for (; i + 3 <= length; i += 3) {
        const uint32_t group = (uint32_t{in[i]} << 16) | (uint32_t{in[i + 1]} << 8) | in[i + 2];
        *dst++ = kAlphabet[(group >> 18) & 0x3F];
        *dst++ = kAlphabet[(group >> 12) & 0x3F];
        *dst++ = kAlphabet[(group >> 6) & 0x3F];
        *dst++ = kAlphabet[group & 0x3F];
    }
    // One or two bytes are left over. For example, the single byte 0xFF gives group 0xFF0000,
    // slices 63 and 48, and so the text "/w==".
    const size_t rest = length - i;
    if (rest > 0) {
        uint32_t group = uint32_t{in[i]} << 16;
        if (rest == 2) group |= uint32_t{in[i + 1]} << 8;
        *dst++ = kAlphabet[(group >> 18) & 0x3F];
        *dst++ = kAlphabet[(group >> 12) & 0x3F];
        *dst++ = rest == 2 ? kAlphabet[(group >> 6) & 0x3F] : '=';
        *dst++ = '=';
    }
    return out;
}

size_t Base64DecodeTo(std::string_view text, void* out) {
    auto* dst = static_cast<uint8_t*>(out);
    const uint8_t* const begin = dst;
    uint32_t group = 0;
    int sextets = 0;
    for (const char c : text) {
        if (c == '\0') break;
        const uint8_t value = kDecodeTable[static_cast<uint8_t>(c)];
        if (value == kNotInAlphabet) continue;
        group = (group << 6) | value;
        // Four sextets are 24 bits, exactly three output bytes.
        if (++sextets == 4) {
            *dst++ = static_cast<uint8_t>((group >> 16) & 0xFF);
            *dst++ = static_cast<uint8_t>((group >> 8) & 0xFF);
            *dst++ = static_cast<uint8_t>(group & 0xFF);
            group = 0;
            sextets = 0;
        }
    }
    // Two sextets hold 12 bits, enough for one byte; three hold 18 bits, enough for two. A lone
    // sextet has only 6 bits and is dropped.
    if (sextets >= 2) {
        // Moves the partial bits up to the top of the 24-bit group. With two sextets the shift is
        // 12.
        group <<= 6 * (4 - sextets);
        *dst++ = static_cast<uint8_t>((group >> 16) & 0xFF);
        if (sextets == 3) *dst++ = static_cast<uint8_t>((group >> 8) & 0xFF);
    }
    return static_cast<size_t>(dst - begin);
}

std::string Base64Decode(std::string_view text) {
    std::string out;
    try {
        // An upper bound: 10 characters reserve 10 / 4 * 3 + 2 = 8 bytes, while at most 7 can be
        // written.
        out.resize(Base64DecodedMaxLength(text.size()));
    } catch (const std::exception&) {
        return {};
    }
    out.resize(Base64DecodeTo(text, out.data()));
    return out;
}

}  // namespace velmora::platform

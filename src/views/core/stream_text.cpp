#include "views/core/stream_text.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/text_bytes.h"
#include "platform/white_space.h"
#include "session/hex_rows.h"

namespace velmora::ui {
using namespace velmora::platform;
using namespace velmora::session;

namespace {

// printf's "%.1f" and "%.3f" follow the process locale, as display numbers do.
std::string FormatFixed(const char* format, double value, std::string_view unit = {}) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, format, value);
    std::string text = buffer;
    text += unit;
    return text;
}

std::string FormatSeconds(int64_t milliseconds) {
    return FormatFixed("%.3f", static_cast<double>(milliseconds) / 1000.0);
}

const uint8_t* BytesOf(std::string_view data) { return reinterpret_cast<const uint8_t*>(data.data()); }

void AppendTooLargeNote(std::string& text) {
    text += "\r\n\r\n";
    text += kDumpTooLargeNote;
}

// The rows over `data`, but none once the text holds more than `textLimit`
// characters.
void AppendDumpRows(std::string& text, std::string_view data, size_t textLimit) {
    for (size_t offset = 0; offset < data.size() && text.size() <= textLimit; offset += kHexRowBytes) {
        AppendHexRow(text, BytesOf(data) + offset, std::min(kHexRowBytes, data.size() - offset), '.', false);
    }
}

// Characters of one dump row: "XX " a byte, "| ", a character a byte, CR LF.
constexpr size_t kDumpRowChars = kHexRowBytes * 4 + 4;
// The length of the too-large note with its blank line.
constexpr size_t kNoteChars = 4 + kDumpTooLargeNote.size();

// Exactly enough for the rows of `bytes` bytes and the note, so that a dump
// is written into one allocation.
size_t DumpReservation(size_t bytes) {
    return (bytes + kHexRowBytes - 1) / kHexRowBytes * kDumpRowChars + kNoteChars;
}

}  // namespace

std::string FormatByteSize(int64_t bytes) {
    constexpr int64_t kKiB = 1024;
    constexpr int64_t kMiB = 1024 * 1024;
    if (bytes < kKiB) return std::to_string(bytes) + " B";
    if (bytes < kMiB) return FormatFixed("%.1f", static_cast<double>(bytes) / kKiB, " KB");
    return FormatFixed("%.1f", static_cast<double>(bytes) / kMiB, " MB");
}

int64_t StreamOffsetBase(const HttpTransaction* transaction) {
    if (transaction == nullptr) return 0;
    const link::TimingBlock& timings = transaction->Timings;
    return timings.captureStart > 0 ? timings.captureStart : timings.sendStart;
}

std::string FormatStreamOffset(const HttpTransaction* transaction, int64_t time) {
    if (time <= 0 || transaction == nullptr) return {};
    const int64_t base = StreamOffsetBase(transaction);
    if (base <= 0 || time < base) return {};
    return FormatSeconds(time - base);
}

std::string FormatSseOffset(const HttpTransaction* transaction, int64_t time) {
    if (time <= 0) return {};
    const int64_t base = StreamOffsetBase(transaction);
    if (base <= 0 || time < base) return std::to_string(time);
    return FormatSeconds(time - base);
}

std::string FormatWebSocketOffset(const HttpTransaction* transaction, const ContentBlock& block) {
    return FormatSseOffset(transaction, block.Timing);
}

std::string FormatHexDump(std::string_view data) {
    if (data.empty()) return std::string(kNoDataText);
    const std::string_view shown = data.substr(0, kHexDumpByteLimit);
    std::string text;
    text.reserve(DumpReservation(shown.size()));
    AppendDumpRows(text, shown, SIZE_MAX);
    if (data.size() > kHexDumpByteLimit) AppendTooLargeNote(text);
    return text;
}

std::string FormatHexDumpText(std::string_view data) {
    if (data.empty()) return std::string(kNoDataText);
    std::string text;
    // The last row written starts at or below the limit.
    text.reserve(std::min(DumpReservation(data.size()), kHexDumpTextLimit + kDumpRowChars + kNoteChars));
    AppendDumpRows(text, data, kHexDumpTextLimit);
    if (text.size() > kHexDumpTextLimit) AppendTooLargeNote(text);
    return text;
}

PreviewString MakePreviewText(std::string_view text) {
    // CR, LF and TAB are white space too, so trimming first is the same as
    // trimming after they became blanks. Only the bytes that the cut looks at
    // are collected: the preview's first bytes and the rest of a character
    // that starts before the cut.
    const std::string_view trimmed = TrimWhiteSpace(text);
    constexpr size_t kCollected = kPreviewBytes + 3;
    static_assert(kCollected <= PreviewString::kInPlaceBytes);
    std::array<char, kCollected> preview;
    size_t size = 0;
    for (size_t i = 0; i < trimmed.size() && size < kCollected; ++i) {
        const char c = trimmed[i] == '\r' || trimmed[i] == '\n' || trimmed[i] == '\t' ? ' ' : trimmed[i];
        if (c == ' ' && size > 0 && preview[size - 1] == ' ') continue;
        preview[size++] = c;
    }
    const std::string_view collected(preview.data(), size);
    if (size <= kPreviewBytes) return PreviewString(collected);
    // Cut before the character that would not fit whole; a byte of no
    // well-formed sequence counts alone. ASCII bytes are one character each.
    size_t cut = IsAsciiText(collected.substr(0, kPreviewBytes)) ? kPreviewBytes : 0;
    while (cut < kPreviewBytes) {
        const size_t length = std::max<size_t>(Utf8SequenceLength(collected, cut), 1);
        if (cut + length > kPreviewBytes) break;
        cut += length;
    }
    std::memcpy(preview.data() + cut, "...", 3);
    return PreviewString(std::string_view(preview.data(), cut + 3));
}

bool IsAsciiText(std::string_view bytes) {
    // Eight bytes at a time.
    size_t i = 0;
    uint64_t bits = 0;
    for (; i + 8 <= bytes.size(); i += 8) {
        uint64_t word;
        std::memcpy(&word, bytes.data() + i, sizeof word);
        bits |= word;
    }
    for (; i < bytes.size(); ++i) bits |= static_cast<unsigned char>(bytes[i]);
    return (bits & 0x8080808080808080ULL) == 0;
}

std::string_view TextBeforeZero(std::string_view bytes) { return bytes.substr(0, bytes.find('\0')); }

int ParseDigits(std::string_view digits) {
    if (digits.empty()) return -1;
    int64_t value = 0;
    for (const char c : digits) {
        if (c < '0' || c > '9') return -1;
        value = value * 10 + (c - '0');
        if (value > INT_MAX) return -1;
    }
    return static_cast<int>(value);
}

}  // namespace velmora::ui

/*
 * Checks the text helpers behind the stream views. FormatByteSize picks B, KB or MB. The three
 * offset formatters show a time relative to StreamOffsetBase. FormatHexDump and FormatHexDumpText
 * write hex rows, one capped by input bytes and one by output characters, and both end a cut dump
 * with kNote. MakePreviewText collapses white space and cuts a list preview without splitting a
 * UTF-8 character. IsAsciiText and ParseDigits are small byte and digit checks. Each test is
 * table-driven, with one case per edge.
 */
#include "views/core/stream_text.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <string>

#include "link/owned_bytes.h"

using namespace velmora::ui;
using namespace velmora::session;

namespace {

// A cut dump ends with this text: two CRLF pairs, then kDumpTooLargeNote, right after the last
// row's own CRLF.
const std::string kNote = "\r\n\r\n" + std::string(kDumpTooLargeNote);

// Below 1024 the exact count is shown with its sign. From 1024 up to 1048575 the size is in KB
// with one decimal, so 1048575 rounds to "1024.0 KB". From 1048576 it is in MB, the largest unit,
// so INT64_MAX stays in MB. 5452595 / 1048576 = 5.2000..., shown as "5.2 MB".
TEST(StreamTextTest, ByteSizes) {
    const struct {
        int64_t bytes;
        const char* text;
    } cases[] = {
        {INT64_MIN, "-9223372036854775808 B"},
        {-5, "-5 B"},
        {0, "0 B"},
        {1023, "1023 B"},
        {1024, "1.0 KB"},
        {1536, "1.5 KB"},
        {1048575, "1024.0 KB"},
        {1048576, "1.0 MB"},
        {5452595, "5.2 MB"},
        {INT64_MAX, "8796093022208.0 MB"},
    };
    for (const auto& c : cases) EXPECT_EQ(FormatByteSize(c.bytes), c.text) << c.bytes;
}

// The offset is (time - base) / 1000 with three decimals, e.g. (2234 - 1000) / 1000 = 1.234.
// FormatStreamOffset gives empty text whenever no offset can be taken: no transaction, no positive
// base, or a time below the base. The SSE and WebSocket forms fall back to the raw time instead. A
// time of zero or below stays empty in all three.
TEST(StreamTextTest, Offsets) {
    const struct {
        const char* name;
        bool transaction;
        int64_t captureStart;
        int64_t sendStart;
        int64_t time;
        const char* grpc;
        const char* sseAndWebSocket;
    } cases[] = {
        {"no transaction", false, 0, 0, 5000, "", "5000"},
        {"time zero", true, 0, 1000, 0, "", ""},
        {"negative time", true, 0, 1000, -7, "", ""},
        {"no base", true, 0, 0, 1500, "", "1500"},
        {"negative base", true, -3, -2, 1500, "", "1500"},
        {"below the send start", true, 0, 1000, 999, "", "999"},
        {"at the send start", true, 0, 1000, 1000, "0.000", "0.000"},
        {"above the send start", true, 0, 1000, 2234, "1.234", "1.234"},
        {"capture start before send start wins", true, 500, 1000, 750, "0.250", "0.250"},
        {"capture start after send start wins", true, 2000, 1000, 1500, "", "1500"},
        {"at the capture start", true, 2000, 1000, 2000, "0.000", "0.000"},
        {"capture start not positive: send start", true, -5, 1000, 1500, "0.500", "0.500"},
        {"large offset", true, 0, 1, 3600001, "3600.000", "3600.000"},
    };
    for (const auto& c : cases) {
        HttpTransaction transaction;
        transaction.Timings.captureStart = c.captureStart;
        transaction.Timings.sendStart = c.sendStart;
        const HttpTransaction* tx = c.transaction ? &transaction : nullptr;
        // FormatWebSocketOffset reads the time from the block's Timing, while the other two take
        // it as an argument.
        ContentBlock block;
        block.Timing = c.time;
        EXPECT_EQ(FormatStreamOffset(tx, c.time), c.grpc) << c.name;
        EXPECT_EQ(FormatSseOffset(tx, c.time), c.sseAndWebSocket) << c.name;
        EXPECT_EQ(FormatWebSocketOffset(tx, block), c.sseAndWebSocket) << c.name;
        EXPECT_EQ(StreamOffsetBase(tx), !c.transaction ? 0 : c.captureStart > 0 ? c.captureStart : c.sendStart)
            << c.name;
    }
}

// The counter is unsigned rather than uint8_t so that a range ending at 0xFF stops: b reaches 256
// and fails the test.
std::string Bytes(uint8_t first, uint8_t last) {
    std::string bytes;
    for (unsigned b = first; b <= last; ++b) bytes += static_cast<char>(b);
    return bytes;
}

// Padding for the bytes a short row lacks: three blanks for each absent "XX " group.
std::string Blanks(int groups) { return std::string(3 * groups, ' '); }

// A row is sixteen uppercase "XX " groups, then "| ", one character per byte and CRLF, 68
// characters when full. Bytes outside 0x20..0x7E show as '.', and empty input gives kNoDataText
// rather than an empty string.
TEST(StreamTextTest, HexDumpRows) {
    const struct {
        const char* name;
        std::string data;
        std::string dump;
    } cases[] = {
        {"empty", "", std::string(kNoDataText)},
        {"full row", Bytes(0x41, 0x50), "41 42 43 44 45 46 47 48 49 4A 4B 4C 4D 4E 4F 50 | ABCDEFGHIJKLMNOP\r\n"},
        {"short row", std::string("\x00\x41\x7F", 3), "00 41 7F " + Blanks(13) + "| .A.\r\n"},
        {"seventeen bytes: two rows", Bytes(0x41, 0x51),
         "41 42 43 44 45 46 47 48 49 4A 4B 4C 4D 4E 4F 50 | ABCDEFGHIJKLMNOP\r\n"
         "51 " + Blanks(15) + "| Q\r\n"},
        {"printable edges", "\x1F\x20\x7E\x7F\x80\xFF", "1F 20 7E 7F 80 FF " + Blanks(10) + "| . ~...\r\n"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FormatHexDump(c.data), c.dump) << c.name;
        EXPECT_EQ(FormatHexDumpText(c.data), c.dump) << c.name;
    }
}

std::string RowsOfA(int rows) {
    std::string row;
    for (int i = 0; i < 16; ++i) row += "61 ";
    row += "| aaaaaaaaaaaaaaaa\r\n";
    std::string text;
    for (int i = 0; i < rows; ++i) text += row;
    return text;
}

// FormatHexDump writes at most 65,536 bytes, or 4,096 full rows. Any longer input gets exactly
// those rows plus kNote, however far past the cap it goes.
TEST(StreamTextTest, HexDumpStopsAtItsByteCap) {
    std::string lastRowOf15;
    for (int i = 0; i < 15; ++i) lastRowOf15 += "61 ";
    lastRowOf15 += "   | " + std::string(15, 'a') + "\r\n";
    EXPECT_EQ(FormatHexDump(std::string(65535, 'a')), RowsOfA(4095) + lastRowOf15) << "one byte short";
    EXPECT_EQ(FormatHexDump(std::string(65536, 'a')), RowsOfA(4096)) << "at the cap";
    EXPECT_EQ(FormatHexDump(std::string(65537, 'a')), RowsOfA(4096) + kNote) << "one byte past";
    EXPECT_EQ(FormatHexDump(std::string(200000, 'a')), RowsOfA(4096) + kNote) << "far past";
}

// FormatHexDumpText caps characters, not bytes, and checks the cap only after a row is written. So
// the row that passes 65,535 is kept, then kNote follows. One byte past 963 full rows adds a short
// row of 3 + 15 * 3 + 2 + 1 + 2 = 53 characters, giving 65,537 and the note.
TEST(StreamTextTest, HexDumpTextStopsAtItsTextCap) {
    // A full row is 68 characters: 963 of them stay below 65,536 characters,
    // the 964th passes 65,535.
    const struct {
        const char* name;
        size_t bytes;
        size_t rowCharacters;  // of the rows written
        bool note;
    } cases[] = {
        {"963 rows", 963 * 16, 963 * 68, false},
        {"a short row passes the cap", 963 * 16 + 1, 963 * 68 + 53, true},
        {"964 rows pass the cap", 964 * 16, 964 * 68, true},
        {"no row after the cap", 964 * 16 + 1, 964 * 68, true},
        {"large payload", 1 << 20, 964 * 68, true},
    };
    for (const auto& c : cases) {
        const std::string data(c.bytes, 'b');
        const std::string dump = FormatHexDumpText(data);
        // The note is stripped when expected, so that only row characters are counted and
        // compared.
        const std::string rows = dump.substr(0, c.note ? dump.size() - kNote.size() : dump.size());
        EXPECT_EQ(rows.size(), c.rowCharacters) << c.name;
        EXPECT_EQ(dump.ends_with(kNote), c.note) << c.name;
        // The rows are those of the complete dump.
        EXPECT_EQ(rows, FormatHexDump(data).substr(0, rows.size())) << c.name;
    }
}

// CR, LF and tab become blanks, runs of blanks merge, and white space is trimmed at both ends,
// vertical tab and form feed included. At most 160 bytes are kept, with "..." appended when more
// followed. A UTF-8 character crossing byte 160 is dropped whole, while a byte that starts no
// complete character counts alone.
TEST(StreamTextTest, Previews) {
    // x159 plus a two-byte character is 161 bytes, one past the cut, so that character is dropped.
    // x158 plus the same character is exactly 160 bytes and stays whole.
    const std::string x158(158, 'x'), x159(159, 'x'), x160(160, 'x');
    const struct {
        const char* name;
        std::string text;
        std::string preview;
    } cases[] = {
        {"empty", "", ""},
        {"only white space", " \r\n\t\v\f ", ""},
        {"line breaks and tabs become blanks", "a\rb\nc\td", "a b c d"},
        {"runs of blanks become one", "a  b     c", "a b c"},
        {"mixed runs", "a \t\r\n b", "a b"},
        {"white space at both ends", "\r\n  \t lead and trail \t\v ", "lead and trail"},
        {"other white space inside stays", "a\vb", "a\vb"},
        {"160 bytes stay", x160, x160},
        {"161 bytes are cut", x160 + "y", x160 + "..."},
        {"blanks collapse before the cut", std::string(200, ' ') + x159 + "   z", x159 + " ..."},
        {"two-byte character ends at the cut", x158 + "\xC3\xA9", x158 + "\xC3\xA9"},
        {"two-byte character before the cut", x158 + "\xC3\xA9y", x158 + "\xC3\xA9..."},
        {"two-byte character across the cut", x159 + "\xC3\xA9", x159 + "..."},
        {"three-byte character across the cut", x158 + "\xE2\x82\xAC", x158 + "..."},
        {"four-byte character across the cut", std::string(157, 'x') + "\xF0\x9F\x98\x80", std::string(157, 'x') + "..."},
        {"four-byte character ends at the cut", std::string(156, 'x') + "\xF0\x9F\x98\x80y",
         std::string(156, 'x') + "\xF0\x9F\x98\x80..."},
        {"invalid byte at the cut counts alone", x159 + "\xC3x", x159 + "\xC3..."},
        {"invalid bytes across the cut", x159 + "\xFF\xFF", x159 + "\xFF..."},
        {"truncated sequence at the cut counts alone", x159 + "\xE2\x82", x159 + "\xE2..."},
    };
    for (const auto& c : cases) {
        const PreviewString preview = MakePreviewText(c.text);
        EXPECT_EQ(preview, c.preview) << c.name;
        EXPECT_FALSE(preview.OnHeap()) << c.name;  // a list row's preview takes no heap block
    }
}

// A byte of 0x80 and above at every place of a text longer than two words
// of eight bytes: within a word and in the tail.
TEST(StreamTextTest, AsciiTextHasNoByteFrom0x80) {
    // An empty text and 0x7F both count as ASCII; only bytes from 0x80 fail.
    EXPECT_TRUE(IsAsciiText(""));
    EXPECT_TRUE(IsAsciiText(std::string(17, '\x7f')));
    for (size_t at = 0; at < 17; ++at) {
        std::string text(17, 'a');
        text[at] = '\x80';
        EXPECT_FALSE(IsAsciiText(text)) << at;
    }
}

// Only a run of decimal digits up to INT_MAX parses, and leading zeros are allowed. An empty text,
// a sign, a blank, any other character or a value past 2147483647 gives -1.
TEST(StreamTextTest, ParseDigits) {
    const struct {
        const char* text;
        int value;
    } cases[] = {
        {"0", 0},
        {"7", 7},
        {"007", 7},
        {"2147483647", INT_MAX},
        {"00000000002147483647", INT_MAX},
        {"2147483648", -1},
        {"99999999999", -1},
        {"", -1},
        {" 7", -1},
        {"7 ", -1},
        {"+7", -1},
        {"-7", -1},
        {"7a", -1},
        {"x", -1},
        {"1.5", -1},
    };
    for (const auto& c : cases) EXPECT_EQ(ParseDigits(c.text), c.value) << '"' << c.text << '"';
}

}  // namespace

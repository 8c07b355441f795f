/*
 * These tests check that BytesToUtf8 keeps valid UTF-8 as it is and turns each byte that is not
 * part of a valid sequence into the UTF-8 form of the same Latin-1 code point. They also check
 * that EscapeControlBytes shows control bytes as \xNN while leaving every other byte alone.
 */
#include "platform/text_bytes.h"

#include <gtest/gtest.h>

using namespace velmora::platform;

namespace {

using velmora::platform::BytesToUtf8;
using velmora::platform::IsValidUtf8;

// Rejected bytes are mapped one by one. The overlong pair gives two two-byte characters, not one
// replacement. A valid character before a cut sequence stays untouched, and the NUL case is built
// with an explicit length so the byte survives.
TEST(TextBytes, Utf8StaysAndOtherBytesMapToLatin1) {
    struct Case {
        std::string bytes;
        std::string expected;
    } cases[] = {
        {"", ""},
        {"plain ASCII", "plain ASCII"},
        {std::string("nul\0inside", 10), std::string("nul\0inside", 10)},
        {"\xC3\xA4 \xE2\x82\xAC \xF0\x9F\x98\x80", "\xC3\xA4 \xE2\x82\xAC \xF0\x9F\x98\x80"},
        {"caf\xE9", "caf\xC3\xA9"},                       // Latin-1 byte
        {"\xFF\xFE", "\xC3\xBF\xC3\xBE"},
        {"\xC3", "\xC3\x83"},                             // cut sequence
        {"\xC3\xA4\xC3", "\xC3\xA4\xC3\x83"},
        {"\xC0\xAF", "\xC3\x80\xC2\xAF"},                 // overlong
        {"\xED\xA0\x80", "\xC3\xAD\xC2\xA0\xC2\x80"},     // surrogate
        {"\xF4\x90\x80\x80", "\xC3\xB4\xC2\x90\xC2\x80\xC2\x80"},  // above U+10FFFF
        {"\x80x", "\xC2\x80x"},                           // stray continuation byte
    };
    for (const auto& c : cases) {
        const std::string text = BytesToUtf8(c.bytes);
        EXPECT_EQ(text, c.expected) << c.bytes;
        // Beyond matching, every result must also pass IsValidUtf8.
        EXPECT_TRUE(IsValidUtf8(text)) << c.bytes;
    }
    // IsValidUtf8 on its own rejects a raw Latin-1 byte and accepts its converted form.
    EXPECT_FALSE(IsValidUtf8("caf\xE9"));
    EXPECT_TRUE(IsValidUtf8("caf\xC3\xA9"));
}

// Names differing only in control bytes stay apart in a list; nothing else changes.
TEST(TextBytes, ControlBytesInNamesAreShownEscaped) {
    struct Case {
        std::string name;
        std::string shown;
    } cases[] = {
        {"", ""},
        {"Plain rule \\ with backslash", "Plain rule \\ with backslash"},
        {"a\x01" "b", "a\\x01b"},
        {"a\x02" "b", "a\\x02b"},
        {std::string("\0\x1F\x7F", 3), "\\x00\\x1F\\x7F"},
        {"tab\tline\r\n", "tab\\x09line\\x0D\\x0A"},
        {"\xC3\xA4 \xE2\x82\xAC caf\xE9 \x80", "\xC3\xA4 \xE2\x82\xAC caf\xE9 \x80"},  // bytes at and above 0x80 stay
    };
    // The escapes use two uppercase hex digits and cover 0x00 to 0x1F and 0x7F. Backslashes and
    // bytes at or above 0x80 pass through.
    for (const Case& c : cases) EXPECT_EQ(velmora::platform::EscapeControlBytes(c.name), c.shown) << c.shown;
}

}  // namespace

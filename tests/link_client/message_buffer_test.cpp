/*
 * Checks the message buffer's contract with table-driven cases. Appends write at the cursor, set
 * the size to the cursor plus the bytes written, and grow the storage by doubling from 1,024;
 * wrapped (non-owning) bytes are first copied into owned storage. Reads take little-endian
 * integers and length-prefixed strings from the cursor, and a read that does not fit yields zero
 * or an empty result. Reset and move leave an empty buffer that still counts as owning, so the
 * next append allocates afresh.
 */
#include "link/message_buffer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

using namespace velmora::link;

namespace {

// Views the bytes from the start up to Size, not up to the cursor or the capacity, so the checks
// see exactly what an append left behind.
std::string Text(const MessageBuffer& buffer) {
    return std::string(reinterpret_cast<const char*>(buffer.Data()), static_cast<size_t>(buffer.Size()));
}

// An owned buffer holding `text`, cursor at its end.
MessageBuffer Built(const std::string& text) {
    MessageBuffer buffer;
    buffer.Append(text.data(), static_cast<int32_t>(text.size()));
    return buffer;
}

// A non-owning view of the string's bytes; the string must outlive any buffer that wraps it, which
// is why each wrapped text here is a local that stays alive across its case.
std::span<const std::byte> AsBytes(const std::string& text) {
    return {reinterpret_cast<const std::byte*>(text.data()), text.size()};
}

TEST(MessageBufferTest, AppendWritesAtTheCursorAndGrows) {
    const std::string wrapped = "hello";
    const std::string filler(3000, 'z');
    // Each case builds a starting buffer, runs one or more appends and checks the returned value
    // (the new size), the size, the cursor and the capacity, and whether Data still points where
    // it did, which tells an in-place write from a reallocation.
    struct Case {
        const char* name;
        std::function<MessageBuffer()> start;
        std::function<int32_t(MessageBuffer&)> append;
        int32_t size;
        int32_t capacity;
        std::string head;  // the first bytes of the result
        bool inPlace;      // the storage did not move
    } cases[] = {
        {"one byte into an empty buffer", [] { return MessageBuffer(); },
         [](MessageBuffer& b) { return b.Append("a", 1); }, 1, 1024, "a", false},
        {"in place while it fits", [] { return Built("0123456789"); },
         [](MessageBuffer& b) { return b.Append("abc", 3); }, 13, 1024, "0123456789abc", true},
        {"3,000 bytes onto 100 of 1,024 take 4,096", [] { return Built(std::string(100, 'x')); },
         [&](MessageBuffer& b) { return b.Append(filler.data(), 3000); }, 3100, 4096,
         std::string(100, 'x') + "zz", false},
        {"one byte onto a full 1,024 doubles", [] { return Built(std::string(1024, 'x')); },
         [](MessageBuffer& b) { return b.Append("y", 1); }, 1025, 2048, "xxxx", false},
        {"overwrite at the cursor cuts what lay beyond",
         [] {
             // This leaves the cursor at 2 with a size of 6, so appending two bytes ends at 4 and
             // drops "ef": the new size is the cursor plus the length, not the old size plus the
             // length.
             MessageBuffer b = Built("abcdef");
             b.Rewind();
             char two[2];
             b.ReadBytes(two, 2);
             return b;
         },
         [](MessageBuffer& b) { return b.Append("XY", 2); }, 4, 1024, "abXY", true},
        {"a wrapped buffer becomes an owned copy",
         [&] {
             // Wrap leaves the capacity at the wrapped length, 5, so appending one byte at cursor
             // 5 copies into a fresh 1,024-byte owned block instead of writing past the caller's
             // bytes.
             MessageBuffer b = MessageBuffer::Wrap(AsBytes(wrapped));
             char five[5];
             b.ReadBytes(five, 5);
             return b;
         },
         [](MessageBuffer& b) { return b.Append("!", 1); }, 6, 1024, "hello!", false},
        {"a wrapped buffer is copied even when written at its start",
         [&] { return MessageBuffer::Wrap(AsBytes(wrapped)); },
         [](MessageBuffer& b) { return b.Append("J", 1); }, 1, 1024, "J", false},
        {"null data does nothing", [] { return Built("abc"); },
         [](MessageBuffer& b) { return b.Append(nullptr, 5); }, 3, 1024, "abc", true},
        {"length 0 does nothing", [] { return Built("abc"); },
         [](MessageBuffer& b) { return b.Append("q", 0); }, 3, 1024, "abc", true},
        {"negative length does nothing", [] { return Built("abc"); },
         [](MessageBuffer& b) { return b.Append("q", -4); }, 3, 1024, "abc", true},
        {"its own bytes, growing", [] { return Built(std::string(1024, 'k')); },
         [](MessageBuffer& b) { return b.Append(b.Data(), 1024); }, 2048, 2048, std::string(1024, 'k') + "k",
         false},
        {"integers and strings little-endian", [] { return MessageBuffer(); },
         [](MessageBuffer& b) {
             // Four bytes, then eight, then a four-byte zero length for the empty string, then a
             // length of 2 and "hi": 4 + 8 + 4 + 6 = 22 bytes, with no terminator after either
             // string.
             b.AppendInt32(0x04030201);
             b.AppendInt64(-2);
             b.AppendString("");
             return b.AppendString("hi");
         },
         22, 1024,
         std::string("\x01\x02\x03\x04\xFE\xFF\xFF\xFF\xFF\xFF\xFF\xFF\0\0\0\0\x02\0\0\0hi", 22), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MessageBuffer buffer = c.start();
        // Captured before the append so that a move of the storage shows as a changed pointer; in
        // the own-bytes case the source pointer dies as the buffer grows, and the head check shows
        // the copied bytes still arrived.
        const std::byte* before = buffer.Data();
        EXPECT_EQ(c.append(buffer), c.size);
        EXPECT_EQ(buffer.Size(), c.size);
        EXPECT_EQ(buffer.Cursor(), c.size);
        // Growth doubles until the needed size fits: 100 + 3,000 = 3,100 passes 1,024 and 2,048
        // and lands at 4,096, while 1,024 + 1 takes 2,048.
        EXPECT_EQ(buffer.Capacity(), c.capacity);
        EXPECT_TRUE(buffer.OwnsData());
        EXPECT_EQ(Text(buffer).substr(0, c.head.size()), c.head);
        EXPECT_EQ(buffer.Data() == before, c.inPlace);
    }
    EXPECT_EQ(wrapped, "hello") << "wrapped bytes are never written";
}

TEST(MessageBufferTest, ReadsGiveZerosForMissingFields) {
    enum class Kind { Int32, Int64, String, Bytes };
    struct Read {
        Kind kind;
        int32_t count;         // Bytes: how many
        std::string expected;  // the string or the bytes read; integers as decimal text
        int32_t cursorAfter;
    };
    // A read that lacks bytes returns 0 or empty, and for integers and byte runs it leaves the
    // cursor where it was; a string whose length word is whole but whose body is too long or
    // negative still consumes the four length bytes, so the next field starts at cursor 4.
    struct Case {
        const char* name;
        std::string message;
        std::vector<Read> reads;
    } cases[] = {
        {"int32", std::string("\xFE\xFF\xFF\xFF", 4), {{Kind::Int32, 0, "-2", 4}, {Kind::Int32, 0, "0", 4}}},
        {"int32 short of a byte", "abc", {{Kind::Int32, 0, "0", 0}, {Kind::Int32, 0, "0", 0}}},
        {"int64", std::string("\x01\0\0\0\0\0\0\x80", 8), {{Kind::Int64, 0, "-9223372036854775807", 8}}},
        {"int64 short of a byte", std::string(7, '\x01'), {{Kind::Int64, 0, "0", 0}, {Kind::Int32, 0, "16843009", 4}}},
        {"string then int", std::string("\x03\0\0\0abc\x07\0\0\0", 11),
         {{Kind::String, 0, "abc", 7}, {Kind::Int32, 0, "7", 11}}},
        {"empty string", std::string("\0\0\0\0", 4), {{Kind::String, 0, "", 4}}},
        {"string longer than the rest: next field just past the length",
         std::string("\x0A\0\0\0abcd", 8), {{Kind::String, 0, "", 4}, {Kind::Int32, 0, "1684234849", 8}}},
        {"negative string length", std::string("\xFF\xFF\xFF\xFFxyz", 7), {{Kind::String, 0, "", 4}}},
        {"string without a whole length word", "ab", {{Kind::String, 0, "", 0}}},
        {"bytes", "abcde", {{Kind::Bytes, 3, "abc", 3}, {Kind::Bytes, 2, "de", 5}, {Kind::Bytes, 0, "", 5}}},
        {"bytes longer than the rest", "abcde", {{Kind::Bytes, 6, std::string(6, '\0'), 0}}},
        {"negative count", "abcde", {{Kind::Bytes, -1, "", 0}}},
        {"everything on an empty buffer", "",
         {{Kind::Int32, 0, "0", 0}, {Kind::Int64, 0, "0", 0}, {Kind::String, 0, "", 0},
          {Kind::Bytes, 2, std::string(2, '\0'), 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MessageBuffer buffer = MessageBuffer::Wrap(AsBytes(c.message));
        for (const Read& read : c.reads) {
            std::string got;
            switch (read.kind) {
                case Kind::Int32: got = std::to_string(buffer.ReadInt32()); break;
                case Kind::Int64: got = std::to_string(buffer.ReadInt64()); break;
                case Kind::String: got = buffer.ReadString(); break;
                case Kind::Bytes: {
                    // Filled with a marker: a read that must not touch it leaves it.
                    std::string destination(8, '#');
                    // With a negative count the marker must survive; with a count past the end,
                    // the first count bytes come back as zeros and the cursor stays put.
                    buffer.ReadBytes(destination.data(), read.count);
                    // A negative count is checked against the whole marker, since substr cannot
                    // take a negative size; any change shows up as "touched", which no case
                    // expects.
                    got = read.count < 0 ? (destination == std::string(8, '#') ? "" : "touched")
                                         : destination.substr(0, static_cast<size_t>(read.count));
                    break;
                }
            }
            EXPECT_EQ(got, read.expected);
            EXPECT_EQ(buffer.Cursor(), read.cursorAfter);
        }
    }
}

// Reset frees owned storage and zeroes the size, capacity and cursor, yet the buffer still counts
// as owning, so the next append allocates the usual 1,024 bytes.
TEST(MessageBufferTest, ResetFreesAndStartsAgain) {
    MessageBuffer owned = Built("some bytes");
    owned.Reset();
    EXPECT_EQ(owned.Data(), nullptr);
    EXPECT_EQ(owned.Size(), 0);
    EXPECT_EQ(owned.Capacity(), 0);
    EXPECT_EQ(owned.Cursor(), 0);
    EXPECT_TRUE(owned.OwnsData());
    EXPECT_EQ(owned.Append("x", 1), 1);
    EXPECT_EQ(owned.Capacity(), 1024);

    // A wrapped buffer lets go of the bytes without freeing them (a sanitizer
    // build reports a free of storage it does not own).
    const std::string text = "wrapped";
    // Wrap sets the capacity to the wrapped length, 7, and marks the bytes as not owned.
    MessageBuffer wrapped = MessageBuffer::Wrap(AsBytes(text));
    EXPECT_FALSE(wrapped.OwnsData());
    EXPECT_EQ(wrapped.Capacity(), 7);
    wrapped.Reset();
    EXPECT_TRUE(wrapped.OwnsData());
    EXPECT_EQ(wrapped.Data(), nullptr);

    // Moving hands the storage over and leaves an empty owning buffer.
    MessageBuffer moved = std::move(owned);
    EXPECT_EQ(Text(moved), "x");
    // The moved-from buffer is left with no data and owning, the same state that Reset leaves.
    EXPECT_EQ(owned.Data(), nullptr);  // NOLINT(bugprone-use-after-move)
    EXPECT_TRUE(owned.OwnsData());
}

}  // namespace

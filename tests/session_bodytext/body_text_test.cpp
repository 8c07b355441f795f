/*
 * These tests cover the body text helpers. GetContentTextLimited returns the raw body cut at
 * kTextViewerLimit (two MiB by these cases), with kTextViewerNote appended after a cut.
 * GetContentText returns the whole body, but only when the part IsText. GetContentHexDump joins
 * each block's HexDump and stops after the first row that passes kHexViewerLimit, then adds
 * kHexViewerNote. Blocks without bytes add nothing to any of them.
 */
#include "session/body_text.h"

#include <algorithm>

#include <gtest/gtest.h>

#include "body_support.h"

using namespace velmora::session;
using namespace velmora::link;

namespace {

using bodytest::AppendChunks;

constexpr size_t kMiB = 1024 * 1024;

// The size check needs more than the 6 bytes of line breaks, so each note has text between them.
void ExpectNoteForm(std::string_view note) {
    EXPECT_TRUE(note.starts_with("\r\n\r\n"));
    EXPECT_TRUE(note.ends_with("\r\n"));
    EXPECT_GT(note.size(), 6u);
}

TEST(BodyTextTest, NotesHaveTheirForm) {
    ExpectNoteForm(kTextViewerNote);
    ExpectNoteForm(kHexViewerNote);
    EXPECT_NE(kTextViewerNote, kHexViewerNote);
}

// A body of a few blocks of distinct bytes, so a wrong cut or order shows.
std::vector<std::string> PatternChunks(const std::vector<size_t>& sizes) {
    std::vector<std::string> chunks;
    char fill = 'a';
    for (size_t size : sizes) {
        std::string chunk(size, fill);
        if (size > 0) chunk.back() = static_cast<char>(fill - 'a' + 'A');
        chunks.push_back(std::move(chunk));
        ++fill;
    }
    return chunks;
}

std::string Joined(const std::vector<std::string>& chunks) {
    std::string all;
    for (const std::string& c : chunks) all += c;
    return all;
}

TEST(BodyTextTest, LimitedTextCutsAtTwoMebibytes) {
    struct Case {
        const char* name;
        std::vector<size_t> sizes;
        bool cut;
    };
    // 3 × 700000 + 1045728 = 3145728 bytes, which is exactly 3 MiB. The second and third cases sit
    // at the limit and one byte past it.
    const Case cases[] = {
        {"3 MiB in uneven blocks", {700000, 700000, 700000, 1045728}, true},
        {"exactly the limit, empty block after", {kMiB, kMiB, 0}, false},
        {"one byte over, in a block of its own", {kMiB, kMiB, 1}, true},
        {"one block far over", {3 * kMiB}, true},
        {"small", {5, 0, 7}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MessagePart part;
        const std::vector<std::string> chunks = PatternChunks(c.sizes);
        AppendChunks(part, chunks);
        const std::string body = Joined(chunks);

        // truncated starts at -1, so the test sees that both 1 and 0 are actually written.
        int truncated = -1;
        const std::string text = GetContentTextLimited(part, &truncated);
        if (c.cut) {
            EXPECT_EQ(truncated, 1);
            // A cut text is exactly the limit's bytes of the body followed by the note, with
            // nothing lost or duplicated at a block edge.
            ASSERT_EQ(text.size(), kTextViewerLimit + kTextViewerNote.size());
            EXPECT_EQ(text.compare(0, kTextViewerLimit, body, 0, kTextViewerLimit), 0);
            EXPECT_EQ(text.substr(kTextViewerLimit), kTextViewerNote);
        } else {
            EXPECT_EQ(truncated, 0);
            EXPECT_EQ(text, body);
        }
        EXPECT_EQ(GetContentTextLimited(part), text);  // truncated may be omitted
    }
}

TEST(BodyTextTest, LimitedTextDoesNotTestForText) {
    MessagePart part;
    // Control bytes make IsText false. The limited text returns them unchanged, while the full
    // text returns empty.
    AppendChunks(part, {std::string("\x01\x02\x7f", 3)});
    EXPECT_FALSE(part.IsText());
    EXPECT_EQ(GetContentTextLimited(part), std::string("\x01\x02\x7f", 3));
    EXPECT_EQ(GetContentText(part), "");

    MessagePart empty;
    int truncated = -1;
    // An empty part gives empty text and still sets truncated to 0.
    EXPECT_EQ(GetContentTextLimited(empty, &truncated), "");
    EXPECT_EQ(truncated, 0);
}

TEST(BodyTextTest, FullTextJoinsEveryBlockWhenTheBodyIsText) {
    MessagePart part;
    // The full text has no size limit: 3 MiB + 4 bytes, with the empty block adding nothing.
    AppendChunks(part, {"ab", "", "cd", std::string(3 * kMiB, 'x')});
    const std::string text = GetContentText(part);
    EXPECT_EQ(text.size(), 4 + 3 * kMiB);
    EXPECT_EQ(text.substr(0, 5), "abcdx");
    EXPECT_EQ(GetContentText(MessagePart{}), "");
}

TEST(BodyTextTest, BlocksWithoutBytesAddNothing) {
    MessagePart withEmpty, plain;
    AppendChunks(withEmpty, {"", "ab", "", "cd", ""});
    AppendChunks(plain, {"ab", "cd"});
    EXPECT_EQ(GetContentTextLimited(withEmpty), "abcd");
    // An empty block adds no hex rows, not even a blank one, in either dump form.
    EXPECT_EQ(GetContentHexDump(withEmpty, true), GetContentHexDump(plain, true));
    EXPECT_EQ(GetContentHexDump(withEmpty, false), GetContentHexDump(plain, false));
    EXPECT_EQ(GetContentHexDump(MessagePart{}, true), "");
}

TEST(BodyTextTest, HexDumpStopsAfterTheRowThatPassesTheMark) {
    // A hex row is 68 characters (16 bytes), a plain row 66 (64 bytes); a
    // hex block ends in a row for its last bytes, blank when there are none.
    // 964 hex rows (65,552) and 993 plain rows (65,538) are the first to pass
    // 65,536.
    constexpr size_t kWhole = 0;
    struct Case {
        const char* name;
        std::vector<size_t> sizes;
        bool withHex;
        size_t rows;  // rows shown before the note; kWhole: the whole dump, no note
    };
    const Case cases[] = {
        {"blocks ending before the mark", std::vector<size_t>(10, 1000), true, kWhole},
        {"blocks ending before the mark, plain", std::vector<size_t>(10, 1000), false, kWhole},
        {"a block ending one row short, then the row that passes", {963 * 16 - 16, 100}, true, 964},
        {"a block ending on the row that passes, then another", {963 * 16, 100}, true, 964},
        {"the mark passed inside the sixteenth block", std::vector<size_t>(20, 1000), true, 964},
        {"the mark passed inside a later block, plain", std::vector<size_t>(20, 5000), false, 993},
        {"one block of 64 MiB", {64 * kMiB}, true, 964},
        {"one block of 64 MiB, plain", {64 * kMiB}, false, 993},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MessagePart part;
        // Every part starts with a block without bytes. If that block added a row, every expected
        // row count would be off by one.
        AppendChunks(part, std::vector<std::string>(1, std::string()));
        for (size_t size : c.sizes) AppendChunks(part, {std::string(size, 'q')});
        // The same rows from blocks cut short enough to be dumped whole.
        std::string rowsOfEveryBlock;
        for (size_t size : c.sizes) {
            MessagePart shortened;
            // Each block is dumped alone, capped at 70000 bytes. That is over 4000 hex rows or
            // 1000 plain rows, enough to reach the mark, and it keeps the 64 MiB case cheap.
            AppendChunks(shortened, {std::string(std::min<size_t>(size, 70000), 'q')});
            rowsOfEveryBlock += shortened.Blocks[0].HexDump(c.withHex);
        }

        const std::string dump = GetContentHexDump(part, c.withHex);
        if (c.rows == kWhole) {
            EXPECT_EQ(dump, rowsOfEveryBlock);
            // In the whole-dump cases, 1000 bytes make 63 hex rows, so ten blocks are 630 rows, or
            // 42840 characters. Plain they make 16 rows, or 10560 characters. Both stay under the
            // limit.
            EXPECT_LE(dump.size(), kHexViewerLimit);
            continue;
        }
        // In the twenty-block hex case each block gives 63 rows, so fifteen blocks give 945 rows.
        // Row 964 falls in the sixteenth block, and 963 × 68 = 65484 still fits.
        const size_t rowChars = c.withHex ? 68 : 66;
        ASSERT_EQ(dump.size(), c.rows * rowChars + kHexViewerNote.size());
        EXPECT_GT(c.rows * rowChars, kHexViewerLimit);
        // The row before the last fits under the limit and the last one passes it, so the dump
        // stops at the first row over.
        EXPECT_LE((c.rows - 1) * rowChars, kHexViewerLimit);
        EXPECT_EQ(dump.substr(0, c.rows * rowChars), rowsOfEveryBlock.substr(0, c.rows * rowChars));
        EXPECT_TRUE(dump.ends_with(kHexViewerNote));
    }
}

}  // namespace

#include "session/body_text.h"

#include <gtest/gtest.h>

#include "body_support.h"

using namespace velmora::session;
using namespace velmora::link;

namespace {

using bodytest::AppendChunks;

constexpr size_t kMiB = 1024 * 1024;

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

        int truncated = -1;
        const std::string text = GetContentTextLimited(part, &truncated);
        if (c.cut) {
            EXPECT_EQ(truncated, 1);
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
    AppendChunks(part, {std::string("\x01\x02\x7f", 3)});
    EXPECT_FALSE(part.IsText());
    EXPECT_EQ(GetContentTextLimited(part), std::string("\x01\x02\x7f", 3));
    EXPECT_EQ(GetContentText(part), "");

    MessagePart empty;
    int truncated = -1;
    EXPECT_EQ(GetContentTextLimited(empty, &truncated), "");
    EXPECT_EQ(truncated, 0);
}

TEST(BodyTextTest, FullTextJoinsEveryBlockWhenTheBodyIsText) {
    MessagePart part;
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
    EXPECT_EQ(GetContentHexDump(withEmpty, true), GetContentHexDump(plain, true));
    EXPECT_EQ(GetContentHexDump(withEmpty, false), GetContentHexDump(plain, false));
    EXPECT_EQ(GetContentHexDump(MessagePart{}, true), "");
}

TEST(BodyTextTest, HexDumpStopsAfterTheBlockThatPassesTheMark) {
    // Each 1,000-byte block dumps as 63 lines of 68 characters: 4,284.
    MessagePart part;
    AppendChunks(part, std::vector<std::string>(20, std::string(1000, 'q')));
    const size_t blockDump = part.Blocks[0].HexDump(true).size();
    ASSERT_EQ(blockDump, 4284u);

    const std::string dump = GetContentHexDump(part, true);
    const size_t blocksShown = kHexViewerLimit / blockDump + 1;  // 16: the one passing the mark is whole
    ASSERT_EQ(dump.size(), blocksShown * blockDump + kHexViewerNote.size());
    EXPECT_GT(blocksShown * blockDump, kHexViewerLimit);
    EXPECT_TRUE(dump.ends_with(kHexViewerNote));
    EXPECT_EQ(dump.substr(0, blockDump), part.Blocks[0].HexDump(true));

    // Fewer blocks that stay under the mark: every dump, no note.
    MessagePart small;
    AppendChunks(small, std::vector<std::string>(blocksShown - 1, std::string(1000, 'q')));
    const std::string whole = GetContentHexDump(small, true);
    EXPECT_EQ(whole.size(), (blocksShown - 1) * blockDump);
    EXPECT_EQ(whole.find("too large"), std::string::npos);

    // The last block passing the mark still gets the note.
    MessagePart last;
    AppendChunks(last, {std::string(70000, 'z')});
    const std::string plain = GetContentHexDump(last, false);
    EXPECT_EQ(plain, last.Blocks[0].HexDump(false) + std::string(kHexViewerNote));
}

}  // namespace

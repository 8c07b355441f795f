// Reading zip archives back: a hand-built archive with a stored and a
// deflated member reads back whole, and every kind of damage is found.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>
#include <zlib.h>

#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "formats/zip_reading.h"
#include "support/test_env.h"

using namespace velmora::formats;

namespace {

// Appends the low 16 bits of value little-endian, low byte first, as zip header fields are stored.
void Put16(std::string& out, uint32_t value) {
    out += static_cast<char>(value & 0xFF);
    out += static_cast<char>(value >> 8 & 0xFF);
}
// The low half first, then the high half, gives the 4-byte little-endian field.
void Put32(std::string& out, uint32_t value) {
    Put16(out, value & 0xFFFF);
    Put16(out, value >> 16);
}

// Raw deflate data: a zlib stream without its 2-byte header and 4-byte check.
std::string Deflate(const std::string& data) {
    // compressBound gives a buffer size that fits any compressed result, so compress2 at level 6
    // has room; size then shrinks to the bytes actually written.
    uLongf size = compressBound(static_cast<uLong>(data.size()));
    std::string out(size, '\0');
    compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(data.data()),
              static_cast<uLong>(data.size()), 6);
    // A zlib stream is a 2-byte header, the raw deflate data and a 4-byte Adler-32 check; cutting
    // both ends leaves the raw stream that zip method 8 holds.
    return out.substr(2, size - 6);
}

// One member to write: its name, its uncompressed data, and whether it is deflated (method 8) or
// stored (method 0).
struct ZipMember {
    std::string name;
    std::string data;
    bool deflated;
};

// The archive's bytes, with an end-record comment.
std::string BuildArchive(const std::vector<ZipMember>& members) {
    // Local headers and data go into archive member by member; central directory entries gather in
    // directory and are appended after all data, since each entry records its member's
    // local-header offset.
    std::string archive, directory;
    for (const ZipMember& m : members) {
        const std::string packed = m.deflated ? Deflate(m.data) : m.data;
        // CRC-32 of the uncompressed data, started from crc32(0, nullptr, 0).
        const auto crc = static_cast<uint32_t>(
            crc32(crc32(0, nullptr, 0), reinterpret_cast<const Bytef*>(m.data.data()), static_cast<uInt>(m.data.size())));
        // Offset of this member's local header, recorded in its directory entry below.
        const auto offset = static_cast<uint32_t>(archive.size());
        const uint16_t method = m.deflated ? 8 : 0;
        // Local file header: signature, version needed 20, flags 0, method, zero time and date,
        // CRC, packed and unpacked sizes, name length and an empty extra field, then the name and
        // the packed bytes.
        Put32(archive, 0x04034b50);
        Put16(archive, 20);
        Put16(archive, 0);
        Put16(archive, method);
        Put32(archive, 0);  // time and date
        Put32(archive, crc);
        Put32(archive, static_cast<uint32_t>(packed.size()));
        Put32(archive, static_cast<uint32_t>(m.data.size()));
        Put16(archive, static_cast<uint32_t>(m.name.size()));
        Put16(archive, 0);
        archive += m.name + packed;

        // Central directory entry: the same fields with versions made by and needed, zero comment,
        // disk and attribute fields, then the local-header offset. The name starts 46 bytes after
        // the signature, and the unpacked size sits at byte 24.
        Put32(directory, 0x02014b50);
        Put16(directory, 20);
        Put16(directory, 20);
        Put16(directory, 0);
        Put16(directory, method);
        Put32(directory, 0);
        Put32(directory, crc);
        Put32(directory, static_cast<uint32_t>(packed.size()));
        Put32(directory, static_cast<uint32_t>(m.data.size()));
        Put16(directory, static_cast<uint32_t>(m.name.size()));
        Put16(directory, 0);
        Put16(directory, 0);
        Put16(directory, 0);
        Put16(directory, 0);
        Put32(directory, 0);
        Put32(directory, offset);
        directory += m.name;
    }
    // End record: signature, disk numbers 0, entry counts for this disk and in total, directory
    // size and offset, then the comment length. The trailing comment means the record is not in
    // the last 22 bytes.
    const auto directoryOffset = static_cast<uint32_t>(archive.size());
    archive += directory;
    const std::string comment = "made by the test";
    Put32(archive, 0x06054b50);
    Put16(archive, 0);
    Put16(archive, 0);
    Put16(archive, static_cast<uint32_t>(members.size()));
    Put16(archive, static_cast<uint32_t>(members.size()));
    Put32(archive, static_cast<uint32_t>(directory.size()));
    Put32(archive, directoryOffset);
    Put16(archive, static_cast<uint32_t>(comment.size()));
    return archive + comment;
}

class ZipReadingTest : public ::testing::Test {
protected:
    // Every member of `bytes` read whole, in directory order; an error text
    // in place of the list when anything fails.
    std::vector<std::string> ReadAll(const std::string& bytes) {
        // Each call rewrites the same file with truncation, so a shorter archive never keeps the
        // tail of a longer earlier one.
        const std::string path = env_.Path("archive.zip");
        std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
        const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
        std::vector<ZipEntry> entries;
        std::string error;
        std::vector<std::string> contents;
        // A directory failure makes the list the single error text, which the damage test expects
        // as exactly one element.
        if (!ReadZipDirectory(fd, entries, error)) contents = {"error: " + error};
        for (const ZipEntry& entry : entries) {
            std::string content;
            // The sink keeps every piece; returning true lets the reader go on to the next one.
            const auto keep = [&](const char* data, size_t size) {
                content.append(data, size);
                return true;
            };
            // A member failure replaces whatever was read before with the error text and stops, so
            // one element starting with "error: " means failure however many members were read
            // first.
            if (!ReadZipMember(fd, entry, keep, error)) {
                contents = {"error: " + error};
                break;
            }
            contents.push_back(content);
        }
        close(fd);
        return contents;
    }

    testsupport::TestEnvironment env_;
};

TEST_F(ZipReadingTest, StoredAndDeflatedMembersReadBackWhole) {
    std::string large;
    // Rows are added until the text reaches 3 MiB (3 << 20 bytes); this repetitive XML packs small
    // and inflates to a large output.
    for (int i = 0; large.size() < (3 << 20); ++i) large += "<row r=\"" + std::to_string(i) + "\"><c/></row>";
    const std::string random = testsupport::RandomBytes(700 << 10, 3);  // more than one piece, barely packed
    const std::vector<ZipMember> members{
        {"a.txt", "hello", false}, {"xl/sheet.xml", large, true}, {"empty", "", true}, {"noise", random, true}};
    // Members must read back in directory order with exact contents, the empty deflated member as
    // an empty string.
    EXPECT_EQ(ReadAll(BuildArchive(members)), (std::vector<std::string>{"hello", large, "", random}));
}

TEST_F(ZipReadingTest, DamageIsFound) {
    const std::vector<ZipMember> members{{"a.txt", "hello stored", false},
                                      {"b.xml", std::string(5000, 'x') + "<end/>", true}};
    const std::string whole = BuildArchive(members);
    // Start of b.xml's packed data: the first "b.xml" is the name in its local header, and the
    // data follows the 5-byte name directly because the extra field is empty.
    const size_t deflatedData = whole.find("b.xml") + 5;
    // Start of a.txt's directory entry: the last "a.txt" is its name in the central directory, 46
    // bytes after that entry's signature.
    const size_t directory = whole.rfind("a.txt") - 46;
    // directory + 24 is the unpacked size in a.txt's entry; end record + 10 is its total entry
    // count, set to 3 for a two-member archive. The flipped deflated byte expects only the member
    // name, so the message may come from inflating or from the CRC.
    const struct {
        const char* name;
        std::function<void(std::string&)> damage;
        const char* found;
    } cases[] = {
        {"cut short", [](std::string& b) { b.resize(b.size() - 30); }, "no end record"},
        {"empty file", [](std::string& b) { b.clear(); }, "too short"},
        {"stored byte flipped", [](std::string& b) { b[b.find("hello") + 1] ^= 1; }, "a.txt: differs"},
        {"deflated byte flipped", [=](std::string& b) { b[deflatedData + 3] ^= 0x55; }, "b.xml:"},
        {"recorded size wrong", [=](std::string& b) { b[directory + 24] ^= 1; }, "a.txt: differs"},
        {"local name differs", [](std::string& b) { b[b.find("a.txt")] = 'z'; }, "a.txt: the local header"},
        {"entry count wrong", [](std::string& b) { b[b.rfind("PK\x05\x06") + 10] = 3; }, "does not match"},
        {"directory signature", [=](std::string& b) { b[directory] = 'Q'; }, "directory entry 1"},
    };
    for (const auto& c : cases) {
        std::string bytes = whole;
        c.damage(bytes);
        const std::vector<std::string> read = ReadAll(bytes);
        // Every damage must give exactly one error text, whether it was found in the directory or
        // while a member was read.
        ASSERT_EQ(read.size(), 1u) << c.name;
        EXPECT_EQ(read[0].rfind("error: ", 0), 0u) << c.name;
        EXPECT_NE(read[0].find(c.found), std::string::npos) << c.name << ": " << read[0];
    }
}

TEST_F(ZipReadingTest, SinkRefusalStopsWithoutError) {
    const std::string path = env_.Path("refused.zip");
    // A 1 MiB deflated member is large enough to arrive in more than one piece.
    std::ofstream(path, std::ios::binary) << BuildArchive({{"m", std::string(1 << 20, 'm'), true}});
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    std::vector<ZipEntry> entries;
    std::string error;
    ASSERT_TRUE(ReadZipDirectory(fd, entries, error)) << error;
    int pieces = 0;
    // error starts non-empty, so the check below shows that a refusal clears it.
    error = "before";
    // The sink accepts the first piece and refuses the second; the reader must return false at
    // once, leaving pieces at 2, with no error text because the data was not damaged.
    EXPECT_FALSE(ReadZipMember(fd, entries.at(0), [&](const char*, size_t) { return ++pieces < 2; }, error));
    EXPECT_EQ(pieces, 2);
    EXPECT_EQ(error, "");
    close(fd);
}

}  // namespace

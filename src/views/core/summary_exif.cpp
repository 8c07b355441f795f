/*
 * Parses the TIFF structure of an Exif block into the few facts the summary shows. TiffBlock gives
 * bounds checks and byte-order-aware reads over the block. ReadExifFacts checks the header, then
 * walks directories from a queue. It hands each entry to ReadAscii or ReadNumber by tag, and it
 * queues the Exif subdirectory and each next-directory link it finds. Each fact keeps the first
 * value seen, and at the end the original date replaces the file's date.
 */
#include "views/core/summary_exif.h"

#include <cstring>
#include <set>
#include <vector>

namespace velmora::ui {

namespace {

constexpr uint16_t kTagMake = 0x010F;
constexpr uint16_t kTagModel = 0x0110;
constexpr uint16_t kTagOrientation = 0x0112;
constexpr uint16_t kTagDateTime = 0x0132;
constexpr uint16_t kTagExifDirectory = 0x8769;
constexpr uint16_t kTagDateTimeOriginal = 0x9003;
constexpr uint16_t kTagPixelWidth = 0xA002;
constexpr uint16_t kTagPixelHeight = 0xA003;

constexpr uint16_t kTypeAscii = 2;
constexpr uint16_t kTypeShort = 3;
constexpr uint16_t kTypeLong = 4;

constexpr size_t kEntrySize = 12;

class TiffBlock {
public:
    TiffBlock(const uint8_t* data, size_t size, bool little) : data_(data), size_(size), little_(little) {}

    // The check is written as two comparisons so that offset + count cannot wrap: offset 10 with
    // count SIZE_MAX on a 20-byte block fails the second test.
    bool Has(size_t offset, size_t count) const { return offset <= size_ && count <= size_ - offset; }
    uint16_t U16(size_t at) const {
        return little_ ? uint16_t(data_[at] | data_[at + 1] << 8) : uint16_t(data_[at] << 8 | data_[at + 1]);
    }
    uint32_t U32(size_t at) const {
        return little_ ? uint32_t(U16(at)) | uint32_t(U16(at + 2)) << 16 : uint32_t(U16(at)) << 16 | U16(at + 2);
    }
    const uint8_t* At(size_t offset) const { return data_ + offset; }

private:
    const uint8_t* data_;
    size_t size_;
    bool little_;
};

// The text of an ASCII entry: its bytes up to the first NUL. False when the
// value lies outside the block.
bool ReadAscii(const TiffBlock& in, size_t entry, std::string& out) {
    const uint32_t count = in.U32(entry + 4);
    // A text of up to four bytes sits in the entry's value field itself; a longer text lives at
    // the offset stored in that field.
    const size_t at = count <= 4 ? entry + 8 : in.U32(entry + 8);
    if (!in.Has(at, count)) return false;
    const char* text = reinterpret_cast<const char*>(in.At(at));
    out.assign(text, strnlen(text, count));
    return true;
}

// A SHORT or LONG entry's first value. False when it is of another type or
// has no value.
bool ReadNumber(const TiffBlock& in, size_t entry, uint32_t& out) {
    const uint16_t type = in.U16(entry + 2);
    if (in.U32(entry + 4) == 0) return false;
    if (type == kTypeShort) out = in.U16(entry + 8);
    else if (type == kTypeLong) out = in.U32(entry + 8);
    else return false;
    return true;
}

}  // namespace

std::optional<ExifFacts> ReadExifFacts(const uint8_t* block, size_t size) {
    if (!block || size < 8) return std::nullopt;
    bool little;
    if (std::memcmp(block, "II", 2) == 0) little = true;
    else if (std::memcmp(block, "MM", 2) == 0) little = false;
    else return std::nullopt;
    const TiffBlock in(block, size, little);
    // Bytes 2-3 must hold 42 in the block's byte order, the TIFF header's marker, and bytes 4-7
    // give the first directory's offset.
    if (in.U16(2) != 42) return std::nullopt;

    ExifFacts facts;
    std::string original;  // the original date, preferred to the file's
    std::set<size_t> seen;
    // pending works as a queue: new offsets go to the front and the next one is taken from the
    // back, so directories are read in the order they were found.
    std::vector<size_t> pending{in.U32(4)};
    while (!pending.empty()) {
        const size_t directory = pending.back();
        pending.pop_back();
        if (!seen.insert(directory).second) break;  // met again: the walk ends
        if (seen.size() > size_t(kMaxExifDirectories)) break;
        if (!in.Has(directory, 2)) return std::nullopt;
        const uint16_t entries = in.U16(directory);
        // The check covers every 12-byte entry plus the 4-byte next-directory offset that is read
        // after the loop.
        if (!in.Has(directory + 2, size_t(entries) * kEntrySize + 4)) return std::nullopt;
        for (uint16_t i = 0; i < entries; ++i) {
            const size_t entry = directory + 2 + size_t(i) * kEntrySize;
            const uint16_t tag = in.U16(entry);
            const uint16_t type = in.U16(entry + 2);
            uint32_t number = 0;
            switch (tag) {
            case kTagMake:
            case kTagModel:
            case kTagDateTime:
            case kTagDateTimeOriginal: {
                if (type != kTypeAscii) break;
                std::string text;
                if (!ReadAscii(in, entry, text)) return std::nullopt;
                std::string& target = tag == kTagMake    ? facts.maker
                                      : tag == kTagModel ? facts.model
                                      : tag == kTagDateTime ? facts.dateTime
                                                            : original;
                // The first value met wins, so a directory read earlier outranks a later one for
                // the same tag.
                if (target.empty()) target = std::move(text);
                break;
            }
            case kTagOrientation:
                // A value above 8 is dropped and leaves orientation at 0, so a later directory can
                // still supply one.
                if (facts.orientation == 0 && ReadNumber(in, entry, number) && number <= 8)
                    facts.orientation = int(number);
                break;
            case kTagPixelWidth:
                if (facts.width == 0 && ReadNumber(in, entry, number)) facts.width = number;
                break;
            case kTagPixelHeight:
                if (facts.height == 0 && ReadNumber(in, entry, number)) facts.height = number;
                break;
            case kTagExifDirectory:
                // The Exif directory is queued ahead of this directory's next link. When IFD0
                // links both the Exif directory and IFD1, the Exif directory is read first.
                if (ReadNumber(in, entry, number)) pending.insert(pending.begin(), number);
                break;
            default:
                break;
            }
        }
        const uint32_t next = in.U32(directory + 2 + size_t(entries) * kEntrySize);
        if (next != 0) pending.insert(pending.begin(), next);
    }
    if (!original.empty()) facts.dateTime = std::move(original);
    return facts;
}

}  // namespace velmora::ui

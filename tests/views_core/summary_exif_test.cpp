// The summary's Exif reader over crafted blocks: both byte orders, every
// structure cut short, offsets past the end, directories that point at each
// other and counts far beyond the block.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "views/core/summary_exif.h"

using namespace velmora::ui;

namespace {

struct Entry {
    uint16_t tag, type;
    uint32_t count;
    uint32_t value;        // inline value or offset
    std::string text;      // ASCII of more than 4 bytes: stored after the directories
};

// A TIFF block: IFD0 at 8 with `first`, an Exif directory after it with
// `exif` (IFD0 gets its pointer when `exif` is not empty).
class BlockBuilder {
public:
    explicit BlockBuilder(bool little) : little_(little) {}

    std::vector<uint8_t> Build(std::vector<Entry> first, const std::vector<Entry>& exif) {
        bytes_.assign(little_ ? "II" : "MM", (little_ ? "II" : "MM") + 2);
        Put16(42);
        Put32(8);
        const size_t firstSize = 2 + (first.size() + (exif.empty() ? 0 : 1)) * 12 + 4;
        const size_t exifAt = 8 + firstSize;
        if (!exif.empty()) first.push_back({0x8769, 4, 1, uint32_t(exifAt), {}});
        size_t textAt = exifAt + (exif.empty() ? 0 : 2 + exif.size() * 12 + 4);
        std::vector<std::string> texts;
        auto directory = [&](const std::vector<Entry>& entries) {
            Put16(uint16_t(entries.size()));
            for (const Entry& e : entries) {
                Put16(e.tag);
                Put16(e.type);
                if (!e.text.empty()) {
                    Put32(uint32_t(e.text.size() + 1));
                    if (e.text.size() + 1 <= 4) {
                        std::string inlineText = e.text;
                        inlineText.resize(4, '\0');
                        bytes_.insert(bytes_.end(), inlineText.begin(), inlineText.end());
                    } else {
                        Put32(uint32_t(textAt));
                        texts.push_back(e.text + '\0');
                        textAt += e.text.size() + 1;
                    }
                } else {
                    Put32(e.count);
                    if (e.type == 3) {
                        Put16(uint16_t(e.value));
                        Put16(0);
                    } else {
                        Put32(e.value);
                    }
                }
            }
            Put32(0);  // no next directory
        };
        directory(first);
        if (!exif.empty()) directory(exif);
        for (const std::string& text : texts) bytes_.insert(bytes_.end(), text.begin(), text.end());
        return bytes_;
    }

    uint16_t Get16(const std::vector<uint8_t>& b, size_t at) const {
        return little_ ? uint16_t(b[at] | b[at + 1] << 8) : uint16_t(b[at] << 8 | b[at + 1]);
    }
    void Set32(std::vector<uint8_t>& b, size_t at, uint32_t v) const {
        for (int i = 0; i < 4; ++i) b[at + size_t(i)] = uint8_t(little_ ? v >> (8 * i) : v >> (24 - 8 * i));
    }
    void Set16(std::vector<uint8_t>& b, size_t at, uint16_t v) const {
        b[at] = uint8_t(little_ ? v : v >> 8);
        b[at + 1] = uint8_t(little_ ? v >> 8 : v);
    }

private:
    void Put16(uint16_t v) {
        bytes_.push_back(uint8_t(little_ ? v : v >> 8));
        bytes_.push_back(uint8_t(little_ ? v >> 8 : v));
    }
    void Put32(uint32_t v) {
        for (int i = 0; i < 4; ++i) bytes_.push_back(uint8_t(little_ ? v >> (8 * i) : v >> (24 - 8 * i)));
    }

    bool little_;
    std::vector<uint8_t> bytes_;
};

const std::vector<Entry> kFirst{
    {0x010F, 2, 0, 0, "Maker Co"}, {0x0110, 2, 0, 0, "M1"}, {0x0112, 3, 1, 6, {}},
    {0x0132, 2, 0, 0, "2020:01:01 00:00:00"},
};
const std::vector<Entry> kExif{
    {0x9003, 2, 0, 0, "2019:05:06 07:08:09"}, {0xA002, 4, 1, 4000, {}}, {0xA003, 3, 1, 3000, {}},
};

// Reads from a heap copy of exactly the block, so that a read past it shows
// in the sanitizer build.
std::optional<ExifFacts> ReadExact(const std::vector<uint8_t>& block, size_t size) {
    std::unique_ptr<uint8_t[]> copy(new uint8_t[size == 0 ? 1 : size]);
    std::copy(block.begin(), block.begin() + std::ptrdiff_t(size), copy.get());
    return ReadExifFacts(copy.get(), size);
}

TEST(SummaryExif, ReadsEachTagInBothByteOrders) {
    for (bool little : {true, false}) {
        SCOPED_TRACE(little ? "II" : "MM");
        BlockBuilder builder(little);
        const std::vector<uint8_t> block = builder.Build(kFirst, kExif);
        const std::optional<ExifFacts> facts = ReadExact(block, block.size());
        ASSERT_TRUE(facts);
        EXPECT_EQ(*facts, (ExifFacts{"Maker Co", "M1", 4000, 3000, "2019:05:06 07:08:09", 6}));

        // Without the original date the file's date stands; absent tags stay empty.
        const std::vector<uint8_t> plain = builder.Build({{0x0132, 2, 0, 0, "2020:01:01 00:00:00"}}, {});
        EXPECT_EQ(ReadExact(plain, plain.size()), (ExifFacts{"", "", 0, 0, "2020:01:01 00:00:00", 0}));
    }
}

TEST(SummaryExif, ACutAnywhereOrAnOffsetPastTheEndGivesNothing) {
    for (bool little : {true, false}) {
        SCOPED_TRACE(little ? "II" : "MM");
        BlockBuilder builder(little);
        const std::vector<uint8_t> block = builder.Build(kFirst, kExif);
        // Every cut short of the whole block loses a structure or a text.
        for (size_t size = 0; size < block.size(); ++size) {
            SCOPED_TRACE(size);
            EXPECT_FALSE(ReadExact(block, size));
        }
        struct Patch {
            const char* what;
            size_t at;
            uint32_t value;
        };
        const size_t makeEntry = 8 + 2;
        const size_t exifPointer = 8 + 2 + kFirst.size() * 12;
        for (const Patch& p : {Patch{"first directory", 4, uint32_t(block.size())},
                               Patch{"text offset", makeEntry + 8, uint32_t(block.size() - 2)},
                               Patch{"text count", makeEntry + 4, 0xFFFFFFF0u},
                               Patch{"exif directory", exifPointer + 8, 0x7FFFFFFFu}}) {
            SCOPED_TRACE(p.what);
            std::vector<uint8_t> damaged = block;
            builder.Set32(damaged, p.at, p.value);
            EXPECT_FALSE(ReadExact(damaged, damaged.size()));
        }
        std::vector<uint8_t> hugeCount = block;
        builder.Set16(hugeCount, 8, 0xFFFF);
        EXPECT_FALSE(ReadExact(hugeCount, hugeCount.size()));
        std::vector<uint8_t> notTiff = block;
        builder.Set16(notTiff, 2, 43);
        EXPECT_FALSE(ReadExact(notTiff, notTiff.size()));
    }
}

TEST(SummaryExif, DirectoriesPointingAtEachOtherAreReadOnce) {
    BlockBuilder builder(true);
    std::vector<uint8_t> block = builder.Build(kFirst, kExif);
    // The Exif directory's next link points back at IFD0, and IFD0's at the
    // Exif directory; IFD0 also points at itself.
    const size_t firstEnd = 8 + 2 + (kFirst.size() + 1) * 12;
    const size_t exifAt = firstEnd + 4;
    const size_t exifEnd = exifAt + 2 + kExif.size() * 12;
    builder.Set32(block, exifEnd, 8);
    builder.Set32(block, firstEnd, uint32_t(exifAt));
    std::optional<ExifFacts> facts = ReadExact(block, block.size());
    ASSERT_TRUE(facts);
    EXPECT_EQ(facts->model, "M1");
    EXPECT_EQ(facts->width, 4000u);

    builder.Set32(block, firstEnd, 8);
    facts = ReadExact(block, block.size());
    ASSERT_TRUE(facts);
    EXPECT_EQ(facts->maker, "Maker Co");
}

}  // namespace

// Our reader of a GIF frame's LZW data: strings, codes that name the entry
// being made, the code width growing with the table, interlaced rows, and
// data that ends early or names entries no table holds yet.
#include <gtest/gtest.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "support/image_fixtures.h"
#include "views/core/image_gif_frames.h"
#include "views/core/image_header.h"

using namespace velmora::ui;
using testsupport::Bytes;

namespace {

// A frame's data of code size 2 (clear 4, end 5, first entry 6): the codes
// packed least significant bit first, each at the width given, in sub-blocks
// of at most `block` bytes, then the zero-length one when `terminated`.
Bytes GifFrameData(const std::vector<std::pair<unsigned, int>>& codes, size_t block = 255, bool terminated = true) {
    Bytes packed;
    uint32_t buffer = 0;
    int buffered = 0;
    for (const auto& [code, width] : codes) {
        buffer |= code << buffered;
        buffered += width;
        while (buffered >= 8) {
            packed.push_back(uint8_t(buffer));
            buffer >>= 8;
            buffered -= 8;
        }
    }
    if (buffered > 0) packed.push_back(uint8_t(buffer));
    Bytes data{2};
    for (size_t at = 0; at < packed.size(); at += block) {
        const size_t length = std::min(block, packed.size() - at);
        data.push_back(uint8_t(length));
        data.insert(data.end(), packed.begin() + long(at), packed.begin() + long(at + length));
    }
    if (terminated) data.push_back(0);
    return data;
}

std::vector<uint8_t> DecodeFrame(const Bytes& data, uint32_t width, uint32_t height, bool interlaced = false) {
    GifFrameRecord frame;
    frame.width = width;
    frame.height = height;
    frame.interlaced = interlaced;
    frame.dataOffset = 0;
    return DecodeGifFrameIndices(data.data(), data.size(), frame);
}

TEST(GifFrameIndices, DecodesStringsEntriesAndInterlacedRows) {
    const struct {
        const char* name;
        Bytes data;
        uint32_t width, height;
        bool interlaced;
        std::vector<uint8_t> expected;
    } cases[] = {
        // 6 = "0 1", 7 = "1 0"; the table reaches 8 entries, so 2 and the end come in 4 bits.
        {"literals and a string", GifFrameData({{4, 3}, {0, 3}, {1, 3}, {6, 3}, {2, 4}, {5, 4}}), 5, 1, false,
         {0, 1, 0, 1, 2}},
        // 6 names itself: "1 1"; then 7: "1 1 1".
        {"codes naming the entry being made", GifFrameData({{4, 3}, {1, 3}, {6, 3}, {7, 3}, {5, 4}}), 6, 1, false,
         {1, 1, 1, 1, 1, 1}},
        // 6 is "1 2" before the clear and "3 3" after it.
        {"a clear starts the table again", GifFrameData({{4, 3}, {1, 3}, {2, 3}, {4, 3}, {3, 3}, {6, 3}, {5, 3}}), 5,
         1, false, {1, 2, 3, 3, 3}},
        {"sub-blocks of one byte", GifFrameData({{4, 3}, {0, 3}, {1, 3}, {6, 3}, {2, 4}, {5, 4}}, 1), 5, 1, false,
         {0, 1, 0, 1, 2}},
        // Rows in the data's order: 0, 4, 2, 1, 3.
        {"interlaced rows", GifFrameData({{4, 3}, {0, 3}, {1, 3}, {2, 3}, {3, 4}, {0, 4}, {5, 4}}), 1, 5, true,
         {0, 3, 2, 0, 1}},
        {"pixels past the end code stay 0", GifFrameData({{4, 3}, {1, 3}, {5, 3}, {2, 3}}), 3, 1, false, {1, 0, 0}},
        {"data cut without its terminator", GifFrameData({{4, 3}, {3, 3}, {3, 3}}, 255, false), 4, 1, false,
         {3, 3, 0, 0}},
        {"a code beyond the next entry ends the data", GifFrameData({{4, 3}, {1, 3}, {7, 3}, {1, 3}}), 3, 1, false,
         {1, 0, 0}},
        {"no entry to name right after a clear", GifFrameData({{4, 3}, {6, 3}, {1, 3}}), 2, 1, false, {0, 0}},
        {"more pixels than the frame holds", GifFrameData({{4, 3}, {1, 3}, {6, 3}, {7, 3}}), 2, 1, false, {1, 1}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DecodeFrame(c.data, c.width, c.height, c.interlaced), c.expected) << c.name;
    }
}

// Once all 4,096 entries are made the table takes no more, and codes keep
// their 12 bits until a clear.
TEST(GifFrameIndices, AFullTableWaitsForAClear) {
    std::vector<std::pair<unsigned, int>> codes{{4, 3}, {1, 3}};
    int width = 3;
    // Each code names the entry before: strings of 1, 2, 3, ... ones.
    for (unsigned next = 6; next < 4096; ++next) {
        codes.push_back({next, width});
        if (next + 1 == (1u << width) && width < 12) ++width;
    }
    ASSERT_EQ(width, 12);
    codes.push_back({2, 12});
    codes.push_back({4, 12});
    codes.push_back({3, 3});
    const Bytes data = GifFrameData(codes);
    // 1 + 2 + ... + 4091 ones, then the 2 and the 3.
    const size_t ones = size_t(4091) * 4092 / 2;
    const std::vector<uint8_t> indices = DecodeFrame(data, uint32_t(ones + 2), 1);
    ASSERT_EQ(indices.size(), ones + 2);
    EXPECT_EQ(std::count(indices.begin(), indices.begin() + long(ones), 1), long(ones));
    EXPECT_EQ(indices[ones], 2);
    EXPECT_EQ(indices[ones + 1], 3);
}

TEST(GifFrameIndices, CodeSizesOutsideOneToEightAndEmptyFramesGiveNothing) {
    for (const uint8_t size : {0, 9}) {
        Bytes data = GifFrameData({{4, 3}, {1, 3}, {5, 3}});
        data[0] = size;
        EXPECT_TRUE(DecodeFrame(data, 1, 1).empty()) << int(size);
    }
    const Bytes data = GifFrameData({{4, 3}, {1, 3}, {5, 3}});
    EXPECT_TRUE(DecodeFrame(data, 0, 1).empty());
    EXPECT_TRUE(DecodeFrame(data, 1, 0).empty());
    // Code size 1: clear 2, then 1, then the end 3, two bits each.
    EXPECT_EQ(DecodeFrame(Bytes{1, 1, 0x36, 0}, 1, 1), std::vector<uint8_t>{1});
}

}  // namespace

/*
 * Builds minimal PNG, JPEG, BMP, ICO and TIFF byte images by hand, takes GIF and WebP bodies from
 * the testsupport encoders, and checks what ReadImageHeader reports for them. The report covers
 * readability, size and frame count, each GIF frame's control values and end offset, bit depth,
 * resolution and where the Exif block lies. Small writers append integers big- or little-endian.
 * Each format builder lays out only the header bytes at fixed offsets, so a case can cut or patch
 * a body at a known place. The last tests check FramesWithinLimits against pixel, frame and byte
 * caps, and ImageFormatFromExtension's mapping.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "support/image_fixtures.h"
#include "views/core/image_header.h"
#include "views/core/image_limits.h"

using namespace velmora::ui;
using testsupport::Bytes;
using testsupport::BuildGif;
using testsupport::GifFrameSpec;

namespace {

// Appends v most significant byte first, so 13 becomes 00 00 00 0D.
void Be32(Bytes& out, uint32_t v) {
    for (int i = 3; i >= 0; --i) out.push_back(uint8_t(v >> (8 * i)));
}
// Writes the low byte first.
void Le16(Bytes& out, uint16_t v) {
    out.push_back(uint8_t(v));
    out.push_back(uint8_t(v >> 8));
}
// Two Le16 calls, low half first, give the full little-endian order: 40 becomes 28 00 00 00.
void Le32(Bytes& out, uint32_t v) {
    Le16(out, uint16_t(v));
    Le16(out, uint16_t(v >> 16));
}
// Copies the characters without the terminating NUL.
Bytes Text(const char* text) { return Bytes(text, text + std::strlen(text)); }
Bytes Cat(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Lays out the signature, the IHDR length 13 and type, width and height big-endian, then depth 8,
// colour type 6, zero compression, filter and interlace, and a zero CRC: 33 bytes in all. Cutting
// at 20 keeps the width but not the height.
Bytes Png(uint32_t width, uint32_t height) {
    Bytes out = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    Be32(out, 13);
    out = Cat(out, Text("IHDR"));
    Be32(out, width);
    Be32(out, height);
    out.insert(out.end(), {8, 6, 0, 0, 0, 0, 0, 0, 0});
    return out;
}

// Lays out SOI, a 16-byte JFIF APP0, a DHT segment, and then a frame segment whose marker the
// caller picks (0xC0 baseline, 0xC2 progressive). scanFirst puts an SOS segment before the frame.
// Cutting at 26 ends right after the DHT.
Bytes Jpeg(uint8_t frameMarker, bool scanFirst = false) {
    Bytes out = {0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x10};
    out = Cat(out, Text("JFIF"));
    out.insert(out.end(), {0, 1, 1, 0, 0, 1, 0, 1, 0, 0});
    out.insert(out.end(), {0xFF, 0xC4, 0x00, 0x04, 0x00, 0x00});  // a table, no frame
    if (scanFirst) out.insert(out.end(), {0xFF, 0xDA, 0x00, 0x02});
    // The frame segment has length 17, precision 8, height 0x00C8 = 200, width 0x012C = 300 and
    // three components, whose 9 bytes follow as zeros.
    out.insert(out.end(), {0xFF, frameMarker, 0x00, 0x11, 0x08, 0x00, 0xC8, 0x01, 0x2C, 0x03});
    out.insert(out.end(), 9, 0);
    return out;
}

// A 40-byte BITMAPINFOHEADER: size, width, height, one plane, bit count and compression, then 20
// zero bytes for image size, densities and colour counts.
Bytes Dib(int32_t width, int32_t height, uint16_t bits, uint32_t compression) {
    Bytes out;
    Le32(out, 40);
    // Negative values keep their two's-complement bits, so Bmp(64, -32) stores a top-down height
    // that the reader must report as 32.
    Le32(out, uint32_t(width));
    Le32(out, uint32_t(height));
    Le16(out, 1);
    Le16(out, bits);
    Le32(out, compression);
    out.insert(out.end(), 20, 0);
    return out;
}

// "BM" and 12 zero bytes make the 14-byte file header, so the DIB starts at offset 14.
Bytes Bmp(int32_t width, int32_t height, uint16_t bits = 24, uint32_t compression = 0) {
    Bytes out = Text("BM");
    out.insert(out.end(), 12, 0);
    return Cat(out, Dib(width, height, bits, compression));
}

// An icon directory with the given entries (width byte, colour byte) and images.
Bytes Ico(const std::vector<std::pair<uint8_t, uint8_t>>& entries, const std::vector<Bytes>& images) {
    Bytes out;
    Le16(out, 0);
    Le16(out, 1);
    Le16(out, uint16_t(entries.size()));
    // Images follow the 6-byte directory head and 16 bytes per entry, and each entry records where
    // its image lands; with two entries the first image starts at 38.
    uint32_t offset = uint32_t(6 + 16 * entries.size());
    for (size_t i = 0; i < entries.size(); ++i) {
        // The width byte doubles as the height. A width byte of 0 is how the 256 x 256 PNG entry
        // is listed, and the cases expect it read as 256.
        out.insert(out.end(), {entries[i].first, entries[i].first, entries[i].second, 0});
        Le16(out, 1);
        Le16(out, 32);
        Le32(out, uint32_t(images[i].size()));
        Le32(out, offset);
        offset += uint32_t(images[i].size());
    }
    for (const Bytes& image : images) out = Cat(out, image);
    return out;
}

// Writes a header in the chosen byte order pointing to an IFD at 8 with two entries. Tag 256 holds
// width 120, as a SHORT padded to four bytes when widthType is 3, otherwise as a LONG. Tag 257
// holds height 80 as a LONG. Cutting at 12 leaves the entry count and only the tag of the first
// entry.
Bytes Tiff(bool little, uint16_t widthType) {
    Bytes out;
    // The big-endian branch pushes the high byte first; both branches are void expressions, so the
    // conditional compiles.
    auto u16 = [&](uint16_t v) { little ? Le16(out, v) : (void)(out.push_back(uint8_t(v >> 8)), out.push_back(uint8_t(v))); };
    auto u32 = [&](uint32_t v) { little ? Le32(out, v) : Be32(out, v); };
    out = little ? Text("II") : Text("MM");
    u16(42);
    u32(8);
    u16(2);
    u16(256), u16(widthType), u32(1);
    if (widthType == 3) u16(120), u16(0);
    else u32(120);
    u16(257), u16(4), u32(1), u32(80);
    return out;
}

// Makes count frames of the given size, with every pixel set to colour index 1.
std::vector<GifFrameSpec> GifFrames(int count, uint16_t width = 2, uint16_t height = 2) {
    std::vector<GifFrameSpec> frames(static_cast<size_t>(count));
    for (GifFrameSpec& frame : frames) {
        frame.width = width;
        frame.height = height;
        frame.indices.assign(size_t(width) * height, 1);
    }
    return frames;
}

Bytes Truncated(Bytes bytes, size_t keep) {
    bytes.resize(keep);
    return bytes;
}

TEST(ImageHeader, ReadsSizesAndFramesOfEachFormat) {
    const Bytes gif3 = BuildGif(40, 30, {0, 0xFF0000}, GifFrames(3));
    Bytes gif87 = gif3;
    // Overwriting the version after "GIF" makes an 87a file, for which the case expects only the
    // first frame counted.
    std::memcpy(&gif87[3], "87a", 3);
    auto zeroSecond = GifFrames(3);
    // Two cases use a second frame of zero width or of width 41 on a 40-pixel canvas, and each
    // expects counting to stop before that frame.
    zeroSecond[1].width = 0;
    zeroSecond[1].indices.clear();
    auto wideSecond = GifFrames(2);
    wideSecond[1].width = 41;
    wideSecond[1].indices.assign(41 * 2, 1);
    // The canvas is 2 x 2 but the frames are 8 x 6, and the case expects the header to report 8 x
    // 6.
    const Bytes gifGrown = BuildGif(2, 2, {0}, GifFrames(2, 8, 6));
    const Bytes dib16 = Dib(16, 32, 32, 0);
    const Bytes png256 = Png(256, 256);
    const Bytes still = testsupport::EncodeWebPStill(7, 5);
    const Bytes animated = testsupport::EncodeWebPAnimation(4, 3, {100, 250, 400});

    // Among these rows, the ICO DIB entry has a stored height of 32 that must read as 16, and
    // cutting 6 bytes from gif3 still leaves all three frames counted.
    const struct {
        const char* name;
        ImageFormat format;
        Bytes bytes;
        bool readable;
        uint32_t width, height, frames;
    } cases[] = {
        {"png", ImageFormat::Png, Png(300, 200), true, 300, 200, 1},
        {"png cut in IHDR", ImageFormat::Png, Truncated(Png(300, 200), 20), false, 0, 0, 0},
        {"png without signature", ImageFormat::Png, Cat(Text("xx"), Png(1, 1)), false, 0, 0, 0},
        {"png of no width", ImageFormat::Png, Png(0, 5), false, 0, 0, 0},
        {"jpeg baseline", ImageFormat::Jpeg, Jpeg(0xC0), true, 300, 200, 1},
        {"jpeg progressive", ImageFormat::Jpeg, Jpeg(0xC2), true, 300, 200, 1},
        {"jpeg scan before frame", ImageFormat::Jpeg, Jpeg(0xC0, true), false, 0, 0, 0},
        {"jpeg cut before frame", ImageFormat::Jpeg, Truncated(Jpeg(0xC0), 26), false, 0, 0, 0},
        {"gif of three frames", ImageFormat::Gif, gif3, true, 40, 30, 3},
        {"gif 87a: first frame only", ImageFormat::Gif, gif87, true, 40, 30, 1},
        {"gif stops before a frame of no size", ImageFormat::Gif, BuildGif(40, 30, {0}, zeroSecond), true, 40, 30, 1},
        {"gif stops before a frame wider than the canvas", ImageFormat::Gif, BuildGif(40, 30, {0}, wideSecond), true,
         40, 30, 1},
        {"gif canvas grows to the first frame", ImageFormat::Gif, gifGrown, true, 8, 6, 2},
        {"gif cut inside the third frame", ImageFormat::Gif, Truncated(gif3, gif3.size() - 6), true, 40, 30, 3},
        {"gif cut in the screen", ImageFormat::Gif, Truncated(gif3, 11), false, 0, 0, 0},
        {"gif with no screen", ImageFormat::Gif, [&] { Bytes b = gif3; b[6] = b[7] = 0; return b; }(), false, 0, 0, 0},
        {"bmp bottom-up", ImageFormat::Bmp, Bmp(64, 32), true, 64, 32, 1},
        {"bmp top-down", ImageFormat::Bmp, Bmp(64, -32), true, 64, 32, 1},
        {"bmp bit fields", ImageFormat::Bmp, Bmp(3, 3, 32, 3), true, 3, 3, 1},
        {"bmp run-length refused", ImageFormat::Bmp, Bmp(8, 8, 8, 1), false, 0, 0, 0},
        {"bmp of no width", ImageFormat::Bmp, Bmp(0, 8), false, 0, 0, 0},
        {"bmp of negative width", ImageFormat::Bmp, Bmp(-8, 8), false, 0, 0, 0},
        {"bmp wider than the reader takes", ImageFormat::Bmp, Bmp(32768, 1), false, 0, 0, 0},
        {"bmp of 12 bits a pixel", ImageFormat::Bmp, Bmp(4, 4, 12), false, 0, 0, 0},
        {"ico picks the widest, a PNG entry", ImageFormat::Ico, Ico({{16, 0}, {0, 0}}, {dib16, png256}), true, 256,
         256, 1},
        {"ico keeps the widest when later ones are narrower", ImageFormat::Ico, Ico({{0, 0}, {16, 0}}, {png256, dib16}),
         true, 256, 256, 1},
        {"ico DIB entry, height halved", ImageFormat::Ico, Ico({{16, 0}}, {dib16}), true, 16, 16, 1},
        {"ico entry beyond the body", ImageFormat::Ico, Truncated(Ico({{16, 0}}, {dib16}), 30), false, 0, 0, 0},
        {"ico of no entries", ImageFormat::Ico, Ico({}, {}), false, 0, 0, 0},
        {"tiff little-endian", ImageFormat::Tiff, Tiff(true, 3), true, 120, 80, 1},
        {"tiff big-endian", ImageFormat::Tiff, Tiff(false, 4), true, 120, 80, 1},
        {"tiff with a directory beyond the body", ImageFormat::Tiff, Truncated(Tiff(true, 3), 12), false, 0, 0, 0},
        {"webp still", ImageFormat::WebP, still, true, 7, 5, 1},
        {"webp animation", ImageFormat::WebP, animated, true, 4, 3, 3},
        {"webp cut short", ImageFormat::WebP, Truncated(still, 10), false, 0, 0, 0},
        {"png read as jpeg", ImageFormat::Jpeg, Png(3, 3), false, 0, 0, 0},
        {"nothing", ImageFormat::Png, Bytes(), false, 0, 0, 0},
    };
    // Size and frame count are checked only where the bytes should be readable; the other rows
    // only need readable to be false.
    for (const auto& c : cases) {
        const ImageHeader header = ReadImageHeader(c.format, c.bytes.data(), c.bytes.size());
        EXPECT_EQ(header.readable, c.readable) << c.name;
        if (!c.readable) continue;
        EXPECT_EQ(header.width, c.width) << c.name;
        EXPECT_EQ(header.height, c.height) << c.name;
        EXPECT_EQ(header.frames, c.frames) << c.name;
    }
}

TEST(ImageHeader, GifRecordsEachFramesControlAndEnd) {
    std::vector<GifFrameSpec> frames = GifFrames(3);
    // Disposal 2 is expected as RestoreBackground and 3 as RestorePrevious, and a delay of 7
    // hundredths reads as 70 ms.
    frames[0].disposal = 2;
    frames[0].delayHundredths = 7;
    frames[0].transparentIndex = 4;
    frames[1].withControl = false;  // a control applies to one frame only
    frames[2].disposal = 3;
    frames[2].left = 5;
    frames[2].top = 6;
    const Bytes gif = BuildGif(40, 30, {0}, frames);
    const ImageHeader header = ReadImageHeader(ImageFormat::Gif, gif.data(), gif.size());
    ASSERT_EQ(header.gifFrames.size(), 3u);
    EXPECT_EQ(header.gifFrames[0].disposal, GifDisposal::RestoreBackground);
    EXPECT_EQ(header.gifFrames[0].delayMs, 70);
    EXPECT_EQ(header.gifFrames[0].transparentIndex, 4);
    // With no control block, frame 1 takes Keep, no delay and transparent index -1.
    EXPECT_EQ(header.gifFrames[1].disposal, GifDisposal::Keep);
    EXPECT_EQ(header.gifFrames[1].delayMs, 0);
    EXPECT_EQ(header.gifFrames[1].transparentIndex, -1);
    EXPECT_EQ(header.gifFrames[2].disposal, GifDisposal::RestorePrevious);
    EXPECT_EQ(header.gifFrames[2].left, 5u);
    EXPECT_EQ(header.gifFrames[2].top, 6u);
    EXPECT_EQ(header.gifFrames[2].endOffset, gif.size() - 1);  // the trailer follows
    // End offsets grow from one frame to the next.
    EXPECT_LT(header.gifFrames[0].endOffset, header.gifFrames[1].endOffset);
}

// A GIF of 4 x 4 without colour tables whose frames' image data are
// sub-blocks of the given lengths (their bytes are not read); `ends` gets
// the offset after each frame's terminator.
Bytes GifOfBlocks(const std::vector<std::vector<uint8_t>>& frames, std::vector<size_t>& ends) {
    // 13 bytes: signature, a 4 x 4 screen, and a packed byte of 0 so there is no global table,
    // then background and aspect 0.
    Bytes out = Text("GIF89a");
    out.insert(out.end(), {4, 0, 4, 0, 0, 0, 0});
    ends.clear();
    for (const std::vector<uint8_t>& lengths : frames) {
        // An 11-byte descriptor at 0,0 of 4 x 4 with no local table, followed by LZW code size 8.
        out.insert(out.end(), {0x2C, 0, 0, 0, 0, 4, 0, 4, 0, 0, 8});
        for (const uint8_t length : lengths) {
            out.push_back(length);
            // Full blocks are filled with 0x00 and shorter ones with 0xFF.
            out.insert(out.end(), length, uint8_t(length == 255 ? 0x00 : 0xFF));
        }
        // The zero-length block ends the frame, and ends records the offset just past it, which
        // endOffset must equal.
        out.push_back(0);
        ends.push_back(out.size());
    }
    out.push_back(0x3B);
    return out;
}

// The walk over image data finds each frame's end whatever mix of full and
// short sub-blocks precedes it, and a body cut anywhere inside the data
// keeps the frame it cuts, ending where the body does, and no later one.
TEST(ImageHeader, GifFrameEndsOverRunsOfFullAndShortSubBlocks) {
    // full(n) gives n blocks of length 255, and then joins two length lists.
    auto full = [](size_t count) { return std::vector<uint8_t>(count, 255); };
    auto then = [](std::vector<uint8_t> a, const std::vector<uint8_t>& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    // The layouts cover no blocks, a single short block, runs of full blocks, full runs ending in
    // a short block, and short blocks of lengths 0x7F and 0xFE among full ones.
    const std::vector<std::vector<uint8_t>> layouts = {
        {},
        {10},
        full(7),
        then(full(8), {10}),
        full(9),
        then(full(16), {1}),
        then(then(then(full(17), {254}), full(9)), {3}),
        then(then({100}, full(20)), {255, 0x7F}),
        then(full(8), then({0xFE}, full(8))),
    };
    for (size_t a = 0; a < layouts.size(); ++a) {
        // Because 5 and 9 share no factor, (a*5+3) mod 9 pairs each first layout with a different
        // second one: 3, 8, 4, 0, 5, 1, 6, 2, 7.
        const std::vector<uint8_t>& second = layouts[(a * 5 + 3) % layouts.size()];
        SCOPED_TRACE(a);
        std::vector<size_t> ends;
        const Bytes gif = GifOfBlocks({layouts[a], second}, ends);
        const ImageHeader header = ReadImageHeader(ImageFormat::Gif, gif.data(), gif.size());
        ASSERT_EQ(header.frames, 2u);
        EXPECT_EQ(header.gifFrames[0].endOffset, ends[0]);
        EXPECT_EQ(header.gifFrames[1].endOffset, ends[1]);

        const size_t dataStart = 13 + 11;  // the screen, the first descriptor and its code size
        // Every cut from the first length byte up to the first frame's end must still give one
        // frame, ending exactly at the cut.
        for (size_t cut = dataStart; cut < ends[0]; ++cut) {
            const ImageHeader part = ReadImageHeader(ImageFormat::Gif, gif.data(), cut);
            ASSERT_EQ(part.frames, 1u) << cut;
            ASSERT_EQ(part.gifFrames[0].endOffset, cut) << cut;
        }
    }
}

// A PNG head of `depth` and `colourType`, then a pHYs chunk when `unit` is
// 0 or 1 (its CRC is not read).
Bytes PngOf(uint8_t depth, uint8_t colourType, int unit = -1, uint32_t perUnitX = 0, uint32_t perUnitY = 0) {
    Bytes out = Png(4, 3);  // ends after the IHDR chunk
    // Offsets 24 and 25 are IHDR's depth and colour type, coming after 8 signature, 4 length, 4
    // type, 4 width and 4 height bytes.
    out[24] = depth;
    out[25] = colourType;
    if (unit >= 0) {
        // The pHYs chunk holds length 9, X and Y pixels per unit, the unit byte (1 for metres, 0
        // for aspect only) and a zero CRC.
        Be32(out, 9);
        out = Cat(out, Text("pHYs"));
        Be32(out, perUnitX);
        Be32(out, perUnitY);
        out.push_back(uint8_t(unit));
        Be32(out, 0);
    }
    // A zero-length IDAT chunk header, with no CRC, closes the body.
    Be32(out, 0);
    return Cat(out, Text("IDAT"));
}

// A JPEG head: a JFIF segment of `units` and densities, an Exif segment
// holding `exif` when it is not empty, and a frame of `components`.
Bytes JpegOf(uint8_t units, uint16_t x, uint16_t y, const Bytes& exif, uint8_t components = 3) {
    Bytes out = {0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x10};
    out = Cat(out, Text("JFIF"));
    // Version 1.1, then the units, the X and Y densities big-endian, and no thumbnail.
    out.insert(out.end(), {0, 1, 1, units, uint8_t(x >> 8), uint8_t(x), uint8_t(y >> 8), uint8_t(y), 0, 0});
    if (!exif.empty()) {
        // The segment length counts its two length bytes and the 6-byte Exif tag as well as the
        // payload.
        const size_t length = exif.size() + 8;
        out.insert(out.end(), {0xFF, 0xE1, uint8_t(length >> 8), uint8_t(length)});
        out = Cat(out, Bytes{'E', 'x', 'i', 'f', 0, 0});
        out = Cat(out, exif);
    }
    out.insert(out.end(), {0xFF, 0xC0, 0x00, 0x11, 0x08, 0x00, 0xC8, 0x01, 0x2C, components});
    out.insert(out.end(), 9, 0);
    return out;
}

Bytes BmpWithDensity(uint16_t bits, uint32_t perMetreX, uint32_t perMetreY) {
    Bytes out = Bmp(4, 3, bits);
    for (int i = 0; i < 4; ++i) {
        // The X and Y pixels-per-metre fields sit at 24 and 28 within the DIB, after the 14-byte
        // file header, and are written little-endian byte by byte.
        out[14 + 24 + size_t(i)] = uint8_t(perMetreX >> (8 * i));
        out[14 + 28 + size_t(i)] = uint8_t(perMetreY >> (8 * i));
    }
    return out;
}

// A GIF whose global table holds 2^bits colours.
Bytes GifWithTable(int bits) {
    Bytes gif = BuildGif(2, 2, {}, GifFrames(1));
    // Byte 10 is the screen's packed field: 0x80 sets the global table flag and the low bits hold
    // bits minus 1, so bits 3 declares 8 colours.
    gif[10] = uint8_t(0x80 | (bits - 1));
    // Removes the entries beyond 2^bits from a 256-entry table so the table's length matches the
    // flag; for bits 3, bytes 37 up to 781 go.
    gif.erase(gif.begin() + 13 + 3 * (1 << bits), gif.begin() + 13 + 3 * 256);
    return gif;
}

TEST(ImageHeader, ReadsDepthResolutionAndTheExifBlock) {
    // A little-endian TIFF header, 42 and an IFD offset of 8, padded with zeros to 14 bytes.
    const Bytes exif = {'I', 'I', 42, 0, 8, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    // The expected densities work out as follows: 2835 and 3780 per metre give 72 and 96 dpi, and
    // 118 and 38 per centimetre give 300 and 97 (299.72 and 96.52 rounded). The expected depths
    // work out as follows: colour with or without alpha counts 24, 16-bit grey counts 8, and a
    // 2-bit palette or 8 GIF colours count 4.
    struct Case {
        const char* name;
        ImageFormat format;
        Bytes body;
        int bitsPerPixel;
        uint32_t dpiX, dpiY;
    } const cases[] = {
        {"png true colour with alpha", ImageFormat::Png, PngOf(8, 6), 24, 0, 0},
        {"png true colour", ImageFormat::Png, PngOf(16, 2), 24, 0, 0},
        {"png palette of 1 bit", ImageFormat::Png, PngOf(1, 3), 1, 0, 0},
        {"png palette of 2 bits", ImageFormat::Png, PngOf(2, 3), 4, 0, 0},
        {"png palette of 8 bits", ImageFormat::Png, PngOf(8, 3), 8, 0, 0},
        {"png grey of 4 bits", ImageFormat::Png, PngOf(4, 0), 4, 0, 0},
        {"png grey of 16 bits", ImageFormat::Png, PngOf(16, 0), 8, 0, 0},
        {"png pHYs in metres", ImageFormat::Png, PngOf(8, 2, 1, 2835, 3780), 24, 72, 96},
        {"png pHYs aspect only", ImageFormat::Png, PngOf(8, 2, 0, 2835, 3780), 24, 0, 0},
        {"jpeg dpi", ImageFormat::Jpeg, JpegOf(1, 300, 150, {}), 24, 300, 150},
        {"jpeg dots per cm", ImageFormat::Jpeg, JpegOf(2, 118, 38, {}), 24, 300, 97},
        {"jpeg aspect only, grey", ImageFormat::Jpeg, JpegOf(0, 1, 1, {}, 1), 8, 0, 0},
        {"bmp per metre", ImageFormat::Bmp, BmpWithDensity(8, 3780, 2835), 8, 96, 72},
        {"bmp 32 bits", ImageFormat::Bmp, BmpWithDensity(32, 0, 0), 24, 0, 0},
        {"gif of 2 colours", ImageFormat::Gif, GifWithTable(1), 1, 0, 0},
        {"gif of 8 colours", ImageFormat::Gif, GifWithTable(3), 4, 0, 0},
        {"gif of 32 colours", ImageFormat::Gif, GifWithTable(5), 8, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ImageHeader header = ReadImageHeader(c.format, c.body.data(), c.body.size());
        ASSERT_TRUE(header.readable);
        EXPECT_EQ(header.bitsPerPixel, c.bitsPerPixel);
        EXPECT_EQ(header.dpiX, c.dpiX);
        EXPECT_EQ(header.dpiY, c.dpiY);
        // None of these bodies holds an Exif segment, so its size must be 0.
        EXPECT_EQ(header.exifSize, 0u);
    }

    const Bytes jpeg = JpegOf(0, 1, 1, exif);
    const ImageHeader header = ReadImageHeader(ImageFormat::Jpeg, jpeg.data(), jpeg.size());
    ASSERT_TRUE(header.readable);
    ASSERT_EQ(header.exifSize, exif.size());
    // exifOffset must point past the Exif tag to the payload itself, which has to match byte for
    // byte.
    EXPECT_TRUE(std::equal(exif.begin(), exif.end(), jpeg.begin() + std::ptrdiff_t(header.exifOffset)));
    // A segment that runs past the body is no Exif block.
    const Bytes cut = Truncated(jpeg, 20 + 10 + 6);
    // The cut keeps the 20 JFIF bytes, the 10 bytes of APP1 marker, length and tag, and only 6 of
    // the 14 payload bytes.
    EXPECT_EQ(ReadImageHeader(ImageFormat::Jpeg, cut.data(), cut.size()).exifSize, 0u);
}

// 8192 x 8192 is 67,108,864 pixels, the largest canvas allowed, and frames stop at 2000. At 4
// bytes a pixel, 4096 x 4096 takes 64 MiB a frame, so four fit in 256 MiB. 4096 x 4097 needs 16
// KiB more per frame, so only three fit.
TEST(ImageLimits, FramesAllowedByCanvasFramesAndBytes) {
    const struct {
        uint32_t width, height, frames, allowed;
    } cases[] = {
        {8192, 8192, 1, 1},        // 64 Mpx: at the cap
        {8193, 8192, 1, 0},        // just over
        {0, 10, 1, 0},
        {1, 1, 2000, 2000},
        {1, 1, 2001, 2000},
        {4096, 4096, 4, 4},        // 4 x 64 MiB = 256 MiB
        {4096, 4096, 5, 4},
        {4096, 4097, 4, 3},
        {65535, 65535, 1, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FramesWithinLimits(c.width, c.height, c.frames), c.allowed)
            << c.width << "x" << c.height << " x" << c.frames;
}

// Matching is case-sensitive in these rows: "PNG" gives Unknown, as do "svg" and the empty string.
TEST(ImageFormat, ExtensionTable) {
    const struct {
        const char* extension;
        ImageFormat format;
    } cases[] = {
        {"png", ImageFormat::Png}, {"jpg", ImageFormat::Jpeg}, {"jpeg", ImageFormat::Jpeg},
        {"gif", ImageFormat::Gif}, {"bmp", ImageFormat::Bmp},  {"ico", ImageFormat::Ico},
        {"tif", ImageFormat::Tiff}, {"tiff", ImageFormat::Tiff}, {"webp", ImageFormat::WebP},
        {"PNG", ImageFormat::Unknown}, {"svg", ImageFormat::Unknown}, {"", ImageFormat::Unknown},
    };
    for (const auto& c : cases) EXPECT_EQ(ImageFormatFromExtension(c.extension), c.format) << c.extension;
}

}  // namespace

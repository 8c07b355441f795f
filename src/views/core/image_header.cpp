/*
 * Finds each format's declared size, bit depth, density and, for GIF, its frames from the raw body
 * without decoding anything. ReadImageHeader picks a reader by the format the caller gives. Each
 * reader walks the bytes through ByteReader and returns a default header, which is not readable,
 * on anything it rejects; Still fills the fields every readable image shares. ICO reuses the PNG
 * and DIB readers at its chosen entry's offset, while WebP is left to libwebp's feature and demux
 * calls. PngChunksWithinBody walks PNG chunk lengths separately from these readers.
 */
#include "views/core/image_header.h"

#include <webp/decode.h>
#include <webp/demux.h>

#include <algorithm>
#include <cstring>

namespace velmora::ui {

namespace {

// Bounds-checked reads over the body.
class ByteReader {
public:
    ByteReader(const uint8_t* data, size_t size) : data_(data), size_(size) {}

    // Written as a subtraction so that offset + count cannot wrap: with size 10, Has(8, 2) holds
    // and Has(8, 3) fails, and an offset past the end fails for any count. The reads below check
    // nothing themselves, so each one must lie inside a range a Has call has already passed.
    bool Has(size_t offset, size_t count) const { return offset <= size_ && count <= size_ - offset; }
    uint8_t U8(size_t offset) const { return data_[offset]; }
    uint16_t Le16(size_t offset) const { return uint16_t(data_[offset] | data_[offset + 1] << 8); }
    // Built from two 16-bit reads, so it touches exactly the four bytes from offset, as Be32 does.
    uint32_t Le32(size_t offset) const { return uint32_t(Le16(offset)) | uint32_t(Le16(offset + 2)) << 16; }
    uint16_t Be16(size_t offset) const { return uint16_t(data_[offset] << 8 | data_[offset + 1]); }
    uint32_t Be32(size_t offset) const { return uint32_t(Be16(offset)) << 16 | Be16(offset + 2); }
    // Checks the bounds itself, so a body too short to hold the bytes simply fails to match.
    bool Equals(size_t offset, const void* bytes, size_t count) const {
        return Has(offset, count) && std::memcmp(data_ + offset, bytes, count) == 0;
    }
    size_t Size() const { return size_; }
    const uint8_t* Data() const { return data_; }

private:
    const uint8_t* data_;
    size_t size_;
};

constexpr uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
// The largest side the PNG standard allows; a larger one makes the header unreadable.
constexpr uint32_t kMaxPngSide = 0x7FFFFFFF;
// The DIB reader takes sides up to this.
constexpr int32_t kMaxDibSide = 32767;

// A zero side leaves only the format set and readable false, so a body that declares no pixels
// never counts as an image.
ImageHeader Still(ImageFormat format, uint32_t width, uint32_t height) {
    ImageHeader header;
    header.format = format;
    if (width == 0 || height == 0) return header;
    header.readable = true;
    header.width = width;
    header.height = height;
    header.frames = 1;
    return header;
}

// Palette and grey depths as an image library keeps them: 1, 4 or 8 bits.
int PaletteBits(int bits) { return bits <= 1 ? 1 : bits <= 4 ? 4 : 8; }

// Dots per inch from dots per metre, rounded; 0 for none.
uint32_t DpiFromPerMetre(uint32_t perMetre) { return uint32_t((uint64_t(perMetre) * 254 + 5000) / 10000); }

// The pHYs chunk of a PNG (in metres) before its image data, from `at`.
void ReadPngDensity(const ByteReader& in, size_t at, ImageHeader& header) {
    // Walks the chunks after IHDR and stops without a density at image data, at IEND, at a
    // truncated chunk or at a pHYs too short for its nine bytes.
    while (in.Has(at, 8)) {
        const uint32_t length = in.Be32(at);
        if (in.Equals(at + 4, "IDAT", 4) || in.Equals(at + 4, "IEND", 4)) return;
        if (in.Equals(at + 4, "pHYs", 4)) {
            if (length < 9 || !in.Has(at + 8, 9)) return;
            // Unit 1 is the metre; unit 0 gives only an aspect ratio, so the densities stay 0.
            if (in.U8(at + 16) == 1) {
                // 2835 dots per metre gives (2835 * 254 + 5000) / 10000 = 72 dpi.
                header.dpiX = DpiFromPerMetre(in.Be32(at + 8));
                header.dpiY = DpiFromPerMetre(in.Be32(at + 12));
            }
            return;
        }
        // The whole chunk must fit before the walk passes it; the 12 covers the length, type and
        // CRC fields.
        if (!in.Has(at + 8, size_t(length) + 4)) return;
        at += 12 + size_t(length);
    }
}

// `at` lets an icon entry hold a PNG stream at its own offset.
ImageHeader ReadPng(const ByteReader& in, size_t at = 0) {
    if (!in.Equals(at, kPngSignature, 8) || !in.Has(at + 8, 16) || !in.Equals(at + 12, "IHDR", 4))
        return {};
    const uint32_t width = in.Be32(at + 16), height = in.Be32(at + 20);
    if (width > kMaxPngSide || height > kMaxPngSide) return {};
    ImageHeader header = Still(ImageFormat::Png, width, height);
    // Colour type 3 is palette, 0 and 4 are grey (4 with alpha); every other type keeps 24 bits,
    // so a depth of 16 is cut to 8 and 2 is widened to 4.
    if (in.Has(at + 24, 2)) {
        const int depth = in.U8(at + 24), colourType = in.U8(at + 25);
        if (colourType == 3) header.bitsPerPixel = PaletteBits(depth);
        else if (colourType == 0 || colourType == 4) header.bitsPerPixel = PaletteBits(std::min(depth, 8));
        // 33 skips the signature (8) and the IHDR chunk (4 length, 4 type, 13 data, 4 CRC).
        ReadPngDensity(in, at + 33, header);
    }
    return header;
}

bool IsStartOfFrame(uint8_t marker) {
    // C4, C8 and CC lie inside the C0 to CF range but do not start a frame.
    return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

ImageHeader ReadJpeg(const ByteReader& in) {
    if (!in.Has(0, 2) || in.U8(0) != 0xFF || in.U8(1) != 0xD8) return {};
    uint32_t dpiX = 0, dpiY = 0;
    size_t exifOffset = 0, exifSize = 0;
    size_t at = 2;
    while (in.Has(at, 2)) {
        // Every segment must begin with FF; anything else ends the walk as unreadable.
        if (in.U8(at) != 0xFF) return {};
        uint8_t marker = in.U8(at + 1);
        if (marker == 0xFF) {  // fill byte
            ++at;
            continue;
        }
        at += 2;
        // TEM and the restart markers carry no length field.
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) continue;  // no length
        if (marker == 0xD9 || marker == 0xDA || !in.Has(at, 2)) return {};  // image data before a frame
        const uint16_t length = in.Be16(at);
        // The length counts its own two bytes, so a value below 2 cannot be a segment.
        if (length < 2) return {};
        if (IsStartOfFrame(marker)) {
            if (length < 8 || !in.Has(at, 7)) return {};
            // After the length come the precision (+2), the height (+3), the width (+5) and the
            // component count (+7); a single component is greyscale, kept as 8 bits, and any other
            // count as 24.
            ImageHeader header = Still(ImageFormat::Jpeg, in.Be16(at + 5), in.Be16(at + 3));
            header.bitsPerPixel = in.Has(at + 7, 1) && in.U8(at + 7) == 1 ? 8 : 24;
            header.dpiX = dpiX;
            header.dpiY = dpiY;
            header.exifOffset = exifOffset;
            header.exifSize = exifSize;
            return header;
        }
        // In JFIF the density units sit at +9 and the two densities follow; units 0 give only an
        // aspect ratio and leave both at 0.
        if (marker == 0xE0 && length >= 14 && in.Has(at, 14) && in.Equals(at + 2, "JFIF\0", 5)) {
            const uint8_t units = in.U8(at + 9);
            const uint32_t x = in.Be16(at + 10), y = in.Be16(at + 12);
            if (units == 1) {
                dpiX = x;
                dpiY = y;
            } else if (units == 2) {  // dots per centimetre
                // 118 dots per centimetre gives (118 * 254 + 50) / 100 = 300 dpi.
                dpiX = (x * 254 + 50) / 100;
                dpiY = (y * 254 + 50) / 100;
            }
        } else if (marker == 0xE1 && exifSize == 0 && length > 8 && in.Has(at, length) &&
                   in.Equals(at + 2, "Exif\0\0", 6)) {
            // Only the first Exif segment is kept, and only when it lies whole in the body; its
            // offset skips the length and the six identifier bytes.
            exifOffset = at + 8;
            exifSize = size_t(length) - 8;
        }
        // Because the length includes its own field, this lands on the next marker.
        at += length;
    }
    return {};
}

// A DIB header at `at` (BMP after its file header, or an icon entry), in the
// forms the toolkit's DIB reader handles safely: uncompressed or bit fields
// (its run-length decoder writes past its rows on damaged runs), sides up to
// 32767, a known bit depth. Icons store twice their height.
ImageHeader ReadDib(const ByteReader& in, size_t at, ImageFormat format) {
    if (!in.Has(at, 4)) return {};
    // The header size selects the layout: 12 is the old core header with 16-bit signed sides, and
    // 40 or more is the info header with 32-bit sides, compression and densities.
    const uint32_t headerSize = in.Le32(at);
    int32_t width, height;
    uint16_t bitsPerPixel;
    uint32_t compression = 0;
    uint32_t perMetreX = 0, perMetreY = 0;
    if (headerSize == 12) {
        if (!in.Has(at, 12)) return {};
        width = int16_t(in.Le16(at + 4));
        height = int16_t(in.Le16(at + 6));
        bitsPerPixel = in.Le16(at + 10);
    } else if (headerSize >= 40) {
        if (!in.Has(at, 40)) return {};
        width = int32_t(in.Le32(at + 4));
        height = int32_t(in.Le32(at + 8));
        bitsPerPixel = in.Le16(at + 14);
        compression = in.Le32(at + 16);
        // A negative density is taken as none.
        perMetreX = std::max(int32_t(in.Le32(at + 24)), 0);
        perMetreY = std::max(int32_t(in.Le32(at + 28)), 0);
    } else {
        return {};
    }
    // Halved before the side checks, so an icon that stores 64 gives 32.
    if (format == ImageFormat::Ico) height /= 2;
    // A negative height marks a top-down DIB; it is negated only within the side limit, so the
    // most negative value is never negated and is refused below.
    if (height < 0 && height >= -kMaxDibSide) height = -height;
    if (width < 1 || width > kMaxDibSide || height < 1 || height > kMaxDibSide) return {};
    // Compression 0 is uncompressed and 3 is bit fields. Only 16 and 32 bit pixels may use bit
    // fields, and any other depth or compression is refused.
    switch (bitsPerPixel) {
    case 1: case 4: case 8: case 24:
        if (compression != 0) return {};
        break;
    case 16: case 32:
        if (compression != 0 && compression != 3) return {};
        break;
    default:
        return {};
    }
    ImageHeader header = Still(format, uint32_t(width), uint32_t(height));
    // 16 and 32 bit pixels are reported as 24, like other true colour.
    header.bitsPerPixel = bitsPerPixel <= 8 ? bitsPerPixel : 24;
    header.dpiX = DpiFromPerMetre(perMetreX);
    header.dpiY = DpiFromPerMetre(perMetreY);
    return header;
}

ImageHeader ReadBmp(const ByteReader& in) {
    if (!in.Equals(0, "BM", 2)) return {};
    return ReadDib(in, 14, ImageFormat::Bmp);
}

// The entry the toolkit's icon reader picks: the widest, and among equally
// wide ones the one with most colours (0 counting as 255), the last on a tie.
ImageHeader ReadIco(const ByteReader& in) {
    // Reserved 0, then type 1 for an icon.
    if (!in.Has(0, 6) || in.Le16(0) != 0 || in.Le16(2) != 1) return {};
    const uint16_t count = in.Le16(4);
    // The whole directory of 16-byte entries must lie within the body.
    if (count == 0 || !in.Has(6, size_t(count) * 16)) return {};
    int widest = 0, mostColours = 0, chosen = -1;
    for (int i = 0; i < count; ++i) {
        const size_t entry = 6 + size_t(i) * 16;
        // A width byte of 0 means 256, and a colour count of 0 is counted as 255.
        const int width = in.U8(entry) ? in.U8(entry) : 256;
        const int colours = in.U8(entry + 2) ? in.U8(entry + 2) : 255;
        // A later entry replaces the chosen one when it is at least as wide and has at least as
        // many colours. For entries (32 wide, 16 colours) then (48, 0), the second wins, with 48
        // >= 32 and 255 >= 16.
        if (width >= widest && colours >= mostColours) {
            chosen = i;
            widest = width;
            mostColours = colours;
        }
    }
    if (chosen < 0) return {};
    // The entry's image offset is at +12.
    const size_t offset = in.Le32(6 + size_t(chosen) * 16 + 12);
    if (in.Equals(offset, kPngSignature, 8)) {
        ImageHeader header = ReadPng(in, offset);
        // An entry that holds a PNG is read as PNG but reported as an icon.
        header.format = ImageFormat::Ico;
        return header;
    }
    return ReadDib(in, offset, ImageFormat::Ico);
}

ImageHeader ReadTiff(const ByteReader& in) {
    if (!in.Has(0, 8)) return {};
    // "II" is little-endian and "MM" big-endian; the lambdas below read every later field in that
    // order.
    const bool little = in.Equals(0, "II", 2);
    if (!little && !in.Equals(0, "MM", 2)) return {};
    auto u16 = [&](size_t at) { return little ? in.Le16(at) : in.Be16(at); };
    auto u32 = [&](size_t at) { return little ? in.Le32(at) : in.Be32(at); };
    if (u16(2) != 42) return {};
    // Only the first image directory is read.
    const size_t directory = u32(4);
    if (!in.Has(directory, 2)) return {};
    const uint16_t entries = u16(directory);
    if (!in.Has(directory + 2, size_t(entries) * 12)) return {};
    uint32_t width = 0, height = 0;
    for (uint16_t i = 0; i < entries; ++i) {
        const size_t entry = directory + 2 + size_t(i) * 12;
        const uint16_t tag = u16(entry), type = u16(entry + 2);
        // Tag 256 is the width and 257 the length. A single SHORT or LONG sits inline at +8; any
        // other type makes the header unreadable.
        if (tag != 256 && tag != 257) continue;
        uint32_t value;
        if (type == 3) value = u16(entry + 8);        // SHORT
        else if (type == 4) value = u32(entry + 8);   // LONG
        else return {};
        (tag == 256 ? width : height) = value;
    }
    // A tag that is missing leaves its side at 0, which Still turns into an unreadable header.
    return Still(ImageFormat::Tiff, width, height);
}

ImageHeader ReadWebP(const ByteReader& in) {
    WebPBitstreamFeatures features;
    if (in.Size() == 0 || WebPGetFeatures(in.Data(), in.Size(), &features) != VP8_STATUS_OK) return {};
    // A still image takes its size from the bitstream; an animation takes it from the demuxer's
    // canvas.
    if (!features.has_animation) {
        if (features.width <= 0 || features.height <= 0) return {};
        return Still(ImageFormat::WebP, uint32_t(features.width), uint32_t(features.height));
    }
    const WebPData data{in.Data(), in.Size()};
    WebPDemuxer* demuxer = WebPDemux(&data);
    if (!demuxer) return {};
    ImageHeader header = Still(ImageFormat::WebP, WebPDemuxGetI(demuxer, WEBP_FF_CANVAS_WIDTH),
                               WebPDemuxGetI(demuxer, WEBP_FF_CANVAS_HEIGHT));
    // The frame count is asked for only when the canvas has a size, and a count of 0 makes the
    // header unreadable below.
    header.frames = header.readable ? WebPDemuxGetI(demuxer, WEBP_FF_FRAME_COUNT) : 0;
    header.animated = true;
    WebPDemuxDelete(demuxer);
    if (header.frames == 0) header.readable = false;
    return header;
}

// Skips data sub-blocks from `at`; the offset after the terminator, or the
// body's size when it ends first.
size_t SkipSubBlocks(const ByteReader& in, size_t at, bool& complete) {
    // Encoders fill every sub-block of an image to 255 bytes but the last.
    // Runs of full ones are passed over several at a time: when the length
    // byte at `at` and those at whole full blocks after it all say 255, each
    // is the next one's length byte, and they are read side by side instead
    // of each waiting for the one before it.
    constexpr size_t kFullBlock = 256;  // the length byte and 255 bytes
    // Eight full blocks are tested at each step: ANDing their length bytes gives 0xFF only when
    // all eight say 255. The run must fit whole, so the tail is left to the byte-by-byte walk
    // below.
    constexpr size_t kRun = 8;
    const uint8_t* data = in.Data();
    for (;;) {
        while (in.Has(at, kRun * kFullBlock)) {
            unsigned lengths = 0xFF;
            for (size_t i = 0; i < kRun; ++i) lengths &= data[at + i * kFullBlock];
            if (lengths != 0xFF) break;
            at += kRun * kFullBlock;
        }
        if (!in.Has(at, 1)) break;
        // Each sub-block is a length byte and that many bytes; a zero length ends the data.
        const uint8_t length = data[at++];
        if (length == 0) {
            complete = true;
            return at;
        }
        if (!in.Has(at, length)) break;
        at += length;
    }
    // On truncation the body's size is returned, so a caller resuming there finds nothing left to
    // read.
    complete = false;
    return in.Size();
}

ImageHeader ReadGif(const ByteReader& in) {
    // 13 bytes hold the signature, the version and the logical screen descriptor.
    if (!in.Equals(0, "GIF", 3) || !in.Has(0, 13)) return {};
    // Versions compare byte by byte: "89a" and later may hold several frames, while "87a" stops
    // after its first.
    const bool animation = std::memcmp(in.Data() + 3, "89a", 3) >= 0;
    uint32_t canvasWidth = in.Le16(6), canvasHeight = in.Le16(8);
    // An older file may declare a zero screen, which the first frame then enlarges.
    if (animation && (canvasWidth == 0 || canvasHeight == 0)) return {};
    size_t at = 13;
    const uint8_t screenFlags = in.U8(10);
    // The global colour table has 2 << n entries of 3 bytes: with n = 7 that is 256 entries, 768
    // bytes.
    if (screenFlags & 0x80) at += 3 * (size_t(2) << (screenFlags & 0x07));
    if (!in.Has(0, at)) return {};

    ImageHeader header;
    header.format = ImageFormat::Gif;
    // With a 16-colour table (n = 3) this is PaletteBits(4) = 4. Without a global table it stays 8
    // unless the first frame's own table sets it.
    header.bitsPerPixel = (screenFlags & 0x80) ? PaletteBits((screenFlags & 0x07) + 1) : 8;
    // Cleared once an image takes it, so it applies only to the next image.
    GifFrameRecord control;  // from the last graphic control extension
    bool done = false;
    while (!done && in.Has(at, 1)) {
        const uint8_t type = in.U8(at++);
        if (type == 0x3B) break;
        if (type == 0x21) {
            if (!in.Has(at, 1)) break;
            const uint8_t label = in.U8(at++);
            if (label == 0xF9) {
                // The toolkit reads six bytes here whatever the block says.
                if (!in.Has(at, 6)) break;
                const uint8_t flags = in.U8(at + 1);
                // The delay is given in hundredths: 10 becomes 100 ms.
                control.delayMs = 10 * in.Le16(at + 2);
                control.transparentIndex = (flags & 0x01) ? in.U8(at + 4) : -1;
                // Disposal methods 2 and 3 are kept; every other value is treated as Keep.
                const int disposal = (flags >> 2) & 0x07;
                control.disposal = disposal == 2   ? GifDisposal::RestoreBackground
                                   : disposal == 3 ? GifDisposal::RestorePrevious
                                                   : GifDisposal::Keep;
                at += 6;
            } else {
                bool complete;
                // Every other extension is skipped whole, and a truncated one stops the walk.
                at = SkipSubBlocks(in, at, complete);
                if (!complete) break;
            }
            continue;
        }
        if (type != 0x2C) continue;  // stray bytes are skipped, as the decoder does
        if (!in.Has(at, 9)) break;
        // The frame takes the pending control values, then they are reset for the frame after.
        GifFrameRecord frame = control;
        control = GifFrameRecord{};
        frame.left = in.Le16(at);
        frame.top = in.Le16(at + 2);
        frame.width = in.Le16(at + 4);
        frame.height = in.Le16(at + 6);
        const uint8_t flags = in.U8(at + 8);
        at += 9;
        if (frame.width == 0 || frame.height == 0) break;
        // The first frame enlarges the canvas: a 100 x 80 screen with a 120 x 60 first frame gives
        // 120 x 80. Any later frame larger than that ends the walk.
        if (header.gifFrames.empty()) {
            canvasWidth = std::max(canvasWidth, frame.width);
            canvasHeight = std::max(canvasHeight, frame.height);
        } else if (frame.width > canvasWidth || frame.height > canvasHeight) {
            break;
        }
        frame.interlaced = (flags & 0x40) != 0;
        // The global table is the default, and a local table replaces it.
        if (screenFlags & 0x80) {
            frame.paletteOffset = 13;
            frame.paletteColours = 2u << (screenFlags & 0x07);
        }
        if (flags & 0x80) {
            if (header.gifFrames.empty() && !(screenFlags & 0x80)) header.bitsPerPixel = PaletteBits((flags & 0x07) + 1);
            frame.paletteOffset = at;
            frame.paletteColours = 2u << (flags & 0x07);
            at += 3 * (size_t(2) << (flags & 0x07));
        }
        // The LZW code size: the decoder's tables hold codes of up to 12 bits.
        if (!in.Has(at, 1) || in.U8(at) == 0 || in.U8(at) > 8) break;
        // The data begins at the code size byte, and its sub-blocks follow it.
        frame.dataOffset = at;
        bool complete;
        frame.endOffset = SkipSubBlocks(in, at + 1, complete);
        header.gifFrames.push_back(frame);
        // A frame whose data runs past the body is kept but ends the walk, as the first frame of a
        // pre-89a file does.
        done = !complete || !animation;
        at = frame.endOffset;
    }
    // Without a frame the header stays unreadable but keeps its format and depth.
    if (header.gifFrames.empty()) return header;
    header.readable = true;
    header.width = canvasWidth;
    header.height = canvasHeight;
    header.frames = uint32_t(header.gifFrames.size());
    return header;
}

}  // namespace

ImageFormat ImageFormatFromExtension(std::string_view extension) {
    // Comparisons are exact, so "PNG" or ".png" gives Unknown.
    if (extension == "png") return ImageFormat::Png;
    if (extension == "jpg" || extension == "jpeg") return ImageFormat::Jpeg;
    if (extension == "gif") return ImageFormat::Gif;
    if (extension == "bmp") return ImageFormat::Bmp;
    if (extension == "ico") return ImageFormat::Ico;
    if (extension == "tif" || extension == "tiff") return ImageFormat::Tiff;
    if (extension == "webp") return ImageFormat::WebP;
    return ImageFormat::Unknown;
}

ImageHeader ReadImageHeader(ImageFormat format, const uint8_t* data, size_t size) {
    // A null body is read as empty, so every reader's first bounds check fails.
    if (!data) size = 0;
    const ByteReader in(data, size);
    switch (format) {
    case ImageFormat::Png: return ReadPng(in);
    case ImageFormat::Jpeg: return ReadJpeg(in);
    case ImageFormat::Gif: return ReadGif(in);
    case ImageFormat::Bmp: return ReadBmp(in);
    case ImageFormat::Ico: return ReadIco(in);
    case ImageFormat::Tiff: return ReadTiff(in);
    case ImageFormat::WebP: return ReadWebP(in);
    case ImageFormat::Unknown: break;
    }
    // Unknown gives an unreadable header.
    return {};
}

namespace {

// PngChunksWithinBody for the stream at `at`.
bool PngStreamWithinBody(const ByteReader& in, size_t at) {
    // Each chunk: its length, its type, that many bytes and a CRC.
    for (at += 8; in.Has(at, 8);) {
        const uint32_t length = in.Be32(at);
        // A chunk whose data and CRC run past the body fails. The walk returns true at IEND or
        // when fewer than 8 bytes remain.
        if (!in.Has(at + 8, size_t(length) + 4)) return false;
        if (in.Equals(at + 4, "IEND", 4)) return true;
        at += 12 + size_t(length);
    }
    return true;
}

}  // namespace

bool PngChunksWithinBody(ImageFormat format, const uint8_t* data, size_t size) {
    const ByteReader in(data, size);
    // A PNG must begin with its signature.
    if (format == ImageFormat::Png) return in.Equals(0, kPngSignature, 8) && PngStreamWithinBody(in, 0);
    // Other formats, and icons too short to hold a directory, pass.
    if (format != ImageFormat::Ico || !in.Has(0, 6)) return true;
    const uint16_t count = in.Le16(4);
    // Entries are walked while they lie within the count and the body. Only entries that begin
    // with the PNG signature are checked, and DIB entries are left alone.
    for (size_t entry = 6; entry < 6 + size_t(count) * 16 && in.Has(entry, 16); entry += 16) {
        const size_t offset = in.Le32(entry + 12);
        if (in.Equals(offset, kPngSignature, 8) && !PngStreamWithinBody(in, offset)) return false;
    }
    return true;
}

}  // namespace velmora::ui

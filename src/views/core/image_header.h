#pragma once
// A reader of our own for the sizes an image body declares (and, for GIF,
// its frames) before anything is decoded, so that the decoding limits hold
// before a decoder allocates. It accepts only what the decoders behind it read
// safely; anything else is "not readable".
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace velmora::ui {

enum class ImageFormat { Unknown, Png, Jpeg, Gif, Bmp, Ico, Tiff, WebP };

// The format of a file extension of our table (png, jpg, jpeg, gif, bmp, ico,
// tif, tiff, webp; exact, lower case); Unknown for any other.
ImageFormat ImageFormatFromExtension(std::string_view extension);

// The disposal of a GIF frame as its graphic control extension gives it.
enum class GifDisposal { Keep, RestoreBackground, RestorePrevious };

// One frame of a GIF as the block walk finds it. The graphic control
// extension before an image applies to that image only.
struct GifFrameRecord {
    uint32_t left = 0, top = 0, width = 0, height = 0;
    GifDisposal disposal = GifDisposal::Keep;
    int transparentIndex = -1;  // -1: none
    int delayMs = 0;            // 10 x the hundredths the file gives
    size_t endOffset = 0;       // the byte after the frame's data
    size_t dataOffset = 0;      // the LZW code size byte that begins the frame's data
    size_t paletteOffset = 0;   // the frame's colours: its own table, else the screen's
    unsigned paletteColours = 0;  // 0 when the file gives neither
    bool interlaced = false;
};

struct ImageHeader {
    bool readable = false;
    ImageFormat format = ImageFormat::Unknown;
    uint32_t width = 0, height = 0;  // the image, or an animation's canvas
    uint32_t frames = 0;             // 1 for a still image
    bool animated = false;           // a WebP with the animation flag
    std::vector<GifFrameRecord> gifFrames;

    // The bits of a pixel as an image library keeps them: 1, 4 or 8 for
    // palette and grey images (2-bit depths widened to 4, 16-bit grey cut to
    // 8), 24 for true colour with or without alpha.
    int bitsPerPixel = 24;
    // The resolution in dots per inch when the file gives one (PNG pHYs in
    // metres, JPEG JFIF density, BMP pixels per metre); 0 when it gives none.
    uint32_t dpiX = 0, dpiY = 0;
    // Where a JPEG's Exif block (its TIFF structure after "Exif\0\0") lies
    // in the body; size 0 when there is none.
    size_t exifOffset = 0, exifSize = 0;

    // The pixels of all frames decoded as whole canvases.
    uint64_t DecodedPixels() const { return uint64_t(width) * height * frames; }
};

// Reads the header of `size` bytes as `format`. The GIF walk counts the
// frames the toolkit's GIF decoder reads: it stops before a frame that
// decoder refuses (no size, or wider or taller than the canvas after the
// first frame), and after the first frame of a file older than 89a. The
// canvas of a GIF is its logical screen, enlarged to the first frame.
ImageHeader ReadImageHeader(ImageFormat format, const uint8_t* data, size_t size);

// Whether each chunk of every PNG stream in the body (a PNG's own, an icon's
// PNG entries), up to its IEND, lies within the `size` bytes; true for the
// other formats. The image library takes memory for the length a chunk
// declares before it reads the chunk, so a few damaged bytes could cost it
// gigabytes; a stream that fails here is one it refuses once read anyway.
bool PngChunksWithinBody(ImageFormat format, const uint8_t* data, size_t size);

}  // namespace velmora::ui

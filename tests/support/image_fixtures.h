#pragma once
// Image bodies made by the tests themselves: WebP stills and animations
// through libwebp's encoders, GIFs with chosen frames, and header patches that
// make a small file declare a large size.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace testsupport {

using Bytes = std::vector<uint8_t>;

// A lossless WebP of width x height in one RGBA colour (0xAABBGGRR bytes R, G, B, A).
Bytes EncodeWebPStill(int width, int height, uint32_t rgba = 0xFF2040C0u);

// An animated WebP made by WebPAnimEncoder, frame i ending at endTimesMs[i]:
// each frame in its own colour, or as `paint` fills its RGBA pixels (then
// encoded lossy, quality 80).
using FramePainter = std::function<void(size_t frame, std::vector<uint8_t>& rgba)>;
Bytes EncodeWebPAnimation(int width, int height, const std::vector<int>& endTimesMs,
                          const FramePainter& paint = {});

// An animated WebP assembled by the muxer: a canvas of canvasWidth x
// canvasHeight holding `frames` 1x1 frames of `durationMs` each.
Bytes MuxWebPAnimation(int canvasWidth, int canvasHeight, int frames, int durationMs = 50);

// Rewrites the size in a simple lossless WebP's header (the VP8L bitstream).
void PatchWebPLosslessSize(Bytes& webp, int width, int height);

// Rewrites the size in a PNG's IHDR and mends its CRC.
void PatchPngSize(Bytes& png, uint32_t width, uint32_t height);

// Rewrites a GIF's logical screen size.
void PatchGifScreen(Bytes& gif, uint16_t width, uint16_t height);

// A GIF of our own making: 8-bit codes, uncompressed LZW.
struct GifFrameSpec {
    uint16_t left = 0, top = 0, width = 1, height = 1;
    std::vector<uint8_t> indices;  // width * height
    int disposal = 0;              // 0-3 as the file stores it
    int transparentIndex = -1;
    int delayHundredths = 0;
    bool withControl = true;       // write a graphic control extension
};
Bytes BuildGif(uint16_t screenWidth, uint16_t screenHeight, const std::vector<uint32_t>& paletteRgb,
               const std::vector<GifFrameSpec>& frames);

}  // namespace testsupport

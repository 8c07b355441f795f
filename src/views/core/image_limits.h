#pragma once
// The bounds every image decode keeps, checked against the sizes an image's
// header declares before any pixel is allocated: a few header bytes can
// declare gigabytes. The image view, the summary and the main window's image
// commands all go through these.
#include <cstddef>
#include <cstdint>

namespace velmora::ui {

// One image, or the canvas of an animation: at most 64 Mpx.
inline constexpr uint64_t kMaxImagePixels = 64ull << 20;
// At most this many frames of one body are decoded.
inline constexpr uint32_t kMaxImageFrames = 2000;
// Decoded pixels of one body, all frames together, 4 bytes a pixel.
inline constexpr uint64_t kDecodedBytesPerPixel = 4;
inline constexpr uint64_t kMaxDecodedImageBytes = 256ull << 20;

// The image view decodes on a worker thread a body of more than this many
// bytes, or one whose header declares more than this many pixels over all
// its frames (a PNG more than kWorkerPngDecodedPixels: inflating and
// unfiltering cost it about twice what a JPEG costs a pixel).
inline constexpr size_t kWorkerBodyBytes = 1u << 20;
inline constexpr uint64_t kWorkerDecodedPixels = 4ull << 20;
inline constexpr uint64_t kWorkerPngDecodedPixels = 2ull << 20;

// How many of `frames` frames of a width x height canvas may be decoded:
// 0 for an empty or oversized canvas, else at most kMaxImageFrames and as many
// as fit kMaxDecodedImageBytes.
uint32_t FramesWithinLimits(uint32_t width, uint32_t height, uint32_t frames);

// Whether a single width x height image may be decoded.
inline bool StillImageWithinLimits(uint32_t width, uint32_t height) {
    return FramesWithinLimits(width, height, 1) == 1;
}

}  // namespace velmora::ui

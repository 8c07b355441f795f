#pragma once
// WebP bodies through libwebp: the summary's frame count and first duration,
// a still picture (or an animation's first canvas), and an animation's
// canvases with their delays. Every decode keeps the limits of
// views/core/image_limits.h, checked before pixels are allocated.
#include <cstddef>
#include <cstdint>
#include <functional>

#include "views/core/image_pixels.h"

namespace velmora::ui {

// Frame count in the low 32 bits, the first frame's duration in milliseconds
// in the high 32 bits; 0 for no bytes or an unreadable container.
uint64_t GetWebPAnimationInfo(const uint8_t* data, size_t size);

// A still WebP, or the first canvas of an animated one; empty when it cannot
// be decoded or is over the limits.
PixelPlanes DecodeWebPPixels(const uint8_t* data, size_t size);

// Calls `frame` with each canvas of an animated WebP of two or more frames and
// its delay (its end time minus the previous frame's), in order. Stops at a
// frame that fails to decode, at the limits (the frames so far stand), or
// when `frame` returns false. Returns false, calling nothing, for a body that
// is no animation of two or more frames or whose canvas is over the limits.
bool DecodeWebPFrames(const uint8_t* data, size_t size,
                      const std::function<bool(PixelPlanes&& canvas, int delayMs)>& frame);

}  // namespace velmora::ui

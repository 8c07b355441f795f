/*
 * Turns a canvas size and a frame count into the number of frames that fit both the pixel cap and
 * the decoded byte budget.
 */
#include "views/core/image_limits.h"

#include <algorithm>

namespace velmora::ui {

uint32_t FramesWithinLimits(uint32_t width, uint32_t height, uint32_t frames) {
    const uint64_t pixels = uint64_t(width) * height;
    if (pixels == 0 || pixels > kMaxImagePixels) return 0;
    // A 4096 x 4096 canvas is 16 Mpx, 64 MiB decoded, so 256 MiB allows 4 frames.
    const uint64_t byBytes = kMaxDecodedImageBytes / (pixels * kDecodedBytesPerPixel);
    return static_cast<uint32_t>(std::min<uint64_t>({frames, kMaxImageFrames, byBytes}));
}

}  // namespace velmora::ui

#pragma once
// Composites the frames of a GIF into whole canvases, as browsers show them:
// the canvas starts transparent; before each frame the previous one is
// disposed of (kept, its rectangle cleared to transparent, or the canvas
// restored to what it was before that frame); a frame's transparent index
// leaves the canvas as it is, and so does an index outside its palette.
#include <cstdint>
#include <vector>

#include "views/core/image_header.h"
#include "views/core/image_pixels.h"

namespace velmora::ui {

// The palette indices of one frame, `frame.width` x `frame.height` in row
// order (an interlaced frame's rows put in place), read from the LZW data at
// `frame.dataOffset` of the `size` bytes at `data` through its sub-blocks.
// The data ends at a zero-length sub-block, at the end code, at the end of
// the bytes, or at a code no table entry can have yet; pixels it did not
// reach keep index 0. A full table takes no more entries until the next
// clear code. Empty for a frame without pixels, a code size that is not 1
// to 8, or when memory runs out.
std::vector<uint8_t> DecodeGifFrameIndices(const uint8_t* data, size_t size, const GifFrameRecord& frame);

class GifCompositor {
public:
    GifCompositor(uint32_t canvasWidth, uint32_t canvasHeight);

    // Draws the next frame: `indices` holds frame.width x frame.height palette
    // indices, `palette` 3 bytes for each of `colours` entries. Returns the
    // canvas after it (empty when memory runs out). Parts outside the canvas
    // are clipped.
    PixelPlanes AddFrame(const GifFrameRecord& frame, const uint8_t* indices, const uint8_t* palette,
                         unsigned colours);

private:
    void DisposePrevious();

    uint32_t width_, height_;
    std::vector<uint8_t> canvas_;  // RGBA
    std::vector<uint8_t> saved_;   // the canvas before the last frame, for RestorePrevious
    bool hasPrevious_ = false;
    GifFrameRecord previous_;
};

}  // namespace velmora::ui

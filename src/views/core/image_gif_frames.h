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

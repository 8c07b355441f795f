#include "views/core/image_gif_frames.h"

#include <algorithm>

namespace velmora::ui {

GifCompositor::GifCompositor(uint32_t canvasWidth, uint32_t canvasHeight)
    : width_(canvasWidth), height_(canvasHeight), canvas_(size_t(canvasWidth) * canvasHeight * 4, 0) {}

void GifCompositor::DisposePrevious() {
    if (!hasPrevious_) return;
    if (previous_.disposal == GifDisposal::RestorePrevious) {
        canvas_.swap(saved_);
    } else if (previous_.disposal == GifDisposal::RestoreBackground) {
        const uint32_t right = std::min(width_, previous_.left + previous_.width);
        const uint32_t bottom = std::min(height_, previous_.top + previous_.height);
        for (uint32_t y = previous_.top; y < bottom; ++y)
            for (uint32_t x = previous_.left; x < right; ++x)
                std::fill_n(canvas_.begin() + (size_t(y) * width_ + x) * 4, 4, uint8_t(0));
    }
    saved_.clear();
}

PixelPlanes GifCompositor::AddFrame(const GifFrameRecord& frame, const uint8_t* indices,
                                    const uint8_t* palette, unsigned colours) {
    DisposePrevious();
    if (frame.disposal == GifDisposal::RestorePrevious) saved_ = canvas_;
    const uint32_t right = std::min(width_, frame.left + frame.width);
    const uint32_t bottom = std::min(height_, frame.top + frame.height);
    for (uint32_t y = frame.top; y < bottom; ++y) {
        const uint8_t* row = indices + size_t(y - frame.top) * frame.width;
        for (uint32_t x = frame.left; x < right; ++x) {
            const unsigned index = row[x - frame.left];
            if (int(index) == frame.transparentIndex || index >= colours) continue;
            uint8_t* pixel = &canvas_[(size_t(y) * width_ + x) * 4];
            pixel[0] = palette[3 * index];
            pixel[1] = palette[3 * index + 1];
            pixel[2] = palette[3 * index + 2];
            pixel[3] = 0xFF;
        }
    }
    previous_ = frame;
    hasPrevious_ = true;
    return PlanesFromRgba(canvas_.data(), width_, height_, size_t(width_) * 4);
}

}  // namespace velmora::ui

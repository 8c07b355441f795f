/*
 * Converts interleaved RGBA into PixelPlanes' separate colour and alpha planes, either by copying
 * borrowed rows or by splitting an owned buffer in place. Both paths finish through
 * DropOpaqueAlpha, so an image whose every pixel is opaque carries no alpha plane.
 */
#include "views/core/image_pixels.h"

namespace velmora::ui {

namespace {

// Drops an alpha plane whose every value is 255.
void DropOpaqueAlpha(PixelPlanes& planes) {
    const size_t pixels = size_t(planes.width) * planes.height;
    const uint8_t* alpha = planes.alpha.get();
    // Returns at the first value below 255, which keeps the plane.
    for (size_t i = 0; i < pixels; ++i)
        if (alpha[i] != 0xFF) return;
    planes.alpha.reset();
}

}  // namespace

PixelPlanes PlanesFromRgba(const uint8_t* rgba, uint32_t width, uint32_t height, size_t stride) {
    const size_t pixels = size_t(width) * height;
    PixelPlanes planes;
    if (pixels == 0) return planes;
    MallocBytes rgb(static_cast<uint8_t*>(std::malloc(pixels * 3)));
    MallocBytes alpha(static_cast<uint8_t*>(std::malloc(pixels)));
    // If either allocation fails, the planes come back empty and the MallocBytes free whichever
    // block was taken.
    if (!rgb || !alpha) return planes;
    uint8_t* colour = rgb.get();
    uint8_t* opacity = alpha.get();
    for (uint32_t y = 0; y < height; ++y) {
        // `stride` lets rows carry padding beyond width * 4 bytes.
        const uint8_t* row = rgba + y * stride;
        for (uint32_t x = 0; x < width; ++x, row += 4) {
            *colour++ = row[0];
            *colour++ = row[1];
            *colour++ = row[2];
            *opacity++ = row[3];
        }
    }
    planes.width = width;
    planes.height = height;
    planes.rgb = std::move(rgb);
    planes.alpha = std::move(alpha);
    DropOpaqueAlpha(planes);
    return planes;
}

PixelPlanes PlanesFromOwnedRgba(MallocBytes rgba, uint32_t width, uint32_t height) {
    const size_t pixels = size_t(width) * height;
    PixelPlanes planes;
    if (pixels == 0 || !rgba) return planes;
    MallocBytes alpha(static_cast<uint8_t*>(std::malloc(pixels)));
    // On failure `rgba` is freed as it leaves scope.
    if (!alpha) return planes;
    uint8_t* bytes = rgba.get();
    // Colour i moves from 4i to 3i: forwards, nothing is overwritten before it is read.
    for (size_t i = 0; i < pixels; ++i) {
        alpha.get()[i] = bytes[4 * i + 3];
        bytes[3 * i] = bytes[4 * i];
        bytes[3 * i + 1] = bytes[4 * i + 1];
        bytes[3 * i + 2] = bytes[4 * i + 2];
    }
    // Shrinks the buffer to 3 bytes a pixel. If the realloc fails, the colour plane simply stays
    // in the first three quarters of the larger block.
    if (void* shrunk = std::realloc(bytes, pixels * 3)) {
        (void)rgba.release();
        rgba.reset(static_cast<uint8_t*>(shrunk));
    }
    planes.width = width;
    planes.height = height;
    planes.rgb = std::move(rgba);
    planes.alpha = std::move(alpha);
    DropOpaqueAlpha(planes);
    return planes;
}

}  // namespace velmora::ui

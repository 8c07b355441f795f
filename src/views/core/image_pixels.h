#pragma once
// Decoded pixels in the toolkit image's layout: a colour plane of three bytes
// a pixel and an optional alpha plane, rows top down, both from malloc so the
// toolkit image can take them over.
#include <cstdint>
#include <cstdlib>
#include <memory>

namespace velmora::ui {

struct FreeDeleter {
    void operator()(uint8_t* bytes) const { std::free(bytes); }
};
using MallocBytes = std::unique_ptr<uint8_t, FreeDeleter>;

struct PixelPlanes {
    uint32_t width = 0, height = 0;
    MallocBytes rgb;    // width * height * 3
    MallocBytes alpha;  // width * height, or null when every pixel is opaque

    bool IsEmpty() const { return !rgb; }
};

// Copies `height` rows of RGBA pixels (`stride` bytes apart) into planes; the
// alpha plane is dropped when every pixel is opaque. Empty when memory runs out.
PixelPlanes PlanesFromRgba(const uint8_t* rgba, uint32_t width, uint32_t height, size_t stride);

// Splits a malloc'd buffer of tightly packed RGBA pixels in place into planes
// (it becomes the colour plane); frees it when that fails.
PixelPlanes PlanesFromOwnedRgba(MallocBytes rgba, uint32_t width, uint32_t height);

}  // namespace velmora::ui

/*
 * Crops RgbaImage rectangles, reads PNG bytes through libpng's simplified API into tightly packed
 * RGBA, and makes the greyed, faded copy for disabled icons. DecodePng records whether the file
 * had alpha, so MakeDisabledCopy can treat pixels without alpha as opaque.
 */
#include "shell/core/rgba_image.h"

#include <png.h>

#include <cstring>

namespace velmora::ui {

RgbaImage RgbaImage::Crop(int x, int y, int w, int h) const {
    // Any rectangle that does not lie wholly inside gives an empty image, never a clipped one.
    if (x < 0 || y < 0 || w <= 0 || h <= 0 || x + w > width || y + h > height) return {};
    RgbaImage part(w, h);
    part.hasAlpha = hasAlpha;
    for (int row = 0; row < h; ++row) std::memcpy(part.Pixel(0, row), Pixel(x, y + row), static_cast<size_t>(w) * 4);
    return part;
}

std::optional<RgbaImage> DecodePng(std::span<const std::uint8_t> bytes) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) return std::nullopt;
    // Icons are small; a header asking for more than 16 M pixels is not one.
    if (image.width == 0 || image.height == 0 || static_cast<uint64_t>(image.width) * image.height > (1u << 24)) {
        png_image_free(&image);
        return std::nullopt;
    }
    const bool hasAlpha = (image.format & PNG_FORMAT_FLAG_ALPHA) != 0;
    image.format = PNG_FORMAT_RGBA;
    RgbaImage result(static_cast<int>(image.width), static_cast<int>(image.height));
    // A row stride of 0 asks for packed rows, which matches RgbaImage's layout.
    if (!png_image_finish_read(&image, nullptr, result.pixels.data(), 0, nullptr)) {
        png_image_free(&image);
        return std::nullopt;
    }
    result.hasAlpha = hasAlpha;
    return result;
}

RgbaImage MakeDisabledCopy(const RgbaImage& image) {
    RgbaImage copy = image;
    copy.hasAlpha = true;
    for (size_t i = 0; i + 3 < copy.pixels.size(); i += 4) {
        std::uint8_t* p = copy.pixels.data() + i;
        // The weights sum to 1024, so the shift divides by 1024 and white stays (255 × 1024) >> 10
        // = 255.
        const auto grey = static_cast<std::uint8_t>((p[0] * 306 + p[1] * 601 + p[2] * 117) >> 10);
        p[0] = p[1] = p[2] = grey;
        // An opaque pixel ends at (255 × 45 + 50) / 100 = 115.
        p[3] = DisabledAlpha(image.hasAlpha ? p[3] : 255);
    }
    return copy;
}

}  // namespace velmora::ui

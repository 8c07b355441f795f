#pragma once
// The program's own image: straight-alpha RGBA pixels, top-down, with no row
// padding. Icons are made and greyed here without a toolkit; the window layer
// turns them into its bitmaps in one place (shell/rgba_bitmap.h).
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace velmora::ui {

struct RgbaImage {
    int width = 0;
    int height = 0;
    // Whether the alpha bytes mean anything; an image read from a file
    // without an alpha channel has them at 255 and this false.
    bool hasAlpha = true;
    std::vector<std::uint8_t> pixels;  // red, green, blue, alpha per pixel

    RgbaImage() = default;
    RgbaImage(int w, int h) : width(w), height(h), pixels(static_cast<size_t>(w) * h * 4, 0) {}

    bool IsEmpty() const { return width <= 0 || height <= 0; }
    std::uint8_t* Pixel(int x, int y) { return pixels.data() + (static_cast<size_t>(y) * width + x) * 4; }
    const std::uint8_t* Pixel(int x, int y) const {
        return pixels.data() + (static_cast<size_t>(y) * width + x) * 4;
    }
    // The square (x, y, size, size) copied out; empty when it does not lie inside.
    RgbaImage Crop(int x, int y, int w, int h) const;
};

// A PNG file's pixels; nothing when the bytes are not a PNG that can be read.
std::optional<RgbaImage> DecodePng(std::span<const std::uint8_t> bytes);

// The alpha of a disabled copy: alpha x 45 / 100, rounded half away from zero.
constexpr std::uint8_t DisabledAlpha(std::uint8_t alpha) { return static_cast<std::uint8_t>((alpha * 45 + 50) / 100); }

// The disabled copy of an icon: every pixel grey (its luminance in red, green
// and blue), an image without alpha first made fully opaque, then every
// alpha scaled by DisabledAlpha.
RgbaImage MakeDisabledCopy(const RgbaImage& image);

}  // namespace velmora::ui

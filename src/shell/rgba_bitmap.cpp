/*
 * Converts the program's RGBA images, four bytes per pixel, into wxImage's separate RGB and alpha
 * planes, and from there into a bitmap.
 */
#include "shell/rgba_bitmap.h"

namespace velmora::ui {

wxImage ToWxImage(const RgbaImage& image) {
    if (image.IsEmpty()) return wxImage();
    wxImage result(image.width, image.height, false);
    result.SetAlpha();
    unsigned char* rgb = result.GetData();
    unsigned char* alpha = result.GetAlpha();
    const size_t count = static_cast<size_t>(image.width) * image.height;
    for (size_t i = 0; i < count; ++i) {
        // Pixel 2 reads source bytes 8 to 11 and writes rgb 6 to 8 and alpha[2]; without alpha
        // every pixel is opaque at 255.
        const std::uint8_t* p = image.pixels.data() + i * 4;
        rgb[i * 3] = p[0];
        rgb[i * 3 + 1] = p[1];
        rgb[i * 3 + 2] = p[2];
        alpha[i] = image.hasAlpha ? p[3] : 255;
    }
    return result;
}

wxBitmap ToWxBitmap(const RgbaImage& image) {
    const wxImage converted = ToWxImage(image);
    return converted.IsOk() ? wxBitmap(converted) : wxBitmap();
}

}  // namespace velmora::ui

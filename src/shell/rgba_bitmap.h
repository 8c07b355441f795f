#pragma once
// The one conversion of the program's RGBA images (shell/core/rgba_image.h)
// into toolkit images and bitmaps.
#include <wx/bitmap.h>
#include <wx/image.h>

#include "shell/core/rgba_image.h"

namespace velmora::ui {

// An invalid image or bitmap for an empty image.
wxImage ToWxImage(const RgbaImage& image);
wxBitmap ToWxBitmap(const RgbaImage& image);

}  // namespace velmora::ui

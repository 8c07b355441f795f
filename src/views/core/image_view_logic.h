#pragma once
// The image view's decisions that need no window: where a body is decoded,
// type names, what Save offers, and the animation timer's intervals.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "views/core/image_header.h"

namespace velmora::ui {

// Whether an image view decodes `body` of `format` on the worker thread
// rather than on the UI thread: a body of more than kWorkerBodyBytes, or one
// whose header declares more pixels over all its frames than the format's
// worker threshold (image_limits.h). Reads the header only for a smaller body.
bool DecodesOnWorker(ImageFormat format, const uint8_t* body, size_t size);

// The display name of an image type text: "jpg" JPEG, "png" PNG, "gif" GIF,
// "bmp" BMP, "ico" ICO, "webp" WEBP; anything else (and "") gives "" (exact,
// case-sensitive).
std::string ImageTypeName(std::string_view typeText);

// What the Save command offers for an image of `typeText`.
struct ImageSaveOffer {
    std::string name;       // filter name, upper case ("JPEG")
    std::string extension;  // lower case, without the dot ("jpeg")
    std::string fileName;   // the proposed file name, with the extension
    std::string wildcard;   // "JPEG files (*.jpeg)|*.jpeg"
    bool writeReceivedBytes = false;  // WebP: the body as received, not the shown image
};

// The type is the single image's type text, or "webp" when an animation is
// shown. A type outside ImageTypeName's table is offered under its own text,
// so the filter lists files and the saved file gets an extension.
ImageSaveOffer ChooseImageSaveOffer(std::string_view typeText, bool animationShown);

// The floor of every animation interval, and the interval of a frame without
// a delay.
inline constexpr int kMinFrameIntervalMs = 10;

// The timer interval of a multi-frame GIF: its first frame's delay in
// milliseconds, 10 for 0 (the timer keeps it).
int GifTimerInterval(int firstDelayMs);

// The interval after which animation frame `index` moves on: its delay, at
// least 10; 10 when the index has no delay.
int AnimationTimerInterval(const std::vector<int>& delaysMs, size_t index);

}  // namespace velmora::ui

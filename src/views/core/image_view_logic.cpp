/*
 * Makes the image view's window-free choices: whether a body is decoded on the worker, what Save
 * offers for a type, and how frame delays become timer intervals with a 10 ms floor.
 * ChooseImageSaveOffer uses ImageTypeName's table; none of the functions keep state.
 */
#include "views/core/image_view_logic.h"

#include <algorithm>
#include <array>
#include <utility>

#include "platform/ascii_case.h"
#include "views/core/image_limits.h"

namespace velmora::ui {
using namespace velmora::platform;

bool DecodesOnWorker(ImageFormat format, const uint8_t* body, size_t size) {
    // The size test comes first, so a large body goes to the worker without its header being read.
    if (size > kWorkerBodyBytes) return true;
    const ImageHeader header = ReadImageHeader(format, body, size);
    // PNG has its own pixel threshold; every other format shares kWorkerDecodedPixels.
    const uint64_t threshold = format == ImageFormat::Png ? kWorkerPngDecodedPixels : kWorkerDecodedPixels;
    // An unreadable header keeps the decode on the UI thread.
    return header.readable && header.DecodedPixels() > threshold;
}

std::string ImageTypeName(std::string_view typeText) {
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 6> kNames{{
        {"jpg", "JPEG"}, {"png", "PNG"}, {"gif", "GIF"}, {"bmp", "BMP"}, {"ico", "ICO"}, {"webp", "WEBP"},
    }};
    for (const auto& [type, name] : kNames)
        if (type == typeText) return std::string(name);
    return {};
}

ImageSaveOffer ChooseImageSaveOffer(std::string_view typeText, bool animationShown) {
    // An animation is offered as WebP whatever the type text is: ("gif", true) uses "webp".
    const std::string_view type = animationShown ? std::string_view("webp") : typeText;
    ImageSaveOffer offer;
    const std::string name = ImageTypeName(type);
    // "jpg" gives name "JPEG", extension "jpeg", file "image.jpeg"; an unknown "tiff" gives
    // "TIFF", "tiff", "image.tiff".
    offer.name = AsciiUpperCopy(name.empty() ? type : std::string_view(name));
    offer.extension = AsciiLowerCopy(offer.name);
    offer.fileName = "image." + offer.extension;
    offer.wildcard = offer.name + " files (*." + offer.extension + ")|*." + offer.extension;
    offer.writeReceivedBytes = type == "webp";
    return offer;
}

// A positive delay under 10, such as 5, is returned as it is; 0 or a negative delay gives 10.
int GifTimerInterval(int firstDelayMs) { return firstDelayMs > 0 ? firstDelayMs : kMinFrameIntervalMs; }

int AnimationTimerInterval(const std::vector<int>& delaysMs, size_t index) {
    if (index >= delaysMs.size()) return kMinFrameIntervalMs;
    // Delays {0, 40}: index 0 gives 10, index 1 gives 40, index 2 gives 10.
    return std::max(delaysMs[index], kMinFrameIntervalMs);
}

}  // namespace velmora::ui

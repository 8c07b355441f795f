// Image bodies decoded as the image view decodes them: PNG, JPEG, BMP, TIFF
// and ICO through the toolkit's image handlers, GIF frames through our own
// reader and composited, WebP stills and animations through libwebp, and a
// decoded image given the palette the GIF export needs. This is the toolkit
// half (src/views/image_decoding.cpp, built into this target with the
// toolkit's base and core libraries; no display is opened); the toolkit-free
// header readers are also fuzzed by view_bodies. The toolkit and the image
// libraries are not instrumented: the fuzzer is guided by our readers alone,
// and a fault inside those libraries shows only where it ends the process.
//
// Beyond surviving: every image and frame made keeps within the decode
// limits, whatever the header claimed: the frames of a GIF or an animated
// WebP are canvases of one size, no more of them than the limits allow for
// that size; an animation has two frames or more; the palette is at most 256
// colours.
#include <wx/image.h>
#include <wx/palette.h>

#include "fuzz_input.h"
#include "views/core/image_header.h"
#include "views/core/image_limits.h"
#include "views/image_decoding.h"

using namespace velmora;
using namespace velmora::fuzz;
using namespace velmora::ui;

namespace {

// Images whose header declares more pixels are left out: the limits' own
// bound (64 Mpx) would make an input take seconds, while what the limits
// guard against (a header that claims fewer pixels than are decoded) shows
// as well on small images.
constexpr uint64_t kDeclaredPixels = 1u << 20;

void CheckImage(const wxImage& image) {
    if (!image.IsOk()) return;
    FUZZ_CHECK(image.GetWidth() > 0 && image.GetHeight() > 0);
    FUZZ_CHECK(StillImageWithinLimits(uint32_t(image.GetWidth()), uint32_t(image.GetHeight())));
}

// The frames of one body are canvases of one size, together within the
// decode limits.
void CheckCanvases(const wxImage& first, size_t frames) {
    FUZZ_CHECK(FramesWithinLimits(uint32_t(first.GetWidth()), uint32_t(first.GetHeight()), uint32_t(frames)) ==
               frames);
}

void CheckFrame(ImageFrame& frame, std::string_view extension) {
    if (frame.IsEmpty()) return;
    FUZZ_CHECK(frame.Type() == extension);
    const int frames = frame.GetNumFrames();
    FUZZ_CHECK(frames >= 1 && uint32_t(frames) <= kMaxImageFrames);
    CheckImage(frame.Image());
    const wxImage first = frame.Image();
    CheckCanvases(first, size_t(frames));
    for (int i = 0; i < frames; ++i) {
        FUZZ_CHECK(frame.SetFrame(i) || frames == 1);
        FUZZ_CHECK(frame.Image().GetSize() == first.GetSize());
        if (i < 16) CheckImage(frame.Image());
        FUZZ_CHECK(frame.GetFrameDelay() >= 0);
    }
    const wxImage& image = frame.Image();
    if (uint64_t(image.GetWidth()) * uint64_t(image.GetHeight()) <= 4096) {
        const wxImage indexed = WithGifPalette(image);
        if (indexed.IsOk()) FUZZ_CHECK(indexed.GetPalette().GetColoursCount() <= 256);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool handlersAdded = (AddImageHandlers(), true);
    (void)handlersAdded;
    static constexpr std::string_view kExtensions[] = {"png", "jpg", "gif", "bmp", "ico", "tif", "webp"};
    FuzzInput in(data, size);
    const std::string_view extension = kExtensions[in.U8() % std::size(kExtensions)];
    const std::span<const uint8_t> body = in.Rest();
    if (body.empty()) return 0;

    const ImageHeader header = ReadImageHeader(ImageFormatFromExtension(extension), body.data(), body.size());
    if (header.readable && uint64_t(header.width) * header.height > kDeclaredPixels) return 0;

    ViewImages images = DecodeForView(extension, body.data(), body.size());
    CheckFrame(images.single, extension);
    // An animation has two frames or more, or none.
    const std::vector<ImageFrame>& frames = images.animation.frames;
    FUZZ_CHECK(frames.size() == images.animation.delays.size());
    FUZZ_CHECK(frames.empty() || (frames.size() >= 2 && images.single.IsEmpty()));
    if (frames.empty()) return 0;
    CheckImage(frames[0].Image());
    CheckCanvases(frames[0].Image(), frames.size());
    for (size_t i = 0; i < frames.size(); ++i) {
        FUZZ_CHECK(frames[i].Image().GetSize() == frames[0].Image().GetSize());
        if (i < 16) CheckImage(frames[i].Image());
    }
    return 0;
}

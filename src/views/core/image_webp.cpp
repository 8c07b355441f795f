/*
 * Decodes WebP bodies through libwebp's demuxer and animation decoder, giving a packed
 * frame-count/first-duration summary, one RGBA picture, or every animation canvas with its delay.
 * Both animation paths open their decoder through OpenAnimation, which checks the header's size
 * and then the decoder's canvas size against the still-image limits before any canvas is produced.
 * The decoder is held in a unique_ptr, so each early return deletes it. A still picture is decoded
 * into a malloc'd buffer whose ownership passes to PlanesFromOwnedRgba.
 */
#include "views/core/image_webp.h"

#include <webp/decode.h>
#include <webp/demux.h>

#include <memory>

#include "views/core/image_header.h"
#include "views/core/image_limits.h"

namespace velmora::ui {

namespace {

// Lets unique_ptr release the animation decoder with libwebp's own delete call.
struct AnimDecoderDeleter {
    void operator()(WebPAnimDecoder* decoder) const { WebPAnimDecoderDelete(decoder); }
};
using AnimDecoder = std::unique_ptr<WebPAnimDecoder, AnimDecoderDeleter>;

// An animation decoder over the bytes, RGBA, one thread; null when the header
// is unreadable or the canvas is over the limits.
AnimDecoder OpenAnimation(const uint8_t* data, size_t size, WebPAnimInfo& info) {
    const ImageHeader header = ReadImageHeader(ImageFormat::WebP, data, size);
    // Checking the header first refuses an oversized canvas before libwebp builds a decoder for
    // it.
    if (!header.readable || !StillImageWithinLimits(header.width, header.height)) return nullptr;
    WebPAnimDecoderOptions options;
    if (!WebPAnimDecoderOptionsInit(&options)) return nullptr;
    options.color_mode = MODE_RGBA;
    // No worker threads inside libwebp: decoding stays on the calling thread.
    options.use_threads = 0;
    const WebPData bytes{data, size};
    AnimDecoder decoder(WebPAnimDecoderNew(&bytes, &options));
    if (!decoder || !WebPAnimDecoderGetInfo(decoder.get(), &info)) return nullptr;
    // A second check, on the canvas size the decoder itself reports.
    if (!StillImageWithinLimits(info.canvas_width, info.canvas_height)) return nullptr;
    return decoder;
}

}  // namespace

uint64_t GetWebPAnimationInfo(const uint8_t* data, size_t size) {
    if (!data || size == 0) return 0;
    const WebPData bytes{data, size};
    WebPDemuxer* demuxer = WebPDemux(&bytes);
    if (!demuxer) return 0;
    const uint64_t frames = WebPDemuxGetI(demuxer, WEBP_FF_FRAME_COUNT);
    uint64_t duration = 0;
    WebPIterator iterator;
    // Demux frame numbers start at 1; without a first frame the duration stays 0.
    if (WebPDemuxGetFrame(demuxer, 1, &iterator)) {
        duration = uint32_t(iterator.duration);
        WebPDemuxReleaseIterator(&iterator);
    }
    WebPDemuxDelete(demuxer);
    // Three frames of 100 ms give 3 | 100 << 32, that is 0x0000006400000003.
    return frames | duration << 32;
}

PixelPlanes DecodeWebPPixels(const uint8_t* data, size_t size) {
    if (!data || size == 0) return {};
    WebPBitstreamFeatures features;
    if (WebPGetFeatures(data, size, &features) != VP8_STATUS_OK) return {};
    if (features.has_animation) {
        WebPAnimInfo info;
        AnimDecoder decoder = OpenAnimation(data, size, info);
        uint8_t* canvas = nullptr;
        int timestamp = 0;
        if (!decoder || !WebPAnimDecoderHasMoreFrames(decoder.get()) ||
            !WebPAnimDecoderGetNext(decoder.get(), &canvas, &timestamp))
            return {};
        // Stride is the canvas width times 4, one byte for each of R, G, B and A.
        return PlanesFromRgba(canvas, info.canvas_width, info.canvas_height, size_t(info.canvas_width) * 4);
    }
    // Non-positive dimensions are refused before the casts to unsigned.
    if (features.width <= 0 || features.height <= 0 ||
        !StillImageWithinLimits(uint32_t(features.width), uint32_t(features.height)))
        return {};
    const uint32_t width = uint32_t(features.width), height = uint32_t(features.height);
    // Computed in size_t: 100 by 50 pixels gives 20000 bytes.
    const size_t bytes = size_t(width) * height * 4;
    MallocBytes rgba(static_cast<uint8_t*>(std::malloc(bytes)));
    // Empty on a failed allocation or a failed decode; the buffer is released on that return.
    if (!rgba || !WebPDecodeRGBAInto(data, size, rgba.get(), bytes, int(width * 4))) return {};
    return PlanesFromOwnedRgba(std::move(rgba), width, height);
}

bool DecodeWebPFrames(const uint8_t* data, size_t size,
                      const std::function<bool(PixelPlanes&& canvas, int delayMs)>& frame) {
    if (!data || size == 0) return false;
    WebPAnimInfo info;
    AnimDecoder decoder = OpenAnimation(data, size, info);
    // A one-frame animation gives false here; DecodeWebPPixels shows it instead.
    if (!decoder || info.frame_count < 2) return false;
    // How many frames the limits allow for this canvas; the loop stops there even when more
    // remain.
    const uint32_t allowed = FramesWithinLimits(info.canvas_width, info.canvas_height, info.frame_count);
    int previousEnd = 0;
    for (uint32_t decoded = 0; decoded < allowed && WebPAnimDecoderHasMoreFrames(decoder.get()); ++decoded) {
        uint8_t* canvas = nullptr;
        int end = 0;
        if (!WebPAnimDecoderGetNext(decoder.get(), &canvas, &end)) break;
        PixelPlanes planes =
            PlanesFromRgba(canvas, info.canvas_width, info.canvas_height, size_t(info.canvas_width) * 4);
        // The decoder gives each frame's end time: ends at 100 and 250 give delays 100 and 150.
        const int delay = end - previousEnd;
        previousEnd = end;
        if (!frame(std::move(planes), delay)) break;
    }
    // True even when the loop stopped early or decoded nothing.
    return true;
}

}  // namespace velmora::ui

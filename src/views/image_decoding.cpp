/*
 * Turns image bodies into frames for the image views. A part's blocks are joined into one buffer,
 * and DecodeImageBytes sends WebP to its own decoder, GIF through the header's frame records to a
 * separate frame reader and compositor, and the other formats, once the header passes the size
 * limits and the PNG chunk check, to the toolkit handlers that AddImageHandlers registers.
 * DecodeForView tries a WebP animation first and decodes a single image when fewer than two frames
 * come back. ImageFrame holds the shown image plus an optional frame list with per-frame delays,
 * and WithGifPalette gives an image a palette of at most 256 colours.
 */
#include "views/image_decoding.h"

#include <wx/imagbmp.h>
#include <wx/imaggif.h>
#include <wx/imagjpeg.h>
#include <wx/imagpng.h>
#include <wx/imagtiff.h>
#include <wx/log.h>
#include <wx/mstream.h>
#include <wx/palette.h>
#include <wx/quantize.h>

#include <algorithm>
#include <unordered_map>

#include "session/content_extension.h"
#include "views/core/image_gif_frames.h"
#include "views/core/image_header.h"
#include "views/core/image_limits.h"
#include "views/core/image_webp.h"

namespace velmora::ui {
using namespace velmora::session;

namespace {

// Empty planes give an image that is not Ok; the released buffers become the image's own, so the
// planes no longer hold them.
wxImage ImageFromPlanes(PixelPlanes&& planes) {
    wxImage image;
    if (planes.IsEmpty()) return image;
    image.SetData(planes.rgb.release(), int(planes.width), int(planes.height));
    if (planes.alpha) image.SetAlpha(planes.alpha.release());
    return image;
}

// The frames of a GIF the header walk found, as many as the limits allow,
// decoded by our own reader (the toolkit's GIF decoder runs past its buffers
// on damaged data) and composited into canvases.
ImageFrame DecodeGif(const ImageHeader& header, const uint8_t* data, size_t size) {
    // FramesWithinLimits caps how many of the header's frames are decoded; 0 means none fits and
    // nothing is returned.
    const uint32_t allowed = FramesWithinLimits(header.width, header.height, header.frames);
    if (allowed == 0) return {};
    GifCompositor compositor(header.width, header.height);
    std::vector<wxImage> frames;
    std::vector<int> delays;
    for (uint32_t i = 0; i < allowed; ++i) {
        const GifFrameRecord& record = header.gifFrames[i];
        const std::vector<uint8_t> indices = DecodeGifFrameIndices(data, size, record);
        // A frame that fails to decode ends the sequence, and the frames before it are kept.
        if (indices.empty()) break;
        wxImage canvas = ImageFromPlanes(
            compositor.AddFrame(record, indices.data(), data + record.paletteOffset, record.paletteColours));
        if (!canvas.IsOk()) break;
        frames.push_back(std::move(canvas));
        delays.push_back(record.delayMs);
    }
    if (frames.empty()) return {};
    ImageFrame result(frames.front(), "gif");
    // A one-frame GIF stays a still ImageFrame with no frame list; with three frames the first is
    // shown and all three are stored with their delays.
    if (frames.size() >= 2) result.SetFrames(std::move(frames), std::move(delays));
    return result;
}

}  // namespace

void AddImageHandlers() {
    // Each handler is added only when none is registered for its type, so repeated calls add
    // nothing twice.
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG)) wxImage::AddHandler(new wxPNGHandler);
    if (!wxImage::FindHandler(wxBITMAP_TYPE_JPEG)) wxImage::AddHandler(new wxJPEGHandler);
    if (!wxImage::FindHandler(wxBITMAP_TYPE_GIF)) wxImage::AddHandler(new wxGIFHandler);
    if (!wxImage::FindHandler(wxBITMAP_TYPE_BMP)) wxImage::AddHandler(new wxBMPHandler);
    if (!wxImage::FindHandler(wxBITMAP_TYPE_TIFF)) wxImage::AddHandler(new wxTIFFHandler);
    if (!wxImage::FindHandler(wxBITMAP_TYPE_ICO)) wxImage::AddHandler(new wxICOHandler);
}

wxBitmapType ImageTypeIdFromName(std::string_view extension) {
    switch (ImageFormatFromExtension(extension)) {
    case ImageFormat::Png: return wxBITMAP_TYPE_PNG;
    case ImageFormat::Jpeg: return wxBITMAP_TYPE_JPEG;
    case ImageFormat::Gif: return wxBITMAP_TYPE_GIF;
    case ImageFormat::Bmp: return wxBITMAP_TYPE_BMP;
    case ImageFormat::Ico: return wxBITMAP_TYPE_ICO;
    case ImageFormat::Tiff: return wxBITMAP_TYPE_TIFF;
    // WebP has no toolkit handler here, so callers test for "webp" by name before asking for a
    // type.
    case ImageFormat::WebP:
    case ImageFormat::Unknown: break;
    }
    return wxBITMAP_TYPE_INVALID;
}

ImageFrame& ImageFrame::operator=(ImageFrame&& other) noexcept {
    if (this == &other) return *this;
    // wxImage is reference-counted, so this copy shares the pixels; Reset then leaves the source
    // empty.
    image_ = other.image_;
    type_ = std::move(other.type_);
    frames_ = std::move(other.frames_);
    delays_ = std::move(other.delays_);
    current_ = other.current_;
    other.Reset();
    return *this;
}

void ImageFrame::Reset() {
    image_ = wxImage();
    type_.clear();
    frames_.clear();
    delays_.clear();
    current_ = 0;
}

int ImageFrame::GetNumFrames() const {
    if (!frames_.empty()) return int(frames_.size());
    // A still image counts as one frame and an empty frame as none.
    return image_.IsOk() ? 1 : 0;
}

int ImageFrame::GetFrameDelay() const {
    // Without a delay list, as for a still image, the delay is 0.
    return size_t(current_) < delays_.size() ? delays_[size_t(current_)] : 0;
}

bool ImageFrame::SetFrame(int index) {
    // A still image has no frame list, so every index is rejected and the shown image stays.
    if (index < 0 || size_t(index) >= frames_.size()) return false;
    image_ = frames_[size_t(index)];
    current_ = index;
    return true;
}

void ImageFrame::SetFrames(std::vector<wxImage> frames, std::vector<int> delays) {
    frames_ = std::move(frames);
    delays_ = std::move(delays);
    current_ = 0;
    // The first frame becomes the shown image.
    if (!frames_.empty()) image_ = frames_.front();
}

void AnimationFrames::Clear() {
    frames.clear();
    delays.clear();
    current = 0;
}

bool IsImageContentType(std::string_view head) {
    const std::string extension = GetContentFileExtension(head, "");
    // An empty extension is rejected; otherwise the type counts as an image when it is "webp" or
    // maps to a handler type.
    return !extension.empty() && (extension == "webp" || ImageTypeIdFromName(extension) != wxBITMAP_TYPE_INVALID);
}

namespace {

// The image with a palette of exactly its colours; not Ok when it has more than 256.
wxImage WithOwnPalette(const wxImage& image) {
    // Palette slots are given in order of first appearance, keyed by the RGB packed into 24 bits,
    // e.g. (255, 0, 16) becomes 0xFF0010; the loop reads three bytes per pixel.
    std::unordered_map<uint32_t, int> slots;
    unsigned char red[256] = {}, green[256] = {}, blue[256] = {};
    const unsigned char* pixel = image.GetData();
    const size_t pixels = size_t(image.GetWidth()) * size_t(image.GetHeight());
    for (size_t i = 0; i < pixels; ++i, pixel += 3) {
        const uint32_t key = uint32_t(pixel[0]) << 16 | uint32_t(pixel[1]) << 8 | pixel[2];
        if (slots.count(key)) continue;
        // A 257th distinct colour makes an image unusable for an exact palette.
        if (slots.size() == 256) return wxImage();
        const size_t slot = slots.size();
        slots.emplace(key, int(slot));
        red[slot] = pixel[0];
        green[slot] = pixel[1];
        blue[slot] = pixel[2];
    }
    wxImage indexed = image.Copy();
    // The palette always has 256 entries; unused slots stay black.
    indexed.SetPalette(wxPalette(256, red, green, blue));
    return indexed;
}

}  // namespace

wxImage WithGifPalette(const wxImage& image) {
    if (!image.IsOk()) return image;
    wxImage indexed = WithOwnPalette(image);
    if (indexed.IsOk()) return indexed;
    wxImage quantized;
    // Colours beyond 256 are first reduced to at most 256 by quantizing, then the exact-palette
    // step runs on the result; a failed quantize gives an image that is not Ok.
    if (!wxQuantize::Quantize(image, quantized, 256, nullptr, wxQUANTIZE_FILL_DESTINATION_IMAGE)) return wxImage();
    return WithOwnPalette(quantized);
}

std::vector<uint8_t> CollectBody(const MessagePart& part) {
    std::vector<uint8_t> body;
    // Blocks with zero length or no payload add nothing.
    body.reserve(part.ContentBytes);
    for (const ContentBlock& block : part.Blocks) {
        if (block.Length > 0 && block.Payload) body.insert(body.end(), block.Payload.get(), block.Payload.get() + block.Length);
    }
    return body;
}

ImageFrame DecodeImageBytes(std::string_view extension, const uint8_t* data, size_t size) {
    // A null or empty buffer gives an empty frame.
    if (!data || size == 0) return {};
    if (extension == "webp") return DecodeWebPBytes(data, size);
    const wxBitmapType type = ImageTypeIdFromName(extension);
    if (type == wxBITMAP_TYPE_INVALID) return {};
    const ImageHeader header = ReadImageHeader(ImageFormatFromExtension(extension), data, size);
    if (!header.readable) return {};
    // Toolkit log messages are silenced until the function returns, so damaged data raises no log
    // output.
    wxLogNull quiet;
    // GIF goes before the still-image size check, since DecodeGif applies its own frame limits.
    if (header.format == ImageFormat::Gif) return DecodeGif(header, data, size);
    if (!StillImageWithinLimits(header.width, header.height)) return {};
    // The chunk check is made for every non-GIF format, with the format passed in, before the
    // toolkit reads the data.
    if (!PngChunksWithinBody(header.format, data, size)) return {};
    wxMemoryInputStream stream(data, size);
    wxImage image;
    if (!image.LoadFile(stream, type) || !image.IsOk()) return {};
    // The extension is kept as the frame's type.
    return ImageFrame(std::move(image), std::string(extension));
}

ImageFrame DecodeWebPBytes(const uint8_t* data, size_t size) {
    wxImage image = ImageFromPlanes(DecodeWebPPixels(data, size));
    if (!image.IsOk()) return {};
    return ImageFrame(std::move(image), "webp");
}

AnimationFrames DecodeWebPAnimationBytes(const uint8_t* data, size_t size) {
    AnimationFrames animation;
    bool failed = false;
    // The callback stops the walk by returning false; one bad frame clears the whole animation, so
    // a partial animation is never returned.
    DecodeWebPFrames(data, size, [&](PixelPlanes&& canvas, int delayMs) {
        wxImage image = ImageFromPlanes(std::move(canvas));
        if (!image.IsOk()) {
            failed = true;
            return false;
        }
        animation.frames.emplace_back(std::move(image), std::string());
        animation.delays.push_back(delayMs);
        return true;
    });
    if (failed) animation.Clear();
    return animation;
}

ImageFrame DecodeImage(std::string_view head, const MessagePart& part) {
    // An empty body is not decoded; the extension comes from the head string.
    if (part.ContentBytes == 0) return {};
    const std::string extension = GetContentFileExtension(head, "");
    const std::vector<uint8_t> body = CollectBody(part);
    return DecodeImageBytes(extension, body.data(), body.size());
}

ImageFrame DecodeWebP(const MessagePart& part) {
    const std::vector<uint8_t> body = CollectBody(part);
    return DecodeWebPBytes(body.data(), body.size());
}

AnimationFrames DecodeWebPAnimation(const MessagePart& part, std::string_view head) {
    // Only WebP bodies are read as animations; any other type gives an empty result.
    if (part.ContentBytes == 0 || GetContentFileExtension(head, "") != "webp") return {};
    const std::vector<uint8_t> body = CollectBody(part);
    return DecodeWebPAnimationBytes(body.data(), body.size());
}

uint64_t GetPartWebPAnimationInfo(std::string_view head, const MessagePart& part) {
    // Any type other than WebP gives 0 without joining the body.
    if (GetContentFileExtension(head, "") != "webp") return 0;
    const std::vector<uint8_t> body = CollectBody(part);
    return GetWebPAnimationInfo(body.data(), body.size());
}

ViewImages DecodeForView(std::string_view extension, const uint8_t* data, size_t size) {
    ViewImages images;
    if (extension == "webp") images.animation = DecodeWebPAnimationBytes(data, size);
    // Non-WebP bodies have no frames and go straight to the single decode; a WebP with one frame,
    // or whose animation failed, is cleared and decoded once more as a still through
    // DecodeImageBytes.
    if (images.animation.frames.size() < 2) {
        images.animation.Clear();
        images.single = DecodeImageBytes(extension, data, size);
    }
    return images;
}

}  // namespace velmora::ui

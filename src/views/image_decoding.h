#pragma once
// Image bodies as toolkit images: PNG, JPEG, BMP, TIFF and ICO through
// wxImage, GIF through our own frame reader (views/core/image_gif_frames.h)
// with its frames composited, WebP through libwebp. Every decode is silent: a failure is an empty result, nothing is
// logged and no box appears (it runs under wxLogNull on the decoding thread).
// The limits of views/core/image_limits.h hold before pixels are allocated.
// Any thread may decode once AddImageHandlers has run on the UI thread; the
// images made belong to that thread until handed over whole.
#include <wx/bitmap.h>
#include <wx/image.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "session/message_part.h"

namespace velmora::ui {

// Adds the PNG, JPEG, GIF, BMP, TIFF and ICO handlers that are not there yet.
// Once, on the UI thread, at start.
void AddImageHandlers();

// The toolkit's type for an extension of our table (png, jpg, jpeg, gif, bmp,
// ico, tif, tiff); wxBITMAP_TYPE_INVALID (0) for any other, webp included.
wxBitmapType ImageTypeIdFromName(std::string_view extension);

// A decoded image with the type text (file extension) it was decoded as; a
// multi-frame GIF also holds its composited frames and their delays, and the
// image is the current frame's content. Moving leaves the source empty.
class ImageFrame {
public:
    ImageFrame() = default;
    ImageFrame(wxImage image, std::string type) : image_(std::move(image)), type_(std::move(type)) {}
    ImageFrame(ImageFrame&& other) noexcept { *this = std::move(other); }
    ImageFrame& operator=(ImageFrame&& other) noexcept;
    ImageFrame(const ImageFrame&) = delete;
    ImageFrame& operator=(const ImageFrame&) = delete;

    bool IsEmpty() const { return !image_.IsOk(); }
    void Reset();

    wxImage& Image() { return image_; }
    const wxImage& Image() const { return image_; }
    const std::string& Type() const { return type_; }

    // 1 for a still image, the frame count of a multi-frame GIF, 0 when empty.
    int GetNumFrames() const;
    int GetFrame() const { return current_; }
    // The delay of the current frame in milliseconds (0 for a still image).
    int GetFrameDelay() const;
    // Makes frame `index` current: the image takes its content. False, with
    // nothing changed, for an index out of range.
    bool SetFrame(int index);
    void SetFrames(std::vector<wxImage> frames, std::vector<int> delays);

private:
    wxImage image_;
    std::string type_;
    std::vector<wxImage> frames_;
    std::vector<int> delays_;
    int current_ = 0;
};

// The frames of an animated WebP with their delays in milliseconds.
struct AnimationFrames {
    std::vector<ImageFrame> frames;
    std::vector<int> delays;
    int current = 0;

    void Clear();
};

// Whether the head's content type has an extension of our table: webp or one
// with a toolkit type.
bool IsImageContentType(std::string_view head);

// The part's body decoded as its content type's extension says; empty when
// the part has no bytes or nothing could be decoded.
ImageFrame DecodeImage(std::string_view head, const session::MessagePart& part);
// The body as a still WebP (or an animated one's first canvas), type "webp".
ImageFrame DecodeWebP(const session::MessagePart& part);
// The frames of an animated WebP body under a "webp" content type; empty
// otherwise and for fewer than two frames.
AnimationFrames DecodeWebPAnimation(const session::MessagePart& part, std::string_view head);
// GetWebPAnimationInfo of the body when the content type's extension is webp,
// else 0.
uint64_t GetPartWebPAnimationInfo(std::string_view head, const session::MessagePart& part);

// The same over bytes already gathered, with the extension already read.
ImageFrame DecodeImageBytes(std::string_view extension, const uint8_t* data, size_t size);
ImageFrame DecodeWebPBytes(const uint8_t* data, size_t size);
AnimationFrames DecodeWebPAnimationBytes(const uint8_t* data, size_t size);

// The image with the palette the toolkit's GIF writer needs: its own colours
// when it has 256 or fewer (the toolkit's quantizer damages the heap on
// images of very few colours), else quantized to 256; not Ok when that fails.
wxImage WithGifPalette(const wxImage& image);

// The part's blocks joined in order.
std::vector<uint8_t> CollectBody(const session::MessagePart& part);

// What the image view shows of one body: the frames of an animated WebP, or
// else the single image.
struct ViewImages {
    AnimationFrames animation;
    ImageFrame single;
};
ViewImages DecodeForView(std::string_view extension, const uint8_t* data, size_t size);

}  // namespace velmora::ui

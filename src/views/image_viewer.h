#pragma once
// The image tab of the request and response views: the side's body decoded
// and drawn at its natural size on the theme's background, scrolling when it
// is larger than the window, GIF and WebP animations played by timer 1, and a
// context menu to copy, rotate, mirror, flip and save the image.
//
// Bodies over 1 MiB, or declaring more than 4 Mpx over their frames, are
// decoded on the image worker; the view shows nothing until the result
// arrives, and a result for an earlier ShowImage or Clear is dropped.
#include <wx/bitmap.h>
#include <wx/scrolwin.h>
#include <wx/timer.h>

#include <memory>
#include <string_view>
#include <vector>

#include "session/message_part.h"
#include "views/image_decoding.h"

namespace velmora::ui {

struct ImageDecodeTarget;
class ImageDecodeWorker;

class CImageViewer : public wxScrolledWindow {
public:
    static constexpr int kWindowId = 1010;
    static constexpr int kAnimationTimerId = 1;
    enum Command : int {
        kCopyImage = 1000,
        kRotateLeft = 1001,
        kRotateRight = 1002,
        kMirror = 1003,
        kFlip = 1004,
        kSaveImage = 1005,
    };

    CImageViewer(wxWindow* parent, wxWindowID id = kWindowId);
    ~CImageViewer() override;

    // Stops the animation and frees every image and the received bytes.
    void Clear();
    // Shows the body of `part` as its head's content type says.
    void ShowImage(const session::MessagePart& part, std::string_view head);

    // The image drawn now: the single image, or the current animation frame;
    // null when there is none.
    const wxImage* CurrentImage() const;
    const ImageFrame& SingleImage() const { return single_; }
    const AnimationFrames& Animation() const { return animation_; }
    // Whether a decode on the worker has not come back yet.
    bool IsDecodePending() const { return pending_; }
    const wxTimer& AnimationTimer() const { return timer_; }
    // The scrolled area: the shown image's size when it was shown, (0, 0) when empty.
    wxSize GetScrollSize() const { return scrollSize_; }

    // Carries out a context-menu command; nothing without a current image.
    void RunCommand(int id);
    // Draws background and image onto `dc`, already prepared for scrolling.
    void DrawContent(wxDC& dc);

private:
    wxImage* MutableCurrentImage();
    void ShowImages(ViewImages&& images);
    void StartAnimation();
    void ImageChanged();
    void CopyImage();
    void SaveImage();

    void OnPaint(wxPaintEvent& event);
    void OnTimer(wxTimerEvent& event);
    void OnContextMenu(wxContextMenuEvent& event);
    void OnMenu(wxCommandEvent& event);

    ImageFrame single_;
    AnimationFrames animation_;
    std::shared_ptr<const std::vector<uint8_t>> receivedBytes_;  // a WebP body, for Save
    wxTimer timer_;
    wxSize scrollSize_;
    // Images up to this size are drawn from one bitmap made when first drawn;
    // larger ones from the visible part at each paint.
    static constexpr uint64_t kWholeBitmapPixels = 1u << 20;
    wxBitmap bitmap_;
    bool pending_ = false;
    std::shared_ptr<ImageDecodeTarget> target_;
    std::shared_ptr<ImageDecodeWorker> worker_;
};

}  // namespace velmora::ui

/*
 * Loads, decodes, draws and animates one message body. ShowImage gathers the body and either
 * decodes it on the spot through DecodeForView or posts it to the shared worker, tagged with the
 * target's generation. The worker's answer comes back through target_->deliver into ShowImages,
 * which stores the WebP animation and the single image, sizes the scrolled area and starts the
 * timer. OnTimer steps either the WebP frame index or the GIF frame. Every change of the shown
 * image goes through ImageChanged, which drops the cached bitmap so the next paint rebuilds it.
 * Clear bumps the generation that each later post carries.
 */
#include "views/image_viewer.h"

#include <wx/app.h>
#include <wx/dcclient.h>
#include <wx/log.h>
#include <wx/menu.h>
#include <wx/mstream.h>

#include <algorithm>

#include "platform/folders.h"
#include "session/content_extension.h"
#include "views/core/image_header.h"
#include "views/core/image_view_logic.h"
#include "views/image_decode_worker.h"
#include "widgets/core/theme.h"
#include "widgets/mem_dc.h"
#include "widgets/message_box.h"
#include "widgets/shell_services.h"
#include "widgets/toolkit_modal.h"
#include "widgets/wx_color.h"

namespace velmora::ui {
using namespace velmora::session;
using namespace velmora::platform;

namespace {

// The image encoded in `type`, written to `path` as a whole; false, with the
// file unchanged, when either fails.
bool SaveImageFile(const wxImage& image, wxBitmapType type, const std::string& path) {
    // Silences toolkit logging for the whole function, so a failed encode shows no message box.
    wxLogNull quiet;
    // The file is encoded into memory first, so the path is only written once encoding has
    // succeeded.
    wxMemoryOutputStream encoded;
    if (type == wxBITMAP_TYPE_INVALID) return false;
    if (type == wxBITMAP_TYPE_GIF) {
        // The GIF writer gets the palette-prepared copy instead of the image itself.
        if (!WithGifPalette(image).SaveFile(encoded, type)) return false;
    } else if (!image.SaveFile(encoded, type)) {
        return false;
    }
    std::string bytes(size_t(encoded.GetSize()), '\0');
    encoded.CopyTo(bytes.data(), bytes.size());
    return WriteFileAtomically(path, bytes);
}

}  // namespace

CImageViewer::CImageViewer(wxWindow* parent, wxWindowID id)
    : wxScrolledWindow(parent, id, wxDefaultPosition, wxDefaultSize, wxHSCROLL | wxVSCROLL | wxFULL_REPAINT_ON_RESIZE),
      timer_(this, kAnimationTimerId),
      target_(std::make_shared<ImageDecodeTarget>()),
      worker_(ImageDecodeWorker::Shared()) {
    SetBackgroundStyle(wxBG_STYLE_PAINT);  // the paint handler fills everything
    // One pixel per scroll unit, so scroll positions, the virtual size and CalcUnscrolledPosition
    // all work in image pixels.
    SetScrollRate(1, 1);
    target_->deliver = [this](ViewImages&& images) {
        // Cleared before ShowImages, because ShowImages may call Clear, which resets it too.
        pending_ = false;
        ShowImages(std::move(images));
    };
    Bind(wxEVT_PAINT, &CImageViewer::OnPaint, this);
    Bind(wxEVT_TIMER, &CImageViewer::OnTimer, this, kAnimationTimerId);
    Bind(wxEVT_CONTEXT_MENU, &CImageViewer::OnContextMenu, this);
    // One binding covers the whole id range 1000 to 1005, so every context-menu command reaches
    // OnMenu.
    Bind(wxEVT_MENU, &CImageViewer::OnMenu, this, kCopyImage, kSaveImage);
}

CImageViewer::~CImageViewer() {
    Clear();
    target_->deliver = nullptr;
    worker_.reset();  // the last view joins the worker here
}

void CImageViewer::Clear() {
    timer_.Stop();
    // A post made before this carries a smaller generation than target_->generation now holds.
    ++target_->generation;
    pending_ = false;
    single_.Reset();
    animation_.Clear();
    receivedBytes_.reset();
    bitmap_ = wxBitmap();
    scrollSize_ = wxSize(0, 0);
    // A (0, 0) virtual size removes the scrolling of the previous image.
    SetVirtualSize(scrollSize_);
    Refresh();
}

void CImageViewer::ShowImage(const MessagePart& part, std::string_view head) {
    Clear();
    const std::string extension = GetContentFileExtension(head, "");
    const ImageFormat format = ImageFormatFromExtension(extension);
    // Without bytes or with an unknown format, the view stays cleared.
    if (part.ContentBytes == 0 || format == ImageFormat::Unknown) return;
    auto body = std::make_shared<const std::vector<uint8_t>>(CollectBody(part));
    // Only a WebP keeps its received bytes; SaveImage writes them when the save offer asks for the
    // bytes as received.
    if (format == ImageFormat::WebP) receivedBytes_ = body;
    if (DecodesOnWorker(format, body->data(), body->size())) {
        pending_ = true;
        // The body is moved into the post; for a WebP, receivedBytes_ still shares the same
        // vector.
        worker_->Post({target_, target_->generation.load(), extension, std::move(body)});
        return;
    }
    ShowImages(DecodeForView(extension, body->data(), body->size()));
}

void CImageViewer::ShowImages(ViewImages&& images) {
    animation_ = std::move(images.animation);
    single_ = std::move(images.single);
    const wxImage* image = CurrentImage();
    // Nothing decoded: Clear resets the scroll size and the bytes, and bumps the generation.
    if (!image) {
        Clear();
        return;
    }
    scrollSize_ = image->GetSize();
    SetVirtualSize(scrollSize_);
    // A new image is shown from its top-left corner.
    Scroll(0, 0);
    ImageChanged();
    StartAnimation();
}

void CImageViewer::StartAnimation() {
    if (animation_.frames.size() >= 2) {
        // WebP uses one-shot starts so that each frame gets its own delay; GIF runs a repeating
        // timer at the interval of the frame that is current when it starts.
        timer_.StartOnce(AnimationTimerInterval(animation_.delays, size_t(animation_.current)));
    } else if (single_.GetNumFrames() >= 2) {
        timer_.Start(GifTimerInterval(single_.GetFrameDelay()));
    }
}

const wxImage* CImageViewer::CurrentImage() const {
    // An animation of two or more frames takes precedence; otherwise the single image is shown, or
    // null when it is empty.
    if (animation_.frames.size() < 2) return single_.IsEmpty() ? nullptr : &single_.Image();
    if (animation_.current < 0 || size_t(animation_.current) >= animation_.frames.size()) return nullptr;
    return &animation_.frames[size_t(animation_.current)].Image();
}

// The const_cast is sound here, since CurrentImage points into members of this non-const object.
wxImage* CImageViewer::MutableCurrentImage() { return const_cast<wxImage*>(CurrentImage()); }

void CImageViewer::ImageChanged() {
    bitmap_ = wxBitmap();
    Refresh();
}

void CImageViewer::OnTimer(wxTimerEvent&) {
    if (animation_.frames.size() >= 2) {
        // Wraps around: with 3 frames, current 2 becomes (2 + 1) % 3 = 0.
        animation_.current = int((size_t(animation_.current) + 1) % animation_.frames.size());
        timer_.StartOnce(AnimationTimerInterval(animation_.delays, size_t(animation_.current)));
    } else if (single_.GetNumFrames() >= 2) {
        single_.SetFrame((single_.GetFrame() + 1) % single_.GetNumFrames());
    } else {
        // With no animation there is nothing to step and nothing to repaint.
        return;
    }
    ImageChanged();
}

void CImageViewer::DrawContent(wxDC& dc) {
    const wxColour background = ToWxColour(GetThemeBackColor(GetTheme()));
    const wxSize client = GetClientSize();
    // The dc is scrolled, so the fill covers the larger of the window and the image, and any area
    // past a small image shows the background.
    const wxSize area(std::max(client.x, scrollSize_.x), std::max(client.y, scrollSize_.y));
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.SetBrush(wxBrush(background));
    dc.DrawRectangle(wxPoint(0, 0), area);
    const wxImage* image = CurrentImage();
    if (!image) return;
    const wxRect whole(image->GetSize());
    // The product is taken in 64 bits so it cannot overflow. The limit is 2^20 pixels: 1024x1024
    // is cached whole, while 1025x1024 is drawn piecewise.
    if (uint64_t(whole.width) * uint64_t(whole.height) <= kWholeBitmapPixels) {
        // Built on the first paint after ImageChanged, then reused.
        if (!bitmap_.IsOk()) bitmap_ = wxBitmap(*image);
        dc.DrawBitmap(bitmap_, 0, 0, true);
        return;
    }
    // A large image: only the part in the window becomes a bitmap, so a paint
    // never converts millions of pixels on the UI thread.
    const wxRect visible = wxRect(CalcUnscrolledPosition(wxPoint(0, 0)), client).Intersect(whole);
    // Example: scrolled to (500, 300) with an 800x600 client over a 2000x1500 image, only the
    // 800x600 rectangle at (500, 300) is converted.
    if (!visible.IsEmpty()) dc.DrawBitmap(wxBitmap(image->GetSubImage(visible)), visible.GetPosition(), true);
}

void CImageViewer::OnPaint(wxPaintEvent&) {
    CMemDCQel buffer(this);
    // Applies the scroll offset, so DrawContent draws in unscrolled image coordinates.
    DoPrepareDC(buffer.GetDC());
    DrawContent(buffer.GetDC());
}

void CImageViewer::OnContextMenu(wxContextMenuEvent&) {
    wxMenu menu;
    menu.Append(kCopyImage, "&Copy Image");
    menu.AppendSeparator();
    menu.Append(kRotateLeft, "Rotate &Left");
    menu.Append(kRotateRight, "Rotate &Right");
    menu.Append(kMirror, "&Mirror");
    menu.Append(kFlip, "&Flip");
    menu.AppendSeparator();
    menu.Append(kSaveImage, "&Save Image...");
    PopupMenu(&menu);
}

void CImageViewer::OnMenu(wxCommandEvent& event) { RunCommand(event.GetId()); }

void CImageViewer::RunCommand(int id) {
    wxImage* image = MutableCurrentImage();
    // Without an image no command runs, copy and save included.
    if (!image) return;
    switch (id) {
    // Copy and save leave the image unchanged, so they return before ImageChanged.
    case kCopyImage: CopyImage(); return;
    case kRotateLeft: *image = image->Rotate90(false); break;
    case kRotateRight: *image = image->Rotate90(true); break;
    case kMirror: *image = image->Mirror(true); break;
    case kFlip: *image = image->Mirror(false); break;
    case kSaveImage: SaveImage(); return;
    default: return;
    }
    ImageChanged();
}

void CImageViewer::CopyImage() {
    // Reached only through RunCommand after its null check, so a current image exists.
    if (!CopyImageToClipboard(*CurrentImage(), this)) {
        ShowMessageBox("The image could not be copied to the clipboard.", wxTheApp->GetTopWindow(), false,
                       MB_ICONERROR);
    }
}

void CImageViewer::SaveImage() {
    const bool animationShown = animation_.frames.size() >= 2;
    const ImageSaveOffer offer = ChooseImageSaveOffer(single_.Type(), animationShown);
    std::string path = offer.fileName;
    if (!ChooseFileToSave(path, "Save Image", offer.wildcard, this)) return;
    // The body is written as it arrived; this writes nothing unless receivedBytes_ was kept, which
    // only a WebP does.
    if (offer.writeReceivedBytes) {
        if (receivedBytes_ && !receivedBytes_->empty())
            WriteFileAtomically(path, std::string(receivedBytes_->begin(), receivedBytes_->end()));
        return;
    }
    // Encodes the current frame in the type named by single_.Type(); a type outside the table maps
    // to wxBITMAP_TYPE_INVALID, and SaveImageFile then writes nothing.
    SaveImageFile(*CurrentImage(), ImageTypeIdFromName(single_.Type()), path);
}

}  // namespace velmora::ui

#pragma once
// Flicker-free painting for owner-drawn controls: drawing goes to a memory
// bitmap that reaches the screen in one copy when the object ends. The area
// being painted is first filled with the target's background colour. A printing
// context is drawn on directly, since it has no screen to flicker; what is drawn
// on a window that has no size yet is dropped.
#include <memory>

#include <wx/dc.h>
#include <wx/gdicmn.h>

class wxBitmap;
class wxBufferedDC;
class wxBufferedPaintDC;
class wxMemoryDC;
class wxPaintDC;
class wxWindow;

namespace velmora::ui {

class CMemDCQel {
public:
    // In a paint handler of `window`: buffers the window's paint context and
    // fills the area to repaint with the window's background colour.
    explicit CMemDCQel(wxWindow* window);
    // Over any context: buffers it and fills its clipping box (the whole
    // context when it has none) with its background colour; a printing context
    // is filled and drawn on directly.
    explicit CMemDCQel(wxDC& target);
    // Copies the buffer to the target (nothing when printing).
    ~CMemDCQel();
    CMemDCQel(const CMemDCQel&) = delete;
    CMemDCQel& operator=(const CMemDCQel&) = delete;

    wxDC& GetDC() { return *drawOn_; }
    wxDC* operator->() { return drawOn_; }
    // False when drawing goes straight to a printing context, and when a
    // window is painted before it has heard of its size (the drawing is dropped).
    bool IsBuffered() const { return buffered_; }
    // The area being painted, in logical coordinates.
    const wxRect& GetPaintRect() const { return rect_; }

private:
    void FillBackground(const wxColour& colour);

    std::unique_ptr<wxPaintDC> paintDirect_;
    std::unique_ptr<wxBitmap> scratchBitmap_;  // before the context drawing on it
    std::unique_ptr<wxMemoryDC> scratch_;
    std::unique_ptr<wxBufferedPaintDC> paintBuffer_;
    std::unique_ptr<wxBufferedDC> buffer_;
    wxDC* drawOn_ = nullptr;
    bool buffered_ = true;
    wxRect rect_;
};

// Whether `dc` draws onto paper (a printer or PostScript context).
bool IsPrintingDC(const wxDC& dc);

}  // namespace velmora::ui

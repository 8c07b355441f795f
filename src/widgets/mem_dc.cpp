#include "widgets/mem_dc.h"

#include <wx/bitmap.h>
#include <wx/dcbuffer.h>
#include <wx/dcprint.h>
#include <wx/dcmemory.h>
#include <wx/dcps.h>
#include <wx/window.h>

namespace velmora::ui {

bool IsPrintingDC(const wxDC& dc) {
    return dynamic_cast<const wxPrinterDC*>(&dc) != nullptr || dynamic_cast<const wxPostScriptDC*>(&dc) != nullptr;
}

CMemDCQel::CMemDCQel(wxWindow* window) {
    if (const wxSize client = window->GetClientSize(); client.x <= 0 || client.y <= 0) {
        // The toolkit can draw a window before the window has heard of its
        // size: a buffer of the size known then (none) would be copied back
        // with a scale of zero, which puts the toolkit's drawing context in
        // error and loses the drawing of the whole top-level window for that
        // frame. Such a paint is validated and its drawing dropped; the size,
        // when it arrives, repaints the window.
        paintDirect_ = std::make_unique<wxPaintDC>(window);
        scratchBitmap_ = std::make_unique<wxBitmap>(1, 1);
        scratch_ = std::make_unique<wxMemoryDC>(*scratchBitmap_);
        drawOn_ = scratch_.get();
        buffered_ = false;
        return;
    }
    paintBuffer_ = std::make_unique<wxBufferedPaintDC>(window);
    drawOn_ = paintBuffer_.get();
    rect_ = window->GetUpdateRegion().GetBox();
    if (rect_.IsEmpty()) rect_ = wxRect(window->GetClientSize());
    FillBackground(window->GetBackgroundColour());
}

CMemDCQel::CMemDCQel(wxDC& target) {
    wxCoord x = 0, y = 0, w = 0, h = 0;
    target.GetClippingBox(&x, &y, &w, &h);
    rect_ = w > 0 && h > 0 ? wxRect(x, y, w, h) : wxRect(target.GetSize());
    const wxBrush& background = target.GetBackground();
    const wxColour colour = background.IsOk() ? background.GetColour() : *wxWHITE;
    if (IsPrintingDC(target)) {
        drawOn_ = &target;
        buffered_ = false;
    } else {
        buffer_ = std::make_unique<wxBufferedDC>(&target, target.GetSize());
        drawOn_ = buffer_.get();
    }
    FillBackground(colour);
}

CMemDCQel::~CMemDCQel() {
    // The buffered contexts copy themselves to their target as they end.
    buffer_.reset();
    paintBuffer_.reset();
}

void CMemDCQel::FillBackground(const wxColour& colour) {
    const wxBrush oldBrush = drawOn_->GetBrush();
    const wxPen oldPen = drawOn_->GetPen();
    drawOn_->SetBackground(wxBrush(colour));
    drawOn_->SetBrush(wxBrush(colour));
    drawOn_->SetPen(*wxTRANSPARENT_PEN);
    drawOn_->DrawRectangle(rect_);
    drawOn_->SetBrush(oldBrush.IsOk() ? oldBrush : *wxWHITE_BRUSH);
    drawOn_->SetPen(oldPen.IsOk() ? oldPen : *wxBLACK_PEN);
}

}  // namespace velmora::ui

/*
 * Shows a tooltip beside the pointer after it rests over an owner window. SetText replaces the
 * text and restarts a one-shot timer. When the timer fires, ShowAtPointer checks that no menu or
 * foreign modal dialog is up and that the pointer is still over the owner, then creates a fresh
 * TipWindow sized to the text. Each tip window is destroyed on the next Hide, SetText or
 * destruction rather than reused.
 */
#include "widgets/pointer_tooltip.h"

#include <gtk/gtk.h>
#include <wx/dcbuffer.h>
#include <wx/dialog.h>
#include <wx/display.h>
#include <wx/popupwin.h>
#include <wx/settings.h>
#include <wx/window.h>

#include "widgets/core/tooltip_text.h"
#include "widgets/popup_menu.h"
#include "widgets/toolkit_modal.h"

namespace velmora::ui {

namespace {

// Space in pixels between the frame and the text on each side.
constexpr int kPadding = 4;

// The tip's window: its text on the tooltip colours in a thin frame. It
// takes no input: the X server hands clicks and motion over it to the
// window below.
class TipWindow : public wxPopupWindow {
public:
    TipWindow(wxWindow* owner, const wxString& text) : wxPopupWindow(owner, wxBORDER_NONE), text_(text) {
        SetBackgroundStyle(wxBG_STYLE_PAINT);
        SetFont(owner->GetFont());
        // The text is measured once with the owner's font, so the size is known before the window
        // is placed.
        wxClientDC measure(this);
        measure.SetFont(GetFont());
        wxCoord width = 0, height = 0;
        measure.GetMultiLineTextExtent(text_, &width, &height);
        textSize_ = wxSize(width, height);
        Bind(wxEVT_PAINT, &TipWindow::OnPaint, this);
        if (GtkWidget* widget = GetHandle()) {
            // Realized first so the GdkWindow exists; an empty input shape then gives the window
            // no area that takes pointer events.
            gtk_widget_realize(widget);
            if (GdkWindow* window = gtk_widget_get_window(widget)) {
                cairo_region_t* nothing = cairo_region_create();
                gdk_window_input_shape_combine_region(window, nothing, 0, 0);
                cairo_region_destroy(nothing);
            }
        }
    }
    // For example, text measuring 100×14 gives a window of 108×22.
    wxSize WantedSize() const { return textSize_ + wxSize(2 * kPadding, 2 * kPadding); }

private:
    void OnPaint(wxPaintEvent&) {
        wxAutoBufferedPaintDC dc(this);
        const wxSize size = GetClientSize();
        dc.SetBrush(wxBrush(wxSystemSettings::GetColour(wxSYS_COLOUR_INFOBK)));
        dc.SetPen(wxPen(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNSHADOW)));
        // The shadow-coloured pen draws the frame around the info-colour fill.
        dc.DrawRectangle(wxPoint(0, 0), size);
        dc.SetFont(GetFont());
        dc.SetTextForeground(wxSystemSettings::GetColour(wxSYS_COLOUR_INFOTEXT));
        dc.DrawText(text_, kPadding, kPadding);
    }

    wxString text_;
    wxSize textSize_;
};

}  // namespace

CPointerToolTip::CPointerToolTip(wxWindow* owner) : owner_(owner) {
    rest_.Bind(wxEVT_TIMER, &CPointerToolTip::OnRested, this);
}

CPointerToolTip::~CPointerToolTip() {
    rest_.Stop();
    if (popup_ != nullptr) popup_->Destroy();
}

void CPointerToolTip::SetText(std::string_view text) {
    // The old tip goes at once, so it never stays up under new text; an empty text starts no
    // timer, so it only hides.
    Hide();
    text_ = wxString::FromUTF8(text.data(), text.size());
    // StartOnce restarts the timer, so moving on to another text waits a full rest period again.
    if (!text_.empty()) rest_.StartOnce(kRestMilliseconds);
}

void CPointerToolTip::Hide() {
    rest_.Stop();
    if (popup_ != nullptr) {
        popup_->Destroy();
        popup_ = nullptr;
    }
}

bool CPointerToolTip::IsShown() const { return popup_ != nullptr && popup_->IsShown(); }

wxRect CPointerToolTip::GetScreenRect() const { return IsShown() ? popup_->GetScreenRect() : wxRect(); }

void CPointerToolTip::OnRested(wxTimerEvent&) { ShowAtPointer(); }

void CPointerToolTip::ShowAtPointer() {
    // Checked when the timer fires, not when the text was set, because the owner may have been
    // hidden since.
    if (text_.empty() || owner_ == nullptr || !owner_->IsShownOnScreen()) return;
    // Never over a menu, nor over a box or dialog that is not the owner's own.
    if (!ShownPopupMenus().empty()) return;
    const auto* dialog = dynamic_cast<const wxDialog*>(wxGetTopLevelParent(owner_));
    // While a modal dialog is up, only an owner that lies inside a dialog that is itself modal may
    // show a tip.
    if (IsModalDialogUp() && (dialog == nullptr || !dialog->IsModal())) return;
    const wxPoint pointer = wxGetMousePosition();
    // A pointer that has left the owner since the rest began shows nothing.
    if (!owner_->GetScreenRect().Contains(pointer)) return;
    const int display = wxDisplay::GetFromPoint(pointer);
    // A pointer outside every display is placed on the first display.
    const wxRect screen = wxDisplay(display == wxNOT_FOUND ? 0 : static_cast<unsigned>(display)).GetGeometry();
    int cursorHeight = wxSystemSettings::GetMetric(wxSYS_CURSOR_Y, owner_);
    // When the system reports no cursor height, 24 pixels is used.
    if (cursorHeight <= 0) cursorHeight = 24;
    auto* tip = new TipWindow(owner_, text_);
    const wxSize size = tip->WantedSize();
    const TipRect place = PlaceToolTip(pointer.x, pointer.y, size.x, size.y, cursorHeight,
                                       {screen.x, screen.y, screen.width, screen.height});
    tip->SetSize(place.x, place.y, place.width, place.height);
    popup_ = tip;
    tip->Show();
}

}  // namespace velmora::ui

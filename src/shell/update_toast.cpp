/*
 * Builds a small borderless, always-on-top notification frame near the main window's lower right
 * corner. Its bold caption, wrapped body text, link and close button are placed by hand in
 * screen-scaled pixels, with the link and close button set below the body's height. A one-shot
 * timer, the close button and the link all end in CloseToast, which hides and destroys the frame
 * only once. The link also sends its menu command to the main window. OnPaint draws an outline in
 * the theme's text colour.
 */
#include "shell/update_toast.h"

#include <wx/bmpbuttn.h>
#include <wx/dcclient.h>
#include <wx/hyperlink.h>
#include <wx/stattext.h>

#include "widgets/core/dpi.h"
#include "widgets/core/theme.h"
#include "widgets/resource_images.h"
#include "widgets/wx_color.h"

namespace velmora::ui {

namespace {

constexpr int kCloseBitmapId = 167;

// The toast's colours per theme.
struct PopupThemeUpdate {
    wxColour back;
    wxColour text;
    wxColour link;
};

// The back and text colours come from the theme. Only the link colour is fixed: one for Dark and
// one for every other theme.
PopupThemeUpdate PopupThemeColours(ThemeId theme) {
    const bool dark = theme == ThemeId::Dark;
    return {ToWxColour(GetThemeBackColor(theme)), ToWxColour(GetThemeTextColor(theme)),
            dark ? wxColour(0x8C, 0xC4, 0xFF) : wxColour(0x1A, 0x5F, 0xB4)};
}

// All positions and sizes below are written at base scale and pass through this for the screen's
// DPI.
int S(int value) { return ScaleForScreen(value); }

}  // namespace

CPopupThemeUpdate::CPopupThemeUpdate(wxWindow* mainWindow, const wxString& text, int linkCommand, int lifetimeMs)
    : wxFrame(mainWindow, wxID_ANY, "Velmora", wxDefaultPosition, wxDefaultSize,
              wxFRAME_NO_TASKBAR | wxSTAY_ON_TOP | wxBORDER_NONE | wxFRAME_TOOL_WINDOW | wxFRAME_FLOAT_ON_PARENT),
      mainWindow_(mainWindow),
      text_(text),
      linkCommand_(linkCommand),
      timer_(this) {
    const PopupThemeUpdate colours = PopupThemeColours(GetTheme());
    SetBackgroundColour(colours.back);

    auto* caption = new wxStaticText(this, wxID_ANY, "Velmora", wxPoint(S(5), 0), wxSize(S(245), S(25)),
                                     wxST_NO_AUTORESIZE | wxALIGN_CENTRE_HORIZONTAL);
    wxFont bold = caption->GetFont();
    bold.MakeBold();
    caption->SetFont(bold);
    caption->SetForegroundColour(colours.text);
    // One line, centred vertically in its 25 pixels.
    const int captionHeight = caption->GetBestSize().GetHeight();
    // The caption is centred vertically in its band. For example, a best height of 17 at scale 1
    // gives y = (25 - 17) / 2 = 4. The std::max keeps y at 0 when the caption is taller than 25.
    caption->SetSize(S(5), std::max(0, (S(25) - captionHeight) / 2), S(245), captionHeight);

    auto* body = new wxStaticText(this, wxID_ANY, text, wxPoint(S(15), S(40)));
    body->SetForegroundColour(colours.text);
    body->Wrap(S(220));
    // Empty text gives a height of zero, so the link and close button move up to sit just below
    // the caption band.
    textHeight_ = text.empty() ? 0 : body->GetBestSize().GetHeight();
    body->SetSize(S(15), S(40), S(220), textHeight_);
    const int h = textHeight_;

    // From 15 to 235 across, h + 65 to h + 91 down: the text's width.
    auto* link = new wxGenericHyperlinkCtrl(this, wxID_ANY, "Visit our web site", wxEmptyString,
                                            wxPoint(S(15), S(40) + h + S(25)), wxSize(S(220), S(26)),
                                            wxHL_ALIGN_LEFT | wxNO_BORDER);
    link_ = link;
    link->SetNormalColour(colours.link);
    link->SetHoverColour(colours.link);
    link->SetVisitedColour(colours.link);
    link->SetBackgroundColour(colours.back);
    link->Bind(wxEVT_HYPERLINK, [this](wxHyperlinkEvent&) { ClickLink(); });

    wxBitmapBundle closeImage = LoadPngIcon(kCloseBitmapId);
    // The close button spans 168 to 240 across and sits 2 pixels lower than the link's top, so it
    // overlaps the link's right end.
    auto* close = new wxBitmapButton(this, wxID_ANY, closeImage, wxPoint(S(168), S(40) + h + S(27)),
                                     wxSize(S(72), S(20)), wxBORDER_NONE);
    close->SetBackgroundColour(colours.back);
    close->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { ClickClose(); });

    // The client height is 40 + h + 61. With h = 30 at scale 1 this is 131, and the link, running
    // from 95 to 121, ends 10 pixels above the bottom.
    SetClientSize(S(kToastWidth), S(40) + h + S(61));
    // Over the main window's lower right corner.
    if (mainWindow_ != nullptr) {
        const wxRect frame = mainWindow_->GetScreenRect();
        const wxSize size = GetSize();
        // The toast's right edge sits 16 pixels inside the main window's right edge, and its
        // bottom 40 pixels above the main window's bottom.
        Move(frame.GetRight() - size.GetWidth() - S(16), frame.GetBottom() - size.GetHeight() - S(40));
    }
    Bind(wxEVT_TIMER, &CPopupThemeUpdate::OnTimer, this);
    Bind(wxEVT_PAINT, &CPopupThemeUpdate::OnPaint, this);
    // The timer fires once, after lifetimeMs, and that event closes the toast.
    timer_.StartOnce(lifetimeMs);
    // The toast appears without taking focus from the main window.
    ShowWithoutActivating();
}

void CPopupThemeUpdate::ClickClose() { CloseToast(); }

void CPopupThemeUpdate::ClickLink() {
    // The window and command are copied to locals first, so the command is sent without reading
    // members of a frame that CloseToast has already destroyed.
    wxWindow* main = mainWindow_;
    const int command = linkCommand_;
    CloseToast();
    if (main == nullptr) return;
    wxCommandEvent event(wxEVT_MENU, command);
    event.SetEventObject(main);
    main->ProcessWindowEvent(event);
}

void CPopupThemeUpdate::CloseToast() {
    // Repeat calls do nothing, for example a timer event arriving after a click has already closed
    // the toast.
    if (closing_) return;
    closing_ = true;
    timer_.Stop();
    Hide();
    Destroy();
}

void CPopupThemeUpdate::OnTimer(wxTimerEvent&) { CloseToast(); }

// A thin frame line in the text colour: the toast has no border of its own.
void CPopupThemeUpdate::OnPaint(wxPaintEvent&) {
    wxPaintDC dc(this);
    // The colours are read again on every paint, so the outline follows the current theme, while
    // the child colours stay as the constructor set them.
    const PopupThemeUpdate colours = PopupThemeColours(GetTheme());
    dc.SetPen(wxPen(colours.text));
    dc.SetBrush(*wxTRANSPARENT_BRUSH);
    const wxSize size = GetClientSize();
    dc.DrawRectangle(0, 0, size.GetWidth(), size.GetHeight());
}

}  // namespace velmora::ui

/*
 * An owner-drawn, borderless control that paints one SVG icon over the theme's back colour and
 * turns a press and release inside it into a wxEVT_BUTTON carrying its own id. ReloadIcons renders
 * three bitmaps (normal, hot, disabled) for the current theme, and painting picks one of them from
 * the face reported by the SvgIconButtonState object. The mouse handlers feed that state object,
 * which decides when the button is hot or pressed and whether a release counts as a click. A name
 * set with SetSvgResourceName is drawn only after ReloadIcons runs.
 */
#include "shell/svg_icon_button.h"

#include <wx/dcbuffer.h>

#include "shell/core/svg_icons.h"
#include "shell/rgba_bitmap.h"
#include "widgets/core/dpi.h"
#include "widgets/core/theme.h"
#include "widgets/themed_tooltip.h"
#include "widgets/wx_color.h"

namespace velmora::ui {

namespace {

constexpr int kIconSize = 24;    // at 96 DPI
constexpr int kIconInset = 4;    // at 96 DPI
constexpr float kStrokeWidth = 1.4f;

// A failed load gives an invalid bitmap, which DrawTo skips, so only the background is painted.
wxBitmap RenderIcon(const std::string& name, COLORREF colour) {
    const auto image = LoadSvgIcon(name, SvgIconStyle{colour, kStrokeWidth, 1.0f, ScaleForScreen(kIconSize)});
    return image ? ToWxBitmap(*image) : wxBitmap();
}

}  // namespace

CSvgIconButton::CSvgIconButton(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size) {
    // The paint handler fills every pixel itself, so the background is not erased first and the
    // buffered paint DC does the drawing.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    Create(parent, id, pos, size, wxBORDER_NONE);
    SetCursor(wxCursor(wxCURSOR_HAND));
    Bind(wxEVT_PAINT, &CSvgIconButton::OnPaint, this);
    Bind(wxEVT_MOTION, &CSvgIconButton::OnMotion, this);
    Bind(wxEVT_ENTER_WINDOW, &CSvgIconButton::OnMotion, this);
    Bind(wxEVT_LEAVE_WINDOW, &CSvgIconButton::OnLeave, this);
    Bind(wxEVT_LEFT_DOWN, &CSvgIconButton::OnLeftDown, this);
    // A double click is routed to the press handler, so a quick second click presses the button
    // again instead of being lost.
    Bind(wxEVT_LEFT_DCLICK, &CSvgIconButton::OnLeftDown, this);
    Bind(wxEVT_LEFT_UP, &CSvgIconButton::OnLeftUp, this);
    Bind(wxEVT_MOUSE_CAPTURE_LOST, &CSvgIconButton::OnCaptureLost, this);
    Bind(wxEVT_KILL_FOCUS, &CSvgIconButton::OnKillFocus, this);
}

void CSvgIconButton::SetToolTipText(const std::string& text) {
    m_tooltip = text;
    // The raw text is kept for ToolTipText, and the tip shown is built from it split into title
    // and description.
    SetThemedToolTip(this, IconToolTipText(SplitIconToolTip(text)));
}

void CSvgIconButton::ReloadIcons() {
    // All three are cleared first, so an empty name leaves no stale icons and CurrentBitmap
    // returns an invalid bitmap.
    m_normalBitmap = m_hotBitmap = m_disabledBitmap = wxBitmap();
    if (!m_svgResourceName.empty()) {
        const SvgButtonColors colors = GetSvgButtonColors(GetTheme());
        m_normalBitmap = RenderIcon(m_svgResourceName, colors.normal);
        m_hotBitmap = RenderIcon(m_svgResourceName, colors.hot);
        m_disabledBitmap = RenderIcon(m_svgResourceName, colors.disabled);
    }
    Refresh();
}

const wxBitmap& CSvgIconButton::CurrentBitmap() const {
    switch (state_.Face(IsEnabled())) {
        case SvgIconFace::Disabled: return m_disabledBitmap;
        case SvgIconFace::Hot: return m_hotBitmap;
        case SvgIconFace::Normal: break;
    }
    return m_normalBitmap;
}

void CSvgIconButton::DrawTo(wxDC& dc) const {
    const wxSize size = GetClientSize();
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.SetBrush(wxBrush(ToWxColour(GetThemeBackColor())));
    dc.DrawRectangle(0, 0, size.x, size.y);
    const wxBitmap& bitmap = CurrentBitmap();
    // Without an icon only the background is drawn.
    if (!bitmap.IsOk()) return;
    const IconRect rect = SvgIconButtonIconRect(size.x, size.y, ScaleForScreen(kIconInset));
    // A client area too small for the inset gives an empty rectangle, and then nothing more is
    // drawn.
    if (rect.width <= 0 || rect.height <= 0) return;
    // A bitmap of exactly the icon area's size is drawn as it is; any other size is rescaled at
    // high quality on every paint.
    if (bitmap.GetWidth() == rect.width && bitmap.GetHeight() == rect.height) {
        dc.DrawBitmap(bitmap, rect.x, rect.y, true);
    } else {
        const wxImage stretched = bitmap.ConvertToImage().Scale(rect.width, rect.height, wxIMAGE_QUALITY_HIGH);
        dc.DrawBitmap(wxBitmap(stretched), rect.x, rect.y, true);
    }
}

wxSize CSvgIconButton::DoGetBestClientSize() const {
    // The inset is added on both sides: 24 + 2 × 4 = 32 px at 96 DPI, and the sum is scaled as a
    // whole.
    const int side = ScaleForScreen(kIconSize + 2 * kIconInset);
    return wxSize(side, side);
}

void CSvgIconButton::DoEnable(bool enable) {
    wxControl::DoEnable(enable);
    state_.Enable(enable);
    // The repaint switches the icon to or from the disabled face.
    Refresh();
}

bool CSvgIconButton::Inside(const wxPoint& point) const { return wxRect(GetClientSize()).Contains(point); }

void CSvgIconButton::OnPaint(wxPaintEvent&) {
    wxAutoBufferedPaintDC dc(this);
    DrawTo(dc);
}

void CSvgIconButton::OnMotion(wxMouseEvent& event) {
    // Skipped so that parents still receive the mouse events.
    event.Skip();
    if (state_.MouseMove(Inside(event.GetPosition()))) Refresh();
}

void CSvgIconButton::OnLeave(wxMouseEvent& event) {
    event.Skip();
    // While the mouse is held the capture keeps the events coming.
    if (HasCapture()) return;
    if (state_.MouseLeave()) Refresh();
}

void CSvgIconButton::OnLeftDown(wxMouseEvent& event) {
    event.Skip();
    // A disabled button takes no press and no capture.
    if (!IsEnabled()) return;
    if (state_.LeftDown(Inside(event.GetPosition()))) {
        // Capture is taken only when the state accepts the press, so OnLeftUp still arrives if the
        // mouse is released outside, and the state can then refuse the click.
        if (!HasCapture()) CaptureMouse();
        Refresh();
    }
}

void CSvgIconButton::OnLeftUp(wxMouseEvent& event) {
    event.Skip();
    bool click = false;
    // The state sets click only for a release it counts as one; the pointer position and the
    // enabled flag are both passed to it.
    state_.LeftUp(Inside(event.GetPosition()), IsEnabled(), click);
    // Capture is released and the face redrawn whatever the outcome, before any command is sent.
    if (HasCapture()) ReleaseMouse();
    Refresh();
    if (!click) return;
    wxCommandEvent command(wxEVT_BUTTON, GetId());
    command.SetEventObject(this);
    // The command starts at this control and, being a command event, travels up to the parents,
    // where an EVT_BUTTON handler for this id receives it.
    HandleWindowEvent(command);
}

void CSvgIconButton::OnCaptureLost(wxMouseCaptureLostEvent&) {
    // The capture is already gone here, so there is nothing to release.
    if (state_.LoseCapture()) Refresh();
}

void CSvgIconButton::OnKillFocus(wxFocusEvent& event) {
    event.Skip();
    state_.LoseFocus();
    Refresh();
}

}  // namespace velmora::ui

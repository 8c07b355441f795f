/*
 * Draws a push button from a palette and handles its own mouse, keyboard and focus input. The
 * handlers keep hot_ for hover, tracking_ while a left press holds capture, mousePushed_ while
 * that press is inside, and keyPushed_ while Space is held. VisualState gathers these with the
 * enabled, checked and default states, and DrawTo turns them through ResolveButtonFace into face,
 * icon and label. Every click path ends in SendClick.
 */
#include "widgets/themed_button.h"

#include <wx/anybutton.h>
#include <wx/dcclient.h>
#include <wx/toplevel.h>

#include <algorithm>

#include "widgets/core/dpi.h"
#include "widgets/core/theme.h"
#include "widgets/paint_helpers.h"
#include "widgets/wx_color.h"

namespace velmora::ui {

namespace {

// Measures of the button at 96 DPI.
constexpr int kLeftLabelMargin = 6;
constexpr int kIconGap = 4;
constexpr int kFocusInset = 3;
constexpr int kPaddingX = 10;
constexpr int kPaddingY = 6;
constexpr int kMinWidth = 75;
constexpr int kMinHeight = 25;

}  // namespace

wxIMPLEMENT_DYNAMIC_CLASS(CThemedButton, wxControl);

// Init sets the current theme's palette before Create, so the button has colours even without a
// later ApplyThemedButtonTheme call.
CThemedButton::CThemedButton() { Init(); }

CThemedButton::CThemedButton(wxWindow* parent, wxWindowID id, const wxString& label,
                             const wxPoint& pos, const wxSize& size, long style,
                             const wxString& name) {
    Init();
    Create(parent, id, label, pos, size, style, name);
}

void CThemedButton::Init() { palette_ = ThemedButtonPaletteFor(GetTheme()); }

bool CThemedButton::Create(wxWindow* parent, wxWindowID id, const wxString& label,
                           const wxPoint& pos, const wxSize& size, long style,
                           const wxString& name) {
    if (!CreateSelfDrawnControl(*this, parent, id, pos, size, style, name)) return false;
    SetLabel(label);
    SetInitialSize(size);

    Bind(wxEVT_PAINT, &CThemedButton::OnPaint, this);
    Bind(wxEVT_LEFT_DOWN, &CThemedButton::OnLeftDown, this);
    // A double click counts as a fresh press, so quick repeated clicks each click on release.
    Bind(wxEVT_LEFT_DCLICK, &CThemedButton::OnLeftDown, this);
    Bind(wxEVT_LEFT_UP, &CThemedButton::OnLeftUp, this);
    Bind(wxEVT_MOTION, &CThemedButton::OnMotion, this);
    Bind(wxEVT_ENTER_WINDOW, &CThemedButton::OnEnter, this);
    Bind(wxEVT_LEAVE_WINDOW, &CThemedButton::OnLeave, this);
    Bind(wxEVT_MOUSE_CAPTURE_LOST, &CThemedButton::OnCaptureLost, this);
    Bind(wxEVT_KEY_DOWN, &CThemedButton::OnKeyDown, this);
    Bind(wxEVT_KEY_UP, &CThemedButton::OnKeyUp, this);
    Bind(wxEVT_SET_FOCUS, &CThemedButton::OnFocusChanged, this);
    Bind(wxEVT_KILL_FOCUS, &CThemedButton::OnFocusChanged, this);
    return true;
}

void CThemedButton::SetPalette(const ThemedButtonPalette& palette) {
    palette_ = palette;
    Refresh();
}

void CThemedButton::SetTextColor(std::optional<COLORREF> color) {
    textColor_ = color;
    Refresh();
}

void CThemedButton::SetIcon(const wxBitmapBundle& icon) {
    icon_ = icon;
    // An icon changes the content width, so the cached best size is dropped.
    InvalidateBestSize();
    Refresh();
}

void CThemedButton::SetDisabledIcon(const wxBitmapBundle& icon) {
    disabledIcon_ = icon;
    Refresh();
}

void CThemedButton::SetChecked(bool checked) {
    if (checked_ == checked) return;
    checked_ = checked;
    Refresh();
}

void CThemedButton::SetEllipsizedLabel(bool on) {
    if (ellipsized_ == on) return;
    ellipsized_ = on;
    Refresh();
}

wxString CThemedButton::DisplayedLabel(wxDC& dc) const {
    const wxString text = GetLabelText();
    if (!ellipsized_) return text;
    // The label gets the client width less both horizontal paddings: a 75-pixel button at 96 DPI
    // leaves 75 - 20 = 55 pixels, and a negative room is clamped to 0.
    const int room = GetClientSize().x - 2 * ScaleForScreen(kPaddingX);
    return wxControl::Ellipsize(text, dc, wxELLIPSIZE_END, std::max(room, 0), wxELLIPSIZE_FLAGS_NONE);
}

void CThemedButton::SetLabel(const wxString& label) {
    wxControl::SetLabel(label);
    InvalidateBestSize();
    Refresh();
}

bool CThemedButton::IsDefaultButton() const {
    // The top-level window's default item decides; a top-level parent that is not a
    // wxTopLevelWindow gives false.
    const auto* tlw = dynamic_cast<wxTopLevelWindow*>(wxGetTopLevelParent(const_cast<CThemedButton*>(this)));
    return tlw && tlw->GetDefaultItem() == this;
}

ButtonVisualState CThemedButton::VisualState() const {
    ButtonVisualState state;
    state.enabled = IsEnabled();
    state.hot = hot_;
    state.pushed = IsPushed();
    state.checked = checked_;
    state.isDefault = IsDefaultButton();
    return state;
}

void CThemedButton::DrawTo(wxDC& dc) const {
    const wxRect rect(GetClientSize());
    const ButtonVisualState state = VisualState();
    const ButtonFace face = ResolveButtonFace(palette_, state);
    // Rounded palettes get a rounded fill with a 1-pixel frame, and others a square framed
    // rectangle; an undrawn face leaves the background OnPaint cleared.
    if (face.drawn && palette_.cornerRadius > 0) {
        dc.SetBrush(wxBrush(ToWxColour(face.fill)));
        dc.SetPen(wxPen(ToWxColour(face.frame), 1));
        dc.DrawRoundedRectangle(rect, ScaleForScreen(palette_.cornerRadius));
    } else if (face.drawn) {
        FillFramedRect(dc, rect, face.fill, face.frame);
    }

    const wxColour textColour =
        ToWxColour(ThemedButtonTextColor(palette_, state.enabled, textColor_, state.pushed));
    dc.SetFont(GetFont());
    const wxString text = DisplayedLabel(dc);
    const wxSize textSize = text.empty() ? wxSize() : dc.GetTextExtent(text);
    wxBitmap icon;
    if (icon_.IsOk()) {
        icon = icon_.GetBitmapFor(this);
        // While disabled, the button uses the given disabled icon, else a greyed copy; with no
        // normal icon nothing is drawn, even if a disabled one is set.
        if (!state.enabled)
            icon = disabledIcon_.IsOk() ? disabledIcon_.GetBitmapFor(this) : icon.ConvertToDisabled();
    }
    const int gap = icon.IsOk() && !text.empty() ? ScaleForScreen(kIconGap) : 0;
    const int contentWidth = (icon.IsOk() ? icon.GetLogicalWidth() : 0) + gap + textSize.x;
    // Otherwise the content is centred: in a 100-pixel rect, 60 pixels of content start at x = 20.
    int x = HasFlag(wxBU_LEFT) ? ScaleForScreen(kLeftLabelMargin) : (rect.width - contentWidth) / 2;
    if (icon.IsOk()) {
        dc.DrawBitmap(icon, x, (rect.height - icon.GetLogicalHeight()) / 2, true);
        x += icon.GetLogicalWidth() + gap;
    }
    if (!text.empty()) {
        dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
        dc.SetTextForeground(textColour);
        dc.DrawText(text, x, (rect.height - textSize.y) / 2);
    }

    if (palette_.showsFocus && HasFocus()) {
        dc.SetPen(wxPen(textColour, 1, wxPENSTYLE_DOT));
        dc.SetBrush(*wxTRANSPARENT_BRUSH);
        dc.DrawRectangle(wxRect(rect).Deflate(ScaleForScreen(kFocusInset)));
    }
}

wxSize CThemedButton::DoGetBestClientSize() const {
    // Measuring needs a client DC on the window, which this const method can only make through
    // const_cast.
    wxClientDC dc(const_cast<CThemedButton*>(this));
    dc.SetFont(GetFont());
    const wxString text = GetLabelText();
    // An empty label still reserves one character's height.
    wxSize content = text.empty() ? wxSize(0, dc.GetCharHeight()) : dc.GetTextExtent(text);
    if (icon_.IsOk()) {
        const wxSize iconSize = icon_.GetPreferredLogicalSizeFor(this);
        content.x += iconSize.x + (text.empty() ? 0 : ScaleForScreen(kIconGap));
        content.y = std::max(content.y, iconSize.y);
    }
    const bool exact = HasFlag(wxBU_EXACTFIT);
    // Adds padding on both sides and raises the result to the minimums unless wxBU_EXACTFIT is
    // set: a 40x15 label at 96 DPI gives max(60, 75) = 75 by max(27, 25) = 27.
    return wxSize(std::max(content.x + 2 * ScaleForScreen(kPaddingX), exact ? 0 : ScaleForScreen(kMinWidth)),
                  std::max(content.y + 2 * ScaleForScreen(kPaddingY), exact ? 0 : ScaleForScreen(kMinHeight)));
}

void CThemedButton::DoEnable(bool enable) {
    wxControl::DoEnable(enable);
    // Disabling drops hover, both pushed states and any held capture, so nothing stays pushed
    // while the button cannot click.
    if (!enable) {
        hot_ = false;
        mousePushed_ = keyPushed_ = false;
        if (tracking_ && HasCapture()) ReleaseMouse();
        tracking_ = false;
    }
    Refresh();
}

void CThemedButton::OnPaint(wxPaintEvent&) {
    wxPaintDC dc(this);
    // Whatever the palette leaves undrawn shows the button's own background
    // colour when it was given one, else the parent's.
    const wxWindow* parent = GetParent();
    dc.SetBackground(wxBrush(parent && !UseBgCol() ? parent->GetBackgroundColour() : GetBackgroundColour()));
    dc.Clear();
    DrawTo(dc);
}

void CThemedButton::OnLeftDown(wxMouseEvent&) {
    if (!IsEnabled()) return;
    if (AcceptsFocus() && !HasFocus()) SetFocus();
    // Capture keeps LeftUp and Motion coming here after the pointer leaves, so a release outside
    // can be told apart.
    if (!HasCapture()) CaptureMouse();
    tracking_ = true;
    mousePushed_ = true;
    hot_ = true;
    Refresh();
}

void CThemedButton::OnMotion(wxMouseEvent& event) {
    if (!tracking_) {
        if (!hot_ && IsEnabled()) {
            hot_ = true;
            Refresh();
        }
        return;
    }
    const bool inside = wxRect(GetClientSize()).Contains(event.GetPosition());
    // While the press is held, the pushed look and hover follow the pointer: dragging off
    // un-pushes the button and dragging back re-pushes it.
    if (inside != mousePushed_ || inside != hot_) {
        mousePushed_ = inside;
        hot_ = inside;
        Refresh();
    }
}

void CThemedButton::OnLeftUp(wxMouseEvent& event) {
    if (!tracking_) return;
    tracking_ = false;
    if (HasCapture()) ReleaseMouse();
    const bool inside = wxRect(GetClientSize()).Contains(event.GetPosition());
    mousePushed_ = false;
    hot_ = inside;
    Refresh();
    // Only a release inside clicks, and only after the flags are reset and repainted.
    if (inside) SendClick();
}

void CThemedButton::OnEnter(wxMouseEvent&) {
    if (IsEnabled() && !hot_) {
        hot_ = true;
        Refresh();
    }
}

void CThemedButton::OnLeave(wxMouseEvent&) {
    // While tracking, OnMotion owns hover.
    if (tracking_ || !hot_) return;
    hot_ = false;
    Refresh();
}

void CThemedButton::OnCaptureLost(wxMouseCaptureLostEvent&) {
    // Capture lost to another window abandons the press without a click.
    tracking_ = false;
    mousePushed_ = false;
    Refresh();
}

void CThemedButton::OnKeyDown(wxKeyEvent& event) {
    switch (event.GetKeyCode()) {
    case WXK_SPACE:
        // Space only pushes, and OnKeyUp clicks on its release; repeated key downs while it is
        // held change nothing.
        if (IsEnabled() && !keyPushed_) {
            keyPushed_ = true;
            Refresh();
        }
        return;
    case WXK_RETURN:
    case WXK_NUMPAD_ENTER:
        SendClick();
        return;
    default:
        // Other keys pass on to default handling, such as Tab navigation.
        event.Skip();
    }
}

void CThemedButton::OnKeyUp(wxKeyEvent& event) {
    if (event.GetKeyCode() != WXK_SPACE) {
        event.Skip();
        return;
    }
    // A Space release without a recorded press, for example after focus loss cleared it, sends
    // nothing.
    if (!keyPushed_) return;
    keyPushed_ = false;
    Refresh();
    SendClick();
}

void CThemedButton::OnFocusChanged(wxFocusEvent& event) {
    // Losing focus cancels a held Space so its later release does not click; any focus change
    // repaints the focus frame.
    if (event.GetEventType() == wxEVT_KILL_FOCUS) keyPushed_ = false;
    Refresh();
    event.Skip();
}

void CThemedButton::SendClick() {
    if (!IsEnabled()) return;
    wxCommandEvent click(wxEVT_BUTTON, GetId());
    click.SetEventObject(this);
    // ProcessWindowEvent runs the button's own handlers, and the command event then propagates to
    // its parents.
    ProcessWindowEvent(click);
}

void ApplyThemedButtonTheme(CThemedButton* button) {
    if (button) button->SetPalette(ThemedButtonPaletteFor(GetTheme()));
}

void ApplyThemedIconButtonTheme(CThemedButton* button) {
    if (button) button->SetPalette(ThemedIconButtonPaletteFor(GetTheme()));
}

}  // namespace velmora::ui

/*
 * Implements a self-drawn one-line label. DrawTo fills the client area with the parent's
 * background and draws DisplayedText in one of three colours: the parent's text colour, a colour
 * set with SetTextColor, or the theme's disabled colour when the label is disabled. The best size
 * follows the measured text in LabelFont. With kClickable, a press followed by a release inside
 * the label sends wxEVT_BUTTON with the label's id. Both mouse events are skipped, so default
 * handling still sees them.
 */
#include "widgets/themed_static.h"

#include <wx/dcclient.h>

#include "widgets/core/themed_palettes.h"
#include "widgets/paint_helpers.h"
#include "widgets/wx_color.h"

namespace velmora::ui {

wxIMPLEMENT_DYNAMIC_CLASS(CThemedStatic, wxControl);

CThemedStatic::CThemedStatic(wxWindow* parent, wxWindowID id, const wxString& label,
                             const wxPoint& pos, const wxSize& size, long style,
                             const wxString& name) {
    Create(parent, id, label, pos, size, style, name);
}

bool CThemedStatic::Create(wxWindow* parent, wxWindowID id, const wxString& label,
                           const wxPoint& pos, const wxSize& size, long style,
                           const wxString& name) {
    if (!CreateSelfDrawnControl(*this, parent, id, pos, size, style, name)) return false;
    // SetLabel also drops the cached best size, so SetInitialSize below measures the new text.
    SetLabel(label);
    SetInitialSize(size);
    Bind(wxEVT_PAINT, &CThemedStatic::OnPaint, this);
    Bind(wxEVT_LEFT_DOWN, &CThemedStatic::OnLeftDown, this);
    Bind(wxEVT_LEFT_UP, &CThemedStatic::OnLeftUp, this);
    return true;
}

void CThemedStatic::SetTextColor(std::optional<COLORREF> color) {
    // Optional equality also treats two empty values as equal, so repeating the same choice causes
    // no repaint.
    if (color == textColor_) return;
    textColor_ = color;
    Refresh();
}

void CThemedStatic::SetLabel(const wxString& label) {
    wxControl::SetLabel(label);
    InvalidateBestSize();
    Refresh();
}

wxString CThemedStatic::DisplayedText() const {
    // With kNoPrefix the label is shown raw; otherwise RemoveMnemonics turns "&&" into "&" and
    // drops single "&" marks. The "\r\n" pair is replaced first so it becomes one space rather
    // than two.
    wxString text = HasFlag(kNoPrefix) ? GetLabel() : wxControl::RemoveMnemonics(GetLabel());
    text.Replace("\r\n", " ");
    text.Replace("\r", " ");
    text.Replace("\n", " ");
    return text;
}

wxFont CThemedStatic::LabelFont() const {
    // A font set on the label itself wins. Otherwise the parent's font is used, so the label
    // follows its dialog's font.
    if (m_hasFont) return GetFont();
    if (const wxWindow* parent = GetParent()) return parent->GetFont();
    return GetFont();
}

void CThemedStatic::DrawTo(wxDC& dc) const {
    const wxWindow* parent = GetParent();
    const wxColour back = parent ? parent->GetBackgroundColour() : GetBackgroundColour();
    wxColour text = textColor_ ? ToWxColour(*textColor_) : parent ? parent->GetForegroundColour() : GetForegroundColour();
    // The disabled colour overrides the label's own colour as well as the parent's.
    if (!IsEnabled()) text = ToWxColour(ThemedStaticDisabledTextColor(GetTheme()));

    const wxRect rect(GetClientSize());
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.SetBrush(wxBrush(back));
    dc.DrawRectangle(rect);

    const wxFont previousFont = dc.GetFont();
    dc.SetFont(LabelFont());
    const wxString shown = DisplayedText();
    const wxSize extent = dc.GetTextExtent(shown);
    int x = 0;
    // Text wider than the client area gives a negative x here, so centred or right-aligned text is
    // cut on its left side.
    if (HasFlag(wxALIGN_CENTRE_HORIZONTAL)) x = (rect.width - extent.x) / 2;
    else if (HasFlag(wxALIGN_RIGHT)) x = rect.width - extent.x;
    dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
    dc.SetTextForeground(text);
    dc.DrawText(shown, x, (rect.height - extent.y) / 2);
    dc.SetFont(previousFont);
}

wxSize CThemedStatic::DoGetBestClientSize() const {
    wxClientDC dc(const_cast<CThemedStatic*>(this));
    dc.SetFont(LabelFont());
    const wxString shown = DisplayedText();
    // An empty label keeps one line's height with zero width, so a sizer still reserves its row.
    return shown.empty() ? wxSize(0, dc.GetCharHeight()) : dc.GetTextExtent(shown);
}

void CThemedStatic::DoEnable(bool enable) {
    // Repaints because the text colour depends on the enabled state.
    wxControl::DoEnable(enable);
    Refresh();
}

void CThemedStatic::OnPaint(wxPaintEvent&) {
    wxPaintDC dc(this);
    DrawTo(dc);
}

void CThemedStatic::OnLeftDown(wxMouseEvent& event) {
    // Records whether this press may become a click; only a clickable, enabled label arms it.
    pressed_ = IsClickable() && IsEnabled();
    event.Skip();
}

void CThemedStatic::OnLeftUp(wxMouseEvent& event) {
    event.Skip();
    if (!pressed_) return;
    pressed_ = false;
    // The click needs the release inside the client area, so sliding off the label cancels it.
    if (!IsEnabled() || !wxRect(GetClientSize()).Contains(event.GetPosition())) return;
    wxCommandEvent click(wxEVT_BUTTON, GetId());
    click.SetEventObject(this);
    ProcessWindowEvent(click);
}

}  // namespace velmora::ui

/*
 * Makes an owner-drawn combo box follow the theme's text and background colours. ApplyTheme stores
 * them in colors_ and paints the control, its entry, the list if it exists, and a drawn drop
 * button on dark backgrounds. DoShowPopup colours the list again because the list is made lazily.
 * The draw overrides use colors_ and defer to the base drawing until a theme has supplied colours.
 */
#include "widgets/themed_combo_box.h"

#include <wx/dcmemory.h>
#include <wx/settings.h>
#include <wx/textctrl.h>

#include "widgets/paint_helpers.h"
#include "widgets/wx_color.h"

namespace velmora::ui {

wxIMPLEMENT_DYNAMIC_CLASS(CMyComboBox, wxOwnerDrawnComboBox);

namespace {
constexpr int kItemTextIndent = 3;  // at 96 DPI

// `from` moved `share` (0..1) of the way to `to`.
COLORREF MixColors(COLORREF from, COLORREF to, double share) {
    const auto mix = [share](unsigned a, unsigned b) {
        // Rounds to the nearest value: mixing 0 toward 200 at 0.35 gives 0 + 200 * 0.35 + 0.5 =
        // 70.5, which truncates to 70.
        return static_cast<unsigned>(a + (static_cast<double>(b) - a) * share + 0.5);
    };
    return MakeColorRef(mix(ColorRefRed(from), ColorRefRed(to)), mix(ColorRefGreen(from), ColorRefGreen(to)),
                        mix(ColorRefBlue(from), ColorRefBlue(to)));
}

bool IsDarkColor(COLORREF color) {
    // Uses luma weights in thousandths, and a colour is dark below 128 scaled by 1000: pure red
    // gives 255 * 299 = 76245 and is dark, while white gives 255000 and is not.
    return ColorRefRed(color) * 299 + ColorRefGreen(color) * 587 + ColorRefBlue(color) * 114 < 128 * 1000;
}
}  // namespace

CMyComboBox::CMyComboBox(wxWindow* parent, wxWindowID id, const wxString& value, const wxPoint& pos,
                         const wxSize& size, const wxArrayString& choices, long style,
                         const wxString& name) {
    Create(parent, id, value, pos, size, choices, style, name);
}

bool CMyComboBox::Create(wxWindow* parent, wxWindowID id, const wxString& value, const wxPoint& pos,
                         const wxSize& size, const wxArrayString& choices, long style,
                         const wxString& name) {
    if (!wxOwnerDrawnComboBox::Create(parent, id, value, pos, size, choices, style, wxDefaultValidator,
                                      name)) {
        return false;
    }
    return true;
}

void CMyComboBox::ApplyTheme(ThemeId theme) {
    const std::optional<ComboBoxColors> colors = ComboBoxColorsFor(theme);
    if (!colors) return;
    colors_ = colors;
    const wxColour text = ToWxColour(colors->text), back = ToWxColour(colors->back);
    SetForegroundColour(text);
    SetBackgroundColour(back);
    if (wxTextCtrl* entry = GetTextCtrl()) {
        entry->SetForegroundColour(text);
        entry->SetBackgroundColour(back);
    }
    ColourList();
    DrawDropButton();
    Refresh();
}

// GTK draws the drop button in the system's light colours whatever the
// control's own; on a dark background the button is drawn here instead.
void CMyComboBox::DrawDropButton() {
    // On a light background the custom bitmaps are cleared, so switching back to a light theme
    // restores the toolkit's button.
    if (!colors_ || !IsDarkColor(colors_->back)) {
        SetButtonBitmaps(wxBitmapBundle());
        return;
    }
    wxSize size = GetButtonSize();
    // A non-positive reported size falls back to 22x26 DIP.
    if (size.x <= 0 || size.y <= 0) size = FromDIP(wxSize(22, 26));
    const COLORREF back = colors_->back, text = colors_->text;
    const auto draw = [&](double faceShare) {
        wxBitmap bitmap(size);
        wxMemoryDC dc(bitmap);
        dc.SetBackground(wxBrush(ToWxColour(back)));
        dc.Clear();
        // The frame sits 35% of the way from background to text; the face share varies by state.
        dc.SetPen(wxPen(ToWxColour(MixColors(back, text, 0.35))));
        dc.SetBrush(wxBrush(ToWxColour(MixColors(back, text, faceShare))));
        dc.DrawRoundedRectangle(0, 0, size.x, size.y, FromDIP(3));
        // A centred downward chevron: on 22x26 at 96 DPI, cx = 11, cy = 13 and arm = 4 give lines
        // (7,11)-(11,15)-(15,11).
        const int cx = size.x / 2, cy = size.y / 2, arm = FromDIP(4);
        dc.SetPen(wxPen(ToWxColour(text), FromDIP(2)));
        dc.DrawLine(cx - arm, cy - arm / 2, cx, cy + arm / 2);
        dc.DrawLine(cx, cy + arm / 2, cx + arm, cy - arm / 2);
        dc.SelectObject(wxNullBitmap);
        return bitmap;
    };
    // Normal face 8%, pressed 25%, hover 16%; false draws the bitmaps with no native button
    // background behind them.
    SetButtonBitmaps(draw(0.08), false, draw(0.25), draw(0.16));
}

// The list window is made when it first drops down; it is coloured then and on
// every theme change after.
void CMyComboBox::ColourList() {
    if (!colors_ || !GetPopupWindow()) return;
    if (wxWindow* list = GetPopupControl()->GetControl()) {
        list->SetForegroundColour(ToWxColour(colors_->text));
        list->SetBackgroundColour(ToWxColour(colors_->back));
        list->Refresh();
    }
}

void CMyComboBox::DoShowPopup(const wxRect& rect, int flags) {
    // Colours the list before the base shows it, so its first appearance already has theme
    // colours.
    ColourList();
    wxOwnerDrawnComboBox::DoShowPopup(rect, flags);
}

void CMyComboBox::OnDrawItem(wxDC& dc, const wxRect& rect, int item, int flags) const {
    if (!colors_) {
        wxOwnerDrawnComboBox::OnDrawItem(dc, rect, item, flags);
        return;
    }
    if (item == wxNOT_FOUND) return;
    // A selected row in the open list sits on the base's highlight, so it gets highlight text; the
    // value in the closed control keeps the theme text.
    const bool selectedInList = (flags & wxODCB_PAINTING_SELECTED) && !(flags & wxODCB_PAINTING_CONTROL);
    dc.SetTextForeground(selectedInList ? wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHTTEXT)
                                        : ToWxColour(colors_->text));
    dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
    dc.DrawText(GetString(item), rect.x + FromDIP(kItemTextIndent),
                rect.y + (rect.height - dc.GetCharHeight()) / 2);
}

void CMyComboBox::OnDrawBackground(wxDC& dc, const wxRect& rect, int item, int flags) const {
    const bool selectedInList = (flags & wxODCB_PAINTING_SELECTED) && !(flags & wxODCB_PAINTING_CONTROL);
    // The selected list row keeps the base highlight; every other background gets the theme's back
    // colour.
    if (!colors_ || selectedInList) {
        wxOwnerDrawnComboBox::OnDrawBackground(dc, rect, item, flags);
        return;
    }
    FillSolidRect(dc, rect, colors_->back);
}

}  // namespace velmora::ui

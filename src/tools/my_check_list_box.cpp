/*
 * Draws the load popup's name list as an owner-drawn virtual list box. The item count follows
 * names_, and each row gets a measured height, a background fill, then a check box and its name.
 * Unselected rows use text_ and back_, which start as the system window colours and change through
 * SetListColors. Selected rows use the system highlight colours under the light theme and fixed
 * colours under the others. Every change to the names or the colours refreshes the list so the
 * rows repaint.
 */
#include "tools/my_check_list_box.h"

#include <wx/dc.h>
#include <wx/renderer.h>
#include <wx/settings.h>

#include <algorithm>

#include "platform/text_bytes.h"
#include "widgets/core/theme.h"
#include "widgets/wx_color.h"
#include "widgets/wx_text.h"

namespace velmora::ui {

namespace {

COLORREF SystemColor(wxSystemColour index) {
    return ToColorRef(wxSystemSettings::GetColour(index));
}

}  // namespace

MyCheckListBox::MyCheckListBox(wxWindow* parent, wxWindowID id)
    : wxVListBox(parent, id, wxDefaultPosition, wxDefaultSize, wxBORDER_THEME),
      text_(SystemColor(wxSYS_COLOUR_WINDOWTEXT)),
      back_(SystemColor(wxSYS_COLOUR_WINDOW)) {
    SetBackgroundColour(ToWxColour(back_));
}

void MyCheckListBox::SetNames(std::vector<std::string> names) {
    names_ = std::move(names);
    // wxVListBox draws only as many rows as its item count, so the count must follow names_ on
    // every change.
    SetItemCount(names_.size());
    Refresh();
}

void MyCheckListBox::DeleteName(size_t index) {
    // An index past the end is ignored and leaves the list as it was.
    if (index >= names_.size()) return;
    names_.erase(names_.begin() + static_cast<std::ptrdiff_t>(index));
    SetItemCount(names_.size());
    Refresh();
}

void MyCheckListBox::SetListColors(COLORREF text, COLORREF back) {
    text_ = text;
    back_ = back;
    SetForegroundColour(ToWxColour(text));
    SetBackgroundColour(ToWxColour(back));
    Refresh();
}

COLORREF MyCheckListBox::RowTextColor(bool selected) const {
    // The disabled check comes before the selection check, so a disabled list draws all its text
    // grey, selected or not.
    if (!IsEnabled()) return kDisabledText;
    if (!selected) return text_;
    return GetTheme() == ThemeId::Light ? SystemColor(wxSYS_COLOUR_HIGHLIGHTTEXT) : kDarkSelectedText;
}

COLORREF MyCheckListBox::RowBackColor(bool selected) const {
    if (!selected) return back_;
    return GetTheme() == ThemeId::Light ? SystemColor(wxSYS_COLOUR_HIGHLIGHT) : kDarkSelectedBack;
}

int MyCheckListBox::NameLeft() const {
    // The const_cast is there because the renderer takes a non-const window; the window is only
    // measured.
    const wxSize box = wxRendererNative::Get().GetCheckBoxSize(const_cast<MyCheckListBox*>(this));
    return box.x + kNameGap;
}

void MyCheckListBox::OnDrawBackground(wxDC& dc, const wxRect& rect, size_t n) const {
    const wxColour back = ToWxColour(RowBackColor(IsSelected(n)));
    dc.SetBrush(wxBrush(back));
    dc.SetPen(wxPen(back));
    dc.DrawRectangle(rect);
}

void MyCheckListBox::OnDrawItem(wxDC& dc, const wxRect& rect, size_t n) const {
    // A row index past names_ gets only its background.
    if (n >= names_.size()) return;
    const bool selected = IsSelected(n);
    auto* self = const_cast<MyCheckListBox*>(this);
    wxRendererNative& renderer = wxRendererNative::Get();
    const wxSize box = renderer.GetCheckBoxSize(self);
    // Centres the box vertically: a 20-pixel row with a 16-pixel box puts the box's top at rect.y
    // + 2.
    const wxRect boxRect(rect.x + kCheckBoxLeft, rect.y + (rect.height - box.y) / 2, box.x, box.y);
    // The flags are only 0 or disabled, so the box is always drawn unchecked.
    renderer.DrawCheckBox(self, dc, boxRect, IsEnabled() ? 0 : int{wxCONTROL_DISABLED});

    const wxString name = BytesToWx(names_[n]);
    dc.SetFont(GetFont());
    dc.SetBackgroundMode(wxBRUSHSTYLE_SOLID);
    dc.SetTextBackground(ToWxColour(RowBackColor(selected)));
    dc.SetTextForeground(ToWxColour(RowTextColor(selected)));
    // An empty name is measured as one space so it gets a real text height to centre by.
    const wxSize extent = dc.GetTextExtent(name.empty() ? wxString(" ") : name);
    dc.DrawText(name, rect.x + NameLeft(), rect.y + (rect.height - extent.y) / 2);
}

wxCoord MyCheckListBox::OnMeasureItem(size_t) const {
    const wxSize box = wxRendererNative::Get().GetCheckBoxSize(const_cast<MyCheckListBox*>(this));
    // The row is the taller of the check box and a text line, plus 4 pixels: a 13-pixel box and a
    // 17-pixel character height give 21.
    return std::max(box.y, GetCharHeight()) + 4;
}

}  // namespace velmora::ui

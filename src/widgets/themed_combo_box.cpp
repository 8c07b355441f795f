#include "widgets/themed_combo_box.h"

#include <wx/settings.h>
#include <wx/textctrl.h>

#include "widgets/paint_helpers.h"
#include "widgets/wx_color.h"

namespace velmora::ui {

wxIMPLEMENT_DYNAMIC_CLASS(CMyComboBox, wxOwnerDrawnComboBox);

namespace {
constexpr int kItemTextIndent = 3;  // at 96 DPI
}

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
    Refresh();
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
    ColourList();
    wxOwnerDrawnComboBox::DoShowPopup(rect, flags);
}

void CMyComboBox::OnDrawItem(wxDC& dc, const wxRect& rect, int item, int flags) const {
    if (!colors_) {
        wxOwnerDrawnComboBox::OnDrawItem(dc, rect, item, flags);
        return;
    }
    if (item == wxNOT_FOUND) return;
    const bool selectedInList = (flags & wxODCB_PAINTING_SELECTED) && !(flags & wxODCB_PAINTING_CONTROL);
    dc.SetTextForeground(selectedInList ? wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHTTEXT)
                                        : ToWxColour(colors_->text));
    dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
    dc.DrawText(GetString(item), rect.x + FromDIP(kItemTextIndent),
                rect.y + (rect.height - dc.GetCharHeight()) / 2);
}

void CMyComboBox::OnDrawBackground(wxDC& dc, const wxRect& rect, int item, int flags) const {
    const bool selectedInList = (flags & wxODCB_PAINTING_SELECTED) && !(flags & wxODCB_PAINTING_CONTROL);
    if (!colors_ || selectedInList) {
        wxOwnerDrawnComboBox::OnDrawBackground(dc, rect, item, flags);
        return;
    }
    FillSolidRect(dc, rect, colors_->back);
}

}  // namespace velmora::ui

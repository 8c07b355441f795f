/*
 * Builds the accent push button. Create gives it the accent palette of the current theme and binds
 * focus, so that gaining focus strips any default-button status the top-level window gave it.
 * ApplyActionButtonStyle puts the same palette and an icon on any themed button.
 */
#include "widgets/action_button.h"

#include <wx/toplevel.h>

#include "widgets/core/common_widget_palettes.h"
#include "widgets/resource_images.h"

namespace velmora::ui {

wxIMPLEMENT_DYNAMIC_CLASS(CActionButton, CThemedButton);

CActionButton::CActionButton(wxWindow* parent, wxWindowID id, const wxString& label, const wxPoint& pos,
                             const wxSize& size, long style, const wxString& name) {
    Create(parent, id, label, pos, size, style, name);
}

bool CActionButton::Create(wxWindow* parent, wxWindowID id, const wxString& label, const wxPoint& pos,
                           const wxSize& size, long style, const wxString& name) {
    // When the base creation fails, no palette is set and no focus handler is bound.
    if (!CThemedButton::Create(parent, id, label, pos, size, style, name)) return false;
    ApplyTheme(GetTheme());
    Bind(wxEVT_SET_FOCUS, &CActionButton::OnFocus, this);
    return true;
}

void CActionButton::ApplyTheme(ThemeId theme) { SetPalette(CActionButtonTheme(theme)); }

void CActionButton::DropDefaultStatus() {
    // The top-level parent may not be a wxTopLevelWindow; the cast then yields null and nothing
    // changes.
    auto* tlw = dynamic_cast<wxTopLevelWindow*>(wxGetTopLevelParent(this));
    // Both the permanent and the temporary default are checked, and each is cleared only while it
    // is this button.
    if (tlw && tlw->GetDefaultItem() == this) tlw->SetDefaultItem(nullptr);
    if (tlw && tlw->GetTmpDefaultItem() == this) tlw->SetTmpDefaultItem(nullptr);
}

void CActionButton::OnFocus(wxFocusEvent& event) {
    // Whatever made us the default, focus leaves us a plain push button.
    DropDefaultStatus();
    // Update after Refresh repaints at once, so the default frame is gone before focus handling
    // goes on.
    Refresh();
    Update();
    event.Skip();
}

void ApplyActionButtonStyle(CThemedButton* button, int iconId) {
    if (button == nullptr) return;
    button->SetPalette(CActionButtonTheme(GetTheme()));
    button->SetIcon(LoadPngIcon(iconId));
}

}  // namespace velmora::ui

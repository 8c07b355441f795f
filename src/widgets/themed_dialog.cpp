/*
 * Gives the plain native controls in a themed dialog the dialog's text and background colours, and
 * gives clickable children the hand cursor. ApplyThemeToChildren recurses into static boxes and
 * panels so that nested plain controls are reached. Top-level windows and themed windows are
 * skipped, because they theme themselves.
 */
#include "widgets/themed_dialog.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/listbox.h>
#include <wx/panel.h>
#include <wx/radiobox.h>
#include <wx/radiobut.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "widgets/themed_button.h"
#include "widgets/themed_static.h"

namespace velmora::ui {

namespace {

// Children that hold further plain children.
bool IsPlainContainer(const wxWindow* child) {
    // Static boxes and panels are both coloured and recursed into, so the labels and boxes placed
    // inside them take the theme too.
    return dynamic_cast<const wxStaticBox*>(child) || dynamic_cast<const wxPanel*>(child);
}

// Only these kinds are recoloured. Buttons and other controls keep their own colours, though they
// may still get the hand cursor.
bool IsPlainChild(const wxWindow* child) {
    return IsPlainContainer(child) || dynamic_cast<const wxStaticText*>(child) ||
           dynamic_cast<const wxCheckBox*>(child) || dynamic_cast<const wxRadioButton*>(child) ||
           dynamic_cast<const wxRadioBox*>(child) || dynamic_cast<const wxTextCtrl*>(child) ||
           dynamic_cast<const wxListBox*>(child);
}

}  // namespace

// A CThemedStatic decides by its own kClickable flag. Any button, themed or native, asks for the
// hand only when it was created with wxBU_LEFT.
bool WantsHandCursor(const wxWindow* child) {
    if (const auto* label = dynamic_cast<const CThemedStatic*>(child)) return label->IsClickable();
    if (dynamic_cast<const CThemedButton*>(child) || dynamic_cast<const wxButton*>(child))
        return child->HasFlag(wxBU_LEFT);
    return false;
}

void ApplyThemeToChildren(wxWindow* window, const wxColour& text, const wxColour& back,
                          const wxCursor& handCursor) {
    for (wxWindow* child : window->GetChildren()) {
        // This check runs before the cursor step, so a nested themed window keeps its own cursor
        // as well as its colours.
        if (child->IsTopLevel() || dynamic_cast<IThemedWindow*>(child)) continue;
        if (WantsHandCursor(child)) child->SetCursor(handCursor);
        // The cursor was already set above, so a button that is not recoloured still gets the
        // hand.
        if (!IsPlainChild(child)) continue;
        child->SetForegroundColour(text);
        child->SetBackgroundColour(back);
        if (IsPlainContainer(child)) ApplyThemeToChildren(child, text, back, handCursor);
    }
}

}  // namespace velmora::ui

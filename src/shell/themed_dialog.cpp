/*
 * Themes a window's plain child controls by walking its children recursively. Top-level and
 * IThemedWindow children are skipped. Clickable labels and left-aligned buttons get the hand
 * cursor. Plain controls take the text and back colours, and static boxes and panels are walked in
 * turn.
 */
#include "shell/themed_dialog.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/listbox.h>
#include <wx/panel.h>
#include <wx/radiobox.h>
#include <wx/radiobut.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "shell/themed_button.h"
#include "shell/themed_static.h"

namespace {

// Children that hold further plain children.
bool IsPlainContainer(const wxWindow* child) {
    return wxDynamicCast(child, wxStaticBox) || wxDynamicCast(child, wxPanel);
}

// Only these classes are recoloured; any other control keeps its own colours, though it can still
// get the hand cursor.
bool IsPlainChild(const wxWindow* child) {
    return IsPlainContainer(child) || wxDynamicCast(child, wxStaticText) ||
           wxDynamicCast(child, wxCheckBox) || wxDynamicCast(child, wxRadioButton) ||
           wxDynamicCast(child, wxRadioBox) || wxDynamicCast(child, wxTextCtrl) ||
           wxDynamicCast(child, wxListBox);
}

}  // namespace

bool WantsHandCursor(const wxWindow* child) {
    if (const auto* label = wxDynamicCast(child, CThemedStatic)) return label->IsClickable();
    if (wxDynamicCast(child, CThemedButton) || wxDynamicCast(child, wxButton))
        return child->HasFlag(wxBU_LEFT);
    return false;
}

void ApplyThemeToChildren(wxWindow* window, const wxColour& text, const wxColour& back,
                          const wxCursor& handCursor) {
    for (wxWindow* child : window->GetChildren()) {
        // A child that themes itself is left alone together with all its children, and so is a
        // top-level child such as a dialog.
        if (child->IsTopLevel() || dynamic_cast<IThemedWindow*>(child)) continue;
        if (WantsHandCursor(child)) child->SetCursor(handCursor);
        // The cursor is set before this filter, so buttons get the hand cursor even though they
        // are never recoloured here.
        if (!IsPlainChild(child)) continue;
        child->SetForegroundColour(text);
        child->SetBackgroundColour(back);
        if (IsPlainContainer(child)) ApplyThemeToChildren(child, text, back, handCursor);
    }
}

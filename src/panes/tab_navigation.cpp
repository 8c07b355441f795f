#include "panes/tab_navigation.h"

#include <wx/control.h>
#include <wx/event.h>
#include <wx/stc/stc.h>
#include <wx/textctrl.h>
#include <wx/window.h>

#include <optional>

#include "panes/core/tab_order.h"

namespace velmora::ui {

namespace {

bool IsTabField(const wxWindow* window) {
    if (!window->IsShownOnScreen() || !window->IsEnabled() || !window->AcceptsFocusFromKeyboard()) return false;
    // A bare window is a place holder or a drawing surface, unless it asks for
    // the keys itself (the grids).
    return dynamic_cast<const wxControl*>(window) != nullptr || window->HasFlag(wxWANTS_CHARS);
}

void CollectTabFields(wxWindow* window, std::vector<wxWindow*>& fields) {
    for (wxWindow* child : window->GetChildren()) {
        if (child->IsTopLevel() || !child->IsShown() || !child->IsEnabled()) continue;
        const size_t before = fields.size();
        CollectTabFields(child, fields);
        if (fields.size() == before && IsTabField(child)) fields.push_back(child);
    }
}

bool Contains(const wxWindow* outer, const wxWindow* inner) {
    for (const wxWindow* window = inner; window != nullptr; window = window->GetParent()) {
        if (window == outer) return true;
        if (window->IsTopLevel()) break;
    }
    return false;
}

}  // namespace

std::vector<wxWindow*> TabFields(wxWindow* container) {
    std::vector<wxWindow*> fields;
    if (container != nullptr) CollectTabFields(container, fields);
    return fields;
}

bool KeepsTabForItself(const wxWindow* field) {
    if (const auto* text = dynamic_cast<const wxTextCtrl*>(field))
        return text->IsMultiLine() && text->IsEditable() && text->HasFlag(wxTE_PROCESS_TAB);
    if (const auto* editor = dynamic_cast<const wxStyledTextCtrl*>(field)) {
        if (!editor->IsEditable()) return false;
        const int lineHeight = const_cast<wxStyledTextCtrl*>(editor)->TextHeight(0);
        // A field of one line (a URL) may be drawn with room around its
        // line; an editor of several lines shows three or more.
        return lineHeight > 0 && editor->GetClientSize().y >= 3 * lineHeight;
    }
    return false;
}

bool MoveFocusToNextField(wxWindow* container, bool forward) {
    const std::vector<wxWindow*> fields = TabFields(container);
    if (fields.empty()) return false;
    const wxWindow* focus = wxWindow::FindFocus();
    std::vector<FieldRect> rects;
    std::optional<size_t> current;
    rects.reserve(fields.size());
    for (size_t i = 0; i < fields.size(); ++i) {
        const wxRect rect = fields[i]->GetScreenRect();
        rects.push_back({rect.x, rect.y, rect.width, rect.height});
        // A control made of others may hold the keys itself (a combo box
        // with its entry) or in one of its parts.
        if (!current && focus != nullptr && (Contains(fields[i], focus) || Contains(focus, fields[i]))) current = i;
    }
    const std::optional<size_t> next = NextField(rects, current, forward);
    if (!next) return false;
    fields[*next]->SetFocusFromKbd();
    return true;
}

bool HandleFieldTabKey(wxWindow* container, const wxKeyEvent& event) {
    if (event.GetKeyCode() != WXK_TAB || event.AltDown() || event.MetaDown()) return false;
    const wxWindow* focus = wxWindow::FindFocus();
    if (focus == nullptr || !Contains(container, focus)) return false;
    if (!event.ControlDown() && KeepsTabForItself(focus)) return false;
    return MoveFocusToNextField(container, !event.ShiftDown());
}

}  // namespace velmora::ui

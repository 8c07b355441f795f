/*
 * Keeps a top-level window's GTK focus widget across a block of work. The constructor records the
 * GtkWindow, its focus widget and the toolkit's focused wxWindow. The destructor puts the GTK
 * focus back if it moved, and then returns the keys to another top-level window if they had been
 * there.
 */
#include "widgets/focus_keeper.h"

#include <gtk/gtk.h>
#include <wx/toplevel.h>
#include <wx/window.h>

namespace velmora::ui {

ScopedFocusKeeper::ScopedFocusKeeper(wxWindow* within) {
    wxWindow* top = within != nullptr ? wxGetTopLevelParent(within) : nullptr;
    top_ = top;
    focusWindow_ = wxWindow::FindFocus();
    GtkWidget* window = top != nullptr ? top->GetHandle() : nullptr;
    // Nothing is kept when `within` is null, its top-level has no GtkWindow, or that window has no
    // focus widget; the destructor then only checks the wx focus.
    if (window == nullptr || !GTK_IS_WINDOW(window)) return;
    GtkWidget* focus = gtk_window_get_focus(GTK_WINDOW(window));
    if (focus == nullptr) return;
    window_ = window;
    focus_ = focus;
    // Weak pointers null these fields if GTK destroys the window or widget before the scope ends,
    // so the destructor never touches a freed object.
    g_object_add_weak_pointer(G_OBJECT(window), &window_);
    g_object_add_weak_pointer(G_OBJECT(focus), &focus_);
}

ScopedFocusKeeper::~ScopedFocusKeeper() {
    if (window_ != nullptr && focus_ != nullptr) {
        auto* window = GTK_WINDOW(window_);
        auto* focus = GTK_WIDGET(focus_);
        // Only a widget that is still mapped and still inside the same top-level gets the focus
        // back.
        if (gtk_window_get_focus(window) != focus && gtk_widget_get_mapped(focus) &&
            gtk_widget_get_toplevel(focus) == GTK_WIDGET(window))
            gtk_window_set_focus(window, focus);
    }
    // The keys were in another window (a box over this one) and the work
    // moved the toolkit's focused window into this one: back to the box.
    wxWindow* focused = wxWindow::FindFocus();
    if (top_ != nullptr && focusWindow_ && focused != nullptr && focused != focusWindow_ &&
        wxGetTopLevelParent(focused) == top_ && wxGetTopLevelParent(focusWindow_) != top_ &&
        focusWindow_->IsShownOnScreen())
        focusWindow_->SetFocus();
    // Removed so GTK does not write into these fields after this object is gone.
    if (window_ != nullptr) g_object_remove_weak_pointer(G_OBJECT(window_), &window_);
    if (focus_ != nullptr) g_object_remove_weak_pointer(G_OBJECT(focus_), &focus_);
}

// A null window, or one whose top-level is not a wxTopLevelWindow, counts as active and gives
// false.
bool TopLevelIsInactive(const wxWindow* window) {
    auto* top = window != nullptr ? wxDynamicCast(wxGetTopLevelParent(const_cast<wxWindow*>(window)), wxTopLevelWindow)
                                  : nullptr;
    return top != nullptr && !top->IsActive();
}

}  // namespace velmora::ui

#include "widgets/themed_tooltip.h"

#include <gtk/gtk.h>

#include <vector>

#include "widgets/core/tooltip_text.h"
#include "widgets/popup_menu.h"
#include "widgets/toolkit_modal.h"

namespace velmora::ui {

namespace {

// Marks a GTK widget whose tooltip is held back after a press.
constexpr const char* kToolTipHeldBack = "velmora-tooltip-held-back";

// The GTK widgets that may carry `window`'s tooltip.
std::vector<GtkWidget*> ToolTipWidgets(wxWindow* window) {
    std::vector<GtkWidget*> widgets;
    for (GtkWidget* widget : {window->GetHandle(), window->GetConnectWidget()})
        if (widget != nullptr && (widgets.empty() || widgets.front() != widget)) widgets.push_back(widget);
    return widgets;
}

void OnToolTipOwnerPressed(wxMouseEvent& event) {
    event.Skip();
    if (auto* window = dynamic_cast<wxWindow*>(event.GetEventObject())) HoldBackToolTip(window);
}

void OnToolTipOwnerCrossed(wxMouseEvent& event) {
    event.Skip();
    // A menu or a box opened by the press makes the pointer cross too; the
    // tip stays away until they are gone.
    if (!ShownPopupMenus().empty() || IsModalDialogUp()) return;
    if (auto* window = dynamic_cast<wxWindow*>(event.GetEventObject())) ReleaseToolTip(window);
}

}  // namespace

void SetupToolTipContext(ToolTipContext* context, const wxFont* font) {
    if (!context) return;
    context->themed = true;
    context->marginLeft = context->marginTop = context->marginRight = context->marginBottom =
        kThemedToolTipMargin;
    context->maxTipWidth = kThemedToolTipMaxWidth;
    if (font) context->font = *font;
}

void SetThemedToolTip(wxWindow* window, std::string_view text) {
    if (!window) return;
    for (const wxEventTypeTag<wxMouseEvent>& type : {wxEVT_LEFT_DOWN, wxEVT_RIGHT_DOWN, wxEVT_MIDDLE_DOWN, wxEVT_LEFT_DCLICK}) {
        window->Unbind(type, &OnToolTipOwnerPressed);
        window->Bind(type, &OnToolTipOwnerPressed);
    }
    for (const wxEventTypeTag<wxMouseEvent>& type : {wxEVT_LEAVE_WINDOW, wxEVT_ENTER_WINDOW}) {
        window->Unbind(type, &OnToolTipOwnerCrossed);
        window->Bind(type, &OnToolTipOwnerCrossed);
    }
    if (text.empty()) {
        window->UnsetToolTip();
        return;
    }
    window->SetToolTip(wxString::FromUTF8(WrapToolTipText(text)));
}

void HoldBackToolTip(wxWindow* window) {
    if (window == nullptr) return;
    bool held = false;
    for (GtkWidget* widget : ToolTipWidgets(window)) {
        if (!gtk_widget_get_has_tooltip(widget)) continue;
        gtk_widget_set_has_tooltip(widget, FALSE);
        g_object_set_data(G_OBJECT(widget), kToolTipHeldBack, GINT_TO_POINTER(1));
        held = true;
    }
    // GTK looks for the tip under the pointer again now: none is there, so
    // the tip shown (or about to show) goes before the press is acted on.
    if (held) gtk_widget_trigger_tooltip_query(window->GetHandle());
}

void ReleaseToolTip(wxWindow* window) {
    if (window == nullptr) return;
    for (GtkWidget* widget : ToolTipWidgets(window)) {
        if (g_object_get_data(G_OBJECT(widget), kToolTipHeldBack) == nullptr) continue;
        g_object_set_data(G_OBJECT(widget), kToolTipHeldBack, nullptr);
        gtk_widget_set_has_tooltip(widget, TRUE);
    }
}

}  // namespace velmora::ui

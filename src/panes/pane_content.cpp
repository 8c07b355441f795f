/*
 * Gives each pane id its protocol side and provides the placeholder pane. EmptyPaneContent's
 * factory makes a CEmptyPane with that side, and its CreatePane makes the panel and applies the
 * theme colours.
 */
#include "panes/pane_content.h"

namespace velmora::ui {

int PaneSideOf(PaneId id) {
    switch (id) {
        case PaneId::RequestView:
            return 1;
        case PaneId::ResponseView:
            return 2;
        case PaneId::Summary:
        case PaneId::MessagesEvents:
        case PaneId::LeftActionPane:
            return 0;
        default:
            return 1;
    }
}

PaneContentFactory EmptyPaneContent(PaneId id) {
    // The attached step is left empty; the id is captured by value.
    return {[id] { return std::make_unique<CEmptyPane>(PaneSideOf(id)); }, {}};
}

bool CEmptyPane::CreatePane(wxWindow* parent, wxString windowName, wxWindowID id) {
    if (!Create(parent, id, wxDefaultPosition, wxDefaultSize, wxTAB_TRAVERSAL | wxNO_BORDER, windowName))
        return false;
    OnThemeChanged();
    return true;
}

void CEmptyPane::DestroyPane() { Destroy(); }

}  // namespace velmora::ui

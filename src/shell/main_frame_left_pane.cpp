// The left action pane in the main window: its content in pane
// LeftActionPane, the commands it sends, the height it needs, and the
// state of the commands its menus offer.
#include "shell/main_frame.h"

#include "shell/core/docking_panes.h"
#include "shell/left_action_pane.h"
#include "shell/tab_group_layer.h"

namespace velmora::ui {

namespace {

void CollectCommands(const std::vector<PopupMenuItem>& items, std::set<int>& commands) {
    for (const PopupMenuItem& item : items) {
        if (item.kind == PopupMenuItem::Kind::Command) commands.insert(item.id);
        CollectCommands(item.children, commands);
    }
}

}  // namespace

void CMainFrame::RegisterLeftActionPane() {
    const auto send = [this](int command) {
        wxCommandEvent event(wxEVT_MENU, command);
        event.SetEventObject(this);
        ProcessWindowEvent(event);
    };
    layer_->RegisterPaneContent(
        PaneId::LeftActionPane,
        {[this, send] { return std::make_unique<CLeftActionPaneContent>(send, leftPaneButtonFactory_); },
         [this](CPaneBase&) {
             // The bar's height now counts for the pane, and for the frame
             // once the pane is laid out again (LayoutClientArea).
             if (dockingPanes_) dockingPanes_->SetLeftPaneLimits();
             PostFixLeftPane();
         }});
    // A command of the popups without a handler yet is shown disabled.
    std::set<int> commands;
    for (const LeftPaneButton& row : kLeftPaneButtons)
        CollectCommands(LeftPanePopupItems(row.popup, ThemeId::Light), commands);
    for (int id : commands) Bind(wxEVT_UPDATE_UI, &CMainFrame::OnRibbonUpdateUI, this, id);
}

CLeftActionPane* CMainFrame::LeftActionPane() const {
    return layer_ != nullptr ? dynamic_cast<CLeftActionPane*>(layer_->ContentWindow(PaneId::LeftActionPane))
                             : nullptr;
}

int CMainFrame::LeftPaneMinHeight() const {
    const CLeftActionPane* pane = LeftActionPane();
    return pane != nullptr ? pane->GetMinimumHeight() : 0;
}

}  // namespace velmora::ui

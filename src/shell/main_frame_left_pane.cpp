// The left action pane in the main window: its content in pane
// LeftActionPane, the commands it sends, the height it needs, and the
// state of the commands its menus offer.
#include "shell/main_frame.h"

#include "shell/core/docking_panes.h"
#include "shell/left_action_pane.h"
#include "shell/tab_group_layer.h"

namespace velmora::ui {

void CMainFrame::RegisterLeftActionPane() {
    const auto send = [this](int command) {
        wxCommandEvent event(wxEVT_MENU, command);
        event.SetEventObject(this);
        ProcessWindowEvent(event);
    };
    layer_->RegisterPaneContent(
        PaneId::LeftActionPane,
        {[this, send] {
             // The popups' items take their states from this idle pass's state.
             const auto isEnabled = [this](int command) { return IsCommandEnabledNow(command); };
             return std::make_unique<CLeftActionPaneContent>(send, leftPaneButtonFactory_, isEnabled);
         },
         [this](CPaneBase&) {
             // The bar's height now counts for the pane, and for the frame
             // once the pane is laid out again (LayoutClientArea).
             if (dockingPanes_) dockingPanes_->SetLeftPaneLimits();
             PostFixLeftPane();
         }});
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

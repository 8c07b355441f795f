// The stream-messages pane in the main window: its registration with the
// docking layer and what it is told before records are freed.
#include "panes/pane_content.h"
#include "shell/main_frame.h"
#include "shell/tab_group_layer.h"
#include "views/stream_messages_pane.h"

namespace velmora::ui {
using namespace velmora::session;

void CMainFrame::RegisterMessagesPane() {
    layer_->RegisterPaneContent(
        PaneId::MessagesEvents,
        {[this] {
             return std::make_unique<CPaneMessagesEvents>(
                 paneApplication_, [this](uint32_t id) { return Store().FindTransaction(id); });
         },
         [this](CPaneBase& pane) {
             if (auto* messages = dynamic_cast<CPaneMessagesEvents*>(&pane)) messages->ApplyTheme();
             ArmRefreshTimers(true);
         }});
}

CPaneMessagesEvents* CMainFrame::MessagesPane() const {
    if (layer_ == nullptr || layer_->ContentWindow(PaneId::MessagesEvents) == nullptr) return nullptr;
    return dynamic_cast<CPaneMessagesEvents*>(layer_->Content(PaneId::MessagesEvents));
}

void CMainFrame::ReleaseMessagesPane() {
    CPaneMessagesEvents* pane = MessagesPane();
    if (pane == nullptr) return;
    pane->CancelPendingRefresh();
    // The records about to be freed have left the store already.
    const uint32_t shown = pane->ShownTransactionId();
    if (shown != 0 && Store().FindTransaction(shown) != pane->ShownTransaction()) pane->ClearStream();
}

}  // namespace velmora::ui

// The summary pane's place in the main window.
#include "shell/main_frame.h"
#include "shell/tab_group_layer.h"
#include "views/summary_pane.h"

namespace velmora::ui {

void CMainFrame::RegisterSummaryPane() {
    // The factory makes a new summary pane; the second callback themes it when it is a
    // CPaneSummary and arms the refresh timers either way.
    layer_->RegisterPaneContent(PaneId::Summary, {[] { return std::make_unique<CPaneSummary>(); },
                                                  [this](CPaneBase& pane) {
                                                      if (auto* summary = dynamic_cast<CPaneSummary*>(&pane))
                                                          summary->ApplyTheme();
                                                      ArmRefreshTimers(true);
                                                  }});
}

}  // namespace velmora::ui

#include "shell/tool_panes.h"

#include "shell/tab_group_layer.h"

namespace velmora::ui {

ToolPaneSlotBase::ToolPaneSlotBase(PaneId id, std::function<std::unique_ptr<CToolPaneHost>()> makeHost)
    : id_(id), makeHost_(std::move(makeHost)), unshown_(makeHost_()) {}

std::unique_ptr<CPaneBase> ToolPaneSlotBase::HandOver() {
    if (!unshown_) {
        if (shown_) return nullptr;
        unshown_ = makeHost_();
    }
    shown_ = unshown_.get();
    return std::move(unshown_);
}

void RegisterToolPane(CTabGroupLayer& layer, ToolPaneSlotBase& slot, PaneAttachStep attached) {
    layer.RegisterPaneContent(slot.Id(), {[&slot] { return slot.HandOver(); },
                                          [id = slot.Id(), attached](CPaneBase& pane) {
                                              if (auto* host = dynamic_cast<CToolPaneHost*>(&pane))
                                                  host->OnThemeChanged();
                                              if (attached) attached(id, pane);
                                          }});
}

ToolPanes::ToolPanes(wxWindow* mainWindow)
    : slots_{ToolPaneSlot<CStructureDlg>(PaneId::Structure, mainWindow),
             ToolPaneSlot<CChartTimelineDlg>(PaneId::Timeline, mainWindow),
             ToolPaneSlot<CChartSizesDlg>(PaneId::LargestRequests, mainWindow),
             ToolPaneSlot<CChartDurationsDlg>(PaneId::LongestRequests, mainWindow),
             ToolPaneSlot<CChartTypesDlg>(PaneId::TopContentTypes, mainWindow),
             ToolPaneSlot<CChartDomainsDlg>(PaneId::TopDomains, mainWindow),
             ToolPaneSlot<CHighlightingDlg>(PaneId::Highlighting, mainWindow),
             ToolPaneSlot<CHighlightingRuleDlg>(PaneId::HighlightingRule, mainWindow),
             ToolPaneSlot<CHttpFilterDlg>(PaneId::Filter, mainWindow),
             ToolPaneSlot<CHttpFilterRuleDlg>(PaneId::FilterRule, mainWindow),
             ToolPaneSlot<CHttpSubmitterDlg>(PaneId::Composer, mainWindow),
             ToolPaneSlot<CURLConvertDlg>(PaneId::Converter, mainWindow),
             ToolPaneSlot<CAutoResponderDlg>(PaneId::AutoResponder, mainWindow),
             ToolPaneSlot<CAutoResponderRuleDlg>(PaneId::AutoResponderRule, mainWindow),
             ToolPaneSlot<CHttpModifierDlg>(PaneId::Modifier, mainWindow),
             ToolPaneSlot<CHttpModifierRuleDlg>(PaneId::ModifierRule, mainWindow),
             ToolPaneSlot<CTcpRedirectorDlg>(PaneId::TcpRedirector, mainWindow),
             ToolPaneSlot<CTcpRedirectorRuleDlg>(PaneId::TcpRedirectorRule, mainWindow)} {}

void ToolPanes::Register(CTabGroupLayer& layer, PaneAttachStep attached) {
    std::apply([&](auto&... slot) { (RegisterToolPane(layer, slot, attached), ...); }, slots_);
}

std::vector<std::pair<PaneId, CToolPaneHost*>> ToolPanes::Hosts() const {
    std::vector<std::pair<PaneId, CToolPaneHost*>> hosts;
    std::apply([&hosts](const auto&... slot) { (hosts.emplace_back(slot.Id(), slot.Get()), ...); }, slots_);
    return hosts;
}

}  // namespace velmora::ui

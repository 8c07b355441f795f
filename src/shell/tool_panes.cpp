/*
 * Implements the tool-pane slots and their registration with the tab-group layer. Each slot makes
 * its host in its constructor and hands it over once as pane content. It makes a new host only
 * after the one it handed over has been destroyed. RegisterToolPane installs a slot's HandOver as
 * the layer's factory, plus an attach step that re-themes the host. ToolPanes holds all eighteen
 * slots in a tuple and registers or lists them with fold expressions.
 */
#include "shell/tool_panes.h"

#include "shell/tab_group_layer.h"

namespace velmora::ui {

// Calling makeHost_ in unshown_'s initialiser works because members are initialised in declaration
// order, and makeHost_ is declared before unshown_.
ToolPaneSlotBase::ToolPaneSlotBase(PaneId id, std::function<std::unique_ptr<CToolPaneHost>()> makeHost)
    : id_(id), makeHost_(std::move(makeHost)), unshown_(makeHost_()) {}

// There are three cases. If a host is kept, it is handed over. If none is kept and shown_ is still
// alive, the result is null. If shown_ has been cleared because wx deleted the host, a new host is
// made and handed over.
std::unique_ptr<CPaneBase> ToolPaneSlotBase::HandOver() {
    if (!unshown_) {
        if (shown_) return nullptr;
        unshown_ = makeHost_();
    }
    // shown_ must take the pointer before the move, which leaves unshown_ null. The weak reference
    // then clears itself when the host is deleted.
    shown_ = unshown_.get();
    return std::move(unshown_);
}

void RegisterToolPane(CTabGroupLayer& layer, ToolPaneSlotBase& slot, PaneAttachStep attached) {
    // The factory captures the slot by reference, which is why the slot must outlive the layer.
    layer.RegisterPaneContent(slot.Id(), {[&slot] { return slot.HandOver(); },
                                          [id = slot.Id(), attached](CPaneBase& pane) {
                                              // Content made through HandOver is a CToolPaneHost,
                                              // so the cast succeeds for it; other content would
                                              // skip only the re-theme.
                                              if (auto* host = dynamic_cast<CToolPaneHost*>(&pane))
                                                  host->OnThemeChanged();
                                              // An empty attach step is skipped.
                                              if (attached) attached(id, pane);
                                          }});
}

// These initialisers must follow the order of the tuple's types in the header. Every slot makes
// its host right away, so all eighteen dialog objects exist from here on.
ToolPanes::ToolPanes(wxWindow* mainWindow, IPaneApplication& application, TransactionLookup lookup,
                     SelectedTransactionLookup selected)
    : slots_{ToolPaneSlot<CStructureDlg>(PaneId::Structure, mainWindow, &application),
             ToolPaneSlot<CChartTimelineDlg>(PaneId::Timeline, mainWindow, &application, lookup),
             ToolPaneSlot<CChartSizesDlg>(PaneId::LargestRequests, mainWindow, &application, lookup),
             ToolPaneSlot<CChartDurationsDlg>(PaneId::LongestRequests, mainWindow, &application, lookup),
             ToolPaneSlot<CChartTypesDlg>(PaneId::TopContentTypes, mainWindow, &application, lookup),
             ToolPaneSlot<CChartDomainsDlg>(PaneId::TopDomains, mainWindow, &application, lookup),
             ToolPaneSlot<CHighlightingDlg>(PaneId::Highlighting, mainWindow, &application),
             ToolPaneSlot<CHighlightingRuleDlg>(PaneId::HighlightingRule, mainWindow, &application, selected),
             ToolPaneSlot<CHttpFilterDlg>(PaneId::Filter, mainWindow, &application),
             ToolPaneSlot<CHttpFilterRuleDlg>(PaneId::FilterRule, mainWindow, &application),
             ToolPaneSlot<CHttpSubmitterDlg>(PaneId::Composer, mainWindow, &application),
             ToolPaneSlot<CURLConvertDlg>(PaneId::Converter, mainWindow, &application),
             ToolPaneSlot<CAutoResponderDlg>(PaneId::AutoResponder, mainWindow, &application),
             ToolPaneSlot<CAutoResponderRuleDlg>(PaneId::AutoResponderRule, mainWindow, &application),
             ToolPaneSlot<CHttpModifierDlg>(PaneId::Modifier, mainWindow, &application),
             ToolPaneSlot<CHttpModifierRuleDlg>(PaneId::ModifierRule, mainWindow, &application),
             ToolPaneSlot<CTcpRedirectorDlg>(PaneId::TcpRedirector, mainWindow, &application),
             ToolPaneSlot<CTcpRedirectorRuleDlg>(PaneId::TcpRedirectorRule, mainWindow, &application)} {}

void ToolPanes::Register(CTabGroupLayer& layer, PaneAttachStep attached) {
    // Slots are registered in tuple order, all with the same attach step.
    std::apply([&](auto&... slot) { (RegisterToolPane(layer, slot, attached), ...); }, slots_);
}

std::vector<std::pair<PaneId, CToolPaneHost*>> ToolPanes::Hosts() const {
    std::vector<std::pair<PaneId, CToolPaneHost*>> hosts;
    // Pairs come out in tuple order; Get gives null for a host that was lost and not yet made
    // again.
    std::apply([&hosts](const auto&... slot) { (hosts.emplace_back(slot.Id(), slot.Get()), ...); }, slots_);
    return hosts;
}

}  // namespace velmora::ui

// The rule panes' notices and the hand-over of the rule hits to the rule
// lists: the work is RuleChanges' (shell/core/rule_changes.h).
#include "shell/main_frame.h"

#include "panes/tool_pane_host.h"
#include "rules/rule_records.h"
#include "shell/tab_group_layer.h"
#include "tools/tool_pane_dialogs.h"
#include "widgets/vmsg.h"

namespace velmora::ui {
using namespace velmora::rules;

namespace {

// The content's hit-count list: the dialog of a tool-pane host of Dlg while
// the dialog's window exists, or a content that is such a list itself.
template <class Dlg>
IHitCountList* HitCountListIn(CPaneBase* content) {
    if (auto* host = dynamic_cast<CPaneToolsBase<Dlg>*>(content))
        return host->HasDialogWindow() ? host->Dialog() : nullptr;
    return dynamic_cast<IHitCountList*>(content);
}

}  // namespace

intptr_t CMainFrame::OnRulesChanged(VMsgEvent& event) {
    return ruleChanges_->OnRulesChanged(event.GetWParam(), reinterpret_cast<const UrlRule*>(event.GetLParam()));
}
intptr_t CMainFrame::OnFilterRulesChanged(VMsgEvent&) { return ruleChanges_->OnFilterRulesChanged(); }
intptr_t CMainFrame::OnAutoResponderRulesChanged(VMsgEvent&) { return ruleChanges_->OnAutoResponderRulesChanged(); }
intptr_t CMainFrame::OnModifierRulesChanged(VMsgEvent&) { return ruleChanges_->OnModifierRulesChanged(); }

IHitCountList* CMainFrame::HitCountListOf(HitCountList list) const {
    if (layer_ == nullptr) return nullptr;
    CPaneBase* content = layer_->Content(HitCountListPane(list));
    if (content == nullptr) return nullptr;
    switch (list) {
        case HitCountList::HttpFilter: return HitCountListIn<CHttpFilterDlg>(content);
        case HitCountList::AutoResponder: return HitCountListIn<CAutoResponderDlg>(content);
        case HitCountList::Modifier: return HitCountListIn<CHttpModifierDlg>(content);
    }
    return nullptr;
}

// The list gets a copy: it never keeps a reference to the window's maps.
void CMainFrame::HandOverHitCounts(HitCountList list, const HitCountMap& hits) {
    if (IHitCountList* pane = HitCountListOf(list)) pane->SetHitCounts(hits);
}

void CMainFrame::HandOverHitCounts(HitCountList list) { HandOverHitCounts(list, store_.HitCounts(list)); }

void CMainFrame::AttachHitCounts(PaneId pane) {
    if (const std::optional<HitCountList> list = HitCountListOfPane(pane)) HandOverHitCounts(*list);
}

}  // namespace velmora::ui

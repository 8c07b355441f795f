#include "shell/core/rule_changes.h"

#include <string_view>
#include <utility>
#include <vector>

#include "panes/core/main_ids.h"
#include "rules/rule_matching.h"
#include "shell/core/capture_control.h"
#include "shell/core/transaction_store.h"

namespace velmora::ui {
using namespace velmora::rules;
using namespace velmora::session;

namespace {

constexpr SessionGrid kSessionGrids[] = {SessionGrid::Outbound, SessionGrid::Inbound};
constexpr std::string_view kSecurePrefix = "https://";

constexpr std::pair<HitCountList, PaneId> kListPanes[] = {
    {HitCountList::HttpFilter, PaneId::Filter},
    {HitCountList::AutoResponder, PaneId::AutoResponder},
    {HitCountList::Modifier, PaneId::Modifier},
};

}  // namespace

PaneId HitCountListPane(HitCountList list) {
    for (const auto& [each, pane] : kListPanes)
        if (each == list) return pane;
    return PaneId::Filter;
}

std::optional<HitCountList> HitCountListOfPane(PaneId pane) {
    for (const auto& [list, each] : kListPanes)
        if (each == pane) return list;
    return std::nullopt;
}

RuleChanges::RuleChanges(TransactionStore& store, IStoreRefresh& refresh, CaptureControl& capture,
                         ICaptureWindow& window)
    : store_(store), refresh_(refresh), capture_(capture), window_(window) {}

intptr_t RuleChanges::OnRulesChanged(uintptr_t wParam, const UrlRule* rule) {
    if (wParam == kRulesChangedFilterRule) {
        if (rule != nullptr && rule->Enabled != 0) ApplyFilterRule(*rule);
    } else if (wParam == kRulesChangedHighlighting) {
        ReapplyHighlighting();
    }
    return 1;
}

intptr_t RuleChanges::OnFilterRulesChanged() {
    store_.ClearHitCounts(HitCountList::HttpFilter);
    for (SessionGrid which : kSessionGrids) {
        if (ICaptureGrid* grid = window_.CaptureGrid(which)) {
            grid->SetEmptyText(DefaultEmptyListText(which));
            grid->RepopulateKeepSelection();
        }
    }
    RefreshFilterHitCounts();
    window_.UpdateStatusBar();
    return 0;
}

intptr_t RuleChanges::OnAutoResponderRulesChanged() {
    store_.ClearHitCounts(HitCountList::AutoResponder);
    RefreshAutoResponderHitCounts();
    return 0;
}

intptr_t RuleChanges::OnModifierRulesChanged() {
    store_.ClearHitCounts(HitCountList::Modifier);
    RefreshModifierHitCounts();
    return 0;
}

void RuleChanges::ApplyFilterRule(const UrlRule& rule) {
    WaitCursorScope wait(window_);
    std::vector<uint32_t> matched;
    if (rule.Enabled != 0) {
        const PreparedFilterRule prepared(rule);
        for (const auto& record : store_.Transactions()) {
            const bool secure = std::string_view(record->Url).starts_with(kSecurePrefix);
            if (prepared.Evaluate(record->Request.Header, record->App, secure, record->IpAddr) ==
                FilterRuleResult::Match)
                matched.push_back(record->Id);
        }
    }
    int32_t outbound = 0;
    int32_t inbound = 0;
    capture_.RemoveTransactions(matched, &outbound, &inbound);
    store_.AddFilterRuleHits(rule.Id, outbound, inbound);
    if (outbound + inbound > 0) RefreshFilterHitCounts();
    RepopulateGrids();
    window_.UpdateStatusBar();
}

void RuleChanges::ReapplyHighlighting() {
    WaitCursorScope wait(window_);
    ICaptureGrid* grids[] = {window_.CaptureGrid(SessionGrid::Outbound), window_.CaptureGrid(SessionGrid::Inbound)};
    for (ICaptureGrid* grid : grids)
        if (grid != nullptr) grid->ClearHighlightingCache();
    std::vector<HttpTransaction*> records;
    records.reserve(store_.Transactions().size());
    for (const auto& record : store_.Transactions()) records.push_back(record.get());
    for (ICaptureGrid* grid : grids)
        if (grid != nullptr) grid->ApplyHighlightingToList(records);
    RepopulateGrids();
}

void RuleChanges::ShowHighlightingTheme() {
    for (SessionGrid which : kSessionGrids)
        if (ICaptureGrid* grid = window_.CaptureGrid(which)) grid->ShowHighlightingTheme();
    RepopulateGrids();
}

void RuleChanges::RefreshHitCounts(HitCountList list) {
    if (refresh_.IsSizing()) refresh_.SetDeferredHitCounts(list);
    else window_.HandOverHitCounts(list);
}

void RuleChanges::RepopulateGrids() {
    for (SessionGrid which : kSessionGrids)
        if (ICaptureGrid* grid = window_.CaptureGrid(which)) grid->RepopulateKeepSelection();
    if (ICaptureGrid* structure = window_.StructureGrid()) structure->RepopulateKeepTopRow();
}

}  // namespace velmora::ui

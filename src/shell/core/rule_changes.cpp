/*
 * Answers the rule panes' change notices for the main window. A saved filter rule is matched
 * against every stored record in parallel slices, each record's result going into its own byte;
 * the matching ids are then gathered in store order and removed through CaptureControl, which
 * reports how many went per direction so they can be booked as the rule's hits. Highlighting and
 * theme changes re-colour or re-show both sessions grids. Hit counts reach their panes through the
 * window, or are left owed to IStoreRefresh while the frame is being sized. The class keeps only
 * references to its collaborators and a worker-thread count.
 */
#include "shell/core/rule_changes.h"

#include <algorithm>
#include <string_view>
#include <utility>
#include <vector>

#include "grid/core/cell_source.h"
#include "grid/core/parallel_chunks.h"
#include "panes/core/main_ids.h"
#include "rules/rule_matching.h"
#include "shell/core/capture_control.h"
#include "shell/core/transaction_store.h"

namespace velmora::ui {
using namespace velmora::rules;
using namespace velmora::session;

namespace {

// Every loop over the sessions grids visits Outbound first, then Inbound.
constexpr SessionGrid kSessionGrids[] = {SessionGrid::Outbound, SessionGrid::Inbound};
constexpr std::string_view kSecurePrefix = "https://";
// Below this many records a thread of the rule's pass is not worth waking.
constexpr size_t kMinRecordsPerWorker = 4096;

// One table serves both lookups, so a list and its pane always map to each other in both
// directions.
constexpr std::pair<HitCountList, PaneId> kListPanes[] = {
    {HitCountList::HttpFilter, PaneId::Filter},
    {HitCountList::AutoResponder, PaneId::AutoResponder},
    {HitCountList::Modifier, PaneId::Modifier},
};

}  // namespace

PaneId HitCountListPane(HitCountList list) {
    for (const auto& [each, pane] : kListPanes)
        if (each == list) return pane;
    // A list missing from the table falls back to the filter pane.
    return PaneId::Filter;
}

std::optional<HitCountList> HitCountListOfPane(PaneId pane) {
    for (const auto& [list, each] : kListPanes)
        if (each == pane) return list;
    // Any pane that shows no rule list has no hit-count list.
    return std::nullopt;
}

RuleChanges::RuleChanges(TransactionStore& store, IStoreRefresh& refresh, CaptureControl& capture,
                         ICaptureWindow& window)
    : store_(store), refresh_(refresh), capture_(capture), window_(window) {}

intptr_t RuleChanges::OnRulesChanged(uintptr_t wParam, const UrlRule* rule) {
    // A null rule or a disabled one is ignored here, so only an enabled saved rule goes on to be
    // applied.
    if (wParam == kRulesChangedFilterRule) {
        if (rule != nullptr && rule->Enabled != 0) ApplyFilterRule(*rule);
    } else if (wParam == kRulesChangedHighlighting) {
        ReapplyHighlighting();
    }
    return 1;
}

intptr_t RuleChanges::OnFilterRulesChanged() {
    // The hits are emptied before the grids repopulate and before the refresh, so the filter pane
    // is handed an empty map rather than the old counts.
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
    // The scope object lives for the whole method, covering the matching, the removal and the
    // repopulation.
    WaitCursorScope wait(window_);
    std::vector<uint32_t> matched;
    // The method is public, so it checks Enabled itself: a disabled rule leaves `matched` empty
    // and removes nothing.
    if (rule.Enabled != 0) matched = MatchingIds(rule);
    int32_t outbound = 0;
    int32_t inbound = 0;
    // RemoveTransactions fills both counters; they start at 0, so an empty match books 0 and 0.
    capture_.RemoveTransactions(matched, &outbound, &inbound);
    store_.AddFilterRuleHits(rule.Id, outbound, inbound);
    // The hit counts are handed over only when something was removed, but the grids and the status
    // bar are refreshed in every case.
    if (outbound + inbound > 0) RefreshFilterHitCounts();
    RepopulateGrids();
    window_.UpdateStatusBar();
}

std::vector<uint32_t> RuleChanges::MatchingIds(const UrlRule& rule) const {
    const PreparedFilterRule prepared(rule);
    const TransactionStore::Records& records = store_.Transactions();
    // The slice count comes from the record count, the configured threads (0 meaning every usable
    // processor) and the 4096-record minimum per worker.
    const int workers = SliceCountFor(records.size(), workerThreads_, kMinRecordsPerWorker);
    // Each record's answer in its own byte; the ids are then taken in store order.
    std::vector<uint8_t> matches(records.size(), 0);
    // Each call gets one slice [begin, end); the third argument is not needed here.
    RunInChunks(records.size(), workers, [&](size_t begin, size_t end, int) {
        for (size_t i = begin; i < end; ++i) {
            // Each record's texts lie apart on the heap: their reads are asked
            // for a few records ahead, the record itself earlier still.
            if (i + 2 * CellSource::kPrefetchAhead < end) {
                const HttpTransaction* further = records[i + 2 * CellSource::kPrefetchAhead].get();
                __builtin_prefetch(&further->Url);
                __builtin_prefetch(&further->Request.Header);
            }
            if (i + CellSource::kPrefetchAhead < end) {
                const HttpTransaction& ahead = *records[i + CellSource::kPrefetchAhead];
                __builtin_prefetch(ahead.Url.data());
                __builtin_prefetch(ahead.Request.Header.data());
            }
            const HttpTransaction& record = *records[i];
            const bool secure = std::string_view(record.Url).starts_with(kSecurePrefix);
            matches[i] = prepared.Evaluate(record.Request.Header, record.App, secure, record.IpAddr) ==
                         FilterRuleResult::Match;
        }
    });
    std::vector<uint32_t> ids;
    // An exact count, so the id vector is allocated once.
    ids.reserve(static_cast<size_t>(std::count(matches.begin(), matches.end(), uint8_t{1})));
    // A serial pass in index order keeps the ids in store order, whatever order the slices
    // finished in.
    for (size_t i = 0; i < records.size(); ++i)
        if (matches[i] != 0) ids.push_back(records[i]->Id);
    return ids;
}

void RuleChanges::ReapplyHighlighting() {
    // Caches are cleared on both grids before either colours anything, so no grid reuses patterns
    // compiled from the old rules.
    WaitCursorScope wait(window_);
    ICaptureGrid* grids[] = {window_.CaptureGrid(SessionGrid::Outbound), window_.CaptureGrid(SessionGrid::Inbound)};
    for (ICaptureGrid* grid : grids)
        if (grid != nullptr) grid->ClearHighlightingCache();
    // The record pointers are collected once and the same list is given to each grid; a missing
    // grid is skipped.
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
    // A sash drag or resize is under way, so the hand-over is deferred for this list.
    if (refresh_.IsSizing()) refresh_.SetDeferredHitCounts(list);
    else window_.HandOverHitCounts(list);
}

void RuleChanges::RepopulateGrids() {
    for (SessionGrid which : kSessionGrids)
        if (ICaptureGrid* grid = window_.CaptureGrid(which)) grid->RepopulateKeepSelection();
    // The structure grid keeps its top row instead of its selection.
    if (ICaptureGrid* structure = window_.StructureGrid()) structure->RepopulateKeepTopRow();
}

}  // namespace velmora::ui

#pragma once
// The main window's answers to the rule panes' change notices: a saved HTTP
// filter rule is applied at once to the captured transactions (those it
// matches leave the store, the grids and the panes, and count as its hits),
// a change of the highlighting rules colours every row again, and a change
// of the filter, auto-responder or modifier list empties that list's hits.
// The hit maps are handed to the rule-list panes, or owed until a sash drag
// ends. UI thread only.
#include <cstdint>
#include <optional>
#include <vector>

#include "panes/core/hit_counts.h"
#include "panes/core/pane_ids.h"
#include "rules/rule_records.h"

namespace velmora::ui {

class CaptureControl;
class ICaptureWindow;
class IStoreRefresh;
class TransactionStore;

// The docking pane of the rule list that shows the list's hits, and back.
PaneId HitCountListPane(HitCountList list);
std::optional<HitCountList> HitCountListOfPane(PaneId pane);

class RuleChanges {
public:
    // `window` is the one `capture` drives.
    RuleChanges(TransactionStore& store, IStoreRefresh& refresh, CaptureControl& capture, ICaptureWindow& window);
    RuleChanges(const RuleChanges&) = delete;
    RuleChanges& operator=(const RuleChanges&) = delete;

    // WM_RULES_CHANGED. wParam 1: `rule` (the saved filter rule; may be null)
    // is applied when it is enabled; wParam 2: the highlighting is applied
    // again; other values do nothing. Returns 1 whatever wParam is.
    intptr_t OnRulesChanged(uintptr_t wParam, const rules::UrlRule* rule);
    // WM_FILTER_RULES_CHANGED: the filter hits and both filtered counters
    // emptied, the default empty-list texts back, both grids repopulated.
    // Returns 0.
    intptr_t OnFilterRulesChanged();
    // WM_AUTORESPONDER_RULES_CHANGED and WM_MODIFIER_RULES_CHANGED: the
    // list's own hits emptied and handed over. Each returns 0.
    intptr_t OnAutoResponderRulesChanged();
    intptr_t OnModifierRulesChanged();

    // Removes the captured records an enabled rule matches (a disabled one
    // matches none), counts them as the rule's hits and by direction, and
    // repopulates the grids. "Secure" is the exact lower-case "https://" at
    // the start of a record's Url. The records are matched in slices on the
    // shared worker threads; they leave in store order, as one by one.
    void ApplyFilterRule(const rules::UrlRule& rule);
    // Threads of the rule's pass over the records (0, the default: every
    // usable processor; 1: the calling thread alone).
    void SetWorkerThreads(int threads) { workerThreads_ = threads; }
    // Both sessions grids forget their compiled patterns and colour every
    // record again in store order, each grid taking the whole list in one
    // call; the grids are repopulated.
    void ReapplyHighlighting();
    // After a theme switch: both sessions grids show the colours the rules
    // give the new theme (no record is searched again; a match does not
    // depend on the theme) and are repopulated.
    void ShowHighlightingTheme();

    // The list's current hits to its pane, or owed while the frame is sized.
    void RefreshFilterHitCounts() { RefreshHitCounts(HitCountList::HttpFilter); }
    void RefreshAutoResponderHitCounts() { RefreshHitCounts(HitCountList::AutoResponder); }
    void RefreshModifierHitCounts() { RefreshHitCounts(HitCountList::Modifier); }

private:
    void RefreshHitCounts(HitCountList list);
    // The ids of the records `rule` matches, in store order.
    std::vector<uint32_t> MatchingIds(const rules::UrlRule& rule) const;
    // Both sessions grids keep their selection, the structure grid its top row.
    void RepopulateGrids();

    TransactionStore& store_;
    IStoreRefresh& refresh_;
    CaptureControl& capture_;
    ICaptureWindow& window_;
    int workerThreads_ = 0;
};

}  // namespace velmora::ui

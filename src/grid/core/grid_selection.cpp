/*
 * Reads and restores a sessions grid's rows through the host's ReportModel and its row lookups.
 * The collectors walk the row list and stamp each session row with a pass mark, so an entry
 * reached both as a child and as a selected row is taken once. RepopulateKeepingSelection carries
 * the selection across Populate as transaction ids found again with FindRecord, while
 * ResortKeepingSelection reselects the same record pointers. ScheduledRefresh only keeps two
 * flags; the caller arms and stops the timer it reports on.
 */
#include "grid/core/grid_selection.h"

#include <algorithm>

#include "grid/core/report_model.h"
#include "grid/core/sessions_grid_host.h"

namespace velmora::ui {

namespace {

// Appends the record's children's entries (recursively, in child order),
// then its own, each once in the pass `mark`.
void CollectRecord(const SessionsGridHost& host, const ReportRecord* record, uint32_t mark,
                   std::vector<GridRowEntry>& out) {
    // Children come before the record itself, and a removed child is skipped along with its
    // subtree.
    for (const ReportRecord* child : host.Model().GetChildren(record)) {
        if (!child->IsRemoved()) CollectRecord(host, child, mark, out);
    }
    SessionRow* row = host.GetSessionRow(record);
    // A record without a session row, such as a connection row, adds nothing of its own; a row
    // already stamped with this pass's mark was taken earlier, e.g. as a child of another selected
    // row.
    if (row == nullptr || row->slot.collected == mark) return;
    row->slot.collected = mark;
    out.push_back(row->entry);
}

}  // namespace

void CollectSelectedEntries(const SessionsGridHost& host, std::vector<GridRowEntry>& out) {
    out.clear();
    const ReportModel& model = host.Model();
    if (model.GetSelectedCount() != 0) {
        const uint32_t mark = host.NewCollectionMark();
        for (const ReportRecord* record : model.GetSelectedRecords()) CollectRecord(host, record, mark, out);
    }
    // The focused row stands in also when the selected rows gave no entries at all.
    if (!out.empty()) return;
    if (const GridRowEntry* focused = host.GetRowEntry(model.GetFocusedRecord())) out.push_back(*focused);
}

void CollectAllEntries(const SessionsGridHost& host, std::vector<GridRowEntry>& out) {
    out.clear();
    const ReportModel& model = host.Model();
    const int count = model.GetRowCount();
    out.reserve(static_cast<size_t>(count));
    const uint32_t mark = host.NewCollectionMark();
    for (int i = 0; i < count; ++i) CollectRecord(host, model.GetRowRecord(i), mark, out);
}

void CollectDisplayedRows(const SessionsGridHost& host, std::vector<GridRowEntry>& out, int& focused) {
    out.clear();
    const ReportModel& model = host.Model();
    const int count = model.GetRowCount();
    out.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        const ReportRecord* record = model.GetRowRecord(i);
        const GridRowEntry* entry = host.GetRowEntry(record);
        // No recursion and no pass mark here: exactly one entry per displayed row, so an index
        // into `out` is a row index, as `focused` is.
        out.push_back(entry != nullptr ? *entry : GridRowEntry{kConnectionRowId, nullptr, record});
    }
    const ReportRecord* focusedRecord = model.GetFocusedRecord();
    focused = focusedRecord != nullptr ? model.GetRowIndex(focusedRecord) : -1;
}

void SelectEveryRecord(ReportModel& model) {
    model.ClearSelection();
    model.SelectAll();
}

bool FindFocusAfterRemoval(const SessionsGridHost& host, uint32_t& id) {
    const ReportModel& model = host.Model();
    const int count = model.GetRowCount();
    const ReportRecord* focused = model.GetFocusedRecord();
    const bool anySelected = model.GetSelectedCount() != 0;
    if (count == 0 || (!anySelected && focused == nullptr)) return false;
    const auto inSelection = [&](const ReportRecord* record) {
        return anySelected ? record->IsSelected() : record == focused;
    };
    bool begun = false;
    bool remembered = false;
    // Example with rows t0 to t4, all transactions: selecting t2 and t3 remembers t1 above and, at
    // t4, returns t1; selecting t0 and t1 remembers nothing above, so t2 becomes the id. Rows
    // without an entry are passed over, and `id` is written only when the result is true.
    for (int i = 0; i < count; ++i) {
        const ReportRecord* record = model.GetRowRecord(i);
        if (inSelection(record)) {
            begun = true;
            continue;
        }
        const GridRowEntry* entry = host.GetRowEntry(record);
        if (entry == nullptr) continue;
        if (begun) {
            if (!remembered) id = entry->transactionId;
            return true;
        }
        id = entry->transactionId;
        remembered = true;
    }
    return remembered;
}

bool FocusShownRecord(ReportModel& model, ReportRecord* record) {
    if (record == nullptr || record->IsRemoved() || !record->IsShown()) return false;
    // Expanding the ancestors puts the record's row into the row list before it takes the focus.
    model.ExpandAncestors(record);
    model.SetExpanded(record, true);
    if (!model.SetFocusedRecord(record)) return false;
    // As a plain click: the focused row is the one selected row, which the
    // grid shows highlighted also while another window has the focus.
    model.SelectRows({record});
    return true;
}

int TopRowShowing(int row, int top, int pageRows) {
    if (row < 0) return top;
    if (row < top) return row;
    const int page = std::max(pageRows, 1);
    // Example with top 10 and a page of 20: row 5 gives 5, row 25 keeps 10, row 35 gives 16 so it
    // is the page's last row; a page size below 1 counts as 1.
    return row >= top + page ? row - page + 1 : top;
}

bool SelectTransactionRows(SessionsGridHost& host, const std::vector<uint32_t>& ids) {
    std::vector<ReportRecord*> records;
    records.reserve(ids.size());
    for (uint32_t id : ids) {
        ReportRecord* record = host.FindRecord(id);
        if (record != nullptr && record->IsShown()) records.push_back(record);
    }
    if (records.empty()) return false;
    host.Model().SelectRows(records);
    return true;
}

void RepopulateKeepingSelection(SessionsGridHost& host, const std::vector<GridRowEntry>* entries) {
    ReportModel& model = host.Model();
    std::vector<GridRowEntry> selected;
    // The selection is read before Populate rebuilds the rows; a selected connection row comes
    // back as its transactions selected, since the collector gives their entries.
    if (entries == nullptr) CollectSelectedEntries(host, selected);
    const int top = model.GetTopRowIndex();
    model.Populate();
    std::vector<uint32_t> ids;
    const std::vector<GridRowEntry>& keep = entries != nullptr ? *entries : selected;
    ids.reserve(keep.size());
    for (const GridRowEntry& entry : keep) ids.push_back(entry.transactionId);
    SelectTransactionRows(host, ids);
    model.SetTopRowIndex(top);
}

void ResortKeepingSelection(ReportModel& model) {
    const std::vector<ReportRecord*> selected = model.GetSelectedRecords();
    const int top = model.GetTopRowIndex();
    model.Populate();
    model.SelectRows(selected);
    model.SetTopRowIndex(top);
}

bool IsWordFilterActive(const ReportModel& model) {
    // A filter text of only spaces and tabs counts as no word.
    return model.GetFilterText().find_first_not_of(" \t") != std::string::npos;
}

bool IsValueFilterActive(const ReportModel& model) {
    const auto& filters = model.ColumnValueFilters;
    return std::any_of(filters.begin(), filters.end(), [](const auto& pair) { return !pair.second.empty(); });
}

RefreshAction ChooseRefresh(const ReportModel& model, bool resort) {
    if (IsWordFilterActive(model) || IsValueFilterActive(model)) return RefreshAction::Repopulate;
    // A filter wins over a resort, and an unsorted grid never resorts.
    if (resort && !model.GetSortOrder().empty()) return RefreshAction::Resort;
    return RefreshAction::Relayout;
}

bool ScheduledRefresh::Schedule() {
    if (armed_) return false;
    armed_ = true;
    return true;
}

bool ScheduledRefresh::Cancel() {
    const bool wasArmed = armed_;
    armed_ = false;
    return wasArmed;
}

bool ScheduledRefresh::TimerFired(bool shown) {
    // Disarming first lets the next Schedule arm a new timer even when the grid is hidden.
    armed_ = false;
    return RefreshNowOrOwe(shown);
}

bool ScheduledRefresh::RefreshNowOrOwe(bool shown) {
    // Being shown does not clear an owed refresh; only Shown() does, and it reports it once.
    if (!shown) owed_ = true;
    return shown;
}

bool ScheduledRefresh::Shown() {
    const bool owed = owed_;
    owed_ = false;
    return owed;
}

}  // namespace velmora::ui

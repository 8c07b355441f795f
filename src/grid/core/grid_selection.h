#pragma once
// What the main window reads and restores of a sessions grid's rows, free of
// any toolkit: the entries under the selection and of every row, the row to
// focus after a removal, focusing and selecting by transaction, a populate
// that keeps the selection and the top row, and which refresh a grid needs.
#include <cstdint>
#include <vector>

#include "grid/core/grid_row_entry.h"

namespace velmora::ui {

class ReportModel;
class ReportRecord;
class SessionsGridHost;

// The entries under the selected rows in display order, each once. A row
// contributes its children's entries first (recursively, in child order,
// collapsed and filtered-out ones too), then its own; a connection row so
// gives all its transactions and nothing of its own. With nothing selected:
// the focused row's own entry, none for a focused connection row.
void CollectSelectedEntries(const SessionsGridHost& host, std::vector<GridRowEntry>& out);
// The entries of every row of the row list in display order, collected the
// same way, each once.
void CollectAllEntries(const SessionsGridHost& host, std::vector<GridRowEntry>& out);
// One entry per row of the row list in display order: a transaction row's
// own entry; a row without one (a connection row) an entry with id
// kConnectionRowId, no transaction and its record. `focused` receives the
// focused row's index, -1 when no row is focused.
void CollectDisplayedRows(const SessionsGridHost& host, std::vector<GridRowEntry>& out, int& focused);
// Replaces the selection with every shown record of the tree, children of
// collapsed rows included.
void SelectEveryRecord(ReportModel& model);

// The transaction to focus once the selected rows (the focused row when none
// is selected) are removed: the one just above the first selected row; when
// the selection starts at the top, the first unselected one below it; false
// when every transaction row is selected or nothing is selected or focused.
bool FindFocusAfterRemoval(const SessionsGridHost& host, uint32_t& id);

// Expands the record's ancestors and the record and makes its row the focused
// and the one selected row; false (and nothing changes) for a record the
// filter hides or one removed.
bool FocusShownRecord(ReportModel& model, ReportRecord* record);

// The top row that brings row `row` into a page of `pageRows` rows shown
// from `top`: `top` itself when the row is on the page already.
int TopRowShowing(int row, int top, int pageRows);

// Selects the rows of the transactions that have a shown row; unknown and
// hidden ids are skipped, and an empty list (or one with no such row) leaves
// the selection alone. True when the selection was replaced.
bool SelectTransactionRows(SessionsGridHost& host, const std::vector<uint32_t>& ids);

// Populates the rows again: afterwards the transactions of `entries` are
// selected, or without a list those selected before that still have a row,
// and the top row index is the one before.
void RepopulateKeepingSelection(SessionsGridHost& host, const std::vector<GridRowEntry>* entries);
// Sorts the rows again, keeping the selected rows (no focused-row fallback)
// and the top row index.
void ResortKeepingSelection(ReportModel& model);

// A word filter with a word in it, or any column value filter with a value.
bool IsWordFilterActive(const ReportModel& model);
bool IsValueFilterActive(const ReportModel& model);

// What a refresh does to a grid's rows.
enum class RefreshAction {
    Repopulate,  // a filter is active: changed cells may change which rows pass
    Resort,      // sorted: sort again keeping the selection and the top row
    Relayout,    // only lay out and redraw
};
// `resort`: the refresh that falls due (timer, show) re-sorts sorted rows;
// the refresh after new rows were handed over does not.
RefreshAction ChooseRefresh(const ReportModel& model, bool resort);

// The delayed refresh of one grid: at most one timer armed at a time, and a
// refresh due while the grid is hidden owed until it is shown.
class ScheduledRefresh {
public:
    // True when the timer is to be armed (none is yet).
    bool Schedule();
    // True when an armed timer is to be stopped.
    bool Cancel();
    // The timer fired: true when the grid refreshes now; when hidden, the
    // refresh is owed.
    bool TimerFired(bool shown);
    // A refresh asked for now: true when shown; when hidden, it is owed.
    bool RefreshNowOrOwe(bool shown);
    // The grid was shown: true (once) when a refresh is owed.
    bool Shown();
    bool IsArmed() const { return armed_; }
    bool IsOwed() const { return owed_; }

private:
    bool armed_ = false;
    bool owed_ = false;
};

}  // namespace velmora::ui

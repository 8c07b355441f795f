// The view pane's name/value tabs: headers, trailers, cookies, URL parameters
// and form data, and the statistics the headers tab shows while several
// sessions are selected.
#include "session/http_transaction.h"
#include "views/core/cookie_param_rows.h"
#include "views/core/header_rows.h"
#include "views/core/selection_stats.h"
#include "views/http_view_pane.h"
#include "views/property_grid_control.h"

namespace velmora::ui {
using namespace velmora::session;
namespace tab = http_view_tab;

namespace {

// Replaces the grid's rows with `rows`, each child under its parent.
void FillGrid(CPropertyGridControl& grid, const NameValueRows& rows) {
    // `records` grows in step with `rows`, so a row's Parent index points at the record of an
    // earlier row: for rows A (no parent) and B (Parent 0), B is added under A's record; a parent
    // must come before its children.
    grid.ClearRows();
    std::vector<ReportRecord*> records;
    records.reserve(rows.size());
    for (const NameValueRow& row : rows) {
        ReportRecord* parent = row.Parent == kNoParentRow ? nullptr : records[static_cast<size_t>(row.Parent)];
        records.push_back(grid.AddRow(row.Name, row.Value, false, parent));
    }
    // Populate runs once after every row is added.
    grid.Populate();
}

// Replaces the grid's rows with flat header rows.
void FillHeaderGrid(CPropertyGridControl& grid, const HeaderRows& rows) {
    grid.ClearRows();
    // The tree column is switched off because ShowSelectionStats turns it on for this same headers
    // grid.
    grid.SetNameTreeColumn(false);
    for (const HeaderRow& row : rows) {
        if (row.section) grid.AddSectionRow(row.name, row.value);
        else grid.AddRow(row.name, row.value);
    }
    grid.Populate();
}

}  // namespace

CPropertyGridControl* CPaneHttpView::Grid(int tabId) const {
    return static_cast<CPropertyGridControl*>(TabWindow(tabId));
}

void CPaneHttpView::ShowHeaders(const GridRowEntry* row) {
    CPropertyGridControl* grid = Grid(tab::kHeaders);
    if (grid == nullptr) return;
    const HttpTransaction* transaction = TransactionOf(row);
    // When the logic's header key reports no fill is needed, the grid keeps its rows and nothing
    // is rebuilt.
    if (!logic_.HeaderKey().NeedsFill(transaction, Side())) return;
    FillHeaderGrid(*grid, BuildHeaderRows(transaction, Side()));
}

void CPaneHttpView::ShowTrailers(const GridRowEntry* row) {
    // Trailers have no key check and are rebuilt on each call.
    if (CPropertyGridControl* grid = Grid(tab::kTrailers))
        FillHeaderGrid(*grid, BuildTrailerRows(TransactionOf(row), Side()));
}

void CPaneHttpView::ShowCookies(const GridRowEntry* row) {
    CPropertyGridControl* grid = Grid(tab::kCookies);
    if (grid == nullptr) return;
    // The tree-column setting depends on the side and is set before the rows are added.
    grid->SetNameTreeColumn(CookieNameIsTreeColumn(Side()));
    FillGrid(*grid, BuildCookieRows(TransactionOf(row), Side()));
}

void CPaneHttpView::ShowQueryParams(const GridRowEntry* row) {
    if (CPropertyGridControl* grid = Grid(tab::kQueryParams))
        FillGrid(*grid, BuildQueryParamRows(TransactionOf(row)));
}

void CPaneHttpView::ShowFormParams(const GridRowEntry* row) {
    CPropertyGridControl* grid = Grid(tab::kFormParams);
    if (grid == nullptr) return;
    const HttpTransaction* transaction = TransactionOf(row);
    TabCacheKey key;
    // The cache is only asked with a transaction, so a row without one always refills the grid;
    // the same key object then goes to StoreTabKey.
    if (transaction != nullptr && logic_.Cache().IsTabUpToDate(tab::kFormParams, transaction, 0, key)) return;
    const FormParamRows form = BuildFormParamRows(transaction);
    FillGrid(*grid, form.Rows);
    // The key is stored only when BuildFormParamRows asks for it, so otherwise the next call
    // rebuilds the rows.
    if (form.StoreKey) logic_.Cache().StoreTabKey(tab::kFormParams, transaction, key);
}

void CPaneHttpView::ShowSelectionStats(const std::vector<const GridRowEntry*>& rows) {
    // The counter rises before the grid check, so it counts calls, not grids drawn.
    ++statisticsFills_;
    CPropertyGridControl* grid = Grid(tab::kHeaders);
    if (grid == nullptr) return;
    grid->ClearRows();
    // The name column becomes the tree column so that each section's rows hang under its caption;
    // a later header fill switches it back off.
    grid->SetNameTreeColumn(true);
    SelectionStats stats(Side());
    std::vector<const HttpTransaction*> transactions;
    transactions.reserve(rows.size());
    // A row without a transaction is passed on as null, so SelectionStats gets one entry per
    // selected row.
    for (const GridRowEntry* row : rows) transactions.push_back(TransactionOf(row));
    stats.AddAll(transactions);
    for (const SelectionStatSection& section : stats.Sections()) {
        // Each section becomes a top-level row with an empty value; numeric rows go through
        // AddNumberRow, the rest as name/value text.
        ReportRecord* parent = grid->AddRow(section.Caption, {}, true);
        for (const SelectionStatRow& statRow : section.Rows) {
            if (statRow.IsNumber) grid->AddNumberRow(statRow.Name, statRow.Number, parent);
            else grid->AddRow(statRow.Name, statRow.Value, false, parent);
        }
    }
    grid->Populate();
}

}  // namespace velmora::ui

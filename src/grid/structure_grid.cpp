/*
 * Ties the structure pane's grid to its StructureGrid core. Added and updated transactions go
 * straight to the core, which holds the tree and the columns. The wx report, when one exists, does
 * the populating and scrolling. ShowDirection rebuilds the whole tree for one direction between
 * BeginUpdate and EndUpdate, then populates once. A double click returns a transaction's id or
 * flips a node's folding.
 */
#include "grid/structure_grid.h"

#include <wx/window.h>

#include "grid/c_grid.h"

namespace velmora::ui {
using namespace velmora::session;

// The window is destroyed here, while core_ still exists; the base destructors run only after the
// members are gone.
CGridStructure::~CGridStructure() { DestroyGridWindow(); }

bool CGridStructure::CreateGridWindow(wxWindow* parent, wxEvtHandler* owner, int id) {
    if (!CGridControl::CreateGridWindow(parent, owner, id)) return false;
    // Creation succeeds even without a report; only the base setup then applies.
    if (CGrid* report = GetReport()) {
        report->ShowBand(false);
        report->SetAutoSizeColumns(true);
        report->Populate();
    }
    return true;
}

void CGridStructure::AddTransaction(HttpTransaction* transaction, const CaptureTotals&) {
    core_.AddOrUpdateTransaction(transaction);
}

void CGridStructure::AddTransactions(const std::vector<HttpTransaction*>* first,
                                     const std::vector<HttpTransaction*>* second, const CaptureTotals&) {
    // Either batch may be null. The non-null ones go to the core first then second, and the totals
    // are not used.
    for (const auto* list : {first, second})
        if (list != nullptr) core_.AddTransactionBatch(*list);
}

void CGridStructure::UpdateTransaction(HttpTransaction* transaction, int32_t byteDelta) {
    core_.UpdateTransaction(transaction, byteDelta);
}

void CGridStructure::RepopulateKeepTopRow() {
    CGrid* report = GetReport();
    // With no report window, the core repopulates by itself.
    if (report == nullptr) {
        core_.RepopulateKeepTopRow();
        return;
    }
    // The top row is read before Populate and scrolled back to afterwards, so the view keeps its
    // place through the rebuild.
    const int top = report->GetTopRow();
    report->Populate();
    report->ScrollToRow(top);
}

void CGridStructure::ShowDirection(const std::vector<HttpTransaction*>& transactions, int direction) {
    // The direction is set before the batch is added, so the tree is built for it.
    core_.SetDirection(direction);
    BeginUpdate();
    ClearGrid();
    core_.AddTransactionBatch(transactions);
    EndUpdate();
    Populate();
}

uint32_t CGridStructure::OnDoubleClick(const void* row) {
    auto* record = const_cast<ReportRecord*>(static_cast<const ReportRecord*>(row));
    // A null or removed record does nothing and gives 0.
    if (record == nullptr || record->IsRemoved()) return 0;
    if (const GridRowEntry* entry = core_.GetRowEntry(record); entry != nullptr && entry->transaction != nullptr)
        return entry->transactionId;
    // A row without a transaction is a node: its expansion flips in the model, then the report is
    // rebuilt at the same top row.
    core_.Model().SetExpanded(record, !record->IsExpanded());
    RepopulateKeepTopRow();
    return 0;
}

void CGridStructure::CreateColumns() { core_.CreateAllColumns(); }

void CGridStructure::ApplyDefaultColumns() {
    core_.ApplyDefaultColumns();
    if (GetReport() != nullptr) GetReport()->RefreshLayout();
}

}  // namespace velmora::ui

/*
 * Implements one direction of the sessions grids. The constructor picks the outbound or inbound
 * column table, CreateColumns builds the model's columns from it and fills byKind_, and rows are
 * added or refreshed only for transactions of that direction. Grouped transactions become children
 * of their connection row, which makes the Url column the tree column; ClearAllRows undoes that.
 */
#include "grid/core/direction_sessions_grid.h"

#include "session/http_transaction.h"
#include "session/transaction_texts.h"

namespace velmora::ui {
using namespace velmora::session;

DirectionSessionsGrid::DirectionSessionsGrid(int controlId, bool outbound)
    : SessionsGridHost(controlId),
      outbound_(outbound),
      columns_(outbound ? OutboundGridColumns() : InboundGridColumns()) {}

bool DirectionSessionsGrid::TakesTransaction(const HttpTransaction* transaction) const {
    return transaction != nullptr && (transaction->IsClient != 0) == outbound_;
}

void DirectionSessionsGrid::CreateColumns() {
    // Clearing first means a kind missing from the table maps to null, which GetColumnByKind then
    // returns.
    byKind_.fill(nullptr);
    byKind_[static_cast<size_t>(ColumnKind::Icon)] = GetIconColumn();
    // Item 0 is the host's state-icon column.
    for (size_t item = 1; item < columns_.size(); ++item) {
        const SessionColumnSpec& spec = columns_[item];
        // A column's item index is its position in the table, so columns_[item] finds the same
        // spec again in ApplyDefaultColumns and in the move loop.
        ReportColumn* column = Model().AddColumn(static_cast<int>(item), spec.caption, spec.width);
        column->SetAutoSize(true);
        column->SetSortable(true);
        column->SetVisible(true);
        column->SetNumberFormat(spec.numberFormat);
        column->SetTooltip(spec.headerTooltip);
        DescribeColumnCells(static_cast<int>(item), ReaderOfKind(spec.kind));
        byKind_[static_cast<size_t>(spec.kind)] = column;
        if (spec.kind == ColumnKind::TypeCategory) {
            // The hidden category column is filtered by exact match, keyed by its position in the
            // model.
            Model().ExactMatchColumns.insert(Model().GetColumnPosition(static_cast<int>(item)));
        }
    }
    ApplyDefaultColumns();
}

void DirectionSessionsGrid::ApplyDefaultColumns() {
    for (size_t item = 0; item < columns_.size(); ++item) {
        ReportColumn* column = Model().FindColumn(static_cast<int>(item));
        if (column == nullptr) continue;
        const SessionColumnSpec& spec = columns_[item];
        column->SetVisible(spec.visible);
        column->SetWidth(DefaultColumnWidth(spec, cellWidth_));
        column->SetAlignment(spec.alignment);
        column->SetHeaderAlignment(CellAlignment::Center);
    }
    if (autoSizeSink_) autoSizeSink_(false);
    const int preset = layoutPreset_ ? layoutPreset_() : 0;
    // The inbound grid always resets the order; the outbound grid keeps the current order for
    // presets other than 0 and 1.
    if (outbound_ && preset != 0 && preset != 1) return;
    for (size_t item = 0; item < columns_.size(); ++item) {
        // Moving each item to its own index in ascending order restores the table order.
        Model().MoveColumn(static_cast<int>(item), static_cast<int>(item));
    }
}

ReportColumn* DirectionSessionsGrid::GetColumnByKind(ColumnKind kind) const {
    const auto index = static_cast<size_t>(kind);
    // A kind out of range yields null instead of reading past the array.
    return index < byKind_.size() ? byKind_[index] : nullptr;
}

ReportColumn* DirectionSessionsGrid::GetDurationColumn() const {
    return outbound_ ? GetColumnByKind(ColumnKind::Duration) : nullptr;
}

void DirectionSessionsGrid::AddTransactionRow(HttpTransaction* transaction, const CaptureTotals* totals) {
    if (!TakesTransaction(transaction)) return;
    ReportRecord* connectionRow = nullptr;
    if (IsGroupedTransaction(ConnectionTreeMode, *transaction)) {
        connectionRow = GetConnectionRecord(transaction);
        const ReportColumn* url = GetColumnByKind(ColumnKind::Url);
        // The tree column is set only when a connection row exists, and only when it differs from
        // the current one.
        if (connectionRow != nullptr && url != nullptr && Model().GetTreeColumn() != url->GetItemIndex()) {
            Model().SetTreeColumn(url->GetItemIndex());
        }
    }
    ReportRecord* record = Model().AddRecord(nullptr, connectionRow);
    SessionRow* row = FinishAddedRow(transaction, record);
    if (row == nullptr) return;
    row->slot.underConnection = connectionRow != nullptr;
    row->slot.category = GetCategoryRow(*transaction);
    if (totals != nullptr) {
        // Fixed at add: a later, earlier start of the capture does not move it.
        row->slot.offsetSeconds = SecondsBetween(totals->EarliestStart, transaction->Timings.sendStart);
    }
}

void DirectionSessionsGrid::ClearAllRows() {
    SessionsGridHost::ClearAllRows();
    Model().SetTreeColumn(-1);
}

void DirectionSessionsGrid::UpdateTransaction(HttpTransaction* transaction, int32_t) {
    if (!TakesTransaction(transaction)) return;
    ReportRecord* record = FindRecord(transaction->Id);
    const GridRowEntry* entry = GetRowEntry(record);
    // A record found by id that belongs to a different transaction object is left alone.
    if (entry == nullptr || entry->transaction != transaction) return;
    // The other changing cells (type, status, size, version, duration, speed,
    // a grouped row's caption) are read from the transaction whenever they
    // are drawn; a row keeps its place, so a row added before grouping was
    // switched on keeps its URL until the rows are rebuilt.
    if (SessionRow* row = GetSessionRow(record)) row->slot.category = GetCategoryRow(*transaction);
    FinishUpdatedRow(transaction, record);
}

}  // namespace velmora::ui

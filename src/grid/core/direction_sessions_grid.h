#pragma once
// The row logic of the outbound and inbound sessions grids: the column set of
// their table, the default layout, the kind-to-column map and their rows (a
// grouped one under its connection row). Each grid keeps only transactions of
// its direction.
#include <array>
#include <functional>
#include <span>

#include "grid/core/session_grid_columns.h"
#include "grid/core/sessions_grid_host.h"

namespace velmora::ui {


class DirectionSessionsGrid : public SessionsGridHost {
public:
    // `outbound`: the grid takes transactions whose IsClient is non-zero, else
    // those whose IsClient is zero. Columns are made by CreateAllColumns.
    DirectionSessionsGrid(int controlId, bool outbound);

    bool IsOutbound() const { return outbound_; }
    std::span<const SessionColumnSpec> Columns() const { return columns_; }

    // The profile's layout preset, read by ApplyDefaultColumns (0 when unset).
    void SetLayoutPresetSource(std::function<int()> source) { layoutPreset_ = std::move(source); }
    // Told when the default layout turns column auto-sizing off.
    void SetAutoSizeSink(std::function<void(bool)> sink) { autoSizeSink_ = std::move(sink); }
    // The width a cell needs for a text at the toolkit's font, by which
    // ApplyDefaultColumns widens the table's widths (DefaultColumnWidth).
    void SetCellWidthSource(std::function<int(std::string_view)> source) { cellWidth_ = std::move(source); }

    void UpdateTransaction(session::HttpTransaction* transaction, int32_t byteDelta) override;
    ReportColumn* GetColumnByKind(ColumnKind kind) const override;
    ReportColumn* GetDurationColumn() const override;
    // Visibility, width, alignment and centred header captions of every
    // column, auto-sizing off, then the table order (the outbound grid only
    // with preset 0 or 1).
    void ApplyDefaultColumns() override;
    // Also the Url column stops being the tree column.
    void ClearAllRows() override;

    bool TakesTransaction(const session::HttpTransaction* transaction) const;

protected:
    void AddTransactionRow(session::HttpTransaction* transaction, const session::CaptureTotals* totals) override;
    void CreateColumns() override;

private:
    bool outbound_;
    std::span<const SessionColumnSpec> columns_;
    std::array<ReportColumn*, kLastColumnKind + 1> byKind_{};
    std::function<int()> layoutPreset_;
    std::function<void(bool)> autoSizeSink_;
    std::function<int(std::string_view)> cellWidth_;
};

}  // namespace velmora::ui

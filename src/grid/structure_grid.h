#pragma once
// CGridStructure, the structure pane's grid: the transactions of one
// direction as a tree of hosts, directories and transactions over
// StructureGrid. Its pane dialog is CStructureDlg (shell/structure_dlg.h).
#include <memory>
#include <vector>

#include "grid/core/structure_grid.h"
#include "grid/grid_control.h"

namespace velmora::ui {

class CGridStructure final : public CGridControl {
public:
    CGridStructure() = default;
    ~CGridStructure() override;

    // The report without its top band and with auto-sized columns; no
    // filter strip, no kept column layout.
    bool CreateGridWindow(wxWindow* parent, wxEvtHandler* owner, int id) override;

    void AddTransaction(session::HttpTransaction* transaction, const session::CaptureTotals& totals) override;
    void AddTransactions(const std::vector<session::HttpTransaction*>* first,
                         const std::vector<session::HttpTransaction*>* second,
                         const session::CaptureTotals& totals) override;
    void UpdateTransaction(session::HttpTransaction* transaction, int32_t byteDelta) override;
    void RepopulateKeepTopRow() override;
    // The tree of `direction` (1 outbound, 0 inbound) from every transaction.
    void ShowDirection(const std::vector<session::HttpTransaction*>& transactions, int direction);
    // A double click on `record`: a transaction row gives its id; a node or
    // Total flips its folding, keeping the top row, and gives 0.
    uint32_t OnDoubleClick(const void* record);

    void CreateColumns() override;
    void ApplyDefaultColumns() override;
    ReportColumn* GetColumnByKind(ColumnKind kind) const override { return core_.GetColumnByKind(kind); }

    StructureGrid& GetCore() { return core_; }

protected:
    SessionsGridHost& Core() override { return core_; }
    bool UsesFilterStrip() const override { return false; }

private:
    StructureGrid core_;
};

}  // namespace velmora::ui

#pragma once
// The main window's two sessions grids: outbound (tab 0, control 1001) and
// inbound (tab 1, control 1002), each over its direction's core.
#include "grid/core/direction_sessions_grid.h"
#include "grid/grid_control.h"

namespace velmora::ui {

class CDirectionGrid : public CGridControl {
public:
    ~CDirectionGrid() override;
    void SetLayoutPresetSource(std::function<int()> source) override;

    void AddTransaction(session::HttpTransaction* transaction, const session::CaptureTotals& totals) override;
    void UpdateTransaction(session::HttpTransaction* transaction, int32_t byteDelta) override;
    void CreateColumns() override;
    void ApplyDefaultColumns() override;
    ReportColumn* GetColumnByKind(ColumnKind kind) const override;
    ReportColumn* GetDurationColumn() const override;

    DirectionSessionsGrid& GetCore() { return core_; }

protected:
    CDirectionGrid(int controlId, bool outbound);
    SessionsGridHost& Core() override { return core_; }

private:
    DirectionSessionsGrid core_;
};

// Outbound transactions: requests that local programs sent.
class CGridStream : public CDirectionGrid {
public:
    CGridStream();
};

// Inbound transactions: requests that local servers received.
class CGridServer : public CDirectionGrid {
public:
    CGridServer();
};

}  // namespace velmora::ui

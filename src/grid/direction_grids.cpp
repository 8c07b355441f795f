#include "grid/direction_grids.h"

#include "grid/c_grid.h"

namespace velmora::ui {
using namespace velmora::session;

CDirectionGrid::CDirectionGrid(int controlId, bool outbound) : core_(controlId, outbound) {
    core_.SetAutoSizeSink([this](bool on) { SetAutoSizeColumns(on); });
}

CDirectionGrid::~CDirectionGrid() { DestroyGridWindow(); }

void CDirectionGrid::SetLayoutPresetSource(std::function<int()> source) {
    core_.SetLayoutPresetSource(std::move(source));
}

void CDirectionGrid::AddTransaction(HttpTransaction* transaction, const CaptureTotals& totals) {
    core_.AddTransaction(transaction, &totals);
}

void CDirectionGrid::UpdateTransaction(HttpTransaction* transaction, int32_t byteDelta) {
    core_.UpdateTransaction(transaction, byteDelta);
}

void CDirectionGrid::CreateColumns() { core_.CreateAllColumns(); }

void CDirectionGrid::ApplyDefaultColumns() {
    core_.ApplyDefaultColumns();
    if (GetReport() != nullptr) GetReport()->RefreshLayout();
}

ReportColumn* CDirectionGrid::GetColumnByKind(ColumnKind kind) const { return core_.GetColumnByKind(kind); }

ReportColumn* CDirectionGrid::GetDurationColumn() const { return core_.GetDurationColumn(); }

CGridStream::CGridStream() : CDirectionGrid(1001, true) {}

CGridServer::CGridServer() : CDirectionGrid(1002, false) {}

}  // namespace velmora::ui

/*
 * Each direction's grid forwards the grid-control calls to its DirectionSessionsGrid core and
 * gives that core two callbacks. One callback switches column auto-sizing on this control, and the
 * other measures a cell text in pixels with the toolkit's font. The outbound grid is built with
 * control id 1001 and outbound true, and the inbound grid with 1002 and false.
 */
#include "grid/direction_grids.h"

#include <wx/dcscreen.h>
#include <wx/settings.h>

#include "grid/c_grid.h"
#include "grid/core/report_view_geometry.h"
#include "widgets/core/dpi.h"

namespace velmora::ui {
using namespace velmora::session;

CDirectionGrid::CDirectionGrid(int controlId, bool outbound) : core_(controlId, outbound) {
    core_.SetAutoSizeSink([this](bool on) { SetAutoSizeColumns(on); });
    // The table's widths were chosen for a narrower font than the toolkit's.
    core_.SetCellWidthSource([](std::string_view text) {
        // A screen device context is made anew on each call. The width is the text's extent plus
        // the cell padding on both sides at the logical DPI, plus the sort mark's room.
        wxScreenDC dc;
        dc.SetFont(wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT).Bold());  // status cells are bold
        const int sortArrow = 12;  // room for the header's sort mark
        return dc.GetTextExtent(wxString::FromUTF8(text.data(), text.size())).x +
               2 * ReportCellPadding(kLogicalDpi) + sortArrow;
    });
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
    // Before the report view exists, GetReport is null, so only the core's columns change.
    if (GetReport() != nullptr) GetReport()->RefreshLayout();
}

ReportColumn* CDirectionGrid::GetColumnByKind(ColumnKind kind) const { return core_.GetColumnByKind(kind); }

ReportColumn* CDirectionGrid::GetDurationColumn() const { return core_.GetDurationColumn(); }

CGridStream::CGridStream() : CDirectionGrid(1001, true) {}

CGridServer::CGridServer() : CDirectionGrid(1002, false) {}

}  // namespace velmora::ui

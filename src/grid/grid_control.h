#pragma once
// The sessions grid as the main window drives it. The grids themselves (the
// outbound, inbound and structure grids) implement this; the main window
// makes them by kind through MakeGridControl.
#include <wx/event.h>
#include <wx/string.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "grid/core/grid_row_entry.h"
#include "grid/core/report_notice.h"
#include "session/capture_totals.h"

class wxWindow;

namespace velmora::ui {

inline constexpr int kStreamMessagesButtonId = 1001;  // a row's item control

// A grid's notification to its owner: the grid's control id is the event id.
class GridNotifyEvent : public wxCommandEvent {
public:
    GridNotifyEvent(wxEventType type = wxEVT_NULL, int controlId = 0) : wxCommandEvent(type, controlId) {}
    GridNotifyCode code = GridNotifyCode::SelectionChanged;
    const void* row = nullptr;  // the row's report record, or none
    int column = -1;            // the clicked column's item index, or -1
    int item = -1;              // the clicked cell (an item index), or -1
    int itemControlId = 0;      // item-control clicks
    wxPoint position;           // the click position, in the grid's client coordinates
    wxEvent* Clone() const override { return new GridNotifyEvent(*this); }
};
wxDECLARE_EVENT(wxEVT_GRID_NOTIFY, GridNotifyEvent);

class CGridControl {
public:
    virtual ~CGridControl() = default;

    // Creates the grid's window as a child of `parent` with control id `id`;
    // false when it cannot be made. `owner` receives the notifications.
    virtual bool CreateGridWindow(wxWindow* parent, wxEvtHandler* owner, int id) = 0;
    virtual wxWindow* GetWindow() const = 0;

    virtual void AddTransaction(session::HttpTransaction* transaction, const session::CaptureTotals& totals) = 0;
    virtual void AddTransactions(const std::vector<session::HttpTransaction*>* first,
                                 const std::vector<session::HttpTransaction*>* second, const session::CaptureTotals& totals) = 0;
    virtual void UpdateTransaction(session::HttpTransaction* transaction, int32_t byteDelta) = 0;
    virtual void RemoveTransaction(session::HttpTransaction* transaction) = 0;
    virtual void ClearGrid() = 0;
    virtual void ClearAllRows() = 0;
    virtual void RepopulateKeepSelection(const std::vector<GridRowEntry>* entries) = 0;
    virtual void ScheduleRefresh(int milliseconds) = 0;
    virtual void CancelScheduledRefresh() = 0;
    virtual void RefreshIfVisible() = 0;

    virtual void ResetColumns() = 0;
    virtual void SetAutoSizeColumns(bool on) = 0;
    virtual bool GetAutoSizeColumns() const = 0;
    virtual bool GetConnectionTreeMode() const = 0;
    virtual void SetConnectionTreeMode(bool on) = 0;
    virtual void SaveGridState() = 0;
    virtual void ApplyTheme() = 0;
    virtual void ApplyHighlighting(session::HttpTransaction* transaction) = 0;
    virtual void ClearHighlightingCache() = 0;

    virtual void GetSelectedTransactions(std::vector<GridRowEntry>& out) const = 0;
    virtual void GetAllTransactions(std::vector<GridRowEntry>& out) const = 0;
    virtual const GridRowEntry* GetRowEntry(const void* row) const = 0;
    virtual const void* FindRecord(uint32_t transactionId) const = 0;
    virtual void FocusRecord(const void* row, bool ensureVisible) = 0;
    virtual void SelectTransactions(const std::vector<uint32_t>& ids) = 0;
    virtual bool GetFocusAfterRemoval(uint32_t& id) const = 0;
    virtual void UpdateIconCell(session::HttpTransaction* transaction) = 0;
    // The text of the cell under the last right click; false when it was on no cell.
    virtual bool GetClickedItemCaption(wxString& text) const = 0;

    // The report under the grid.
    virtual void BeginUpdate() = 0;
    virtual void EndUpdate() = 0;
    virtual void Populate() = 0;
    virtual int GetRowCount() const = 0;
    virtual void ClearSelection() = 0;
    virtual void CopySelection() = 0;
    virtual void SetEmptyText(const wxString& text) = 0;
    virtual bool IsWordFilterActive() const = 0;
    virtual bool IsValueFilterActive() const = 0;
    virtual bool HasFilterStrip() const = 0;
    virtual void SetFilteredCount(bool anyFilterEnabled, int hiddenCount) = 0;
};

// The grids the main window makes, by kind.
enum class GridKind { Stream, Server };

// Makes a grid of `kind`; null when that kind cannot be made. The grids'
// issue registers the real kinds with SetGridFactory; until then every kind
// is a grid without rows that draws its empty-list text.
std::unique_ptr<CGridControl> MakeGridControl(GridKind kind);
using GridFactory = std::function<std::unique_ptr<CGridControl>(GridKind kind)>;
void SetGridFactory(GridFactory factory);

}  // namespace velmora::ui

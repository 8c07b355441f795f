#pragma once
// The sessions grid as the main window drives it. The grids themselves (the
// outbound, inbound and structure grids) implement this; the main window
// makes them by kind through MakeGridControl.
#include <wx/event.h>
#include <wx/string.h>
#include <wx/timer.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <vector>

#include "grid/core/column_kind.h"
#include "grid/core/grid_row_entry.h"
#include "grid/core/grid_selection.h"
#include "grid/core/layout_observer.h"
#include "grid/core/report_notice.h"
#include "grid/core/session_report_cells.h"  // kStreamMessagesButtonId, a row's item control
#include "session/capture_totals.h"

class wxBitmap;
class wxSizeEvent;
class wxFocusEvent;
class wxShowEvent;

class wxTimerEvent;
class wxWindow;
class wxWindowDestroyEvent;

namespace velmora::platform {
class Profile;
}

namespace velmora::ui {

// The id of a grid's one-shot refresh timer.
inline constexpr int kGridRefreshTimerId = 5;

class CGrid;
class CGridQuickFilter;
class ReportColumn;
class ReportModel;
class SessionsGridHost;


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

// The host of one sessions grid: a window in the sessions tab (or a pane)
// that holds the report control over the rows of a SessionsGridHost, and the
// one interface through which the main window drives every grid. The
// concrete grids give the core, their columns and their rows.
class CGridControl : public LayoutObserver {
public:
    CGridControl() = default;
    ~CGridControl() override;
    CGridControl(const CGridControl&) = delete;
    CGridControl& operator=(const CGridControl&) = delete;

    // The profile the column layout is kept in (not owned; null: none kept),
    // and the layout preset the default columns follow. Set before
    // CreateGridWindow.
    void SetProfile(platform::Profile* profile) { profile_ = profile; }
    virtual void SetLayoutPresetSource(std::function<int()> source) {}

    // Creates the grid's window as a child of `parent` with control id `id`;
    // false when it cannot be made. `owner` receives the notifications.
    virtual bool CreateGridWindow(wxWindow* parent, wxEvtHandler* owner, int id);
    wxWindow* GetWindow() const { return window_; }
    // The report control; null before CreateGridWindow and after its window went.
    CGrid* GetReport() const { return report_; }
    // The rows' model; null for a grid without rows.
    virtual const ReportModel* GetReportModel() const;

    virtual void AddTransaction(session::HttpTransaction* transaction, const session::CaptureTotals& totals) = 0;
    virtual void AddTransactions(const std::vector<session::HttpTransaction*>* first,
                                 const std::vector<session::HttpTransaction*>* second,
                                 const session::CaptureTotals& totals);
    virtual void UpdateTransaction(session::HttpTransaction* transaction, int32_t byteDelta) = 0;
    virtual void RemoveTransaction(session::HttpTransaction* transaction);
    virtual void ClearGrid();
    virtual void ClearAllRows();
    // Populates the rows again; afterwards the transactions of `entries` are
    // selected, or without a list those selected before that still pass, and
    // the top row stays.
    virtual void RepopulateKeepSelection(const std::vector<GridRowEntry>* entries);
    // Populates the rows again keeping the top row (the grids without filter).
    virtual void RepopulateKeepTopRow() { Populate(); }
    // Arms the refresh timer unless it is armed already: a burst of calls
    // gives one refresh.
    virtual void ScheduleRefresh(int milliseconds);
    virtual void CancelScheduledRefresh();
    // After new rows were handed over: when shown, repopulates with an active
    // filter, else lays out and redraws; when hidden, the refresh runs once
    // the grid is shown.
    virtual void RefreshIfVisible();
    // The refresh that falls due: repopulates with an active filter, else
    // re-sorts sorted rows keeping the selection and the top row, then lays
    // out and redraws.
    void RefreshNow();

    virtual void CreateColumns() = 0;
    virtual void ApplyDefaultColumns() = 0;
    virtual ReportColumn* GetColumnByKind(ColumnKind kind) const = 0;
    virtual ReportColumn* GetDurationColumn() const { return nullptr; }

    virtual void ResetColumns();
    virtual void SetAutoSizeColumns(bool on);
    virtual bool GetAutoSizeColumns() const;
    virtual bool GetConnectionTreeMode() const;
    virtual void SetConnectionTreeMode(bool on);
    virtual void SaveGridState();
    virtual void LoadGridState();
    virtual void ApplyTheme();
    virtual void ApplyHighlighting(session::HttpTransaction* transaction);
    // Every transaction of the list, as ApplyHighlighting of each in list order.
    void ApplyHighlightingToList(std::span<session::HttpTransaction* const> transactions);
    virtual void ClearHighlightingCache();
    // The rows show the highlighting colours of the current theme (no search).
    void ShowHighlightingTheme();

    // The entries under the selection in display order, each once (a
    // connection row gives its transactions); with nothing selected the
    // focused row's own entry.
    virtual void GetSelectedTransactions(std::vector<GridRowEntry>& out) const;
    // The entries of every row in display order, each once.
    virtual void GetAllTransactions(std::vector<GridRowEntry>& out) const;
    // One entry per displayed row in order (a connection row as an entry
    // without transaction) and the focused row's index, -1 for none.
    virtual void GetDisplayedRows(std::vector<GridRowEntry>& out, int& focused) const;
    // Selects every row, the children of collapsed rows included.
    virtual void SelectAllRows();
    virtual const GridRowEntry* GetRowEntry(const void* row) const;
    // The entry of the row a notice names; none when it names no row or one
    // the grid has no entry for: such a notice is a click outside the rows.
    const GridRowEntry* NotifiedRowEntry(const GridNotifyEvent& event) const {
        return event.row != nullptr ? GetRowEntry(event.row) : nullptr;
    }
    virtual const void* FindRecord(uint32_t transactionId) const;
    // Expands the row's ancestors, focuses it and, when asked, scrolls it
    // into view; a record the filter hides changes nothing.
    virtual void FocusRecord(const void* row, bool ensureVisible);
    // Selects the rows of those transactions that have one; an empty list
    // leaves the selection alone.
    virtual void SelectTransactions(const std::vector<uint32_t>& ids);
    // The transaction to focus once the selected rows are removed: the one
    // just above the first selected row, else the first unselected one below
    // the selection; false when every transaction row is selected.
    virtual bool GetFocusAfterRemoval(uint32_t& id) const;
    virtual void UpdateIconCell(session::HttpTransaction* transaction);
    // The text of the cell under the last right click; false when it was on no cell.
    virtual bool GetClickedItemCaption(wxString& text) const;

    // The report under the grid.
    virtual void BeginUpdate();
    virtual void EndUpdate();
    virtual void Populate();
    virtual int GetRowCount() const;
    virtual void ClearSelection();
    virtual void CopySelection();
    virtual void SetEmptyText(const wxString& text);
    virtual bool IsWordFilterActive() const;
    virtual bool IsValueFilterActive() const;
    // The refresh timer is armed; a refresh is owed until the grid is shown.
    bool IsRefreshScheduled() const { return refresh_.IsArmed(); }
    bool IsRefreshOwed() const { return refresh_.IsOwed(); }
    virtual bool HasFilterStrip() const;
    // The count chip of the strip: sessions hidden by enabled HTTP filter rules.
    virtual void SetFilteredCount(bool anyFilterEnabled, int hiddenCount);
    // A value picker asked to be closed (its serial): the strip whose picker
    // it is closes it; every strip repopulates its grid.
    virtual void OnValuePickerClosed(uint64_t serial);
    // The filter strip over the report's band; null while there is none.
    CGridQuickFilter* GetFilterStrip() const;

    // The window placed over the report's band (the filter strip); null: none.
    void SetBandOccupant(wxWindow* occupant);
    // LayoutObserver: moves the band's occupant when the band's width changed.
    void OnLayoutChanged() override;

    // The row icons of the current theme, 12 x 12, by index.
    static std::vector<wxBitmap> LoadRowIcons();

protected:
    virtual SessionsGridHost& Core() = 0;
    // Whether CreateGridWindow puts a filter strip over the report's band.
    virtual bool UsesFilterStrip() const { return true; }
    // Destroys the window and its report while the core they draw still
    // lives; the concrete grid's destructor calls it.
    void DestroyGridWindow();
    const SessionsGridHost& Core() const { return const_cast<CGridControl*>(this)->Core(); }

private:
    void PlaceBandOccupant();
    void CreateFilterStrip();
    void OnSize(wxSizeEvent& event);
    void OnFocus(wxFocusEvent& event);
    void OnWindowDestroy(wxWindowDestroyEvent& event);
    void OnRefreshTimer(wxTimerEvent& event);
    void OnShow(wxShowEvent& event);
    bool IsGridShown() const;
    void ApplyRefresh(RefreshAction action);
    void ForgetPointerRows();
    void Unbind();

    wxWindow* window_ = nullptr;  // owned by its parent
    CGrid* report_ = nullptr;     // owned by window_
    wxWindow* bandOccupant_ = nullptr;
    std::unique_ptr<wxTimer> refreshTimer_;  // id kGridRefreshTimerId, its events go to window_
    ScheduledRefresh refresh_;
    platform::Profile* profile_ = nullptr;
    int bandWidth_ = -1;
};

// The grids the main window makes, by kind.
enum class GridKind { Stream, Server };

// Makes a grid of `kind` (the outbound or the inbound grid); null when that
// kind cannot be made. SetGridFactory puts another factory in its place
// (tests); an empty one gives the real grids back.
std::unique_ptr<CGridControl> MakeGridControl(GridKind kind);
using GridFactory = std::function<std::unique_ptr<CGridControl>(GridKind kind)>;
void SetGridFactory(GridFactory factory);

}  // namespace velmora::ui

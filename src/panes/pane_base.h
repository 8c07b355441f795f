#pragma once
// The protocol every content pane of the main window speaks: the main window
// makes the pane's window through it when the docking pane is first shown,
// and feeds it the rows of the active sessions grid. Pane window classes take
// it as a second base next to their window class.
#include <wx/string.h>
#include <wx/window.h>

#include <vector>

namespace velmora::ui {

// One row of a sessions grid (its transaction id, transaction and report
// record). A pane keeps these pointers only until the next call; the main
// window owns what they point to.
struct GridRowEntry;

class CPaneBase {
public:
    // `side`: 1 request and 2 response for the HTTP views, 1 for every
    // tool-pane host, 0 for the summary and stream-messages panes.
    explicit CPaneBase(int paneSide) : side(paneSide) {}
    virtual ~CPaneBase() = default;

    // Makes the pane's window as a child of `parent`, named `windowName`,
    // with `id` (the PaneId) as its window id. False when it cannot.
    virtual bool CreatePane(wxWindow* parent, wxString windowName, wxWindowID id) = 0;
    // Destroys the window with its children and forgets what it showed.
    virtual void DestroyPane() = 0;
    // The selected rows (none, or several) of the grid; `outbound` tells
    // whether they come from the outbound grid.
    virtual void ShowRecords(const std::vector<const GridRowEntry*>& rows, bool outbound) = 0;
    // The one selected row.
    virtual void ShowRecord(const GridRowEntry* row, bool outbound) = 0;
    // Asked before ShowRecords; false leaves the pane as it is.
    virtual bool WantsRecords(const std::vector<const GridRowEntry*>& rows, bool outbound) { return true; }

    const int side;
};

}  // namespace velmora::ui

#pragma once
// The message list of the stream-messages pane: the program's report grid
// whose vertical bar is a themed bar owned by the pane and placed beside the
// list by the pane's layout. The grid tells the pane when that bar changed
// (appeared, went, or its range or page moved), so the pane can place it
// again; each row's record names the stream item it shows.
#include <wx/window.h>
#include <wx/weakref.h>

#include <functional>

#include "grid/c_grid.h"
#include "views/core/outside_bar_state.h"
#include "widgets/themed_scroll_bar.h"

namespace velmora::ui {

// The rows of the list: a record whose key is the number of the stream item
// it shows.
struct CStreamMessageRecord {
    static ReportRecord* Add(ReportModel& model, int itemNumber);
    static int ItemNumber(const ReportRecord& record);
};

class CStreamMessagesGrid : public CGrid {
public:
    static constexpr int kWindowId = 4303;

    explicit CStreamMessagesGrid(LayoutObserver* observer = nullptr) : CGrid(observer) {}

    bool Create(wxWindow* parent, wxWindowID id = kWindowId);
    // The pane's bar as the list's vertical bar (null: the grid's own).
    void SetOutsideBar(CThemedScrollBar* bar);
    // What the pane does when the bar changed; it runs after the layout pass
    // that changed it (by default the parent lays itself out).
    void SetRelayoutHandler(std::function<void()> handler) { relayout_ = std::move(handler); }
    // The relayout requests made so far.
    int RelayoutRequests() const { return relayoutRequests_; }
    const OutsideBarState& LastBarState() const { return last_; }

private:
    void OnScrollBarsChanged();

    wxWeakRef<CThemedScrollBar> bar_;
    OutsideBarState last_;
    std::function<void()> relayout_;
    int relayoutRequests_ = 0;
};

}  // namespace velmora::ui

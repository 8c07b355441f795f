#pragma once
// The property grid of the summary and stream panes: a wxPropertyGrid whose
// native scroll bars never show (GTK's cannot take the theme's colours).
// The program's themed bar stands at its right edge when the rows do not
// fit, the list narrows by the bar's width plus one pixel, and the wheel,
// the keys and the bar move the list by whole rows.
//
// The grid re-synchronises bar and list (see Sync) after a size change, a
// key, a left-button release, an expansion or collapse, a wheel turn and
// every event of its bar.
#include <wx/propgrid/propgrid.h>

#include "views/core/property_grid_scroll.h"
#include "widgets/themed_scroll_bar.h"

namespace velmora::ui {

class CMyPropertyGrid : public wxPropertyGrid {
public:
    static constexpr int kScrollBarId = 1;

    CMyPropertyGrid() = default;
    bool Create(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
                const wxSize& size = wxDefaultSize, long style = wxPG_DEFAULT_STYLE,
                const wxString& name = wxASCII_STR(wxPropertyGridNameStr));

    // Colours of the current theme for grid and bar; hides the native bars.
    void ApplyTheme();
    // Takes the vertical-scroll style off (when set) and hides the native bars.
    void HideNativeScrollBar();
    // Hides the native bars, creates the themed bar when missing, places bar
    // and list, and gives the bar the list's range, page and top row.
    void Sync();

    // Null until the first Sync.
    CThemedScrollBar* GetThemedScrollBar() const { return bar_; }
    // Whole rows that fit the list (at least one).
    int GetRowsPerPage() const;
    // Rows shown or reachable by scrolling: those of expanded parents.
    int GetVisibleRowCount() const;
    int GetTopRow() const;
    // Scrolls the list so that `row` (clamped) is the first shown.
    void SetTopRow(int row);
    // The list's width: the client width less the bar and its gap while the
    // bar shows.
    int GetListWidth() const;
    // The wheel's unused part of a notch.
    int GetWheelRemainder() const { return wheel_.Remainder(); }

    // Keeps the vertical-scroll style off whatever style is set.
    void SetWindowStyleFlag(long style) override;

protected:
    // The client area is the list's: the bar's strip is left out.
    void DoGetClientSize(int* width, int* height) const override;

private:
    void GetFullClientSize(int* width, int* height) const;
    void HideNativeBars();
    void LayOutBar();
    void UpdateBarInfo();
    void OnSize(wxSizeEvent& event);
    void OnKeyDown(wxKeyEvent& event);
    void OnLeftUp(wxMouseEvent& event);
    void OnExpandedOrCollapsed(wxPropertyGridEvent& event);
    void OnWheel(wxMouseEvent& event);
    void OnBarScroll(wxScrollEvent& event);
    void OnNativeScroll(wxScrollWinEvent& event);

    CThemedScrollBar* bar_ = nullptr;
    int listReserve_ = 0;  // what the bar takes off the client width
    PropertyWheel wheel_;

    wxDECLARE_DYNAMIC_CLASS_NO_COPY(CMyPropertyGrid);
};

}  // namespace velmora::ui

/*
 * Replaces the grid's native vertical bar with a themed bar that is created lazily and placed at
 * the right edge, and narrows the reported client width by listReserve_ so the grid lays its
 * columns out to the bar's left. Sync is the common step: it hides the native bars, makes the bar
 * when missing, lays it out through LayOutBar, then gives it range, page and top row through
 * UpdateBarInfo. Each input handler lets the grid act first and then calls Sync. Scrolling is
 * counted in whole rows: GetTopRow and SetTopRow convert between scroll units and rows using the
 * row height and the pixels per unit.
 */
#include "views/my_property_grid.h"

#include "widgets/core/theme.h"
#include "widgets/core/themed_palettes.h"
#include "widgets/idle_events.h"
#include "widgets/wx_color.h"

namespace velmora::ui {

wxIMPLEMENT_DYNAMIC_CLASS(CMyPropertyGrid, wxPropertyGrid);

namespace {

// The rows the wheel scrolls for one notch when the system gives none.
constexpr int kDefaultWheelLines = 3;

// Maps the themed bar's scroll event types to bar commands; any other type gives nullopt and
// OnBarScroll ignores it.
std::optional<PropertyBarCommand> BarCommandFor(wxEventType type) {
    if (type == wxEVT_SCROLL_LINEUP) return PropertyBarCommand::LineUp;
    if (type == wxEVT_SCROLL_LINEDOWN) return PropertyBarCommand::LineDown;
    if (type == wxEVT_SCROLL_PAGEUP) return PropertyBarCommand::PageUp;
    if (type == wxEVT_SCROLL_PAGEDOWN) return PropertyBarCommand::PageDown;
    if (type == wxEVT_SCROLL_TOP) return PropertyBarCommand::Top;
    if (type == wxEVT_SCROLL_BOTTOM) return PropertyBarCommand::Bottom;
    if (type == wxEVT_SCROLL_THUMBTRACK) return PropertyBarCommand::ThumbTrack;
    if (type == wxEVT_SCROLL_THUMBRELEASE) return PropertyBarCommand::ThumbPosition;
    if (type == wxEVT_SCROLL_CHANGED) return PropertyBarCommand::EndScroll;
    return std::nullopt;
}

}  // namespace

bool CMyPropertyGrid::Create(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style,
                             const wxString& name) {
    if (!wxPropertyGrid::Create(parent, id, pos, size, style, name)) return false;
    // The handle exists only now, so the native bar can only be hidden after the base Create.
    HideNativeScrollBar();
    // The grid commits and cleans up after its editors in idle time.
    AskForIdleEvents(*this);

    Bind(wxEVT_SIZE, &CMyPropertyGrid::OnSize, this);
    Bind(wxEVT_KEY_DOWN, &CMyPropertyGrid::OnKeyDown, this);
    Bind(wxEVT_LEFT_UP, &CMyPropertyGrid::OnLeftUp, this);
    Bind(wxEVT_PG_ITEM_EXPANDED, &CMyPropertyGrid::OnExpandedOrCollapsed, this);
    Bind(wxEVT_PG_ITEM_COLLAPSED, &CMyPropertyGrid::OnExpandedOrCollapsed, this);
    Bind(wxEVT_MOUSEWHEEL, &CMyPropertyGrid::OnWheel, this);
    // The themed bar's events are bound by its id, kScrollBarId.
    for (const wxEventTypeTag<wxScrollEvent>& type : {wxEVT_SCROLL_TOP, wxEVT_SCROLL_BOTTOM, wxEVT_SCROLL_LINEUP, wxEVT_SCROLL_LINEDOWN,
                             wxEVT_SCROLL_PAGEUP, wxEVT_SCROLL_PAGEDOWN, wxEVT_SCROLL_THUMBTRACK,
                             wxEVT_SCROLL_THUMBRELEASE, wxEVT_SCROLL_CHANGED}) {
        Bind(type, &CMyPropertyGrid::OnBarScroll, this, kScrollBarId);
    }
    // The native scroll-window events are bound without an id, so they are caught from any source.
    for (const wxEventTypeTag<wxScrollWinEvent>& type : {wxEVT_SCROLLWIN_TOP, wxEVT_SCROLLWIN_BOTTOM, wxEVT_SCROLLWIN_LINEUP,
                             wxEVT_SCROLLWIN_LINEDOWN, wxEVT_SCROLLWIN_PAGEUP, wxEVT_SCROLLWIN_PAGEDOWN,
                             wxEVT_SCROLLWIN_THUMBTRACK, wxEVT_SCROLLWIN_THUMBRELEASE}) {
        Bind(type, &CMyPropertyGrid::OnNativeScroll, this);
    }
    return true;
}

void CMyPropertyGrid::ApplyTheme() {
    const PropertyGridPalette palette = PropertyGridPaletteFor(GetTheme());
    SetCaptionBackgroundColour(ToWxColour(palette.captionBack));
    SetCaptionTextColour(ToWxColour(palette.captionText));
    SetCellBackgroundColour(ToWxColour(palette.cellBack));
    SetCellTextColour(ToWxColour(palette.cellText));
    // Disabled text takes the same colour as normal cell text.
    SetCellDisabledTextColour(ToWxColour(palette.cellText));
    SetMarginColour(ToWxColour(palette.margin));
    SetLineColour(ToWxColour(palette.line));
    SetEmptySpaceColour(ToWxColour(palette.emptySpace));
    SetSelectionBackgroundColour(ToWxColour(palette.selectionBack));
    SetSelectionTextColour(ToWxColour(palette.selectionText));
    // The window's background matches the empty space below the last row.
    SetBackgroundColour(ToWxColour(palette.emptySpace));
    HideNativeScrollBar();
    // The bar is null until the first Sync creates it.
    if (bar_) ApplyScrollBarTheme(*bar_);
    Refresh();
}

void CMyPropertyGrid::HideNativeScrollBar() {
    // Without a native window there is nothing to change; Create calls this only after its handle
    // exists.
    if (!GetHandle()) return;
    // Calls the base setter directly, since the override would strip the flag again and hide the
    // bars a second time.
    if (GetWindowStyleFlag() & wxVSCROLL) wxPropertyGrid::SetWindowStyleFlag(GetWindowStyleFlag() & ~wxVSCROLL);
    HideNativeBars();
}

void CMyPropertyGrid::SetWindowStyleFlag(long style) {
    // Example: wxPG_DEFAULT_STYLE | wxVSCROLL is stored without wxVSCROLL.
    wxPropertyGrid::SetWindowStyleFlag(style & ~wxVSCROLL);
    HideNativeBars();
}

void CMyPropertyGrid::HideNativeBars() { ShowScrollbars(wxSHOW_SB_NEVER, wxSHOW_SB_NEVER); }

void CMyPropertyGrid::Sync() {
    HideNativeBars();
    // The bar is made only once a handle exists; when creation fails it is deleted and left null,
    // so the next Sync tries again.
    if (!bar_ && GetHandle()) {
        bar_ = new CThemedScrollBar;
        if (CreateThemedScrollBar(*bar_, this, kScrollBarId)) {
            ApplyScrollBarTheme(*bar_);
        } else {
            delete bar_;
            bar_ = nullptr;
        }
    }
    // Layout comes first, because it decides the bar's visibility, and UpdateBarInfo does nothing
    // while the bar is hidden.
    LayOutBar();
    UpdateBarInfo();
}

void CMyPropertyGrid::GetFullClientSize(int* width, int* height) const {
    // The base size includes the bar's strip; the override below takes that strip off.
    wxPropertyGrid::DoGetClientSize(width, height);
}

void CMyPropertyGrid::DoGetClientSize(int* width, int* height) const {
    GetFullClientSize(width, height);
    // Example: a 300-pixel width with a reserve of 17 gives 283; the result never goes below 0,
    // and the height is left unchanged.
    if (width) *width = std::max(*width - listReserve_, 0);
}

int CMyPropertyGrid::GetRowsPerPage() const {
    int width = 0;
    int height = 0;
    GetFullClientSize(&width, &height);
    // The bar takes off only width, so the full client height counts.
    return PropertyRowsPerPage(height, GetRowHeight());
}

int CMyPropertyGrid::GetVisibleRowCount() const {
    int count = 0;
    // Counts rows by walking every visible property, so each call costs one pass over the list.
    for (wxPropertyGridConstIterator it = GetIterator(wxPG_ITERATE_VISIBLE); !it.AtEnd(); ++it) ++count;
    return count;
}

int CMyPropertyGrid::GetTopRow() const {
    const int rowHeight = GetRowHeight();
    if (rowHeight <= 0) return 0;
    int unitX = 0;
    int unitY = 0;
    GetScrollPixelsPerUnit(&unitX, &unitY);
    // Example: a view start of 40 units at 5 pixels per unit with 20-pixel rows gives row 200 / 20
    // = 10. A zero unit is taken as 1.
    return GetViewStart().y * std::max(unitY, 1) / rowHeight;
}

void CMyPropertyGrid::SetTopRow(int row) {
    const int rowHeight = GetRowHeight();
    int unitX = 0;
    int unitY = 0;
    GetScrollPixelsPerUnit(&unitX, &unitY);
    // With a zero row height or scroll unit, rows cannot be converted to units, so nothing
    // scrolls.
    if (rowHeight <= 0 || unitY <= 0) return;
    row = std::clamp(row, 0, PropertyMaxTopRow(GetVisibleRowCount(), GetRowsPerPage()));
    if (row == GetTopRow()) return;
    // Row 10 with 20-pixel rows at 5 pixels per unit scrolls to unit 40; -1 leaves the horizontal
    // position as it is.
    Scroll(-1, row * rowHeight / unitY);
}

// GetClientSize goes through the DoGetClientSize override, so the bar's strip is left out.
int CMyPropertyGrid::GetListWidth() const { return GetClientSize().x; }

void CMyPropertyGrid::LayOutBar() {
    if (!bar_) return;
    int width = 0;
    int height = 0;
    GetFullClientSize(&width, &height);
    const bool needed = IsPropertyBarNeeded(GetRowsPerPage(), GetVisibleRowCount());
    const int barWidth = GetThemedScrollBarWidth();
    const int listRight = PropertyListRightEdge(width, needed, barWidth);
    const int reserve = width - listRight;
    // Only a changed reserve with a positive list edge makes the grid relayout, through a
    // synthetic size event carrying the current size.
    if (reserve != listReserve_ && listRight > 0) {
        listReserve_ = reserve;
        // The grid lays its columns out for the new list width.
        wxSizeEvent resized(GetSize(), GetId());
        wxPropertyGrid::OnResize(resized);
    }
    if (needed) {
        // Placed one pixel right of the list's edge, over the full client height.
        MoveScrollBar(*bar_, wxRect(listRight + 1, 0, barWidth, height));
        SetScrollBarVisible(*bar_, true);
    } else {
        SetScrollBarVisible(*bar_, false);
    }
}

void CMyPropertyGrid::UpdateBarInfo() {
    if (!bar_ || !IsScrollBarVisible(*bar_)) return;
    const PropertyScrollInfo info = PropertyScrollInfoFor(GetVisibleRowCount(), GetRowsPerPage(), GetTopRow());
    // The range is maximum - minimum + 1 (0 to 19 gives 20), and the page size serves as both
    // thumb size and page step.
    SetScrollBarInfo(*bar_, info.position, info.page, info.maximum - info.minimum + 1, info.page);
}

void CMyPropertyGrid::OnSize(wxSizeEvent& event) {
    wxPropertyGrid::OnResize(event);
    Sync();
}

void CMyPropertyGrid::OnKeyDown(wxKeyEvent& event) {
    // The top row is read before the grid's own key handling can scroll.
    const int top = GetTopRow();
    wxPropertyGrid::OnKey(event);
    // The selected row comes into view by whole rows, whatever the kit
    // scrolled: as the top row when it lay above the list, as the last whole
    // row when it lay below, else the list stays.
    const wxPGProperty* selected = GetSelection();
    const int rowHeight = GetRowHeight();
    if (selected && rowHeight > 0 && selected->GetY() >= 0) {
        // Example: top 5, a page of 10, selected row 17 gives newTop 17 - 10 + 1 = 8, which shows
        // rows 8 to 17; selected row 3 gives newTop 3.
        const int row = selected->GetY() / rowHeight;
        const int page = GetRowsPerPage();
        int newTop = top;
        if (row < top) newTop = row;
        else if (row >= top + page) newTop = row - page + 1;
        SetTopRow(newTop);
    }
    Sync();
}

void CMyPropertyGrid::OnLeftUp(wxMouseEvent& event) {
    wxPropertyGrid::OnMouseUp(event);
    Sync();
}

void CMyPropertyGrid::OnExpandedOrCollapsed(wxPropertyGridEvent& event) {
    // Skipped, so the event still propagates beyond this handler.
    event.Skip();
    Sync();
}

void CMyPropertyGrid::OnWheel(wxMouseEvent& event) {
    HideNativeBars();
    // A horizontal wheel leaves the list unmoved and skips Sync.
    if (event.GetWheelAxis() != wxMOUSE_WHEEL_VERTICAL) return;
    const int lines = event.GetLinesPerAction() > 0 ? event.GetLinesPerAction() : kDefaultWheelLines;
    const int top = GetTopRow();
    // wheel_ collects partial notches and returns nullopt while no whole row has built up.
    const std::optional<int> newTop = wheel_.Scroll(event.GetWheelRotation(), event.GetWheelDelta(), lines,
                                                    event.IsPageScroll(), top, GetVisibleRowCount(),
                                                    GetRowsPerPage());
    if (newTop) {
        // Freezing hides the intermediate scroll; Refresh and Update then repaint at once.
        Freeze();
        SetTopRow(*newTop);
        HideNativeBars();
        Thaw();
        Refresh();
        Update();
    }
    Sync();
}

void CMyPropertyGrid::OnBarScroll(wxScrollEvent& event) {
    const std::optional<PropertyBarCommand> command = BarCommandFor(event.GetEventType());
    if (!command || !bar_) return;
    const int count = GetVisibleRowCount();
    const int page = GetRowsPerPage();
    // The bar has already moved its thumb for a page step; the step is
    // taken from the list's top, where the thumb stood before.
    PropertyScrollInfo bar;
    // Example: a bar range of 20 gives a maximum of 19.
    bar.maximum = std::max(bar_->GetRange() - 1, 0);
    bar.page = bar_->GetPageSize();
    bar.position = GetTopRow();
    const int top = PropertyTopAfterBarCommand(*command, bar, event.GetPosition(), count, page);
    // Scrolls only on a change; Sync then moves the thumb to the list's actual top row.
    if (top != GetTopRow()) SetTopRow(top);
    Sync();
}

void CMyPropertyGrid::OnNativeScroll(wxScrollWinEvent& event) {
    // The native bars are never shown; whatever sent this, the list stays
    // where it is and the themed bar follows it.
    (void)event;
    HideNativeBars();
    Sync();
}

}  // namespace velmora::ui

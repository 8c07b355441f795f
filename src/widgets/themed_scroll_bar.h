#pragma once
// The panes' own vertical scroll bar: drawn in the theme's colours (a GTK
// scroll bar cannot be coloured) with wxScrollBar's interface and events:
// a click in the trough pages (wxEVT_SCROLL_PAGEUP or _PAGEDOWN, then
// wxEVT_SCROLL_CHANGED, repeating while the button is held), dragging the
// thumb sends wxEVT_SCROLL_THUMBTRACK for every move and, on release after a
// move, wxEVT_SCROLL_THUMBRELEASE.
// Events carry the bar's id and propagate to its parent.
#include <wx/control.h>
#include <wx/timer.h>

#include "widgets/core/themed_palettes.h"

namespace velmora::ui {

class CThemedScrollBar : public wxControl {
public:
    CThemedScrollBar() = default;
    bool Create(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
                const wxSize& size = wxDefaultSize, long style = 0,
                const wxString& name = wxASCII_STR("themedScrollBar"));

    int GetThumbPosition() const { return position_; }
    int GetThumbSize() const { return thumbSize_; }
    int GetPageSize() const { return pageSize_; }
    int GetRange() const { return range_; }
    bool IsVertical() const { return true; }
    void SetThumbPosition(int position);
    // wxScrollBar's form, which takes the place of wxWindow's virtual of the same
    // shape (a window's own scroll bar by orientation) as wxScrollBar's does:
    // this control has no scroll bars of its own for that one to set.
    void SetScrollbar(int position, int thumbSize, int range, int pageSize, bool refresh = true) override;

    void SetPalette(const ScrollBarPalette& palette);
    const ScrollBarPalette& GetPalette() const { return palette_; }

    // The thumb in client coordinates.
    wxRect GetThumbRect() const;
    // Paints the bar over the rectangle (0, 0, client size).
    void DrawTo(wxDC& dc) const;

    bool AcceptsFocus() const override { return false; }

protected:
    wxSize DoGetBestClientSize() const override;
    wxBorder GetDefaultBorder() const override { return wxBORDER_NONE; }

private:
    int MaxPosition() const;
    int Clamp(int position) const;
    int PositionForThumbTop(int thumbTop) const;
    void Send(wxEventType type);
    void PageTowards(int y);
    void OnPaint(wxPaintEvent& event);
    void OnLeftDown(wxMouseEvent& event);
    void OnLeftUp(wxMouseEvent& event);
    void OnMotion(wxMouseEvent& event);
    void OnLeave(wxMouseEvent& event);
    void OnCaptureLost(wxMouseCaptureLostEvent& event);
    void OnRepeat(wxTimerEvent& event);
    void EndMouse();

    ScrollBarPalette palette_ = ScrollBarPaletteFor(ThemeId::Light);
    int position_ = 0;
    int thumbSize_ = 1;
    int range_ = 0;
    int pageSize_ = 1;

    bool thumbHot_ = false;
    bool dragging_ = false;
    bool dragMoved_ = false;  // the drag has moved the thumb
    int dragOffset_ = 0;     // pointer y minus thumb top when the drag began
    bool paging_ = false;
    int pagingY_ = 0;        // where the trough was pressed
    wxTimer repeat_;

    wxDECLARE_DYNAMIC_CLASS_NO_COPY(CThemedScrollBar);
};

// The operations a pane uses on its bar; each acts only once the bar's window
// exists.

// Creates the bar as a hidden vertical child of `parent` with an empty
// rectangle. False when parent is null; true at once when it exists already.
bool CreateThemedScrollBar(CThemedScrollBar& bar, wxWindow* parent, wxWindowID id);
// Gives the bar the current theme's colours.
void ApplyScrollBarTheme(CThemedScrollBar& bar);
// Sets position, thumb size, range and page size, and repaints.
void SetScrollBarInfo(CThemedScrollBar& bar, int position, int thumbSize, int range, int pageSize);
// Shows or hides the bar when its visibility differs from `show`.
void SetScrollBarVisible(CThemedScrollBar& bar, bool show);
bool IsScrollBarVisible(const CThemedScrollBar& bar);
// Moves and sizes the bar (rectangle in the parent's client coordinates) when
// it differs from where the bar is.
void MoveScrollBar(CThemedScrollBar& bar, const wxRect& rect);
// The width of a pane scroll bar: the system's vertical scroll-bar width
// minus 4, at least 10.
int GetThemedScrollBarWidth();

}  // namespace velmora::ui

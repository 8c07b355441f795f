/*
 * Implements a self-drawn vertical scroll bar with wxScrollBar's model (position, thumb size,
 * range, page size) that sends wxScrollEvents. The mouse handlers run two exclusive modes under
 * mouse capture. dragging_ maps the pointer back to a position through PositionForThumbTop.
 * paging_ steps by pageSize_ towards the pressed point, and the one-shot repeat_ timer repeats
 * this until the thumb covers that point. EndMouse or a lost capture ends either mode. The free
 * functions at the end check GetHandle, so a pane may call them before the bar's window exists.
 */
#include "widgets/themed_scroll_bar.h"

#include <wx/dcclient.h>
#include <wx/settings.h>

#include <algorithm>

#include "widgets/core/dpi.h"
#include "widgets/paint_helpers.h"

namespace velmora::ui {

namespace {

// Measures at 96 DPI.
constexpr int kThumbInset = 2;     // between the thumb and the bar's sides
// Keeps a long range from shrinking the thumb below a grabbable size. GetThumbRect caps this at
// the track length, so a very short bar still fits its thumb.
constexpr int kMinThumbLength = 16;
// Used only for the best-size height; the width comes from GetThemedScrollBarWidth.
constexpr int kDefaultLength = 100;
// Paging repeats while the button is held in the trough.
constexpr int kRepeatDelayMs = 300;
// The first repeat waits kRepeatDelayMs and each later one waits kRepeatIntervalMs. OnRepeat
// restarts the timer as one-shot every time.
constexpr int kRepeatIntervalMs = 50;

}  // namespace

wxIMPLEMENT_DYNAMIC_CLASS(CThemedScrollBar, wxControl);

bool CThemedScrollBar::Create(wxWindow* parent, wxWindowID id, const wxPoint& pos,
                              const wxSize& size, long style, const wxString& name) {
    if (!CreateSelfDrawnControl(*this, parent, id, pos, size, style, name)) return false;
    // Sends the timer's ticks to this control, where the wxEVT_TIMER binding below routes them to
    // OnRepeat.
    repeat_.SetOwner(this);
    Bind(wxEVT_PAINT, &CThemedScrollBar::OnPaint, this);
    Bind(wxEVT_LEFT_DOWN, &CThemedScrollBar::OnLeftDown, this);
    // A double click is treated as another press, so quick clicks in the trough keep paging
    // instead of being swallowed.
    Bind(wxEVT_LEFT_DCLICK, &CThemedScrollBar::OnLeftDown, this);
    Bind(wxEVT_LEFT_UP, &CThemedScrollBar::OnLeftUp, this);
    Bind(wxEVT_MOTION, &CThemedScrollBar::OnMotion, this);
    Bind(wxEVT_LEAVE_WINDOW, &CThemedScrollBar::OnLeave, this);
    Bind(wxEVT_MOUSE_CAPTURE_LOST, &CThemedScrollBar::OnCaptureLost, this);
    Bind(wxEVT_TIMER, &CThemedScrollBar::OnRepeat, this);
    return true;
}

// The highest position still leaves a whole thumb inside the range. For example, range 100 with
// thumb 30 gives 70, and a thumb at least as large as the range gives 0.
int CThemedScrollBar::MaxPosition() const { return std::max(range_ - thumbSize_, 0); }

int CThemedScrollBar::Clamp(int position) const { return std::clamp(position, 0, MaxPosition()); }

void CThemedScrollBar::SetThumbPosition(int position) {
    position = Clamp(position);
    if (position == position_) return;
    position_ = position;
    Refresh();
}

void CThemedScrollBar::SetScrollbar(int position, int thumbSize, int range, int pageSize,
                                    bool refresh) {
    // Negative values are raised, and the thumb and page sizes are kept at 1 or more. The position
    // is clamped only after the new range and thumb are stored, so it fits the new limits.
    range_ = std::max(range, 0);
    thumbSize_ = std::max(thumbSize, 1);
    pageSize_ = std::max(pageSize, 1);
    position_ = Clamp(position);
    if (refresh) Refresh();
}

void CThemedScrollBar::SetPalette(const ScrollBarPalette& palette) {
    palette_ = palette;
    Refresh();
}

wxRect CThemedScrollBar::GetThumbRect() const {
    const wxSize client = GetClientSize();
    const int track = client.y;
    int length = track;
    // When nothing scrolls, the thumb fills the track. Example: track 200, thumb 25, range 100
    // gives length 50. That leaves travel 150, and with max position 75 a position of 30 puts the
    // top at 150*30/75 = 60.
    if (range_ > thumbSize_ && range_ > 0) {
        // The product is taken in 64 bits so that large ranges cannot overflow before the
        // division.
        length = static_cast<int>(static_cast<long long>(track) * thumbSize_ / range_);
        // The lower bound is the scaled minimum, but never more than the track itself.
        length = std::clamp(length, std::min(ScaleForScreen(kMinThumbLength), track), track);
    }
    const int travel = track - length;
    const int maxPosition = MaxPosition();
    const int top = maxPosition > 0
                        ? static_cast<int>(static_cast<long long>(travel) * position_ / maxPosition)
                        : 0;
    const int inset = ScaleForScreen(kThumbInset);
    return wxRect(inset, top, std::max(client.x - 2 * inset, 1), length);
}

// Inverts GetThumbRect's mapping. The top is clamped to the travel, scaled back and rounded to the
// nearest position. With travel 150 and max position 75, a top of 61 gives (61*75 + 75) / 150 =
// 31.
int CThemedScrollBar::PositionForThumbTop(int thumbTop) const {
    const int travel = GetClientSize().y - GetThumbRect().height;
    if (travel <= 0) return 0;
    const long long scaled = static_cast<long long>(std::clamp(thumbTop, 0, travel)) * MaxPosition();
    return Clamp(static_cast<int>((scaled + travel / 2) / travel));
}

void CThemedScrollBar::DrawTo(wxDC& dc) const {
    FillSolidRect(dc, wxRect(GetClientSize()), palette_.trough);
    if (range_ <= thumbSize_) return;  // nothing to scroll: no thumb
    // Pressed wins over hot, so the thumb keeps its pressed colour while a drag carries the
    // pointer off it.
    const COLORREF thumb = dragging_ ? palette_.thumbPressed
                           : thumbHot_ ? palette_.thumbHot
                                       : palette_.thumb;
    FillSolidRect(dc, GetThumbRect(), thumb);
}

wxSize CThemedScrollBar::DoGetBestClientSize() const {
    return wxSize(GetThemedScrollBarWidth(), ScaleForScreen(kDefaultLength));
}

void CThemedScrollBar::Send(wxEventType type) {
    // Carries the position already stored, so handlers see the new value. ProcessWindowEvent lets
    // the event go up to the parent.
    wxScrollEvent event(type, GetId(), position_, wxVERTICAL);
    event.SetEventObject(this);
    ProcessWindowEvent(event);
}

// Moves one page towards y and does nothing once the thumb covers y; this is what stops repeat
// paging. No events are sent when clamping leaves the position where it was.
void CThemedScrollBar::PageTowards(int y) {
    const wxRect thumb = GetThumbRect();
    if (y >= thumb.y && y <= thumb.GetBottom()) return;  // the thumb has arrived
    const bool up = y < thumb.y;
    const int position = Clamp(position_ + (up ? -pageSize_ : pageSize_));
    if (position == position_) return;
    position_ = position;
    Refresh();
    Send(up ? wxEVT_SCROLL_PAGEUP : wxEVT_SCROLL_PAGEDOWN);
    Send(wxEVT_SCROLL_CHANGED);
}

void CThemedScrollBar::OnPaint(wxPaintEvent&) {
    wxPaintDC dc(this);
    DrawTo(dc);
}

void CThemedScrollBar::OnLeftDown(wxMouseEvent& event) {
    // Disabled bars and bars with nothing to scroll ignore the press, so no mode starts and no
    // capture is taken.
    if (!IsEnabled() || range_ <= thumbSize_) return;
    const wxRect thumb = GetThumbRect();
    const int y = event.GetPosition().y;
    // Capture keeps motion and release coming to the bar after the pointer leaves it.
    if (!HasCapture()) CaptureMouse();
    if (y >= thumb.y && y <= thumb.GetBottom()) {
        dragging_ = true;
        dragMoved_ = false;
        // The grab offset keeps the thumb from jumping to put its top under the pointer.
        dragOffset_ = y - thumb.y;
        Refresh();
        return;
    }
    paging_ = true;
    pagingY_ = y;
    PageTowards(y);
    // One page is taken at once; the timer brings further pages after the delay.
    repeat_.StartOnce(kRepeatDelayMs);
}

void CThemedScrollBar::OnMotion(wxMouseEvent& event) {
    const int y = event.GetPosition().y;
    if (dragging_) {
        const int position = PositionForThumbTop(y - dragOffset_);
        if (position != position_) {
            position_ = position;
            dragMoved_ = true;
            Refresh();
            Send(wxEVT_SCROLL_THUMBTRACK);
        }
        return;
    }
    if (paging_) {
        // While paging, only the target is updated; the next timer tick pages towards it.
        pagingY_ = y;
        return;
    }
    const wxRect thumb = GetThumbRect();
    // Hot only while a thumb is drawn, matching DrawTo.
    const bool hot = range_ > thumbSize_ && thumb.Contains(event.GetPosition());
    if (hot != thumbHot_) {
        thumbHot_ = hot;
        Refresh();
    }
}

void CThemedScrollBar::OnLeftUp(wxMouseEvent&) {
    // Read before EndMouse clears dragging_.
    const bool moved = dragging_ && dragMoved_;
    EndMouse();
    if (moved) Send(wxEVT_SCROLL_THUMBRELEASE);
}

void CThemedScrollBar::OnLeave(wxMouseEvent&) {
    if (thumbHot_ && !dragging_) {
        thumbHot_ = false;
        Refresh();
    }
}

// Ends the mode like EndMouse but does not release the capture, which is already gone. A drag that
// moved still gets its release event.
void CThemedScrollBar::OnCaptureLost(wxMouseCaptureLostEvent&) {
    const bool moved = dragging_ && dragMoved_;
    dragging_ = paging_ = false;
    repeat_.Stop();
    Refresh();
    if (moved) Send(wxEVT_SCROLL_THUMBRELEASE);
}

void CThemedScrollBar::OnRepeat(wxTimerEvent&) {
    // A tick that arrives after paging has ended does nothing.
    if (!paging_) return;
    PageTowards(pagingY_);
    repeat_.StartOnce(kRepeatIntervalMs);
}

void CThemedScrollBar::EndMouse() {
    dragging_ = paging_ = false;
    repeat_.Stop();
    if (HasCapture()) ReleaseMouse();
    Refresh();
}

bool CreateThemedScrollBar(CThemedScrollBar& bar, wxWindow* parent, wxWindowID id) {
    if (!parent) return false;
    // An existing bar is left as it is.
    if (bar.GetHandle()) return true;
    // Hidden before Create so the window never appears in its empty rectangle.
    bar.Hide();  // created hidden
    return bar.Create(parent, id, wxPoint(0, 0), wxSize(0, 0));
}

void ApplyScrollBarTheme(CThemedScrollBar& bar) {
    if (bar.GetHandle()) bar.SetPalette(ScrollBarPaletteFor(GetTheme()));
}

void SetScrollBarInfo(CThemedScrollBar& bar, int position, int thumbSize, int range, int pageSize) {
    if (bar.GetHandle()) bar.SetScrollbar(position, thumbSize, range, pageSize, true);
}

void SetScrollBarVisible(CThemedScrollBar& bar, bool show) {
    if (bar.GetHandle() && bar.IsShown() != show) bar.Show(show);
}

bool IsScrollBarVisible(const CThemedScrollBar& bar) {
    return bar.GetHandle() && bar.IsShown();
}

void MoveScrollBar(CThemedScrollBar& bar, const wxRect& rect) {
    if (bar.GetHandle() && bar.GetRect() != rect) bar.SetSize(rect);
}

int GetThemedScrollBarWidth() {
    return GetThemedScrollBarWidth(wxSystemSettings::GetMetric(wxSYS_VSCROLL_X));
}

}  // namespace velmora::ui

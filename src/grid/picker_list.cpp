/*
 * An owner-drawn list that keeps a selection, a hover index and a top item, and paints rows of one
 * measured height downward from the top item. The core helpers (MeasurePickerItem, StepSelection,
 * StepWheel, ChoosePickerItemStyle) hold the rules for sizes, stepping, wheel scrolling and looks.
 * This class feeds them its state and window metrics and stores what they return. Clicks on
 * selectable items and wheel scrolls reach the parent as VMsgEvent notices that the parent's
 * handler processes at once, before the mouse handler returns.
 */
#include "grid/picker_list.h"

#include <wx/dcbuffer.h>

#include <algorithm>

#include "grid/core/grid_commands.h"
#include "grid/core/picker_list.h"
#include "grid/filter_button.h"
#include "platform/text_bytes.h"
#include "widgets/vmsg.h"
#include "widgets/core/theme.h"
#include "widgets/paint_helpers.h"
#include "widgets/wx_color.h"

namespace velmora::ui {
using namespace velmora::platform;

namespace {

constexpr int kTextRightMargin = 8;
constexpr int kSeparatorInset = 8;

}  // namespace

CFilterPickerListBox::CFilterPickerListBox(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size) {
    Create(parent, id, pos, size);
}

bool CFilterPickerListBox::Create(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size) {
    // The paint style tells wx that OnPaint covers the whole background, as wxAutoBufferedPaintDC
    // there needs; it is set before the native window is created.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    // wxWANTS_CHARS sends every key to this window, Tab and Enter included, instead of using them
    // for dialog navigation.
    if (!wxWindow::Create(parent, id, pos, size, wxBORDER_NONE | wxWANTS_CHARS, wxASCII_STR("pickerList")))
        return false;
    Bind(wxEVT_PAINT, &CFilterPickerListBox::OnPaint, this);
    Bind(wxEVT_MOTION, &CFilterPickerListBox::OnMotion, this);
    Bind(wxEVT_LEAVE_WINDOW, &CFilterPickerListBox::OnLeave, this);
    Bind(wxEVT_LEFT_UP, &CFilterPickerListBox::OnLeftUp, this);
    Bind(wxEVT_MOUSEWHEEL, &CFilterPickerListBox::OnWheel, this);
    return true;
}

void CFilterPickerListBox::SetItems(std::vector<PickerListItem> items) {
    items_ = std::move(items);
    // Old indices could point past the new list, so selection, hover and scroll position all start
    // over.
    selection_ = -1;
    hoverIndex_ = -1;
    topItem_ = 0;
    Refresh();
}

void CFilterPickerListBox::SetSelection(int index) {
    // Any out-of-range index clears the selection: SetSelection(5) on three items gives -1.
    selection_ = index >= 0 && index < GetCount() ? index : -1;
    Refresh();
}

void CFilterPickerListBox::SetTopItem(int index) {
    // Clamped to the last item. With 10 items, 15 gives 9; on an empty list max(-1, 0) keeps it at
    // 0.
    topItem_ = std::clamp(index, 0, std::max(GetCount() - 1, 0));
    Refresh();
}

int CFilterPickerListBox::MeasureItem() const {
    // Before the native window exists no font metrics are asked, and MeasurePickerItem gets 0 as
    // the character height.
    if (!GetHandle()) return MeasurePickerItem(0);
    return MeasurePickerItem(GetCharHeight());
}

int CFilterPickerListBox::GetVisibleItemCount() const {
    return velmora::ui::GetVisibleItemCount(GetClientSize().y, MeasureItem());
}

int CFilterPickerListBox::HitItem(const wxPoint& point) const {
    // Points beyond the bottom need no test here: they map past the last item and fail the count
    // check. With item height 20 and top item 3, y = 45 gives item 5.
    if (point.x < 0 || point.x >= GetClientSize().x || point.y < 0) return -1;
    const int index = topItem_ + point.y / MeasureItem();
    return index < GetCount() ? index : -1;
}

bool CFilterPickerListBox::StepSelection(int step) {
    // The core stepping works on the flags alone. When it finds no item, selection and top item
    // stay as they were.
    std::vector<int> flags;
    flags.reserve(items_.size());
    for (const PickerListItem& item : items_) flags.push_back(item.flags);
    const auto next = velmora::ui::StepSelection(flags, selection_, step);
    if (!next) return false;
    selection_ = next->selected;
    topItem_ = next->topItem;
    Refresh();
    return true;
}

void CFilterPickerListBox::SendToParent(uint32_t message, uintptr_t wParam) const {
    wxWindow* parent = GetParent();
    if (parent == nullptr) return;
    VMsgEvent notice(message, wParam, 0);
    // The list marks itself as the event object so the parent can tell which child sent the
    // notice; the const_cast is only for SetEventObject.
    notice.SetEventObject(const_cast<CFilterPickerListBox*>(this));
    parent->GetEventHandler()->ProcessEvent(notice);
}

void CFilterPickerListBox::OnMotion(wxMouseEvent& event) {
    tracking_ = true;
    const int hover = HitItem(event.GetPosition());
    // Repaints only when the hovered item changes, not on every move. Skip lets other handlers
    // still see the motion.
    if (hover != hoverIndex_) {
        hoverIndex_ = hover;
        Refresh(false);
    }
    event.Skip();
}

void CFilterPickerListBox::OnLeave(wxMouseEvent& event) {
    tracking_ = false;
    if (hoverIndex_ != -1) {
        hoverIndex_ = -1;
        Refresh(false);
    }
    event.Skip();
}

void CFilterPickerListBox::OnLeftUp(wxMouseEvent& event) {
    const int index = HitItem(event.GetPosition());
    // A click outside the items, or on an item without kPickerSelectable, is passed on and changes
    // nothing.
    if (index < 0 || (items_[index].flags & kPickerSelectable) == 0) {
        event.Skip();
        return;
    }
    selection_ = index;
    Refresh(false);
    // The selection is set and a repaint requested before the parent hears of the chosen index.
    SendToParent(WM_FILTERPICK_CHOSEN, static_cast<uintptr_t>(index));
}

void CFilterPickerListBox::OnWheel(wxMouseEvent& event) {
    const int visible = GetVisibleItemCount();
    const int lines = WheelLinesPerAction(event.GetLinesPerAction(), event.IsPageScroll(), visible);
    // StepWheel turns the rotation into whole items, using the per-action line count adjusted for
    // page scrolling and the visible count. It reports separately whether the top moved and
    // whether the parent must be told.
    const PickerWheel wheel =
        StepWheel(GetCount(), visible, topItem_, event.GetWheelRotation(), event.GetWheelDelta(), lines);
    if (wheel.moved) {
        topItem_ = wheel.topItem;
        Refresh(false);
    }
    if (wheel.notify) SendToParent(WM_FILTER_CHILD_NOTIFY, 0);
}

const wxFont& CFilterPickerListBox::BoldFont() const {
    const wxFont font = GetFont();
    // The bold font is rebuilt only when the window's font differs from the one it was last made
    // from.
    if (!boldFont_.IsOk() || boldFrom_ != font) {
        boldFont_ = font.Bold();
        boldFrom_ = font;
    }
    return boldFont_;
}

void CFilterPickerListBox::DrawItem(wxDC& dc, const StyleColorLookup& palette, int index, const wxRect& rect) const {
    const PickerListItem& item = items_[index];
    const PickerItemStyle style =
        ChoosePickerItemStyle(palette, GetTheme(), item.flags, index, index == selection_, index == hoverIndex_);
    FillSolidRect(dc, rect, style.back);
    // The text begins at the style's indent and keeps kTextRightMargin free at the right. A
    // 200-wide row with indent 20 gets 172 pixels, never less than 0.
    const wxRect textRect(rect.x + style.textLeft, rect.y, std::max(rect.width - style.textLeft - kTextRightMargin, 0),
                          rect.height);
    if (textRect.width > 0 && !item.entry.Text.empty()) {
        dc.SetFont(style.bold ? BoldFont() : GetFont());
        dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
        dc.SetTextForeground(ToWxColour(style.text));
        const wxString text = wxString::FromUTF8(BytesToUtf8(item.entry.Text));
        // Long values are cut with an ellipsis at the end so they fit the text width.
        dc.DrawLabel(wxControl::Ellipsize(text, dc, wxELLIPSIZE_END, textRect.width, wxELLIPSIZE_FLAGS_NONE),
                     textRect, wxALIGN_LEFT | wxALIGN_CENTER_VERTICAL);
    }
    if (style.separator) {
        // The separator is a one-pixel line on the item's top edge, inset 8 on each side: a
        // 200-wide row gets 184 pixels from x + 8.
        const int width = rect.width - 2 * kSeparatorInset;
        if (width > 0) FillSolidRect(dc, wxRect(rect.x + kSeparatorInset, rect.y, width, 1), style.separatorColor);
    }
}

void CFilterPickerListBox::DrawTo(wxDC& dc) const {
    const wxSize client = GetClientSize();
    const StyleColorLookup palette = FilterStyleColors();
    // The whole client area is filled first, so the space below the last item is painted too.
    FillSolidRect(dc, wxRect(client), StyleColor(palette, "GroupBoxBack", GetThemeBackColor()));
    const int height = MeasureItem();
    // The loop stops at the last item or the bottom edge, whichever comes first; a partly visible
    // last item is still drawn.
    for (int index = topItem_, y = 0; index < GetCount() && y < client.y; ++index, y += height)
        DrawItem(dc, palette, index, wxRect(0, y, client.x, height));
}

void CFilterPickerListBox::OnPaint(wxPaintEvent&) {
    wxAutoBufferedPaintDC dc(this);
    DrawTo(dc);
}

}  // namespace velmora::ui

#pragma once
// The value picker's list: a small owner-drawn list of values, group captions
// and a note, each with its PickerItemFlags. It tracks the item under the
// mouse, tells its parent when a value was clicked (WM_FILTERPICK_CHOSEN,
// wParam the item) and when the wheel scrolled it (WM_FILTER_CHILD_NOTIFY),
// scrolls by whole items and never shows a scroll bar of its own: the popup
// moves it with its themed scroll bar.
#include <wx/font.h>
#include <wx/window.h>

#include <vector>

#include "grid/core/filter_button_colors.h"
#include "grid/core/value_picker.h"

namespace velmora::ui {

class CFilterPickerListBox : public wxWindow {
public:
    CFilterPickerListBox() = default;
    CFilterPickerListBox(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
                         const wxSize& size = wxDefaultSize);
    bool Create(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
                const wxSize& size = wxDefaultSize);

    // Replaces the items; no selection, no hover, the top item 0.
    void SetItems(std::vector<PickerListItem> items);
    const std::vector<PickerListItem>& GetItems() const { return items_; }
    int GetCount() const { return static_cast<int>(items_.size()); }
    // -1 for none.
    int GetSelection() const { return selection_; }
    void SetSelection(int index);
    int GetTopItem() const { return topItem_; }
    void SetTopItem(int index);
    int GetHoverIndex() const { return hoverIndex_; }

    // The text height of the list's font + 8, at least 20; 20 without a window.
    int MeasureItem() const;
    int GetVisibleItemCount() const;
    // The item at a client point; -1 outside every item.
    int HitItem(const wxPoint& point) const;
    // Selects the next selectable item in the direction of `step` (+1 or -1)
    // with the top item three above it; false when there is none.
    bool StepSelection(int step);

    // Draws the visible items over the client area.
    void DrawTo(wxDC& dc) const;
    // The bold font of group captions; dropped when the theme or the font changes.
    void DropBoldFont() { boldFont_ = wxFont(); }

    bool AcceptsFocus() const override { return false; }

private:
    void OnPaint(wxPaintEvent& event);
    void OnMotion(wxMouseEvent& event);
    void OnLeave(wxMouseEvent& event);
    void OnLeftUp(wxMouseEvent& event);
    void OnWheel(wxMouseEvent& event);
    void SendToParent(uint32_t message, uintptr_t wParam) const;
    void DrawItem(wxDC& dc, const StyleColorLookup& palette, int index, const wxRect& rect) const;
    const wxFont& BoldFont() const;

    std::vector<PickerListItem> items_;
    int selection_ = -1;
    int topItem_ = 0;
    int hoverIndex_ = -1;
    bool tracking_ = false;
    mutable wxFont boldFont_;
    mutable wxFont boldFrom_;
};

}  // namespace velmora::ui

#pragma once
// The load popup's list: one row per name, each with a themed check box at
// its left (its state is not used) and the name after it, drawn in the
// owner's colours. Owner-drawn, so the theme's selection and disabled
// colours apply where GTK's own list would not take them.
#include <wx/vlbox.h>

#include <string>
#include <vector>

#include "widgets/core/color.h"

namespace velmora::ui {

class MyCheckListBox : public wxVListBox {
public:
    // Offsets inside a row: the check box from the left edge; the name
    // starts this gap plus the check box's width from the left edge.
    static constexpr int kCheckBoxLeft = 1;
    static constexpr int kNameGap = 7;
    // The dark theme's selected row, and the text of a disabled list.
    static constexpr COLORREF kDarkSelectedText = 0xF0F0F0;
    static constexpr COLORREF kDarkSelectedBack = MakeColorRef(0x33, 0x55, 0x77);
    static constexpr COLORREF kDisabledText = 0x808080;

    MyCheckListBox(wxWindow* parent, wxWindowID id);

    // The names as bytes (shown as UTF-8, other bytes as their characters).
    void SetNames(std::vector<std::string> names);
    const std::vector<std::string>& Names() const { return names_; }
    void DeleteName(size_t index);

    // The text and background of unselected rows; the system's window
    // colours until the owner sets its own.
    void SetListColors(COLORREF text, COLORREF back);

    // The colours a row is drawn in now.
    COLORREF RowTextColor(bool selected) const;
    COLORREF RowBackColor(bool selected) const;
    // Where the name of a row starts, from the row's left edge.
    int NameLeft() const;

protected:
    void OnDrawItem(wxDC& dc, const wxRect& rect, size_t n) const override;
    void OnDrawBackground(wxDC& dc, const wxRect& rect, size_t n) const override;
    wxCoord OnMeasureItem(size_t n) const override;

private:
    std::vector<std::string> names_;
    COLORREF text_;
    COLORREF back_;
};

}  // namespace velmora::ui

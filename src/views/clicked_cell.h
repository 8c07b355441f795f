#pragma once
// The cell under a grid's last right click, kept for a context menu's copy
// command, and the showing of such a menu.
#include <wx/menu.h>
#include <wx/window.h>

#include <functional>
#include <string>

#include "grid/c_grid.h"

namespace velmora::ui {

class ClickedCell {
public:
    // Takes the caption of the cell of the grid's last right click, if any.
    void Take(const CGrid& grid);
    void Forget() { hit_ = false; text_.clear(); }
    bool IsHit() const { return hit_; }
    const std::string& GetText() const { return text_; }
    // Copies the text to the clipboard when a cell was hit.
    void Copy(wxWindow* owner) const;

private:
    std::string text_;
    bool hit_ = false;
};

// Shows `menu` at the mouse over `window`, or hands it to `hook` when set (tests).
void ShowContextMenu(wxWindow& window, wxMenu& menu, const std::function<void(wxMenu&)>& hook);

}  // namespace velmora::ui

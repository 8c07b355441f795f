#pragma once
// The tooltip of a control that finds its own tips as the pointer moves (the
// report controls). It appears once the pointer rests, lies beside the
// pointer and never under it, and lets every click and motion through to the
// window below it, so that a click meant for a row always reaches the row.
// It never appears while a popup menu is up, nor while a modal dialog other
// than the owner's own is.
#include <wx/gdicmn.h>
#include <wx/string.h>
#include <wx/timer.h>

#include <string_view>

class wxPopupWindow;
class wxWindow;

namespace velmora::ui {

class CPointerToolTip {
public:
    // The pointer rests this long before a tip appears.
    static constexpr int kRestMilliseconds = 500;

    explicit CPointerToolTip(wxWindow* owner);
    ~CPointerToolTip();
    CPointerToolTip(const CPointerToolTip&) = delete;
    CPointerToolTip& operator=(const CPointerToolTip&) = delete;

    // The tip (UTF-8, already wrapped) for where the pointer is now: hides
    // the tip shown and shows this one once the pointer has rested; an empty
    // text only hides it.
    void SetText(std::string_view text);
    // Hides the tip until the next other text (a click, a key, the pointer leaving).
    void Hide();

    bool IsShown() const;
    // Where the tip lies on the screen; empty while it is hidden.
    wxRect GetScreenRect() const;
    const wxString& GetText() const { return text_; }

private:
    void OnRested(wxTimerEvent& event);
    void ShowAtPointer();

    wxWindow* owner_;
    wxTimer rest_;
    wxPopupWindow* popup_ = nullptr;
    wxString text_;
};

}  // namespace velmora::ui

#pragma once
// The About box: a dark banner with the program's name and version title in
// white, and one OK button. A press of the left mouse button anywhere on it
// drags the box. OK, Escape and the close box end it.
#include <wx/dialog.h>

#include "widgets/themed_dialog.h"

class wxPanel;
class wxStaticText;

namespace velmora::ui {

class CThemedButton;

class CAboutDlg : public CThemedDialog<wxDialog> {
public:
    // The banner's colours (COLORREF).
    static constexpr COLORREF kBannerBackColor = 0x302010;
    static constexpr COLORREF kBannerTextColor = 0xFFFFFF;

    explicit CAboutDlg(wxWindow* parent);

    void OnThemeChanged() override;

    wxPanel* GetBanner() const { return banner_; }
    wxStaticText* GetNameText() const { return name_; }
    wxStaticText* GetVersionText() const { return version_; }
    CThemedButton* GetOkButton() const { return ok_; }

private:
    // Dragging, for events of the dialog and of every window on it: the box
    // follows the cursor's movement since the press.
    void OnLeftDown(wxMouseEvent& event);
    void OnMotion(wxMouseEvent& event);
    void OnLeftUp(wxMouseEvent& event);
    void OnCaptureLost(wxMouseCaptureLostEvent& event);
    wxPoint ScreenPoint(const wxMouseEvent& event) const;
    void BindDragging(wxWindow* window);

    wxPanel* banner_ = nullptr;
    wxStaticText* name_ = nullptr;
    wxStaticText* version_ = nullptr;
    CThemedButton* ok_ = nullptr;
    bool dragging_ = false;
    wxPoint grabCursor_;    // the cursor at the press, on the screen
    wxPoint grabPosition_;  // the box's position at the press
};

}  // namespace velmora::ui

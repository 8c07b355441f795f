#pragma once
// The About box: a dark banner with the program's name and version title in
// white, and one OK button. A press of the left mouse button anywhere on it
// drags the box. OK, Enter, Escape and the close box end it.
#include <wx/dialog.h>

#include "widgets/themed_dialog.h"
#include "widgets/window_dragger.h"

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
    wxPanel* banner_ = nullptr;
    wxStaticText* name_ = nullptr;
    wxStaticText* version_ = nullptr;
    CThemedButton* ok_ = nullptr;
    // Dragging, by the box and every window on it.
    WindowDragger dragger_{*this};
};

}  // namespace velmora::ui

#pragma once
// The base of the program's themed dialogs: CThemedDialog<wxDialog> for
// dialogs, CThemedDialog<wxPanel> for the dialogs that docking panes host.
// Layout comes from sizers.
//
// Every derived dialog implements OnThemeChanged: it first calls
// UpdateThemeColors, then re-themes its own controls (ApplyThemedButtonTheme,
// InstallThemedTabPaintManager, ...). It calls OnThemeChanged once when it
// has created its controls, before it is shown (from the most derived class,
// so that its overrides of GetTextColor and GetBackColor apply); the main
// window calls it on each hosted dialog after a change of theme.
#include <wx/cursor.h>
#include <wx/window.h>

#include <utility>

#include "widgets/core/theme.h"
#include "widgets/wx_color.h"

namespace velmora::ui {

// What the main window needs of every themed window it hosts.
class IThemedWindow {
public:
    virtual ~IThemedWindow() = default;
    virtual void OnThemeChanged() = 0;
};

// Sets `text` and `back` on the plain children of `window` (labels, check
// boxes, radio buttons, text and list boxes, and the static boxes and plain
// panels that hold more of them) and gives `handCursor` to the children that
// want it. Top-level windows and nested themed windows are left to themselves;
// controls with a theme of their own take it in OnThemeChanged.
void ApplyThemeToChildren(wxWindow* window, const wxColour& text, const wxColour& back,
                          const wxCursor& handCursor);

// The children that show the hand cursor in a themed dialog: clickable
// CThemedStatic labels and buttons with wxBU_LEFT.
bool WantsHandCursor(const wxWindow* child);

template <class Base>
class CThemedDialog : public Base, public IThemedWindow {
public:
    // Two-step creation: construct, then Base::Create.
    CThemedDialog() { TakeThemeColors(); }
    // One-step creation with Base's constructor arguments.
    template <class... Args>
        requires(sizeof...(Args) > 0)
    explicit CThemedDialog(Args&&... args) : Base(std::forward<Args>(args)...) {
        TakeThemeColors();
    }

    // The colours of the current theme: light for Light (0), dark for every
    // other value. A dialog may override them (the About box shows system
    // colours whatever the theme).
    virtual COLORREF GetTextColor() const { return ThemedDialogTextColor(GetTheme()); }
    virtual COLORREF GetBackColor() const { return ThemedDialogBackColor(GetTheme()); }

    // Takes GetTextColor and GetBackColor, applies them to the dialog and its
    // plain children, and repaints the dialog with all its children at once.
    void UpdateThemeColors() {
        textColor_ = GetTextColor();
        backColor_ = GetBackColor();
        if (!this->GetHandle()) return;
        const wxColour text = ToWxColour(textColor_);
        const wxColour back = ToWxColour(backColor_);
        this->SetForegroundColour(text);
        this->SetBackgroundColour(back);
        ApplyThemeToChildren(this, text, back, handCursor_);
        this->Refresh(true);
        this->Update();
    }

    // The colours taken last (at construction or by UpdateThemeColors).
    COLORREF TextColor() const { return textColor_; }
    COLORREF BackColor() const { return backColor_; }
    const wxCursor& HandCursor() const { return handCursor_; }

private:
    void TakeThemeColors() {
        const ThemeId theme = GetTheme();
        textColor_ = ThemedDialogTextColor(theme);
        backColor_ = ThemedDialogBackColor(theme);
    }

    COLORREF textColor_ = 0;
    COLORREF backColor_ = 0;
    wxCursor handCursor_{wxCURSOR_HAND};
};

}  // namespace velmora::ui

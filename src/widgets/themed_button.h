#pragma once
// The program's push button: owner-drawn in the colours of a palette, so it
// follows the theme where a GTK button cannot. It behaves like a push button:
// a click (press and release inside), Space (on release) and Enter each send
// one wxEVT_BUTTON with the button's id; a disabled button sends none.
#include <wx/bmpbndl.h>
#include <wx/control.h>

#include <optional>

#include "widgets/core/themed_palettes.h"

namespace velmora::ui {

class CThemedButton : public wxControl {
public:
    CThemedButton();
    // `style`: wxBU_LEFT left-aligns the label (and marks a clickable button
    // that gets the hand cursor in a themed dialog).
    CThemedButton(wxWindow* parent, wxWindowID id, const wxString& label = wxString(),
                  const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                  long style = 0, const wxString& name = wxASCII_STR("themedButton"));
    bool Create(wxWindow* parent, wxWindowID id, const wxString& label = wxString(),
                const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                long style = 0, const wxString& name = wxASCII_STR("themedButton"));

    // The button takes the palette whole; a new palette repaints it.
    void SetPalette(const ThemedButtonPalette& palette);
    const ThemedButtonPalette& GetPalette() const { return palette_; }

    // An explicit label colour; nothing lets the palette choose.
    void SetTextColor(std::optional<COLORREF> color);
    std::optional<COLORREF> GetTextColor() const { return textColor_; }

    void SetIcon(const wxBitmapBundle& icon);
    // The icon drawn while disabled; without one the icon is greyed by the toolkit.
    void SetDisabledIcon(const wxBitmapBundle& icon);
    void SetChecked(bool checked);
    bool IsChecked() const { return checked_; }

    // A label wider than the button ends with an ellipsis (off by default).
    void SetEllipsizedLabel(bool on);
    // The label as DrawTo writes it with `dc`'s font.
    wxString DisplayedLabel(wxDC& dc) const;

    bool IsHot() const { return hot_; }
    bool IsPushed() const { return mousePushed_ || keyPushed_; }
    ButtonVisualState VisualState() const;

    // Draws the button as it is now over the rectangle (0, 0, client size).
    // A flat icon button that is idle leaves the context untouched. Buttons
    // with a face of their own draw it here.
    virtual void DrawTo(wxDC& dc) const;

    void SetLabel(const wxString& label) override;
    bool AcceptsFocusFromKeyboard() const override { return IsEnabled(); }

protected:
    wxSize DoGetBestClientSize() const override;
    void DoEnable(bool enable) override;
    wxBorder GetDefaultBorder() const override { return wxBORDER_NONE; }

private:
    void Init();
    void OnPaint(wxPaintEvent& event);
    void OnLeftDown(wxMouseEvent& event);
    void OnLeftUp(wxMouseEvent& event);
    void OnMotion(wxMouseEvent& event);
    void OnEnter(wxMouseEvent& event);
    void OnLeave(wxMouseEvent& event);
    void OnCaptureLost(wxMouseCaptureLostEvent& event);
    void OnKeyDown(wxKeyEvent& event);
    void OnKeyUp(wxKeyEvent& event);
    void OnFocusChanged(wxFocusEvent& event);
    void SendClick();
    bool IsDefaultButton() const;

    ThemedButtonPalette palette_;
    std::optional<COLORREF> textColor_;
    wxBitmapBundle icon_;
    wxBitmapBundle disabledIcon_;
    bool checked_ = false;
    bool ellipsized_ = false;
    bool hot_ = false;
    bool mousePushed_ = false;  // shown pushed while the held mouse is inside
    bool tracking_ = false;     // the left button went down on us and is held
    bool keyPushed_ = false;    // Space is held

    wxDECLARE_DYNAMIC_CLASS_NO_COPY(CThemedButton);
};

// Gives an ordinary push button the theme's button palette (the dark table
// for the dark theme). Called from the dialogs' OnThemeChanged.
void ApplyThemedButtonTheme(CThemedButton* button);
// Gives a flat icon button the theme's icon palette: nothing drawn while
// idle, no focus frame. Nothing for null.
void ApplyThemedIconButtonTheme(CThemedButton* button);

}  // namespace velmora::ui

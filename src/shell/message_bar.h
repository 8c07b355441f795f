#pragma once
// The message bar above the sessions: a panel of ours that draws its text
// fields in its theme's colours, with one primary button (a CThemedButton)
// and a close box. Its buttons raise their command ids on the main window
// (wxEVT_MENU); the close box hides the bar and tells its owner. The model
// (colours, texts, buttons, the cross) is shell/core/message_bars.h.
#include <wx/control.h>
#include <wx/panel.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "shell/core/message_bars.h"

namespace velmora::ui {

class CThemedButton;

// The close box: a small control that draws a cross, in the hot colour while
// hovered or pressed; a click (press and release inside) sends wxEVT_BUTTON.
class CMessageBarCloseBox : public wxControl {
public:
    CMessageBarCloseBox(wxWindow* parent, wxWindowID id, const wxString& tooltip);

    void SetColours(COLORREF background, COLORREF normal, COLORREF hot);
    bool IsHot() const { return hot_; }
    bool IsPressed() const { return pressed_; }
    void SetHot(bool hot);
    void SetPressed(bool pressed);
    // Draws the background and the cross over (0, 0, client size).
    void DrawTo(wxDC& dc) const;

protected:
    wxSize DoGetBestClientSize() const override;
    wxBorder GetDefaultBorder() const override { return wxBORDER_NONE; }

private:
    void OnPaint(wxPaintEvent& event);
    void OnLeftDown(wxMouseEvent& event);
    void OnLeftUp(wxMouseEvent& event);
    void OnEnter(wxMouseEvent& event);
    void OnLeave(wxMouseEvent& event);
    void OnCaptureLost(wxMouseCaptureLostEvent& event);

    COLORREF background_ = 0;
    COLORREF normal_ = 0;
    COLORREF hotColour_ = 0;
    bool hot_ = false;
    bool pressed_ = false;
};

class CThemedMessageBar : public wxPanel {
public:
    // `kind` gives the texts; `theme` is asked at every ShowBar and ApplyTheme.
    CThemedMessageBar(MessageBarKind kind, std::function<ThemeId()> theme);
    ~CThemedMessageBar() override;

    // Creates the bar's window in `parent` with the
    // buttons, in order, and the markup; false when it cannot be made.
    bool ShowBar(wxWindow* parent, const std::vector<MessageBarButton>& buttons, const std::string& markup);
    // The background, border and text colours of the current theme, and the
    // buttons' colours.
    void ApplyColours();
    // A theme change: the colours and the markup again, then a redraw.
    void ApplyTheme();
    // The bar's markup in the current theme's colours (none for the base).
    virtual std::string GetMarkup() const { return {}; }

    MessageBarKind Kind() const { return kind_; }
    ThemeId Theme() const { return theme_(); }
    const std::string& Markup() const { return markup_; }
    // The buttons by command id (null: none); the close box is kMessageBarCloseId.
    wxWindow* Button(int id) const;
    bool IsPrimaryButton(int id) const;
    // The button a left press went to last (0: none yet).
    int PressedButton() const { return pressedId_; }
    // Called when the close box has hidden the bar.
    void SetOnClosed(std::function<void()> onClosed) { onClosed_ = std::move(onClosed); }
    // The bar's height at its content: at least the minimum, else the content and padding.
    int WantedHeight() const;

    // Draws the bar's own part (background, border, texts) over its client area.
    void DrawTo(wxDC& dc) const;

private:
    void LayoutButtons();
    void OnPaint(wxPaintEvent& event);
    void OnSize(wxSizeEvent& event);
    void OnButton(wxCommandEvent& event);
    void OnChildLeftDown(wxMouseEvent& event);
    int TextWidth() const;
    // The command id of a button window; 0 for none of ours.
    int CommandOf(const wxObject* window) const;
    wxFont BlockFont(const MessageBarTextBlock& block) const;

    MessageBarKind kind_;
    std::function<ThemeId()> theme_;
    bool shown_ = false;
    std::map<int, uint32_t> buttonStyles_;  // 1: primary
    std::map<int, wxWindow*> buttons_;
    std::vector<int> buttonOrder_;
    int pressedId_ = 0;
    std::string markup_;
    MessageBarContent content_;
    MessageBarColours colours_;
    std::function<void()> onClosed_;
};

// The four bars; each answers its markup.
class CInstallSslMessageBar : public CThemedMessageBar {
public:
    explicit CInstallSslMessageBar(std::function<ThemeId()> theme)
        : CThemedMessageBar(MessageBarKind::InstallSsl, std::move(theme)) {}
    std::string GetMarkup() const override { return GetMessageBarMarkup(MessageBarKind::InstallSsl, Theme()); }
};
class CJavaSslMessageBar : public CThemedMessageBar {
public:
    explicit CJavaSslMessageBar(std::function<ThemeId()> theme)
        : CThemedMessageBar(MessageBarKind::JavaSsl, std::move(theme)) {}
    std::string GetMarkup() const override { return GetMessageBarMarkup(MessageBarKind::JavaSsl, Theme()); }
};
class CUpdateMessageBar : public CThemedMessageBar {
public:
    explicit CUpdateMessageBar(std::function<ThemeId()> theme)
        : CThemedMessageBar(MessageBarKind::Update, std::move(theme)) {}
    std::string GetMarkup() const override { return GetMessageBarMarkup(MessageBarKind::Update, Theme()); }
};

class CRuleNoticeMessageBar : public CThemedMessageBar {
public:
    explicit CRuleNoticeMessageBar(std::function<ThemeId()> theme)
        : CThemedMessageBar(MessageBarKind::RuleNotice, std::move(theme)) {}
    std::string GetMarkup() const override { return GetMessageBarMarkup(MessageBarKind::RuleNotice, Theme()); }
};

// A new bar of `kind`, its window not made yet.
CThemedMessageBar* MakeMessageBar(MessageBarKind kind, std::function<ThemeId()> theme);

}  // namespace velmora::ui

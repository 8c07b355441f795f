#pragma once
// The toast of an update check the user asked for: a small window of ours
// over the main window (on top, no taskbar entry, no border) with the
// program's name, the check's text, a link to the maker's download page and
// a close button. It closes itself after its lifetime; no animation.
#include <wx/frame.h>
#include <wx/timer.h>

namespace velmora::ui {

// The toast's items, as its clicks name them (above the toolkit's window
// ids, so its controls take ids of their own).
inline constexpr int kToastCloseId = 32780;
inline constexpr int kToastLinkId = 32781;
// How long a toast stays.
inline constexpr int kToastLifetimeMs = 30000;
// Its width at 96 DPI.
inline constexpr int kToastWidth = 250;

class CPopupThemeUpdate : public wxFrame {
public:
    // Made shown over `mainWindow`, in the current theme's colours. A click on
    // the link closes the toast and raises command `linkCommand` on the main
    // window.
    CPopupThemeUpdate(wxWindow* mainWindow, const wxString& text, int linkCommand, int lifetimeMs = kToastLifetimeMs);

    const wxString& Text() const { return text_; }
    // The height of the wrapped text, and the lifetime timer.
    int TextHeight() const { return textHeight_; }
    const wxTimer& LifetimeTimer() const { return timer_; }
    // The link to the download page.
    const wxWindow* Link() const { return link_; }

    // What the item clicks do.
    void ClickClose();
    void ClickLink();

private:
    void OnTimer(wxTimerEvent& event);
    void OnPaint(wxPaintEvent& event);
    void CloseToast();

    wxWindow* mainWindow_;
    wxWindow* link_ = nullptr;
    wxString text_;
    int linkCommand_;
    int textHeight_ = 0;
    wxTimer timer_;
    bool closing_ = false;
};

}  // namespace velmora::ui

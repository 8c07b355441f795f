#pragma once
// The icon button of the left action pane: an SVG icon drawn in the theme's
// normal, hot or disabled colour over the theme's back colour, the hand
// cursor, and wxEVT_BUTTON with its id for a press and release inside.
#include <wx/bitmap.h>
#include <wx/control.h>

#include <string>

#include "shell/core/svg_icon_button_state.h"

namespace velmora::ui {

class CSvgIconButton : public wxControl {
public:
    CSvgIconButton(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
                   const wxSize& size = wxDefaultSize);

    // The SVG resource's name; ReloadIcons renders it.
    void SetSvgResourceName(const std::string& name) { m_svgResourceName = name; }
    const std::string& SvgResourceName() const { return m_svgResourceName; }
    // A title and a description separated by a line feed, or empty.
    void SetToolTipText(const std::string& text);
    const std::string& ToolTipText() const { return m_tooltip; }

    // Renders the three icons for the current theme (none without a name).
    void ReloadIcons();

    bool IsHot() const { return state_.IsHot(); }
    bool IsPressed() const { return state_.IsPressed(); }
    // The bitmap drawn now; invalid when there is none.
    const wxBitmap& CurrentBitmap() const;
    const wxBitmap& NormalBitmap() const { return m_normalBitmap; }
    const wxBitmap& HotBitmap() const { return m_hotBitmap; }
    const wxBitmap& DisabledBitmap() const { return m_disabledBitmap; }
    // Draws the button as it is now over (0, 0, client size).
    void DrawTo(wxDC& dc) const;

protected:
    wxSize DoGetBestClientSize() const override;
    void DoEnable(bool enable) override;
    wxBorder GetDefaultBorder() const override { return wxBORDER_NONE; }
    bool AcceptsFocus() const override { return false; }

private:
    bool Inside(const wxPoint& point) const;
    void OnPaint(wxPaintEvent& event);
    void OnMotion(wxMouseEvent& event);
    void OnLeave(wxMouseEvent& event);
    void OnLeftDown(wxMouseEvent& event);
    void OnLeftUp(wxMouseEvent& event);
    void OnCaptureLost(wxMouseCaptureLostEvent& event);
    void OnKillFocus(wxFocusEvent& event);

    std::string m_svgResourceName;
    std::string m_tooltip;
    wxBitmap m_normalBitmap;
    wxBitmap m_hotBitmap;
    wxBitmap m_disabledBitmap;
    SvgIconButtonState state_;
};

}  // namespace velmora::ui

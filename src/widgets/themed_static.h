#pragma once
// A one-line text label that paints itself, so that a disabled label shows
// the theme's disabled colour (a native label cannot). It takes its colours
// from its parent: the parent's background colour and, when enabled, the
// parent's text colour.
#include <wx/control.h>

#include <optional>

#include "widgets/core/color.h"

namespace velmora::ui {

class CThemedStatic : public wxControl {
public:
    // Style bits of this control, beside wxALIGN_CENTRE_HORIZONTAL and
    // wxALIGN_RIGHT (left-aligned otherwise):
    static constexpr long kNoPrefix = 0x0020;   // "&" is shown as it is, not as a mnemonic mark
    static constexpr long kClickable = 0x0040;  // sends wxEVT_BUTTON when clicked; a themed dialog gives it the hand cursor

    CThemedStatic() = default;
    CThemedStatic(wxWindow* parent, wxWindowID id, const wxString& label,
                  const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                  long style = 0, const wxString& name = wxASCII_STR("themedStatic"));
    bool Create(wxWindow* parent, wxWindowID id, const wxString& label,
                const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                long style = 0, const wxString& name = wxASCII_STR("themedStatic"));

    bool IsClickable() const { return HasFlag(kClickable); }

    // Paints the label over the rectangle (0, 0, client size).
    void DrawTo(wxDC& dc) const;
    // The text as shown: mnemonic marks resolved (unless kNoPrefix), on one line.
    wxString DisplayedText() const;

    // A text colour of its own instead of the parent's (none: the parent's).
    void SetTextColor(std::optional<COLORREF> color);
    std::optional<COLORREF> GetTextColor() const { return textColor_; }

    void SetLabel(const wxString& label) override;
    bool AcceptsFocus() const override { return false; }

protected:
    wxSize DoGetBestClientSize() const override;
    void DoEnable(bool enable) override;
    wxBorder GetDefaultBorder() const override { return wxBORDER_NONE; }

private:
    void OnPaint(wxPaintEvent& event);
    void OnLeftDown(wxMouseEvent& event);
    void OnLeftUp(wxMouseEvent& event);
    wxFont LabelFont() const;

    bool pressed_ = false;
    std::optional<COLORREF> textColor_;

    wxDECLARE_DYNAMIC_CLASS_NO_COPY(CThemedStatic);
};

}  // namespace velmora::ui

#pragma once
// The themed combo box: an owner-drawn combo box whose entry and list take the
// theme's text and background colours (a native GTK combo list cannot be
// coloured).
#include <wx/odcombo.h>

#include <optional>

#include "widgets/core/common_widget_palettes.h"

namespace velmora::ui {

class CMyComboBox : public wxOwnerDrawnComboBox {
public:
    CMyComboBox() = default;
    CMyComboBox(wxWindow* parent, wxWindowID id, const wxString& value = wxString(),
                const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                const wxArrayString& choices = wxArrayString(), long style = 0,
                const wxString& name = wxASCII_STR("myComboBox"));
    bool Create(wxWindow* parent, wxWindowID id, const wxString& value = wxString(),
                const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                const wxArrayString& choices = wxArrayString(), long style = 0,
                const wxString& name = wxASCII_STR("myComboBox"));

    // Light (0) and Dark (2) colour the entry and the list; any other value
    // changes nothing.
    void ApplyTheme(ThemeId theme);
    // The colours in use; nothing before the first ApplyTheme of 0 or 2.
    const std::optional<ComboBoxColors>& GetColors() const { return colors_; }

protected:
    void OnDrawItem(wxDC& dc, const wxRect& rect, int item, int flags) const override;
    void OnDrawBackground(wxDC& dc, const wxRect& rect, int item, int flags) const override;
    void DoShowPopup(const wxRect& rect, int flags) override;

private:
    void ColourList();
    void DrawDropButton();

    std::optional<ComboBoxColors> colors_;

    wxDECLARE_DYNAMIC_CLASS_NO_COPY(CMyComboBox);
};

}  // namespace velmora::ui

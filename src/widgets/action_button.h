#pragma once
// The accent push button of the rule editors and the composer: a themed button
// in the accent palette that never shows a default-button frame or a focus
// rectangle, in whatever dialog it sits.
#include "widgets/themed_button.h"

namespace velmora::ui {

class CActionButton : public CThemedButton {
public:
    CActionButton() = default;
    CActionButton(wxWindow* parent, wxWindowID id, const wxString& label = wxString(),
                  const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                  long style = 0, const wxString& name = wxASCII_STR("actionButton"));
    bool Create(wxWindow* parent, wxWindowID id, const wxString& label = wxString(),
                const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                long style = 0, const wxString& name = wxASCII_STR("actionButton"));

    // Takes the accent palette of `theme`.
    void ApplyTheme(ThemeId theme);

private:
    void DropDefaultStatus();
    void OnFocus(wxFocusEvent& event);

    wxDECLARE_DYNAMIC_CLASS_NO_COPY(CActionButton);
};

// Makes `button` an accent action button: the accent palette of the current
// theme, and the PNG icon `iconId` left of the caption (the caption alone when
// there is no such icon). A later call replaces both. Nothing for null.
void ApplyActionButtonStyle(CThemedButton* button, int iconId);

}  // namespace velmora::ui

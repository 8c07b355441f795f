/*
 * Builds the About box: a banner panel holding the title in large bold type and the version title,
 * above a single OK button, fitted to its contents and centred on its parent. Dragging is attached
 * to the box and to each banner window. A key hook ends the box on Enter and Escape. The theme
 * handler applies fixed banner colours while the button follows the theme.
 */
#include "shell/about_dialog.h"

#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include "shell/core/app_version.h"
#include "widgets/core/string_resources.h"
#include "widgets/message_box.h"
#include "widgets/themed_button.h"
#include "widgets/wx_color.h"

namespace velmora::ui {

CAboutDlg::CAboutDlg(wxWindow* parent)
    : CThemedDialog<wxDialog>(parent, wxID_ANY, "About " + LoadResourceText(IDS_APP_TITLE)) {
    banner_ = new wxPanel(this, wxID_ANY);
    name_ = new wxStaticText(banner_, wxID_ANY, LoadResourceText(IDS_APP_TITLE));
    wxFont nameFont = name_->GetFont();
    // The name is twice the default point size; for example, 9 pt becomes 18 pt.
    nameFont.SetPointSize(nameFont.GetPointSize() * 2);
    nameFont.SetWeight(wxFONTWEIGHT_BOLD);
    name_->SetFont(nameFont);
    version_ = new wxStaticText(banner_, wxID_ANY, wxString::FromUTF8(GetAppVersionTitle()));

    auto* bannerSizer = new wxBoxSizer(wxVERTICAL);
    bannerSizer->Add(name_, 0, wxLEFT | wxRIGHT | wxTOP, FromDIP(24));
    bannerSizer->Add(version_, 0, wxALL, FromDIP(24));
    banner_->SetSizer(bannerSizer);

    ok_ = new CThemedButton(this, wxID_OK, "OK");
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    // The banner takes all extra height (proportion 1), so OK keeps its size at the bottom right.
    sizer->Add(banner_, 1, wxEXPAND);
    sizer->Add(ok_, 0, wxALIGN_RIGHT | wxALL, FromDIP(12));
    SetSizerAndFit(sizer);
    SetEscapeId(wxID_OK);
    SetAffirmativeId(wxID_OK);

    for (wxWindow* window : {static_cast<wxWindow*>(this), static_cast<wxWindow*>(banner_),
                             static_cast<wxWindow*>(name_), static_cast<wxWindow*>(version_)}) {
        dragger_.Attach(window);
    }
    // Enter presses OK, its one button, wherever the focus is, and Escape
    // ends the box as OK does.
    Bind(wxEVT_CHAR_HOOK, [this](wxKeyEvent& event) {
        const int key = event.GetKeyCode();
        // Only keys without modifiers end the box; others go on through Skip.
        if ((key == WXK_ESCAPE || key == WXK_RETURN || key == WXK_NUMPAD_ENTER) && !event.HasAnyModifiers()) {
            EndDialog(wxID_OK);
            return;
        }
        event.Skip();
    });
    // OK has the keys when the box appears, not the banner.
    Bind(wxEVT_INIT_DIALOG, [this](wxInitDialogEvent& event) {
        // Skip lets the default dialog initialisation run before the focus moves to OK.
        event.Skip();
        ok_->SetFocus();
    });
    // Applies the colours once, after every control exists.
    OnThemeChanged();
    CentreOnParent();
}

void CAboutDlg::OnThemeChanged() {
    // ok_ is the last control the constructor makes, so once it is set the banner windows exist
    // too.
    if (!ok_) return;
    UpdateThemeColors();
    // The banner keeps its own colours whatever the theme.
    const wxColour back = ToWxColour(kBannerBackColor);
    const wxColour text = ToWxColour(kBannerTextColor);
    for (wxWindow* window : {static_cast<wxWindow*>(banner_), static_cast<wxWindow*>(name_),
                             static_cast<wxWindow*>(version_)}) {
        window->SetBackgroundColour(back);
        window->SetForegroundColour(text);
    }
    banner_->Refresh();
    ApplyThemedButtonTheme(ok_);
}

}  // namespace velmora::ui

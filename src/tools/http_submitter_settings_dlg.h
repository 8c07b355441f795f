#pragma once
// The composer's settings: how the composer reaches the network (automatic
// proxy, no proxy, or a named proxy server and port) and whether redirects,
// cookies and authentication are allowed, kept in the composer's profile
// section (tools/core/composer_settings.h). A click on a radio button stores
// every field at once; OK stores them, Cancel leaves what was stored.
#include <wx/checkbox.h>
#include <wx/dialog.h>
#include <wx/radiobut.h>
#include <wx/textctrl.h>

#include "tools/core/composer_settings.h"
#include "widgets/themed_button.h"
#include "widgets/themed_dialog.h"
#include "widgets/themed_static.h"

namespace velmora::platform {
class Profile;
}

namespace velmora::ui {

class CHTTPSubmitterSettingsDlg : public CThemedDialog<wxDialog> {
public:
    static constexpr int kTemplateId = 138;
    static constexpr int kAutomaticProxyId = 1076;
    static constexpr int kNoProxyId = 1077;
    static constexpr int kNamedProxyId = 1078;
    static constexpr int kServerId = 1079;
    static constexpr int kPortId = 1080;
    static constexpr int kServerLabelId = 1085;
    static constexpr int kPortLabelId = 1086;
    static constexpr int kRedirectId = 1029;
    static constexpr int kCookiesId = 1033;
    static constexpr int kAuthId = 1032;

    // `owner` is the main window; `profile` outlives the dialog.
    CHTTPSubmitterSettingsDlg(wxWindow* owner, platform::Profile& profile);

    // Profile to controls, controls to profile, and the proxy fields' enable
    // state from the stored mode.
    void LoadSubmitterSettings();
    void SaveSubmitterSettings();
    void UpdateProxyControls();
    // What the controls hold now.
    tools::SubmitterSettingsForm Form() const;

    void OnThemeChanged() override;

    // The radio button of mode 0, 1 or 2.
    wxRadioButton* ProxyRadio(int mode) const { return radios_[mode]; }
    wxTextCtrl* ServerField() const { return server_; }
    wxTextCtrl* PortField() const { return port_; }
    CThemedStatic* ServerLabel() const { return serverLabel_; }
    CThemedStatic* PortLabel() const { return portLabel_; }
    wxCheckBox* RedirectBox() const { return redirect_; }
    wxCheckBox* CookiesBox() const { return cookies_; }
    wxCheckBox* AuthBox() const { return auth_; }
    CThemedButton* OkButton() const { return ok_; }
    CThemedButton* CancelButton() const { return cancel_; }

private:
    void FocusCheckedRadio();

    platform::Profile& profile_;
    wxRadioButton* radios_[3] = {};
    // Hidden; checked when the stored mode is none of the three, since a
    // GTK radio group cannot have all of its buttons unchecked.
    wxRadioButton* noMode_ = nullptr;
    wxTextCtrl* server_ = nullptr;
    wxTextCtrl* port_ = nullptr;
    CThemedStatic* serverLabel_ = nullptr;
    CThemedStatic* portLabel_ = nullptr;
    wxCheckBox* redirect_ = nullptr;
    wxCheckBox* cookies_ = nullptr;
    wxCheckBox* auth_ = nullptr;
    CThemedButton* ok_ = nullptr;
    CThemedButton* cancel_ = nullptr;
};

}  // namespace velmora::ui

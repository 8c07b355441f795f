/*
 * Edits the composer's transport settings in a modal dialog: one of three proxy modes, the proxy
 * server and port, and three switches for redirects, cookies and authentication. The values are
 * read from the profile with tools::LoadSubmitterSettings and written back with
 * tools::SaveSubmitterSettings, as one SubmitterSettingsForm that Form reads off the controls. A
 * radio click saves at once, then enables or disables the server and port fields according to what
 * the profile now holds. OK saves everything and ends the dialog; Cancel and Escape only end it.
 */
#include "tools/http_submitter_settings_dlg.h"

#include <wx/sizer.h>
#include <wx/statbox.h>

#include "platform/profile.h"
#include "widgets/control_theme.h"

namespace velmora::ui {

CHTTPSubmitterSettingsDlg::CHTTPSubmitterSettingsDlg(wxWindow* owner, platform::Profile& profile)
    : CThemedDialog<wxDialog>(owner, wxID_ANY, "Request Composer Settings"), profile_(profile) {
    radios_[0] = new wxRadioButton(this, kAutomaticProxyId, "Use the system's proxy settings", wxDefaultPosition,
                                   wxDefaultSize, wxRB_GROUP);
    radios_[1] = new wxRadioButton(this, kNoProxyId, "Connect directly (no proxy)");
    radios_[2] = new wxRadioButton(this, kNamedProxyId, "Use this proxy server:");
    // A hidden fourth member of the radio group. Checking it unchecks the three visible radios, so
    // a profile without a proxy mode shows none of them checked, and Form then leaves proxyMode
    // unset.
    noMode_ = new wxRadioButton(this, wxID_ANY, wxEmptyString);
    noMode_->Hide();
    serverLabel_ = new CThemedStatic(this, kServerLabelId, "Server:");
    server_ = new wxTextCtrl(this, kServerId, wxEmptyString, wxDefaultPosition, wxSize(FromDIP(200), -1));
    portLabel_ = new CThemedStatic(this, kPortLabelId, "Port:");
    port_ = new wxTextCtrl(this, kPortId, wxEmptyString, wxDefaultPosition, wxSize(FromDIP(70), -1));
    redirect_ = new wxCheckBox(this, kRedirectId, "Follow redirects");
    cookies_ = new wxCheckBox(this, kCookiesId, "Send and keep cookies");
    auth_ = new wxCheckBox(this, kAuthId, "Answer authentication requests");
    ok_ = new CThemedButton(this, wxID_OK, "OK");
    cancel_ = new CThemedButton(this, wxID_CANCEL, "Cancel");

    const int gap = FromDIP(8);
    // Two columns, labels then fields, with half a gap between rows; column 1 is growable, so the
    // server field takes the spare width.
    auto* proxy = new wxFlexGridSizer(2, gap / 2, gap);
    proxy->Add(serverLabel_, 0, wxALIGN_CENTER_VERTICAL);
    proxy->Add(server_, 1, wxEXPAND);
    proxy->Add(portLabel_, 0, wxALIGN_CENTER_VERTICAL);
    proxy->Add(port_, 0);
    proxy->AddGrowableCol(1);
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->AddStretchSpacer();
    buttons->Add(ok_, 0, wxRIGHT, gap);
    buttons->Add(cancel_);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    for (wxRadioButton* radio : radios_) sizer->Add(radio, 0, wxLEFT | wxRIGHT | wxTOP, gap);
    auto* indented = new wxBoxSizer(wxHORIZONTAL);
    // Sets the server and port rows three gaps in from the radio buttons, under the mode they
    // belong to.
    indented->AddSpacer(gap * 3);
    indented->Add(proxy, 1, wxEXPAND);
    sizer->Add(indented, 0, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, gap);
    sizer->Add(redirect_, 0, wxLEFT | wxRIGHT | wxTOP, gap);
    sizer->Add(cookies_, 0, wxLEFT | wxRIGHT | wxTOP, gap);
    sizer->Add(auth_, 0, wxLEFT | wxRIGHT | wxTOP, gap);
    sizer->Add(buttons, 0, wxEXPAND | wxALL, gap);
    SetSizerAndFit(sizer);
    // Escape presses the Cancel button, which ends the dialog without the final save.
    SetEscapeId(wxID_CANCEL);

    for (wxRadioButton* radio : radios_) {
        radio->Bind(wxEVT_RADIOBUTTON, [this](wxCommandEvent&) {
            // Saving comes first because UpdateProxyControls asks the profile, not the radios,
            // whether the proxy fields are usable. The chosen mode is therefore already written
            // when Cancel closes the dialog.
            SaveSubmitterSettings();
            UpdateProxyControls();
        });
    }
    ok_->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
        SaveSubmitterSettings();
        EndModal(wxID_OK);
    });
    cancel_->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { EndModal(wxID_CANCEL); });

    LoadSubmitterSettings();
    UpdateProxyControls();
    OnThemeChanged();
    FocusCheckedRadio();
    // The toolkit moves the focus to the first child when the window is
    // shown; the checked radio button takes it back.
    Bind(wxEVT_SHOW, [this](wxShowEvent& event) {
        event.Skip();
        if (event.IsShown()) CallAfter([this] { FocusCheckedRadio(); });
    });
}

void CHTTPSubmitterSettingsDlg::LoadSubmitterSettings() {
    const tools::SubmitterSettingsForm form = tools::LoadSubmitterSettings(profile_);
    // proxyMode indexes radios_ directly: 0 is the system proxy, 1 a direct connection, 2 the
    // named server.
    if (form.proxyMode)
        radios_[*form.proxyMode]->SetValue(true);
    else
        noMode_->SetValue(true);
    server_->ChangeValue(wxString::FromUTF8(form.proxyServer));
    port_->ChangeValue(wxString::FromUTF8(form.proxyPort));
    redirect_->SetValue(form.redirect);
    cookies_->SetValue(form.cookies);
    auth_->SetValue(form.auth);
}

tools::SubmitterSettingsForm CHTTPSubmitterSettingsDlg::Form() const {
    tools::SubmitterSettingsForm form;
    // Only one radio of the group can be checked; when only the hidden one is, proxyMode stays
    // empty.
    for (int mode = 0; mode < 3; ++mode)
        if (radios_[mode]->GetValue()) form.proxyMode = mode;
    form.proxyServer = server_->GetValue().utf8_string();
    form.proxyPort = port_->GetValue().utf8_string();
    form.redirect = redirect_->GetValue();
    form.cookies = cookies_->GetValue();
    form.auth = auth_->GetValue();
    return form;
}

void CHTTPSubmitterSettingsDlg::SaveSubmitterSettings() { tools::SaveSubmitterSettings(Form(), profile_); }

void CHTTPSubmitterSettingsDlg::UpdateProxyControls() {
    // The decision is made in tools from the saved profile, so it matches what was last saved
    // rather than the unsaved field texts.
    const bool enable = tools::ProxyFieldsEnabled(profile_);
    for (wxWindow* window : {static_cast<wxWindow*>(serverLabel_), static_cast<wxWindow*>(server_),
                             static_cast<wxWindow*>(portLabel_), static_cast<wxWindow*>(port_)})
        window->Enable(enable);
}

void CHTTPSubmitterSettingsDlg::FocusCheckedRadio() {
    // FocusedProxyMode maps the form, which may have no mode, to the index of the radio that gets
    // the focus.
    radios_[tools::FocusedProxyMode(Form())]->SetFocus();
}

// The radio buttons, the check boxes and the labels take the dialog's
// colours with UpdateThemeColors; the edit boxes take the input colours.
void CHTTPSubmitterSettingsDlg::OnThemeChanged() {
    // Nothing to theme until the constructor has made the buttons.
    if (ok_ == nullptr) return;
    UpdateThemeColors();
    ApplyThemedButtonTheme(ok_);
    ApplyThemedButtonTheme(cancel_);
    ApplyInputControlTheme(server_, GetTheme());
    ApplyInputControlTheme(port_, GetTheme());
}

}  // namespace velmora::ui

#pragma once
// What the composer's six side buttons do: the samples, user-agent and
// content-type menus, the save and load popups of named requests, and the
// settings dialog. The composer owns one and calls it from the buttons; all
// it needs of the composer is IComposerHost.
#include <functional>
#include <memory>

#include <wx/weakref.h>

#include "tools/core/composer_host.h"
#include "tools/http_submitter_popups.h"

class wxWindow;

namespace velmora::link {
class IPCControllerClient;
}
namespace velmora::platform {
class Profile;
}
namespace velmora::rules {
class RulesStore;
}

namespace velmora::ui {

class CHTTPSubmitterSettingsDlg;

class CComposerExtras {
public:
    // `composer` is the composer's window (the popups' owner, the target of
    // their callbacks); everything given outlives this object. `store` and
    // `client` default to the process's.
    CComposerExtras(wxWindow* composer, tools::IComposerHost& host, platform::Profile& profile);
    CComposerExtras(wxWindow* composer, tools::IComposerHost& host, platform::Profile& profile,
                    rules::RulesStore& store, link::IPCControllerClient& client);
    ~CComposerExtras();
    CComposerExtras(const CComposerExtras&) = delete;
    CComposerExtras& operator=(const CComposerExtras&) = delete;

    // The three menus, shown at `button`'s bottom-left corner; the chosen
    // command is applied after the menu has closed.
    void ShowSamplesMenu(wxWindow* button);
    void ShowUserAgentMenu(wxWindow* button);
    void ShowContentTypeMenu(wxWindow* button);

    // The popups, made anew at every press and placed above `button`.
    void ShowSavePopup(wxWindow* button);
    void ShowLoadPopup(wxWindow* button);

    // The modal settings dialog over the composer's main window.
    void ShowSettingsDialog();
    // How the dialog is run (ShowModal unless a test drives it).
    void SetSettingsDialogRunner(std::function<int(CHTTPSubmitterSettingsDlg&)> run) { runSettings_ = std::move(run); }

    // Re-colours the open popups.
    void OnThemeChanged();

    // The popups while they exist (null once destroyed).
    CHttpSubmitterSaveDlg* SavePopup() const { return savePopup_.get(); }
    CHttpSubmitterLoadDlg* LoadPopup() const { return loadPopup_.get(); }

    // What the popups' buttons lead to.
    void SaveRequest();
    void LoadRequest(int index);
    void DeleteRequest(int index);

private:
    wxWindow* composer_;
    tools::IComposerHost& host_;
    platform::Profile& profile_;
    rules::RulesStore& store_;
    link::IPCControllerClient& client_;
    wxWeakRef<CHttpSubmitterSaveDlg> savePopup_;
    wxWeakRef<CHttpSubmitterLoadDlg> loadPopup_;
    std::function<int(CHTTPSubmitterSettingsDlg&)> runSettings_;
    // Callbacks posted by the popups run only while this lives (it goes
    // with the object).
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace velmora::ui

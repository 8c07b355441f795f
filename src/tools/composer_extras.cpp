/*
 * Carries out the composer's side buttons. Three menus rewrite the composer's texts through the
 * host, the save and load popups keep named requests in the rules store, and a modal settings
 * dialog opens over the composer. Each popup is made anew at every press after the previous one is
 * destroyed. Popups are held by weak references, so one that closes itself leaves a null pointer
 * behind. Popup callbacks check a weak copy of alive_, which expires with this object, before
 * calling back into it. Saving and deleting go through the store and the IPC client, and their
 * outcome is reported in the composer's status or in a message box.
 */
#include "tools/composer_extras.h"

#include <wx/toplevel.h>
#include <wx/window.h>

#include "link/ipc_client.h"
#include "platform/text_bytes.h"
#include "rules/rules_store.h"
#include "tools/core/composer_templates.h"
#include "tools/core/saved_requests.h"
#include "tools/http_submitter_settings_dlg.h"
#include "widgets/core/user_agent.h"
#include "widgets/message_box.h"
#include "widgets/popup_menu.h"

namespace velmora::ui {

namespace {

// The chosen command of `items` shown at `button`'s bottom-left corner, in
// the composer's client coordinates.
std::optional<int> ChooseFromButtonMenu(wxWindow* composer, wxWindow* button, std::vector<PopupMenuItem> items) {
    // ShowPopupMenu takes a point in the composer's client area, so the button's bottom-left
    // corner goes to screen coordinates and back. For example, a button 24 pixels high contributes
    // its point (0, 24).
    const wxPoint corner = composer->ScreenToClient(button->ClientToScreen(wxPoint(0, button->GetClientSize().y)));
    return ShowPopupMenu(composer, std::move(items), corner.x, corner.y);
}

void DestroyNow(wxWindow* window) {
    // Null comes from a weak reference whose popup is already gone. A window already being deleted
    // is left to finish.
    if (window != nullptr && !window->IsBeingDeleted()) window->Destroy();
}

}  // namespace

// Delegates to the full constructor with the process-wide rules store and IPC client.
CComposerExtras::CComposerExtras(wxWindow* composer, tools::IComposerHost& host, platform::Profile& profile)
    : CComposerExtras(composer, host, profile, rules::RulesStore::Instance(), link::IPCControllerClient::Instance()) {}

// By default the settings dialog runs modally; SetSettingsDialogRunner can replace the runner.
CComposerExtras::CComposerExtras(wxWindow* composer, tools::IComposerHost& host, platform::Profile& profile,
                                 rules::RulesStore& store, link::IPCControllerClient& client)
    : composer_(composer),
      host_(host),
      profile_(profile),
      store_(store),
      client_(client),
      runSettings_([](CHTTPSubmitterSettingsDlg& dialog) { return dialog.ShowModal(); }) {}

CComposerExtras::~CComposerExtras() {
    // Popups still open go with this object. alive_ is released afterwards with the members, so
    // any of their callbacks still to come do nothing.
    DestroyNow(savePopup_.get());
    DestroyNow(loadPopup_.get());
}

void CComposerExtras::ShowSamplesMenu(wxWindow* button) {
    const std::optional<int> command = ChooseFromButtonMenu(composer_, button, tools::ComposerSamplesMenu());
    if (!command) return;
    // The sample is built with the current user agent; when no texts come back, the composer keeps
    // its texts.
    if (auto texts = tools::ComposerSampleRequest(*command, GetUserAgent())) host_.SetComposerTexts(*texts);
}

void CComposerExtras::ShowUserAgentMenu(wxWindow* button) {
    const std::optional<int> command = ChooseFromButtonMenu(composer_, button, tools::ComposerUserAgentMenu());
    if (!command) return;
    // The user agent is replaced within the texts now in the composer; a command that yields no
    // texts changes nothing.
    if (auto texts = tools::WithComposerUserAgent(host_.GetComposerTexts(), *command)) host_.SetComposerTexts(*texts);
}

void CComposerExtras::ShowContentTypeMenu(wxWindow* button) {
    const std::optional<int> command = ChooseFromButtonMenu(composer_, button, tools::ComposerContentTypeMenu());
    if (!command) return;
    if (auto texts = tools::WithComposerContentType(host_.GetComposerTexts(), *command))
        host_.SetComposerTexts(*texts);
}

void CComposerExtras::ShowSavePopup(wxWindow* button) {
    // The name is proposed from the URL at the moment of the press.
    const std::string proposed = tools::ProposedRequestName(host_.GetComposerTexts().url);
    // An earlier save popup is destroyed first, so at most one exists at a time.
    DestroyNow(savePopup_.get());
    // The callback captures this with a weak copy of alive_, and calls SaveRequest only while this
    // object still lives.
    std::weak_ptr<bool> alive = alive_;
    auto* popup = new CHttpSubmitterSaveDlg(composer_, [this, alive] {
        if (!alive.expired()) SaveRequest();
    });
    savePopup_ = popup;
    popup->SetProposedName(proposed);
    ShowPopupAbove(popup, button);
    popup->NameField()->SetFocus();
}

void CComposerExtras::SaveRequest() {
    CHttpSubmitterSaveDlg* popup = savePopup_.get();
    // The popup may already be gone, and then there is no name to save under.
    if (popup == nullptr) return;
    const tools::SaveRequestOutcome outcome =
        tools::SaveNamedRequest(store_, client_, host_.GetComposerTexts(), popup->Name());
    if (!outcome.status.empty()) host_.SetComposerStatus(outcome.status);
    // The popup closes after the save whatever the outcome; any status has already been shown.
    DestroyNow(popup);
}

void CComposerExtras::ShowLoadPopup(wxWindow* button) {
    DestroyNow(loadPopup_.get());
    std::weak_ptr<bool> alive = alive_;
    auto* popup = new CHttpSubmitterLoadDlg(
        composer_,
        [this, alive](int index) {
            if (!alive.expired()) LoadRequest(index);
        },
        [this, alive](int index) {
            if (!alive.expired()) DeleteRequest(index);
        });
    loadPopup_ = popup;
    std::vector<std::string> names;
    // Names are listed in the store's order with control bytes escaped, so a list position equals
    // the saved request's index that LoadRequest and DeleteRequest receive.
    for (const rules::ComposerRequest& request : store_.SavedRequests)
        names.push_back(platform::EscapeControlBytes(request.Name));
    popup->List()->SetNames(std::move(names));
    // The first name is selected when there is one; an empty list has no selection.
    if (!store_.SavedRequests.empty()) popup->List()->SetSelection(0);
    ShowPopupAbove(popup, button);
    popup->List()->SetFocus();
}

void CComposerExtras::LoadRequest(int index) {
    if (std::optional<tools::ComposerTexts> texts = tools::LoadSavedRequest(store_, index)) host_.SetComposerTexts(*texts);
    // The popup closes whether or not the index yielded a request.
    DestroyNow(loadPopup_.get());
}

void CComposerExtras::DeleteRequest(int index) {
    const std::optional<RulesPublishOutcome> outcome = tools::DeleteSavedRequest(store_, client_, index);
    // No outcome means nothing was deleted, so the popup's list is left as it is.
    if (!outcome) return;
    if (CHttpSubmitterLoadDlg* popup = loadPopup_.get()) {
        // The same position is removed from the list to keep it in step with the store's list.
        popup->List()->DeleteName(static_cast<size_t>(index));
        popup->List()->SetSelection(wxNOT_FOUND);
    }
    if (!outcome->notice.empty()) ShowMessageBox(wxString::FromUTF8(outcome->notice), composer_, false, MB_ICONERROR);
}

void CComposerExtras::ShowSettingsDialog() {
    // The dialog's parent is the composer's top-level window, not the composer itself.
    CHTTPSubmitterSettingsDlg dialog(wxGetTopLevelParent(composer_), profile_);
    runSettings_(dialog);
}

void CComposerExtras::OnThemeChanged() {
    // Only popups that still exist are re-coloured.
    if (CHttpSubmitterSaveDlg* popup = savePopup_.get()) popup->OnThemeChanged();
    if (CHttpSubmitterLoadDlg* popup = loadPopup_.get()) popup->OnThemeChanged();
}

}  // namespace velmora::ui

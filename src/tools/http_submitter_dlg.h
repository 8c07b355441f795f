#pragma once
// The request composer (pane 1023): method and protocol lists, the URL editor,
// the head and body editors of the raw message editor (CHttpSubmitterBase),
// the status line, Send and New, and the buttons of the composer's samples,
// user-agent and content-type menus and of its saved requests and settings
// (their clicks go to tools/composer_extras). What Send does with the
// texts is tools/core/composer_model.h; the transport is
// tools/core/submit_request.h.
//
// Send runs on a worker thread the composer owns (tools/core/submitter_worker.h):
// its status texts and its done notice are queued to the UI thread and reach
// the composer only while it lives. While it runs, Cancel (beside Send) and
// Escape in the pane abort it; so do closing the pane (CancelSend) and
// destroying the composer, which also waits for the worker.
#include <wx/timer.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "panes/pane_base_dlg.h"
#include "platform/profile.h"
#include "rules/rule_records.h"
#include "tools/core/composer_host.h"
#include "tools/composer_extras.h"
#include "tools/core/composer_model.h"
#include "tools/core/submitter_worker.h"
#include "tools/http_submitter_base.h"

class wxAuiNotebookEvent;

namespace velmora::link {
class IPCControllerClient;
}

namespace velmora::ui {

class CActionButton;
class CMyComboBox;
class CSyntaxEditControl;
class CThemedButton;
class CThemedStatic;

class CHttpSubmitterDlg final : public CPaneBaseDlg, public CHttpSubmitterBase, public tools::IComposerHost {
public:
    static constexpr int kTemplateId = 132;
    // Control ids.
    static constexpr int kMethodListId = 2001;
    static constexpr int kProtocolListId = 2002;
    static constexpr int kUrlEditorId = 2003;
    static constexpr int kTabsId = 1190;
    static constexpr int kHeadEditorId = 2006;
    static constexpr int kBodyEditorId = 2007;
    static constexpr int kStatusLineId = 1183;
    static constexpr int kSendButtonId = 1030;
    static constexpr int kCancelButtonId = 1187;
    static constexpr int kNewButtonId = 1184;
    static constexpr int kSamplesButtonId = 1182;
    static constexpr int kUserAgentButtonId = 1179;
    static constexpr int kContentTypeButtonId = 1181;
    static constexpr int kSaveButtonId = 1185;
    static constexpr int kLoadButtonId = 1186;
    static constexpr int kOptionsButtonId = 1189;
    // One-shot timers: the status line is emptied, and the main window told
    // of a successful send.
    static constexpr int kStatusTimerId = 1125;
    static constexpr int kRequestSentTimerId = 1126;
    static constexpr std::chrono::milliseconds kStatusClearDelay{5000};
    static constexpr std::chrono::milliseconds kRequestSentDelay{200};
    // Icons: Send in the dark and the light theme, the others (each also as
    // "<id>-dark" for the dark theme).
    static constexpr int kSendIconDark = 2032;
    static constexpr int kSendIconLight = 193;
    static constexpr int kNewIcon = 203;
    static constexpr int kSaveIcon = 199;
    static constexpr int kLoadIcon = 202;
    static constexpr int kOptionsIcon = 201;
    static constexpr int kSamplesIcon = 198;
    static constexpr int kUserAgentIcon = 206;
    static constexpr int kContentTypeIcon = 198;
    // Shown when Send is pressed while capture is stopped.
    static constexpr const char* kCaptureStoppedText =
        "Capture is paused, so the request would not show among the sessions. "
        "Press the capture button on the toolbar to start capturing, then try again.";

    CHttpSubmitterDlg(wxWindow* mainWindow, IPaneApplication* application);
    ~CHttpSubmitterDlg() override;

    std::string GetSettingsSection() const override { return tools::kSubmitterSection; }
    void OnThemeChanged() override;
    // Fills the composer from the row's captured request (null: nothing).
    void ShowRecord(const GridRowEntry* row, bool outbound) override;

    void NewRequest();
    void LoadComposerRequest(const rules::ComposerRequest& request);
    rules::ComposerRequest BuildComposerRequest(std::string_view name) const;
    void UpdateHostHeader();
    session::LexerKind GetBodyLexerKind() const;

    // Send: remembers the request, starts the worker; nothing while a send runs.
    void OnSend();
    bool IsSending() const { return sending_; }
    // Aborts a running send: its end shows "The send was cancelled." and
    // gives Send and New back. Nothing when no send runs.
    void CancelSend();
    // Whether the worker thread of a send still exists.
    bool HasSendWorker() const { return worker_ != nullptr && worker_->IsRunning(); }

    // IComposerHost. Before the window exists the texts wait for it.
    tools::ComposerTexts GetComposerTexts() const override;
    void SetComposerTexts(const tools::ComposerTexts& texts) override;
    void SetComposerStatus(std::string_view text) override;
    // The whole status text (the line shows it cut with "..." when it does
    // not fit, and the whole of it in its tooltip).
    std::string StatusText() const;

    // Whether capture is stopped (the main window's store); unset: never.
    void SetCaptureStoppedCheck(std::function<bool()> check) { captureStopped_ = std::move(check); }
    // The link the rules go through; null: the process's.
    void UseEngineClient(link::IPCControllerClient* client) {
        client_ = client;
        extras_.reset();
    }
    // The menus, popups and settings of the six side buttons, made on first use.
    CComposerExtras& Extras();
    // The timers' delays (tests shorten them).
    void SetTimerDelays(std::chrono::milliseconds statusClear, std::chrono::milliseconds requestSent);
    // The transport's time limits for the next sends.
    void SetSendTimeouts(std::chrono::milliseconds connect, std::chrono::seconds stall);

    // Null until the window is made.
    CMyComboBox* MethodList() const { return method_; }
    CMyComboBox* ProtocolList() const { return protocol_; }
    CSyntaxEditControl* UrlEditor() const { return url_; }
    CThemedStatic* StatusLine() const { return status_; }
    CActionButton* SendButton() const { return send_; }
    // Shown only while a send runs.
    CThemedButton* CancelButton() const { return cancel_; }
    CThemedButton* NewButton() const { return new_; }
    CThemedButton* SamplesButton() const { return samples_; }
    CThemedButton* UserAgentButton() const { return userAgent_; }
    CThemedButton* ContentTypeButton() const { return contentType_; }
    CThemedButton* SaveButton() const { return save_; }
    CThemedButton* LoadButton() const { return load_; }
    CThemedButton* OptionsButton() const { return options_; }

protected:
    bool BuildControls() override;

private:
    platform::Profile& SettingsProfile();
    void ApplySendStyle();
    void SetSending(bool sending);
    // The status text on the line, cut to its width, the whole in the tooltip.
    void ShowStatusText();
    void OnCharHook(wxKeyEvent& event);
    // The worker's end, on the UI thread.
    void OnSendDone(bool success, const std::string& errorText);
    void OnTimer(wxTimerEvent& event);
    void OnTabChanged(wxAuiNotebookEvent& event);
    void OnButton(wxCommandEvent& event);
    void OnExtrasButton(wxCommandEvent& event);

    CMyComboBox* method_ = nullptr;
    CMyComboBox* protocol_ = nullptr;
    CSyntaxEditControl* url_ = nullptr;
    CThemedStatic* status_ = nullptr;
    CActionButton* send_ = nullptr;
    CThemedButton* cancel_ = nullptr;
    CThemedButton* new_ = nullptr;
    CThemedButton* samples_ = nullptr;
    CThemedButton* userAgent_ = nullptr;
    CThemedButton* contentType_ = nullptr;
    CThemedButton* save_ = nullptr;
    CThemedButton* load_ = nullptr;
    CThemedButton* options_ = nullptr;

    // Texts handed in before the window exists.
    std::optional<tools::ComposerTexts> pending_;
    std::string statusText_;

    wxTimer statusTimer_;
    wxTimer requestSentTimer_;
    std::chrono::milliseconds statusClearDelay_ = kStatusClearDelay;
    std::chrono::milliseconds requestSentDelay_ = kRequestSentDelay;
    std::chrono::milliseconds connectTimeout_{60'000};
    std::chrono::seconds stallTimeout_{30};

    std::function<bool()> captureStopped_;
    link::IPCControllerClient* client_ = nullptr;
    std::unique_ptr<CComposerExtras> extras_;
    platform::Profile noProfile_;  // the defaults, without an application

    bool sending_ = false;
    // Shown after the final status text of the running send.
    std::string sendNote_;
    // Declared last: destroyed first, while the rest still stands.
    std::unique_ptr<tools::SubmitterWorker> worker_;
};

}  // namespace velmora::ui

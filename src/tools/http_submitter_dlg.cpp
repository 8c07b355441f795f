/*
 * Implements the request composer pane. BuildControls makes the method and protocol lists, the
 * menu buttons, a one-line URL editor and the head/body tabs, then lays them out and binds events.
 * It starts from a new request, loads the store's current request over it, and finally applies any
 * texts set before the window existed (kept in pending_). OnSend prepares the texts, may remember
 * the request in the rules store, switches the buttons to the sending state and hands the job to a
 * SubmitterWorker. The worker posts calls back through wxApp::CallAfter, reaching
 * SetComposerStatus and OnSendDone. Two one-shot timers then clear the status and tell the main
 * window a request was sent.
 */
#include "tools/http_submitter_dlg.h"

#include <wx/app.h>
#include <wx/aui/auibook.h>
#include <wx/dcclient.h>
#include <wx/sizer.h>
#include <wx/wrapsizer.h>

#include <utility>

#include "grid/core/grid_row_entry.h"
#include "link/ipc_client.h"
#include "panes/core/main_ids.h"
#include "rules/rules_store.h"
#include "session/http_transaction.h"
#include "views/syntax_edit_control.h"
#include "widgets/action_button.h"
#include "widgets/core/main_window_messages.h"
#include "widgets/core/user_agent.h"
#include "widgets/message_box.h"
#include "widgets/resource_images.h"
#include "widgets/rules_publish.h"
#include "widgets/themed_button.h"
#include "widgets/themed_combo_box.h"
#include "widgets/themed_static.h"

namespace velmora::ui {

namespace {

constexpr int kMargin = 6;
constexpr int kGap = 4;
constexpr int kMethodListWidth = 110;
constexpr int kProtocolListWidth = 110;
// The drop-down buttons end with a down arrow.
constexpr const char* kDropArrow = " \xe2\x96\xbe";

// Uses the explicit length, so a view that is not null-terminated converts exactly.
wxString FromBytes(std::string_view text) { return wxString::FromUTF8(text.data(), text.size()); }

// The icon `id` drawn for `theme`: "<id>-dark" in the dark theme.
wxBitmapBundle ThemedIcon(int id, ThemeId theme) {
    // In the light theme the plain icon is used. In the dark theme a "-dark" PNG is tried, falling
    // back to the plain icon when that image cannot load.
    if (theme == ThemeId::Light) return LoadPngIcon(id);
    const wxImage image = LoadResourceImage("png/" + std::to_string(id) + "-dark.png");
    return image.IsOk() ? wxBitmapBundle(wxBitmap(image)) : LoadPngIcon(id);
}

}  // namespace

CHttpSubmitterDlg::CHttpSubmitterDlg(wxWindow* mainWindow, IPaneApplication* application)
    : CPaneBaseDlg(kTemplateId, mainWindow, application),
      worker_(std::make_unique<tools::SubmitterWorker>([](std::function<void()> call) {
          // With no application instance the call is dropped.
          if (wxAppConsole* app = wxApp::GetInstance()) app->CallAfter(std::move(call));
      })) {
    // Both timers send their events to this pane with separate ids, which lets OnTimer tell them
    // apart.
    statusTimer_.SetOwner(this, kStatusTimerId);
    requestSentTimer_.SetOwner(this, kRequestSentTimerId);
}

CHttpSubmitterDlg::~CHttpSubmitterDlg() {
    // Aborts a running send and waits for its worker; what it queued finds no composer.
    worker_.reset();
    // The timers are stopped so that neither fires into the pane as it is destroyed.
    statusTimer_.Stop();
    requestSentTimer_.Stop();
}

bool CHttpSubmitterDlg::BuildControls() {
    wxArrayString methods;
    for (const char* name : tools::kComposerMethodNames) methods.Add(name);
    method_ = new CMyComboBox(this, kMethodListId, "GET", wxDefaultPosition, wxSize(kMethodListWidth, -1), methods);
    wxArrayString protocols;
    for (const char* name : tools::kComposerProtocolNames) protocols.Add(name);
    protocol_ = new CMyComboBox(this, kProtocolListId, wxString(), wxDefaultPosition, wxSize(kProtocolListWidth, -1),
                                protocols, wxCB_READONLY);
    samples_ = new CThemedButton(this, kSamplesButtonId, wxString::FromUTF8(std::string("Samples") + kDropArrow));
    userAgent_ = new CThemedButton(this, kUserAgentButtonId, wxString::FromUTF8(std::string("User-Agent") + kDropArrow));
    contentType_ =
        new CThemedButton(this, kContentTypeButtonId, wxString::FromUTF8(std::string("Content-Type") + kDropArrow));
    send_ = new CActionButton(this, kSendButtonId, "Send");
    cancel_ = new CThemedButton(this, kCancelButtonId, "Cancel");
    cancel_->SetToolTip("Stop the running send (Escape)");
    // Cancel stays hidden until SetSending(true) shows it.
    cancel_->Hide();
    new_ = new CThemedButton(this, kNewButtonId, "New");
    save_ = new CThemedButton(this, kSaveButtonId, "Save");
    load_ = new CThemedButton(this, kLoadButtonId, "Load");
    options_ = new CThemedButton(this, kOptionsButtonId, "Options");
    status_ = new CThemedStatic(this, kStatusLineId, wxString(), wxDefaultPosition, wxDefaultSize,
                                CThemedStatic::kNoPrefix);
    // The line takes the width its buttons leave, whatever its text.
    status_->SetMinSize(wxSize(0, -1));

    // The URL editor takes its placeholder's place: one line, no scroll bars.
    new wxWindow(this, kUrlEditorId);
    url_ = CSyntaxEditControl::CreateInPlace(this, kUrlEditorId, false);
    // If the URL editor or the tab editors cannot be made, the pane fails to build.
    if (url_ == nullptr) return false;
    url_->HideScrollBars();
    url_->SetWrapMode(false);
    if (!CreateEditors(this, kTabsId, kHeadEditorId, kBodyEditorId)) return false;

    // Lists and menu buttons keep to the top left, Send and New to the top
    // right; the URL stretches in width, the tabs in both directions; the
    // status line keeps to the bottom beside Save, Load and Options.
    // In a narrow pane the left group wraps onto further rows, so Send and
    // New stay in sight at the top right.
    auto* left = new wxWrapSizer(wxHORIZONTAL, wxREMOVE_LEADING_SPACES);
    // Each control gets a right and a bottom gap, so wrapped rows stay apart.
    for (wxWindow* control : std::initializer_list<wxWindow*>{method_, protocol_, samples_, userAgent_, contentType_})
        left->Add(control, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT | wxBOTTOM, kGap);
    auto* top = new wxBoxSizer(wxHORIZONTAL);
    top->Add(left, 1, wxALIGN_TOP);
    top->Add(send_, 0, wxALIGN_TOP | wxRIGHT, kGap);
    top->Add(cancel_, 0, wxALIGN_TOP | wxRIGHT, kGap);
    top->Add(new_, 0, wxALIGN_TOP);
    // The URL editor is at least two character heights tall.
    const int urlHeight = GetCharHeight() * 2;
    url_->SetMinSize(wxSize(-1, urlHeight));
    auto* bottom = new wxBoxSizer(wxHORIZONTAL);
    bottom->Add(status_, 1, wxALIGN_CENTER_VERTICAL | wxRIGHT, kMargin);
    bottom->Add(save_, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, kGap);
    bottom->Add(load_, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, kGap);
    bottom->Add(options_, 0, wxALIGN_CENTER_VERTICAL);
    auto* all = new wxBoxSizer(wxVERTICAL);
    all->Add(top, 0, wxEXPAND | wxALL, kMargin);
    all->Add(url_, 0, wxEXPAND | wxLEFT | wxRIGHT, kMargin);
    all->Add(TabControl(), 1, wxEXPAND | wxALL, kMargin);
    all->Add(bottom, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, kMargin);
    // Themed before the sizer is set: the window does not have its size yet,
    // and the first size event lays it out.
    OnThemeChanged();
    SetSizer(all);
    // The wrap sizer learns its rows only from the width a layout gives it:
    // a second pass after each size change gives the top rows the height
    // those rows need (else the rows past the first hide under the URL).
    Bind(wxEVT_SIZE, [this](wxSizeEvent& event) {
        // Skipping first lets the sizer handle the size. The queued second Layout runs once the
        // wrap sizer knows its width, and the status text is shortened again to the new width.
        event.Skip();
        CallAfter([this] {
            Layout();
            ShowStatusText();
        });
    });
    // The char hook sees Escape before the focused child control does.
    Bind(wxEVT_CHAR_HOOK, &CHttpSubmitterDlg::OnCharHook, this);

    // Restores the protocol choice that OnSend saved in the settings profile.
    protocol_->SetSelection(tools::ReadComposerProtocolMode(SettingsProfile()));
    method_->SetValue("GET");

    Bind(wxEVT_AUINOTEBOOK_PAGE_CHANGED, &CHttpSubmitterDlg::OnTabChanged, this, kTabsId);
    Bind(wxEVT_BUTTON, &CHttpSubmitterDlg::OnButton, this, kSendButtonId);
    Bind(wxEVT_BUTTON, &CHttpSubmitterDlg::OnButton, this, kNewButtonId);
    Bind(wxEVT_BUTTON, &CHttpSubmitterDlg::OnButton, this, kCancelButtonId);
    for (int id : {kSamplesButtonId, kUserAgentButtonId, kContentTypeButtonId, kSaveButtonId, kLoadButtonId,
                   kOptionsButtonId})
        Bind(wxEVT_BUTTON, &CHttpSubmitterDlg::OnExtrasButton, this, id);
    Bind(wxEVT_TIMER, &CHttpSubmitterDlg::OnTimer, this, kStatusTimerId);
    Bind(wxEVT_TIMER, &CHttpSubmitterDlg::OnTimer, this, kRequestSentTimerId);

    NewRequest();
    LoadComposerRequest(rules::RulesStore::Instance().CurrentRequest);
    // Texts set before the window existed win last. std::exchange empties pending_, so
    // GetComposerTexts reads the controls from now on.
    if (pending_) SetComposerTexts(*std::exchange(pending_, std::nullopt));
    // A status set before the window existed was only stored; it is shown now.
    if (!statusText_.empty()) ShowStatusText();
    url_->SetFocus();
    return true;
}

platform::Profile& CHttpSubmitterDlg::SettingsProfile() {
    IPaneApplication* application = Application();
    // With no application, settings go to noProfile_, a profile the pane owns.
    return application != nullptr ? application->Profile() : noProfile_;
}

void CHttpSubmitterDlg::ApplySendStyle() {
    ApplyActionButtonStyle(send_, PaneTheme() == ThemeId::Light ? kSendIconLight : kSendIconDark);
}

void CHttpSubmitterDlg::OnThemeChanged() {
    // Guards against a theme change before the URL editor and tab editors exist.
    if (url_ == nullptr || !HasEditors()) return;
    UpdateThemeColors();
    const ThemeId theme = PaneTheme();
    method_->ApplyTheme(theme);
    protocol_->ApplyTheme(theme);
    ApplySendStyle();
    const std::pair<CThemedButton*, int> buttons[] = {
        {samples_, kSamplesIcon}, {userAgent_, kUserAgentIcon}, {contentType_, kContentTypeIcon},
        {new_, kNewIcon},         {save_, kSaveIcon},           {load_, kLoadIcon},
        {options_, kOptionsIcon}};
    for (auto [button, icon] : buttons) {
        ApplyThemedButtonTheme(button);
        button->SetIcon(ThemedIcon(icon, theme));
    }
    ApplyThemedButtonTheme(cancel_);
    url_->ApplyTheme();
    ApplyEditorsTheme();
    // The extras object is made on first use and re-themed only if it exists.
    if (extras_) extras_->OnThemeChanged();
    // The icons change the buttons' sizes.
    Layout();
    Refresh();
}

void CHttpSubmitterDlg::ShowRecord(const GridRowEntry* row, bool outboundRows) {
    // A missing row or transaction is ignored, and outbound keeps its value.
    if (row == nullptr || row->transaction == nullptr) return;
    outbound = outboundRows;
    SetComposerTexts(tools::ComposerTextsFromTransaction(*row->transaction));
}

tools::ComposerTexts CHttpSubmitterDlg::GetComposerTexts() const {
    // Before the window exists, the texts come from pending_, or are empty.
    if (url_ == nullptr || !HasEditors()) return pending_.value_or(tools::ComposerTexts{});
    tools::ComposerTexts texts;
    texts.method = method_->GetValue().utf8_string();
    texts.url = url_->GetText();
    texts.head = HeadEditor()->GetText();
    texts.body = BodyEditor()->GetText();
    return texts;
}

void CHttpSubmitterDlg::SetComposerTexts(const tools::ComposerTexts& texts) {
    // Texts set early are kept in pending_ and applied by BuildControls; a later call replaces an
    // earlier one.
    if (url_ == nullptr || !HasEditors()) {
        pending_ = texts;
        return;
    }
    method_->SetValue(FromBytes(texts.method));
    url_->SetText(texts.url, session::LexerKind::None, false, true);
    HeadEditor()->SetText(texts.head, session::LexerKind::HttpHeads, false, true);
    // The body's syntax kind is derived from the texts given, not from the editors' current
    // contents.
    BodyEditor()->SetText(texts.body, tools::GetBodyLexerKind(texts), false, true);
}

void CHttpSubmitterDlg::SetComposerStatus(std::string_view text) {
    statusText_ = std::string(text);
    ShowStatusText();
}

std::string CHttpSubmitterDlg::StatusText() const { return statusText_; }

void CHttpSubmitterDlg::ShowStatusText() {
    if (status_ == nullptr) return;
    const wxString whole = FromBytes(statusText_);
    wxClientDC dc(status_);
    dc.SetFont(GetFont());  // the line draws in its parent's font
    const int width = status_->GetClientSize().GetWidth();
    // For example, a 300-pixel text in a 200-pixel line is cut with an ellipsis at the end, and
    // the whole text goes into the tooltip.
    const bool fits = whole.empty() || dc.GetTextExtent(whole).GetWidth() <= width;
    status_->SetLabel(fits ? whole : wxControl::Ellipsize(whole, dc, wxELLIPSIZE_END, width, wxELLIPSIZE_FLAGS_NONE));
    if (fits) status_->UnsetToolTip();
    else status_->SetToolTip(whole);
}

void CHttpSubmitterDlg::NewRequest() {
    SetComposerTexts(tools::NewComposerRequest(GetUserAgent()));
    if (url_ != nullptr) url_->SetFocus();
}

void CHttpSubmitterDlg::LoadComposerRequest(const rules::ComposerRequest& request) {
    SetComposerTexts(tools::LoadComposerRequest(request));
}

rules::ComposerRequest CHttpSubmitterDlg::BuildComposerRequest(std::string_view name) const {
    return tools::BuildComposerRequest(GetComposerTexts(), name);
}

void CHttpSubmitterDlg::UpdateHostHeader() {
    const tools::ComposerTexts texts = GetComposerTexts();
    const tools::ComposerTexts updated = tools::UpdateHostHeader(texts);
    // The head editor is written only when the Host update actually changed the head.
    if (updated.head != texts.head) SetHeadText(updated.head);
}

session::LexerKind CHttpSubmitterDlg::GetBodyLexerKind() const { return tools::GetBodyLexerKind(GetComposerTexts()); }

// These delays are read by the StartOnce calls in OnSendDone.
void CHttpSubmitterDlg::SetTimerDelays(std::chrono::milliseconds statusClear, std::chrono::milliseconds requestSent) {
    statusClearDelay_ = statusClear;
    requestSentDelay_ = requestSent;
}

// The timeouts are copied into SubmitOptions at the next OnSend.
void CHttpSubmitterDlg::SetSendTimeouts(std::chrono::milliseconds connect, std::chrono::seconds stall) {
    connectTimeout_ = connect;
    stallTimeout_ = stall;
}

void CHttpSubmitterDlg::SetSending(bool sending) {
    sending_ = sending;
    // The keys stay in the pane when the pressed button goes: Send (or New)
    // hands them to Cancel, Cancel back to Send, so Escape cancels at once.
    const bool buttonFocused = send_->HasFocus() || new_->HasFocus() || cancel_->HasFocus();
    send_->Enable(!sending);
    new_->Enable(!sending);
    cancel_->Enable(sending);
    cancel_->Show(sending);
    // If none of the three buttons had focus, focus stays where it was.
    if (buttonFocused) (sending ? cancel_ : send_)->SetFocus();
    ApplySendStyle();
    Layout();
    ShowStatusText();
}

void CHttpSubmitterDlg::CancelSend() {
    // Does nothing when idle or once the worker is gone.
    if (!sending_ || worker_ == nullptr) return;
    // The end arrives within about a second; a second press changes nothing.
    worker_->Cancel();
}

void CHttpSubmitterDlg::OnCharHook(wxKeyEvent& event) {
    // Only a bare Escape during a send is consumed; every other key is passed on.
    if (sending_ && event.GetKeyCode() == WXK_ESCAPE && !event.HasAnyModifiers()) {
        CancelSend();
        return;
    }
    event.Skip();
}

void CHttpSubmitterDlg::OnSend() {
    if (url_ == nullptr || !HasEditors() || sending_) return;
    // The composer is marked used even if the stopped-capture check below refuses the send.
    if (IPaneApplication* application = Application()) application->MarkComposerUsed();
    ApplySendStyle();
    // captureStopped_ is optional. When it is set and returns true, the send is refused with a
    // message and the buttons stay idle.
    if (captureStopped_ && captureStopped_()) {
        ShowMessageBox(kCaptureStoppedText, this, false, MB_ICONINFORMATION);
        return;
    }

    const int mode = tools::ComposerProtocolMode(protocol_->GetSelection());
    tools::ComposerSend send = tools::PrepareComposerSend(GetComposerTexts(), mode);
    // The head is replaced with the prepared one, so the editor shows what is being sent.
    SetHeadText(send.shown.head);
    // Cleared so a note from an earlier send is not repeated.
    sendNote_.clear();
    if (send.remembered) {
        // A box at every Send would be a nuisance: a store too large for the
        // engine gives the previous request back and a note after the send.
        sendNote_ = tools::RememberComposerRequest(rules::RulesStore::Instance(), *send.remembered, [this] {
            // A client_ set on the pane is used for publishing; otherwise the default publish
            // runs.
            return client_ != nullptr ? PublishRulesSilently(1, *client_) : PublishRulesSilently(1);
        });
    }
    // The protocol choice is saved at each send, for BuildControls to restore.
    SettingsProfile().WriteInt(GetSettingsSection(), tools::kComposerProtocolModeName, mode);
    SetSending(true);
    // A pending status clear from the previous send would otherwise wipe this send's status.
    statusTimer_.Stop();

    tools::SubmitOptions options;
    options.connectTimeout = connectTimeout_;
    options.stallTimeout = stallTimeout_;
    tools::SubmitterWorker::Events events;
    events.status = [this](const std::string& text) { SetComposerStatus(text); };
    events.done = [this](bool success, const std::string& errorText) { OnSendDone(success, errorText); };
    worker_->Start(std::move(send.job), SettingsProfile(), options, std::move(events));
}

void CHttpSubmitterDlg::OnSendDone(bool success, const std::string& errorText) {
    // A failure without error text keeps the last status the worker reported.
    if (!success && !errorText.empty()) SetComposerStatus(errorText);
    if (!sendNote_.empty()) {
        const std::string last = StatusText();
        // For example, status "Failed." and note "N" become "Failed. N".
        SetComposerStatus(last.empty() ? sendNote_ : last + " " + sendNote_);
        sendNote_.clear();
    }
    SetSending(false);
    // The status clears after statusClearDelay_ whether or not the send succeeded; the
    // request-sent timer starts only on success.
    statusTimer_.StartOnce(static_cast<int>(statusClearDelay_.count()));
    if (success) requestSentTimer_.StartOnce(static_cast<int>(requestSentDelay_.count()));
}

void CHttpSubmitterDlg::OnTimer(wxTimerEvent& event) {
    switch (event.GetId()) {
        case kStatusTimerId:
            statusTimer_.Stop();
            SetComposerStatus({});
            break;
        case kRequestSentTimerId:
            requestSentTimer_.Stop();
            // With an application the message goes through it; otherwise it goes through the
            // pane's own PostToMainWindow.
            if (IPaneApplication* application = Application())
                application->PostToMainWindow(WM_COMPOSER_REQUEST_SENT, 0, 0);
            else
                PostToMainWindow(WM_COMPOSER_REQUEST_SENT);
            break;
        default:
            event.Skip();
            break;
    }
}

void CHttpSubmitterDlg::OnTabChanged(wxAuiNotebookEvent& event) {
    // Skipping first lets the notebook finish the page change.
    event.Skip();
    if (!HasEditors()) return;
    // Opening the head tab recomputes Content-Length from the body, and opening the body tab
    // recolours it from Content-Type. The notice UpdateContentLength returns is not shown here.
    if (event.GetSelection() == kHeadTab) UpdateContentLength();
    if (event.GetSelection() == kBodyTab) UpdateBodyLexer();
}

CComposerExtras& CHttpSubmitterDlg::Extras() {
    if (!extras_) {
        // The extras are built on first use. They get the pane's client if one is set, otherwise
        // the shared instance, together with the pane's profile and the rules store.
        link::IPCControllerClient& client = client_ != nullptr ? *client_ : link::IPCControllerClient::Instance();
        extras_ = std::make_unique<CComposerExtras>(this, *this, SettingsProfile(), rules::RulesStore::Instance(), client);
    }
    return *extras_;
}

void CHttpSubmitterDlg::OnExtrasButton(wxCommandEvent& event) {
    CComposerExtras& extras = Extras();
    switch (event.GetId()) {
        case kSamplesButtonId:
            extras.ShowSamplesMenu(samples_);
            break;
        case kUserAgentButtonId:
            extras.ShowUserAgentMenu(userAgent_);
            break;
        case kContentTypeButtonId:
            extras.ShowContentTypeMenu(contentType_);
            break;
        case kSaveButtonId:
            extras.ShowSavePopup(save_);
            break;
        case kLoadButtonId:
            extras.ShowLoadPopup(load_);
            break;
        case kOptionsButtonId:
            // Options opens a settings dialog rather than a popup anchored to its button.
            extras.ShowSettingsDialog();
            break;
        default:
            event.Skip();
            break;
    }
}

void CHttpSubmitterDlg::OnButton(wxCommandEvent& event) {
    switch (event.GetId()) {
        case kSendButtonId:
            OnSend();
            break;
        case kNewButtonId:
            NewRequest();
            break;
        case kCancelButtonId:
            CancelSend();
            break;
        default:
            event.Skip();
            break;
    }
}

}  // namespace velmora::ui

/*
 * Builds and runs the online-service dialogs and routes modal requests to them.
 * OnlineDialogsPresenter::Present picks a dialog by the request's text, seeds it from the
 * request's texts, runs it modally and packs its end code and entered texts into a ModalAnswer;
 * every other request kind goes to ToolkitModalPresenter. The feedback, consent, share-id and
 * import dialogs share LayOut, which puts their content over a separated row of standard buttons,
 * while CChatDlg lays out its own themed buttons. Text crosses between std::string and wxString
 * only as UTF-8, through Utf8 and Utf8Of.
 */
#include "shell/online_dialogs.h"

#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "shell/core/online_services.h"
#include "shell/core/shared_logs.h"
#include "widgets/core/string_resources.h"
#include "widgets/message_box.h"
#include "widgets/shell_services.h"
#include "widgets/themed_button.h"
#include "widgets/toolkit_modal.h"

namespace velmora::ui {

namespace {

// Passes the size explicitly, so the whole string is converted rather than stopping at an embedded
// zero byte.
wxString Utf8(const std::string& text) { return wxString::FromUTF8(text.data(), text.size()); }
std::string Utf8Of(const wxString& text) {
    // The buffer holds the converted bytes while they are copied; its length, not a terminator,
    // bounds the copy.
    const wxScopedCharBuffer bytes = text.utf8_str();
    return std::string(bytes.data(), bytes.length());
}

// Wrap width for static texts and the width of the description box, in DIPs, scaled by FromDIP at
// each use.
constexpr int kWrapWidth = 420;

// A text above the buttons, OK and Cancel at the bottom right.
void LayOut(wxDialog& dialog, wxSizer* content, long buttons) {
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(content, 1, wxEXPAND | wxALL, dialog.FromDIP(12));
    // The button row is added only when the toolkit gives one; its buttons carry the standard ids
    // that FindWindow(wxID_OK) and FindWindow(wxID_CANCEL) look up later.
    if (wxSizer* row = dialog.CreateSeparatedButtonSizer(buttons))
        sizer->Add(row, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, dialog.FromDIP(12));
    // Sizes the dialog to its content, so texts must already be wrapped for the width to hold.
    dialog.SetSizerAndFit(sizer);
    dialog.CentreOnParent();
}

}  // namespace

// ---- CChatDlg --------------------------------------------------------------

CChatDlg::CChatDlg(wxWindow* parent)
    : CThemedDialog<wxDialog>(parent, wxID_ANY, "Get to Know " + LoadResourceText(IDS_APP_TITLE)) {
    message_ = new wxStaticText(this, wxID_ANY,
                                "Would you like a short online presentation of " + LoadResourceText(IDS_APP_TITLE) +
                                    "? One of our developers shows you how to inspect, filter and change your "
                                    "application's traffic, and answers your questions.");
    message_->Wrap(FromDIP(kWrapWidth));
    accept_ = new CThemedButton(this, kChatAcceptId, "Yes, show me");
    decline_ = new CThemedButton(this, kChatDeclineId, "No, thanks");
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->AddStretchSpacer();
    buttons->Add(accept_, 0, wxRIGHT, FromDIP(8));
    buttons->Add(decline_);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(message_, 1, wxEXPAND | wxALL, FromDIP(16));
    sizer->Add(buttons, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, FromDIP(16));
    SetSizerAndFit(sizer);

    // Each button ends the modal run with its own id, which Present passes on unchanged.
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { EndModal(kChatAcceptId); }, kChatAcceptId);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { EndModal(kChatDeclineId); }, kChatDeclineId);
    // The close box and Escape leave the offer unanswered.
    SetEscapeId(wxID_CANCEL);
    // Escape without modifiers ends a modal run with wxID_CANCEL; every other key is skipped on to
    // the controls.
    Bind(wxEVT_CHAR_HOOK, [this](wxKeyEvent& event) {
        if (event.GetKeyCode() == WXK_ESCAPE && !event.HasAnyModifiers() && IsModal()) {
            EndModal(wxID_CANCEL);
            return;
        }
        event.Skip();
    });
    // Closing from the title bar also ends a modal run as cancelled; outside a modal run the
    // default close goes ahead.
    Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent& event) {
        if (IsModal()) EndModal(wxID_CANCEL);
        else event.Skip();
    });
    // Colours the dialog and both buttons once they exist; OnThemeChanged does the same again on
    // each theme change.
    OnThemeChanged();
    CentreOnParent();
}

void CChatDlg::OnThemeChanged() {
    // Returns early while the buttons are not made yet, so ApplyThemedButtonTheme never gets a
    // null button.
    if (accept_ == nullptr) return;
    UpdateThemeColors();
    ApplyThemedButtonTheme(accept_);
    ApplyThemedButtonTheme(decline_);
}

// ---- CMissedFeatures -------------------------------------------------------

CMissedFeatures::CMissedFeatures(wxWindow* parent, const std::string& description, const std::string& email)
    : wxDialog(parent, wxID_ANY, "Tell Us What You Miss") {
    auto* content = new wxBoxSizer(wxVERTICAL);
    auto* intro = new wxStaticText(this, wxID_ANY,
                                   "Which feature do you miss? Describe it in a few words (at least ten "
                                   "characters); leave an e-mail address if we may ask you about it.");
    intro->Wrap(FromDIP(kWrapWidth));
    content->Add(intro, 0, wxBOTTOM, FromDIP(8));
    description_ = new wxTextCtrl(this, kFeedbackDescriptionId, Utf8(description), wxDefaultPosition,
                                  FromDIP(wxSize(kWrapWidth, 120)), wxTE_MULTILINE);
    content->Add(description_, 1, wxEXPAND | wxBOTTOM, FromDIP(8));
    content->Add(new wxStaticText(this, wxID_ANY, "E-mail (optional):"), 0, wxBOTTOM, FromDIP(4));
    email_ = new wxTextCtrl(this, kFeedbackEmailId, Utf8(email));
    content->Add(email_, 0, wxEXPAND);
    LayOut(*this, content, wxOK | wxCANCEL);
    // Looked up after LayOut made the OK button; if the toolkit gave no button row, ok_ stays null
    // and UpdateOk does nothing.
    ok_ = wxDynamicCast(FindWindow(wxID_OK), wxButton);
    description_->Bind(wxEVT_TEXT, [this](wxCommandEvent&) { UpdateOk(); });
    // Sets OK's first state from the starting description; after that each edit of the description
    // calls UpdateOk again.
    UpdateOk();
}

std::string CMissedFeatures::DescriptionText() const { return Utf8Of(description_->GetValue()); }
std::string CMissedFeatures::EmailText() const { return Utf8Of(email_->GetValue()); }

void CMissedFeatures::UpdateOk() {
    // Whether OK is enabled is decided by FeedbackDescriptionEnablesOk on the description's UTF-8
    // text; the e-mail field plays no part.
    if (ok_ != nullptr) ok_->Enable(FeedbackDescriptionEnablesOk(DescriptionText()));
}

// ---- CShareLogs -------------------------------------------------------------

CShareLogs::CShareLogs(wxWindow* parent, const std::string& text) : wxDialog(parent, wxID_ANY, "Share Logs") {
    auto* content = new wxBoxSizer(wxVERTICAL);
    message_ = new wxStaticText(this, wxID_ANY, Utf8(text));
    message_->Wrap(FromDIP(kWrapWidth));
    content->Add(message_, 1, wxEXPAND);
    LayOut(*this, content, wxOK | wxCANCEL);
    // Makes wxID_OK the affirmative id, the one that ends the dialog as accepted.
    SetAffirmativeId(wxID_OK);
    // Focus starts on Cancel instead of OK.
    if (wxWindow* cancel = FindWindow(wxID_CANCEL)) cancel->SetFocus();
}

// ---- CShareLogsDone ---------------------------------------------------------

CShareLogsDone::CShareLogsDone(wxWindow* parent, const std::string& id) : wxDialog(parent, wxID_ANY, "Logs Shared") {
    auto* content = new wxBoxSizer(wxVERTICAL);
    auto* text = new wxStaticText(this, wxID_ANY,
                                  "The logs were shared. Give this id to whoever should open them "
                                  "(Open Shared Logs):");
    text->Wrap(FromDIP(kWrapWidth));
    content->Add(text, 0, wxBOTTOM, FromDIP(8));
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    id_ = new wxTextCtrl(this, kShareIdEditId, Utf8(id), wxDefaultPosition, FromDIP(wxSize(300, -1)),
                         wxTE_READONLY);
    copy_ = new wxButton(this, kShareIdCopyId, "Copy");
    row->Add(id_, 1, wxALIGN_CENTER_VERTICAL | wxRIGHT, FromDIP(8));
    row->Add(copy_, 0, wxALIGN_CENTER_VERTICAL);
    content->Add(row, 0, wxEXPAND);
    // Only OK is offered; Present maps any other end code to IDCANCEL.
    LayOut(*this, content, wxOK);
    copy_->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnCopy(); });
}

void CShareLogsDone::OnCopy() {
    // Selects and scrolls the id so it is shown as copied; the clipboard gets the whole value
    // either way.
    id_->SelectAll();
    id_->ShowPosition(id_->GetLastPosition());
    CopyTextToClipboard(Utf8Of(id_->GetValue()), this);
    // Copying also closes the dialog as OK when it runs modally.
    if (IsModal()) EndModal(wxID_OK);
}

// ---- CShareLogsImport -------------------------------------------------------

CShareLogsImport::CShareLogsImport(wxWindow* parent, const std::string& id)
    : wxDialog(parent, wxID_ANY, "Open Shared Logs") {
    auto* content = new wxBoxSizer(wxVERTICAL);
    content->Add(new wxStaticText(this, wxID_ANY, "The id of the shared logs:"), 0, wxBOTTOM, FromDIP(4));
    id_ = new wxTextCtrl(this, kShareIdEditId, Utf8(id), wxDefaultPosition, FromDIP(wxSize(300, -1)));
    content->Add(id_, 0, wxEXPAND);
    LayOut(*this, content, wxOK | wxCANCEL);
    // Focus starts in the id field so it can be typed into at once.
    id_->SetFocus();
}

std::string CShareLogsImport::IdText() const { return Utf8Of(id_->GetValue()); }

// ---- the presenter ----------------------------------------------------------

ModalAnswer OnlineDialogsPresenter::Present(const ModalRequest& request) {
    // Anything but a Dialog request is handed unchanged to a fresh ToolkitModalPresenter.
    if (request.kind != ModalKind::Dialog) return ToolkitModalPresenter().Present(request);
    auto* parent = static_cast<wxWindow*>(request.parent);
    // Missing texts read as empty strings, so a request with fewer texts than the dialog takes
    // still opens it.
    const auto text = [&](size_t index) { return index < request.texts.size() ? request.texts[index] : std::string(); };
    // Converts toolkit end codes to the answer's codes: wxID_OK gives IDOK, every other code
    // IDCANCEL.
    const auto okOrCancel = [](int result) { return result == wxID_OK ? IDOK : IDCANCEL; };
    if (request.text == kChatDialog) {
        CChatDlg dialog(parent);
        const int result = dialog.ShowModal();
        // The accept and decline ids pass through; wxID_CANCEL from Escape or the close box, or
        // any other code, becomes IDCANCEL.
        return {result == kChatAcceptId || result == kChatDeclineId ? result : IDCANCEL, {}, {}};
    }
    if (request.text == kMissedFeaturesDialog) {
        CMissedFeatures dialog(parent, text(0), text(1));
        const int result = okOrCancel(dialog.ShowModal());
        // Both texts are returned even when the form was cancelled; the caller tells the cases
        // apart by the result.
        return {result, {}, {dialog.DescriptionText(), dialog.EmailText()}};
    }
    if (request.text == kShareLogsDialog) {
        CShareLogs dialog(parent, text(0));
        return {okOrCancel(dialog.ShowModal()), {}, {}};
    }
    if (request.text == kShareLogsDoneDialog) {
        CShareLogsDone dialog(parent, text(0));
        return {okOrCancel(dialog.ShowModal()), {}, {}};
    }
    if (request.text == kShareLogsImportDialog) {
        CShareLogsImport dialog(parent, text(0));
        const int result = okOrCancel(dialog.ShowModal());
        return {result, {}, {dialog.IdText()}};
    }
    // A Dialog request naming none of these dialogs gets DefaultAnswer.
    return DefaultAnswer(request);
}

ModalPresenter& OnlineDialogs() {
    // One presenter, made on the first call and returned by every later one.
    static OnlineDialogsPresenter presenter;
    return presenter;
}

}  // namespace velmora::ui

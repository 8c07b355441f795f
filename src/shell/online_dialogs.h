#pragma once
// The small dialogs of the online services: the presentation offer
// (CChatDlg), the missed-features feedback form (CMissedFeatures), the
// consent before logs are shared (CShareLogs), the share id once they are
// (CShareLogsDone) and the form that asks for a share id to open
// (CShareLogsImport). Each is shown through the modal seam as a
// ModalKind::Dialog request named by its class (OnlineDialogsPresenter).
#include <wx/dialog.h>

#include <string>

#include "shell/core/online_services.h"
#include "widgets/core/modal_seam.h"
#include "widgets/themed_dialog.h"

class wxButton;
class wxStaticText;
class wxTextCtrl;

namespace velmora::ui {

class CThemedButton;

// Control ids of the dialogs.
inline constexpr int kChatAcceptId = kChatAccepted;
inline constexpr int kChatDeclineId = kChatDeclined;
inline constexpr int kFeedbackDescriptionId = 1193;
inline constexpr int kFeedbackEmailId = 1080;
inline constexpr int kShareIdEditId = 1193;
inline constexpr int kShareIdCopyId = 1194;

// The offer: accept ends it with 1167, decline with 1166; the close box and
// Escape with wxID_CANCEL, which counts as unanswered.
class CChatDlg : public CThemedDialog<wxDialog> {
public:
    explicit CChatDlg(wxWindow* parent);
    void OnThemeChanged() override;
    CThemedButton* AcceptButton() const { return accept_; }
    CThemedButton* DeclineButton() const { return decline_; }
    wxStaticText* Message() const { return message_; }

private:
    wxStaticText* message_ = nullptr;
    CThemedButton* accept_ = nullptr;
    CThemedButton* decline_ = nullptr;
};

// The feedback form: a description (1193) and an e-mail address (1080). OK
// starts disabled and is enabled exactly while the description holds more
// than nine characters.
class CMissedFeatures : public wxDialog {
public:
    CMissedFeatures(wxWindow* parent, const std::string& description = {}, const std::string& email = {});
    wxTextCtrl* Description() const { return description_; }
    wxTextCtrl* Email() const { return email_; }
    wxButton* OkButton() const { return ok_; }
    std::string DescriptionText() const;
    std::string EmailText() const;

private:
    void UpdateOk();

    wxTextCtrl* description_ = nullptr;
    wxTextCtrl* email_ = nullptr;
    wxButton* ok_ = nullptr;
};

// The consent before logs are shared: `text` says what is shared; OK and Cancel.
class CShareLogs : public wxDialog {
public:
    CShareLogs(wxWindow* parent, const std::string& text);
    wxStaticText* Message() const { return message_; }

private:
    wxStaticText* message_ = nullptr;
};

// The share id in a read-only edit (1193); Copy (1194) puts exactly the id on
// the clipboard and ends the dialog with OK.
class CShareLogsDone : public wxDialog {
public:
    CShareLogsDone(wxWindow* parent, const std::string& id);
    wxTextCtrl* IdEdit() const { return id_; }
    wxButton* CopyButton() const { return copy_; }

private:
    void OnCopy();

    wxTextCtrl* id_ = nullptr;
    wxButton* copy_ = nullptr;
};

// The form that asks for a share id (1193).
class CShareLogsImport : public wxDialog {
public:
    CShareLogsImport(wxWindow* parent, const std::string& id = {});
    wxTextCtrl* IdEdit() const { return id_; }
    std::string IdText() const;

private:
    wxTextCtrl* id_ = nullptr;
};

// Shows the dialog a ModalKind::Dialog request names (its texts the starting
// values) and gives its result and entered texts: CChatDlg 1167, 1166 or
// Cancel; CMissedFeatures {description, e-mail}; CShareLogsImport {id}. Every
// other kind of request goes to the toolkit's presenter.
class OnlineDialogsPresenter : public ModalPresenter {
public:
    ModalAnswer Present(const ModalRequest& request) override;
};

ModalPresenter& OnlineDialogs();

}  // namespace velmora::ui

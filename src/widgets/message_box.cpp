/*
 * Builds the program's own message box and routes every box through the modal seam. CMessageBoxDlg
 * lays out an icon, wrapped text and equal-width OK and Cancel buttons. Every way of answering
 * (buttons, keys, close box) ends in Finish, which stores IDOK or IDCANCEL and then ends the modal
 * loop or hides the box. The free functions pack text, icon kind and parent into a ModalRequest
 * and hand it to RunModal with the toolkit presenter, so the seam decides who answers.
 */
#include "widgets/message_box.h"

#include <wx/button.h>
#include <wx/msgdlg.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>

#include "widgets/core/string_resources.h"
#include "widgets/toolkit_modal.h"

namespace velmora::ui {

// The resource text is taken as UTF-8 when it becomes a toolkit string.
wxString LoadResourceText(unsigned id) { return wxString::FromUTF8(std::string(LoadStringResource(id))); }

// Only the error, question and warning kinds get their own art; every other value falls back to
// information.
wxArtID MessageBoxArtId(unsigned iconKind) {
    switch (iconKind) {
    case MB_ICONERROR: return wxART_ERROR;
    case MB_ICONQUESTION: return wxART_QUESTION;
    case MB_ICONWARNING: return wxART_WARNING;
    default: return wxART_INFORMATION;
    }
}

CMessageBoxDlg::CMessageBoxDlg(const wxString& text, bool withCancel, unsigned iconKind, wxWindow* parent)
    : wxDialog(parent, wxID_ANY, LoadResourceText(IDS_APP_TITLE)),
      text_(text),
      withCancel_(withCancel),
      iconKind_(iconKind),
      artId_(MessageBoxArtId(iconKind)) {
    auto* icon = new wxStaticBitmap(this, kIconId, wxArtProvider::GetBitmapBundle(artId_, wxART_MESSAGE_BOX));
    auto* message = new wxStaticText(this, kTextId, text);
    message->Wrap(FromDIP(420));

    ok_ = new wxButton(this, wxID_OK, _("OK"));
    cancel_ = new wxButton(this, wxID_CANCEL, _("Cancel"));
    // Equal widths, so the single OK button takes exactly Cancel's place.
    const wxSize buttonSize(std::max(ok_->GetBestSize().x, cancel_->GetBestSize().x),
                            std::max(ok_->GetBestSize().y, cancel_->GetBestSize().y));
    ok_->SetMinSize(buttonSize);
    cancel_->SetMinSize(buttonSize);

    auto* body = new wxBoxSizer(wxHORIZONTAL);
    body->Add(icon, 0, wxALIGN_TOP | wxRIGHT, FromDIP(12));
    body->Add(message, 1, wxALIGN_CENTER_VERTICAL);

    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->AddStretchSpacer();
    buttons->Add(ok_, 0, wxRIGHT, FromDIP(8));
    buttons->Add(cancel_, 0);
    if (!withCancel_) {
        // The gap stays with Cancel's place: OK moves right by Cancel's width and the gap.
        buttons->GetItem(ok_)->SetBorder(0);
        // A hidden item takes no room in a box sizer, so after the stretch spacer OK ends flush at
        // the right edge.
        buttons->Hide(cancel_);
    }

    auto* top = new wxBoxSizer(wxVERTICAL);
    top->Add(body, 1, wxEXPAND | wxALL, FromDIP(16));
    top->Add(buttons, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, FromDIP(16));
    // The dialog is sized to its content after Cancel is hidden, so the box is no wider than its
    // shown parts.
    SetSizerAndFit(top);
    CentreOnParent();

    // Escape is ours: wx would otherwise press the only button shown.
    SetEscapeId(wxID_NONE);
    SetAffirmativeId(wxID_OK);
    ok_->SetDefault();

    Bind(wxEVT_BUTTON, &CMessageBoxDlg::OnOk, this, wxID_OK);
    Bind(wxEVT_BUTTON, &CMessageBoxDlg::OnCancel, this, wxID_CANCEL);
    Bind(wxEVT_CHAR_HOOK, &CMessageBoxDlg::OnCharHook, this);
    Bind(wxEVT_CLOSE_WINDOW, &CMessageBoxDlg::OnClose, this);
}

int CMessageBoxDlg::RunModal() {
    // Reset first so a showing that ends without Finish reports IDCANCEL, not the previous answer.
    result_ = IDCANCEL;
    ok_->SetFocus();
    ShowModal();
    return result_;
}

void CMessageBoxDlg::ShowModeless() {
    result_ = IDCANCEL;
    // In unattended mode the presenter gets the text, icon and Cancel flag, and the dialog is
    // never shown; the result stays IDCANCEL.
    if (UnattendedModeActive()) {
        ModalRequest request;
        request.text = std::string(text_.utf8_str());
        request.iconKind = iconKind_;
        request.withCancel = withCancel_;
        UnattendedModalPresenter().Present(request);
        return;
    }
    ok_->SetFocus();
    Show();
    Raise();
}

void CMessageBoxDlg::Finish(int result) {
    result_ = result;
    // IsModal tells a RunModal showing, whose loop must end, from a ShowModeless one, which is
    // only hidden so it can be shown again.
    if (IsModal()) {
        EndModal(result == IDOK ? wxID_OK : wxID_CANCEL);
    } else {
        Hide();
    }
}

void CMessageBoxDlg::OnOk(wxCommandEvent&) { Finish(IDOK); }

// Dialogs end with IDCANCEL on Cancel unless they override their cancel operation.
void CMessageBoxDlg::OnCancel(wxCommandEvent&) { Finish(IDCANCEL); }

void CMessageBoxDlg::OnCharHook(wxKeyEvent& event) {
    const int key = event.GetKeyCode();
    if (key == WXK_ESCAPE && !event.HasAnyModifiers()) {
        Finish(IDCANCEL);
        return;
    }
    // Enter presses the button that has the keys, else OK, the default.
    if ((key == WXK_RETURN || key == WXK_NUMPAD_ENTER) && !event.HasAnyModifiers()) {
        // Cancel can have the keys only when it is shown; otherwise Enter always answers IDOK.
        Finish(withCancel_ && wxWindow::FindFocus() == cancel_ ? IDCANCEL : IDOK);
        return;
    }
    // Other keys, such as Tab between the buttons, go on to normal handling.
    event.Skip();
}

void CMessageBoxDlg::OnClose(wxCloseEvent&) { Finish(IDCANCEL); }

namespace {

int ShowBox(ModalKind kind, const wxString& text, wxWindow* parent, bool withCancel, unsigned iconKind) {
    ModalRequest request;
    request.kind = kind;
    request.text = std::string(text.utf8_str());
    request.iconKind = iconKind;
    request.withCancel = withCancel;
    request.parent = parent;
    // Tests or unattended runs behind the seam may answer instead of the toolkit; only the result
    // is returned.
    return RunModal(request, ToolkitModalPresenter()).result;
}

}  // namespace

int ShowMessageBox(const wxString& text, wxWindow* parent, bool withCancel, unsigned iconKind) {
    return ShowBox(ModalKind::ProgramBox, text, parent, withCancel, iconKind);
}

int ShowMessageBoxById(unsigned id, bool withCancel, unsigned iconKind, wxWindow* parent) {
    return ShowMessageBox(LoadResourceText(id), parent, withCancel, iconKind);
}

int ShowStandardMessageBox(const wxString& text, unsigned iconKind, wxWindow* parent, bool withCancel) {
    return ShowBox(ModalKind::StandardBox, text, parent, withCancel, iconKind);
}

}  // namespace velmora::ui

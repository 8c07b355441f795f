#pragma once
// The program's message box and the toolkit's standard one. Every modal box goes
// through the modal seam (widgets/core/modal_seam.h), so tests can answer it and
// unattended runs never wait for it.
#include <wx/artprov.h>
#include <wx/dialog.h>

#include "widgets/core/modal_seam.h"

class wxButton;
class wxStaticBitmap;
class wxStaticText;

namespace velmora::ui {

// A dialog in the system's colours with an icon, the message, OK and optionally
// Cancel. Without Cancel the single OK button stands where Cancel would be. OK
// gives IDOK; Cancel, Escape and the close box give IDCANCEL, also when Cancel is
// hidden. Enter presses the button that has the keys, else OK.
class CMessageBoxDlg : public wxDialog {
public:
    // Control ids of the parts.
    static constexpr int kIconId = 1024;
    static constexpr int kTextId = 1023;

    CMessageBoxDlg(const wxString& text, bool withCancel, unsigned iconKind, wxWindow* parent);

    // Shows the box and waits: IDOK or IDCANCEL. Not through the modal seam; use
    // ShowMessageBox.
    int RunModal();

    // Shows the box without waiting and returns at once; the answer only hides it,
    // so it can be shown again. In unattended mode the box is written to stderr
    // and not shown.
    void ShowModeless();

    // The answer of the last showing: IDOK or IDCANCEL.
    int GetResult() const { return result_; }

    const wxString& GetText() const { return text_; }
    bool HasCancel() const { return withCancel_; }
    // The art id of the shown icon.
    const wxArtID& GetIconArtId() const { return artId_; }

    wxButton* GetOkButton() const { return ok_; }
    wxButton* GetCancelButton() const { return cancel_; }

private:
    void Finish(int result);
    void OnOk(wxCommandEvent& event);
    void OnCancel(wxCommandEvent& event);
    void OnCharHook(wxKeyEvent& event);
    void OnClose(wxCloseEvent& event);

    wxString text_;
    bool withCancel_;
    unsigned iconKind_;
    wxArtID artId_;
    wxButton* ok_ = nullptr;
    wxButton* cancel_ = nullptr;
    int result_ = IDCANCEL;
};

// The art id of a message box icon kind: error 16, question 32, warning 48 and
// information for 64 and every other value.
wxArtID MessageBoxArtId(unsigned iconKind);

// The text of string resource `id` as a toolkit string; empty when there is none.
wxString LoadResourceText(unsigned id);

// Shows the program's message box modally; IDOK or IDCANCEL.
int ShowMessageBox(const wxString& text, wxWindow* parent, bool withCancel, unsigned iconKind);

// The same with the text of string resource `id` (widgets/core/string_resources.h).
int ShowMessageBoxById(unsigned id, bool withCancel, unsigned iconKind, wxWindow* parent);

// The toolkit's standard message box with OK (and Cancel when asked), titled
// with the application's name, for failures before the main window exists and a
// few notices. `iconKind` 0 shows no icon. IDOK or IDCANCEL.
int ShowStandardMessageBox(const wxString& text, unsigned iconKind, wxWindow* parent = nullptr,
                           bool withCancel = false);

}  // namespace velmora::ui

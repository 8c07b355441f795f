/*
 * Shows modal requests with wxWidgets dialogs and keeps a stack of the modal dialogs that are up.
 * The pickers build a ModalRequest and run it through RunModal with the toolkit presenter. Present
 * picks the dialog by request kind and answers IDOK or IDCANCEL, plus a chosen path where there is
 * one. A wxModalDialogHook, registered by TrackModalDialogs, pushes each dialog on Enter and
 * removes its innermost entry on Exit. IsModalDialogUp and EndInnermostModalDialog both read that
 * shared stack.
 */
#include "widgets/toolkit_modal.h"

#include <gtk/gtk.h>
#include <wx/dirdlg.h>
#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/modalhook.h>
#include <wx/msgdlg.h>

#include <algorithm>
#include <vector>

#include "platform/text_bytes.h"
#include "widgets/core/string_resources.h"
#include "widgets/message_box.h"
#include "widgets/wx_text.h"

namespace velmora::ui {
using namespace velmora::platform;

namespace {

// Paths are bytes in the file system's encoding; texts are UTF-8.
wxString PathToWx(const std::string& path) { return wxString(path.c_str(), *wxConvFileName); }
// fn_str converts to the file-name encoding; a null buffer gives an empty path rather than
// building a std::string from null.
std::string PathFromWx(const wxString& path) {
    const wxCharBuffer bytes = path.fn_str();
    return bytes.data() ? std::string(bytes.data()) : std::string();
}
// Maps the program's icon kinds to wx styles: 0 is no icon, and any kind not listed falls back to
// the information icon.
long StandardBoxIconStyle(unsigned iconKind) {
    switch (iconKind) {
    case 0: return wxICON_NONE;
    case MB_ICONERROR: return wxICON_ERROR;
    case MB_ICONQUESTION: return wxICON_QUESTION;
    case MB_ICONWARNING: return wxICON_WARNING;
    default: return wxICON_INFORMATION;
    }
}

class WxModalPresenter : public ModalPresenter {
public:
    ModalAnswer Present(const ModalRequest& request) override {
        auto* parent = static_cast<wxWindow*>(request.parent);
        switch (request.kind) {
        case ModalKind::ProgramBox: {
            CMessageBoxDlg box(BytesToWx(request.text), request.withCancel, request.iconKind, parent);
            return {box.RunModal(), {}};
        }
        case ModalKind::StandardBox: {
            wxMessageDialog box(parent, BytesToWx(request.text), LoadResourceText(IDS_APP_TITLE),
                                wxOK | (request.withCancel ? wxCANCEL : 0) |
                                    StandardBoxIconStyle(request.iconKind));
            // Anything but wxID_OK, closing the box included, becomes IDCANCEL.
            return {box.ShowModal() == wxID_OK ? IDOK : IDCANCEL, {}};
        }
        case ModalKind::FolderPicker: {
            wxDirDialog picker(parent, BytesToWx(request.text), PathToWx(request.folder),
                               wxDD_DEFAULT_STYLE);
            if (picker.ShowModal() != wxID_OK) return {IDCANCEL, {}};
            return {IDOK, PathFromWx(picker.GetPath())};
        }
        case ModalKind::OpenFile:
        case ModalKind::SaveFile: {
            const long style = request.kind == ModalKind::OpenFile
                                   ? wxFD_OPEN | wxFD_FILE_MUST_EXIST
                                   : wxFD_SAVE | wxFD_OVERWRITE_PROMPT;
            wxFileDialog picker(parent, BytesToWx(request.text), PathToWx(request.folder),
                                PathToWx(request.fileName), BytesToWx(request.wildcard), style);
            if (picker.ShowModal() != wxID_OK) return {IDCANCEL, {}};
            return {IDOK, PathFromWx(picker.GetPath())};
        }
        case ModalKind::Dialog:
            // The program's dialogs are shown by the presenter of the layer
            // that has them (shell/online_dialogs.h); none is known here.
            break;
        }
        // The Dialog kind, and any value outside the listed kinds, gets DefaultAnswer's answer.
        return DefaultAnswer(request);
    }
};

bool ChooseFile(ModalKind kind, std::string& path, const wxString& title, const wxString& wildcard,
                wxWindow* owner) {
    ModalRequest request;
    request.kind = kind;
    request.text = std::string(title.utf8_str());
    request.wildcard = std::string(wildcard.utf8_str());
    request.parent = owner;
    // Splits the starting path into folder and name: "/home/u/a.txt" gives folder "/home/u" and
    // name "a.txt". An empty path leaves both empty.
    if (!path.empty()) {
        const wxFileName start(PathToWx(path));
        request.folder = PathFromWx(start.GetPath());
        request.fileName = PathFromWx(start.GetFullName());
    }
    ModalAnswer answer = RunModal(request, ToolkitModalPresenter());
    // Cancel, or an OK with no path, leaves `path` untouched and yields false.
    if (answer.result != IDOK || answer.path.empty()) return false;
    path = std::move(answer.path);
    return true;
}

}  // namespace

ModalPresenter& ToolkitModalPresenter() {
    static WxModalPresenter presenter;
    return presenter;
}

bool BrowseForFolder(std::string& path, wxWindow* owner) {
    ModalRequest request;
    request.kind = ModalKind::FolderPicker;
    request.text = "Select a Folder";
    request.folder = path;
    request.parent = owner;
    ModalAnswer answer = RunModal(request, ToolkitModalPresenter());
    if (answer.result != IDOK || answer.path.empty()) return false;
    path = std::move(answer.path);
    return true;
}

bool ChooseFileToOpen(std::string& path, const wxString& title, const wxString& wildcard, wxWindow* owner) {
    return ChooseFile(ModalKind::OpenFile, path, title, wildcard, owner);
}

bool ChooseFileToSave(std::string& path, const wxString& title, const wxString& wildcard, wxWindow* owner) {
    return ChooseFile(ModalKind::SaveFile, path, title, wildcard, owner);
}

namespace {

// The modal dialogs up, outermost first. A toolkit picker enters twice (its
// own ShowModal runs the dialog's), so a dialog may stand here twice.
class ModalDialogTracker : public wxModalDialogHook {
public:
    struct Entry {
        wxDialog* Dialog;
        bool Asked;  // EndInnermostModalDialog asked it to end
    };
    std::vector<Entry> Up;

protected:
    // A dialog entering a second time (a toolkit picker) inherits Asked from its earlier entry, so
    // EndInnermostModalDialog does not ask it again.
    int Enter(wxDialog* dialog) override {
        const bool asked = std::any_of(Up.begin(), Up.end(), [dialog](const Entry& e) { return e.Dialog == dialog && e.Asked; });
        Up.push_back({dialog, asked});
        return wxID_NONE;
    }
    void Exit(wxDialog* dialog) override {
        // Searches from the innermost end, so the later of two entries for one dialog is the one
        // removed; std::next(at).base() is the forward iterator to that same element.
        const auto at = std::find_if(Up.rbegin(), Up.rend(), [dialog](const Entry& e) { return e.Dialog == dialog; });
        if (at != Up.rend()) Up.erase(std::next(at).base());
    }
};

ModalDialogTracker& Tracker() {
    static ModalDialogTracker tracker;
    return tracker;
}

}  // namespace

void TrackModalDialogs() {
    // The static's initializer runs Register once, however often this is called.
    static const bool registered = (Tracker().Register(), true);
    (void)registered;
}

bool IsModalDialogUp() { return !Tracker().Up.empty(); }

bool EndInnermostModalDialog() {
    std::vector<ModalDialogTracker::Entry>& up = Tracker().Up;
    // Nothing up, or the innermost dialog already asked, gives false, so repeated calls while it
    // winds down do not close it again.
    if (up.empty() || up.back().Asked) return false;
    wxDialog* dialog = up.back().Dialog;
    // Marks every entry of that dialog, so both entries of a doubly entered picker count as asked.
    for (ModalDialogTracker::Entry& entry : up) {
        if (entry.Dialog == dialog) entry.Asked = true;
    }
    if (dialog->IsModal()) {
        // A loop of wxDialog's own (our dialogs, the toolkit's pickers).
        dialog->Close(true);
        // The dialog's close handler may leave it modal; EndModal with wxID_CANCEL then ends its
        // loop.
        if (dialog->IsModal()) dialog->EndModal(wxID_CANCEL);
    } else if (GtkWidget* widget = dialog->GetHandle(); widget != nullptr && GTK_IS_DIALOG(widget)) {
        // A toolkit box running GTK's own loop.
        gtk_dialog_response(GTK_DIALOG(widget), GTK_RESPONSE_CANCEL);
    }
    return true;
}

}  // namespace velmora::ui

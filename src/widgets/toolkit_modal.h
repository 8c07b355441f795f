#pragma once
// The toolkit side of the modal seam: the presenter that shows real dialogs,
// the folder and file pickers every caller uses, and the modal dialogs that are
// up (a window must not go while a modal loop over it is running).
#include <string>

#include "widgets/core/modal_seam.h"

class wxString;
class wxWindow;

namespace velmora::ui {

// Shows each request with wxWidgets: the program's box (CMessageBoxDlg), the
// standard box (wxMessageDialog), wxDirDialog and wxFileDialog.
ModalPresenter& ToolkitModalPresenter();

// The folder picker titled "Select a Folder", starting at `path`. When the user
// chooses a folder, `path` receives it and the result is true; on Cancel `path`
// stays as it was.
bool BrowseForFolder(std::string& path, wxWindow* owner);

// The file dialog for an existing file. `path` gives the starting folder and
// file name, and receives the choice; `wildcard` is "Description|*.ext|...".
bool ChooseFileToOpen(std::string& path, const wxString& title, const wxString& wildcard, wxWindow* owner);

// The file dialog for a file to write (it asks before replacing one).
bool ChooseFileToSave(std::string& path, const wxString& title, const wxString& wildcard, wxWindow* owner);

// Keeps track of the modal dialogs that are up, of every kind (the program's
// boxes and dialogs, the toolkit's own boxes and pickers, which run loops of
// their own). Called once at start-up, before any dialog is shown.
void TrackModalDialogs();
// Whether a modal dialog is up (never, before TrackModalDialogs).
bool IsModalDialogUp();
// Asks the innermost modal dialog up to end, unless it was asked before: a
// dialog of ours as its close box does, without a veto (one that stays modal
// then ends with Cancel); a toolkit box or picker answers Cancel. The toolkit
// ends the innermost loop whichever dialog asks, so the dialogs below it are
// asked one at a time, each once the loop above it has returned. Returns
// whether a dialog was asked.
bool EndInnermostModalDialog();

}  // namespace velmora::ui

#pragma once
// The toolkit side of the modal seam: the presenter that shows real dialogs, and
// the folder and file pickers every caller uses.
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

}  // namespace velmora::ui

#pragma once
// The folder a file dialog starts in: the folder of the file (or the folder)
// chosen last in a dialog of the same kind, kept in the user's profile, so
// that a dialog never starts in the process's working folder. A kept folder
// that is gone gives the home folder.
#include <string>

namespace velmora::platform {
class Profile;
}

namespace velmora::ui {

enum class FileDialogKind {
    Sessions,  // session files saved and opened
    Exports,   // exported tables, records, bodies and folder trees
};

// The kept folder of `kind` while it exists; else $HOME; else empty.
std::string FileDialogStartFolder(const platform::Profile& profile, FileDialogKind kind);
// Keeps the folder that holds the chosen file `path` (nothing for an empty path).
void RememberChosenFile(platform::Profile& profile, FileDialogKind kind, const std::string& path);
// Keeps the chosen folder itself.
void RememberChosenFolder(platform::Profile& profile, FileDialogKind kind, const std::string& folder);

}  // namespace velmora::ui

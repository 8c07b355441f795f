/*
 * Keeps one folder per dialog kind under the profile section "Folders". It returns that folder as
 * a start folder only while it still is a directory, falling back to $HOME and then to an empty
 * string.
 */
#include "shell/core/file_dialog_folders.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "platform/profile.h"

namespace velmora::ui {

namespace {

constexpr char kFoldersSection[] = "Folders";

// Any kind outside the two cases shares the value name "Other".
const char* ValueName(FileDialogKind kind) {
    switch (kind) {
    case FileDialogKind::Sessions: return "Sessions";
    case FileDialogKind::Exports: return "Exports";
    }
    return "Other";
}

bool IsFolder(const std::string& path) {
    // The error_code overload keeps is_directory from throwing; a failed check counts as no
    // folder.
    std::error_code error;
    return !path.empty() && std::filesystem::is_directory(path, error);
}

}  // namespace

std::string FileDialogStartFolder(const platform::Profile& profile, FileDialogKind kind) {
    const std::string kept = profile.GetString(kFoldersSection, ValueName(kind), "");
    if (IsFolder(kept)) return kept;
    const char* home = std::getenv("HOME");
    return home != nullptr && IsFolder(home) ? std::string(home) : std::string();
}

void RememberChosenFile(platform::Profile& profile, FileDialogKind kind, const std::string& path) {
    if (path.empty()) return;
    // For "/a/b/c.txt" the kept folder is "/a/b"; a bare file name has an empty parent, which
    // RememberChosenFolder ignores.
    RememberChosenFolder(profile, kind, std::filesystem::path(path).parent_path().string());
}

void RememberChosenFolder(platform::Profile& profile, FileDialogKind kind, const std::string& folder) {
    if (folder.empty()) return;
    profile.WriteString(kFoldersSection, ValueName(kind), folder);
}

}  // namespace velmora::ui

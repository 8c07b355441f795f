#pragma once
// What the shell services open or start, decided without the toolkit. Nothing
// here runs a program; the user interface's launcher does that with the argument
// vectors built here, and never through a shell.
#include <string>
#include <string_view>
#include <vector>

namespace velmora::ui {

// What opening a path or URL does.
enum class ShellTargetKind {
    None,  // refused: neither a web page nor an existing file
    Page,  // an http or https URL, for the browser
    File,  // an existing file or folder, for the desktop's default application
};

struct ShellTarget {
    ShellTargetKind kind = ShellTargetKind::None;
    std::string argument;  // the URL as given, or the file's absolute path
};

// An http:// or https:// URL (any letter case) with something after the scheme
// is a page; anything else naming an existing file or folder is a file, made
// absolute against the working folder; the rest is refused.
ShellTarget ResolveShellTarget(std::string_view pathOrUrl);

// The help document `documentName` in `programFolder` when it exists there, else
// `fallbackUrl` when that is a page, else nothing. A name holding a slash never
// names a help document.
ShellTarget ResolveHelpDocument(std::string_view documentName, std::string_view fallbackUrl,
                                std::string_view programFolder);

// The program that hands files and pages to the desktop.
inline constexpr const char* kDesktopOpenerName = "xdg-open";

// The argument vector opening `target` with `openerPath`; empty for a refused target
// or when there is no opener.
std::vector<std::string> ShellOpenCommand(const ShellTarget& target, const std::string& openerPath);

// The comparison tools we can start, best first.
inline constexpr const char* kDiffToolNames[] = {"meld", "kdiff3"};

// The path of the first comparison tool found in the absolute entries of the
// PATH value `searchPath` (meld anywhere before kdiff3); empty when there is none.
std::string FindDiffTool(std::string_view searchPath);

// Asked when no comparison tool is installed.
inline constexpr const char* kDiffToolMissingQuestion =
    "Velmora uses Meld to perform the comparison. Would you like to download and install Meld now?";
inline constexpr const char* kDiffToolDownloadUrl = "https://meldmerge.org/";

// Starts programs for the user interface. Tests install a recording one.
class ProgramLauncher {
public:
    virtual ~ProgramLauncher() = default;
    // Starts argv[0] with the arguments as they are, without waiting; false when
    // it could not be started.
    virtual bool Launch(const std::vector<std::string>& argv) = 0;
};

// The launcher that replaces the real one while a test runs; null normally.
ProgramLauncher* LauncherOverride();

// Installs `launcher` as the override for its lifetime.
class ScopedLauncherOverride {
public:
    explicit ScopedLauncherOverride(ProgramLauncher& launcher);
    ~ScopedLauncherOverride();
    ScopedLauncherOverride(const ScopedLauncherOverride&) = delete;
    ScopedLauncherOverride& operator=(const ScopedLauncherOverride&) = delete;

private:
    ProgramLauncher* previous_;
};

// Keeps every argument vector it is asked to start; answers with `result`.
class RecordingLauncher : public ProgramLauncher {
public:
    bool Launch(const std::vector<std::string>& argv) override {
        launched.push_back(argv);
        return result;
    }
    std::vector<std::vector<std::string>> launched;
    bool result = true;
};

}  // namespace velmora::ui
